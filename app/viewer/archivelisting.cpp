#include "viewer/archivelisting.h"

#include "data/measurementfileset.h"
#include "data/measurementheader.h"
#include "data/textfile.h"
#include "platform/atomicfile.h"
#include "platform/privatefolder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QTime>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ArchiveListing {

namespace {

// The two digits at text[at], or -1.
int twoDigits(const QString &text, int at)
{
    const ushort a = text.at(at).unicode(), b = text.at(at + 1).unicode();
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

// What tells that a file is still the one read: a write through AtomicFile
// gives the file a new identity even when its size and time stay the same
// (a coarse clock, a share).
struct Stamp
{
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 identity = 0;
    bool operator==(const Stamp &o) const
    {
        return size == o.size && modifiedNs == o.modifiedNs && identity == o.identity;
    }
    bool operator!=(const Stamp &o) const { return !(*this == o); }
};

struct Found
{
    QString name;
    Stamp stamp;
    bool withHist = false;  // BASE.hist is a regular file
    Stamp hist;
};

bool endsWithIgnoringCase(const char *name, size_t length, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    if (length < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = name[length - n + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

// The folder being listed: its header files, as QDir lists them with the
// name filter "*.head" and QDir::Files (regular files or links to them,
// names not starting with ".", the extension in any case), and the files of
// a measurement by name.
class Folder
{
public:
    explicit Folder(const QString &dir)
        : m_dir(dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'))
    {
#ifdef Q_OS_UNIX
        m_handle = ::opendir(QFile::encodeName(dir).constData());
#endif
    }
    ~Folder()
    {
#ifdef Q_OS_UNIX
        if (m_handle)
            ::closedir(m_handle);
#endif
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // The header files with their stamps and those of their .hist files.
    QVector<Found> headers()
    {
        QVector<Found> heads;
#ifdef Q_OS_UNIX
        // One readdir, and one fstatat per header and per .hist: a folder of
        // 300 000 files is scanned in a fraction of what QFileInfo would take.
        if (!m_handle)
            return heads;
        const int fd = ::dirfd(m_handle);
        QByteArray hist;
        while (const dirent *entry = ::readdir(m_handle)) {
            const char *name = entry->d_name;
            const size_t length = std::strlen(name);
            if (name[0] == '.' || !endsWithIgnoringCase(name, length, MeasurementFileSet::headerExtension))
                continue;
            struct stat st;
            if (::fstatat(fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
            Found found{QFile::decodeName(QByteArray::fromRawData(name, int(length))), stampOf(st), false, Stamp()};
            // The base name (before the first "."; the name does not start
            // with one) + ".hist".
            hist = QByteArray(name, int(std::strchr(name, '.') - name)) + MeasurementFileSet::resultsExtension;
            if (::fstatat(fd, hist.constData(), &st, 0) == 0 && S_ISREG(st.st_mode)) {
                found.withHist = true;
                found.hist = stampOf(st);
            }
            heads.append(std::move(found));
        }
#else
        QDirIterator it(m_dir, {QStringLiteral("*.head")}, QDir::Files);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            Found found{info.fileName(), Stamp{info.size(), info.lastModified().toMSecsSinceEpoch() * 1000000, 0}, false, Stamp()};
            const QFileInfo hist(m_dir + MeasurementFileSet::baseName(info.fileName())
                                 + QLatin1String(MeasurementFileSet::resultsExtension));
            if (hist.isFile()) {
                found.withHist = true;
                found.hist = Stamp{hist.size(), hist.lastModified().toMSecsSinceEpoch() * 1000000, 0};
            }
            heads.append(std::move(found));
        }
#endif
        // Newest first, ties by name, as QDir::Time sorts.
        std::sort(heads.begin(), heads.end(), [](const Found &a, const Found &b) {
            if (a.stamp.modifiedNs != b.stamp.modifiedNs)
                return a.stamp.modifiedNs > b.stamp.modifiedNs;
            return a.name.compare(b.name) < 0;
        });
        return heads;
    }

    // What a reader's path form would read: a regular file of at most
    // TextFile::maxFileSize(), opened once (no path lookups beyond it).
    // False for a file that is gone or unreadable.
    bool read(const QString &name, QByteArray *bytes) const
    {
#ifdef Q_OS_UNIX
        if (!m_handle)
            return false;
        const int fd = ::openat(::dirfd(m_handle), QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st;
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= TextFile::maxFileSize();
        if (ok) {
            bytes->resize(int(st.st_size));
            qint64 done = 0;
            while (ok && done < st.st_size) {
                const ssize_t n = ::read(fd, bytes->data() + done, size_t(st.st_size - done));
                if (n < 0 && errno == EINTR)
                    continue;
                ok = n > 0;
                done += n;
            }
        }
        ::close(fd);
        return ok;
#else
        QFile file;
        if (TextFile::openForReading(m_dir + name, &file) != TextFile::ReadStatus::Ok)
            return false;
        *bytes = file.readAll();
        return file.error() == QFileDevice::NoError;
#endif
    }

private:
#ifdef Q_OS_UNIX
    static Stamp stampOf(const struct stat &st)
    {
        return Stamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     quint64(st.st_ino)};
    }
    DIR *m_handle = nullptr;
#endif
    QString m_dir;
};

MeasurementHeader readHeader(const Folder &folder, const QString &name)
{
    QByteArray bytes;
    if (!folder.read(name, &bytes))
        return MeasurementHeader();  // cleared, as for a file that cannot be read
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return MeasurementHeader::read(buffer);
}

ResultsSummary readResults(const Folder &folder, const QString &name)
{
    QByteArray bytes;
    if (!folder.read(name, &bytes))
        return ResultsSummary();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ResultsSummary::read(buffer);
}

// ---- The cache file.
//
// "DDAC", version, the archive's path, the strings (each once), the entries
// (their texts as indexes into the strings), and a check of all before it.

constexpr char kMagic[4] = {'D', 'D', 'A', 'C'};
constexpr quint32 kVersion = 1;

struct CachedEntry
{
    QString name;
    Stamp head;
    QVector<QString> header;
    bool hasResults = false;
    Stamp hist;
    ResultsSummary results;
};

quint64 checkOf(const char *data, qint64 size)
{
    // FNV-1a over 8-byte words: a damaged or truncated file is told apart,
    // at memory speed.
    quint64 h = 1469598103934665603ull;
    qint64 i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, data + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    for (; i < size; ++i)
        h = (h ^ quint8(data[i])) * 1099511628211ull;
    return h;
}

class Writer
{
public:
    void u8(quint8 v) { m_bytes.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    void u64(quint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        m_bytes.append(b, 8);
    }
    void bytes(const QByteArray &b)
    {
        u32(quint32(b.size()));
        m_bytes.append(b);
    }
    void stamp(const Stamp &s)
    {
        u64(quint64(s.size));
        u64(quint64(s.modifiedNs));
        u64(s.identity);
    }
    QByteArray &data() { return m_bytes; }

private:
    QByteArray m_bytes;
};

class Reader
{
public:
    Reader(const char *data, qint64 size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_size; }
    quint8 u8() { return need(1) ? quint8(m_data[m_pos++]) : 0; }
    quint32 u32()
    {
        if (!need(4))
            return 0;
        const quint32 v = qFromLittleEndian<quint32>(m_data + m_pos);
        m_pos += 4;
        return v;
    }
    quint64 u64()
    {
        if (!need(8))
            return 0;
        const quint64 v = qFromLittleEndian<quint64>(m_data + m_pos);
        m_pos += 8;
        return v;
    }
    QString text()
    {
        const quint32 n = u32();
        if (!need(n))
            return QString();
        const QString s = QString::fromUtf8(m_data + m_pos, int(n));
        m_pos += n;
        return s;
    }
    Stamp stamp()
    {
        Stamp s;
        s.size = qint64(u64());
        s.modifiedNs = qint64(u64());
        s.identity = u64();
        return s;
    }

private:
    bool need(quint64 n)
    {
        if (!m_ok || quint64(m_size - m_pos) < n)
            m_ok = false;
        return m_ok;
    }
    const char *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_ok = true;
};

QString canonicalArchive(const QString &archiveDir)
{
    const QFileInfo info(archiveDir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// The entries of a valid cache of this archive, in the order of the listing
// that wrote it; empty when there is none or it is damaged.
QVector<CachedEntry> readCache(const QString &file, const QString &archive, bool *valid)
{
    *valid = false;
    QVector<CachedEntry> entries;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 16 || std::memcmp(bytes.constData(), kMagic, 4) != 0)
        return entries;
    const qint64 body = bytes.size() - 8;
    if (qFromLittleEndian<quint64>(bytes.constData() + body) != checkOf(bytes.constData(), body))
        return entries;

    Reader in(bytes.constData() + 4, body - 4);
    if (in.u32() != kVersion || in.text() != archive)
        return entries;
    const quint32 stringCount = in.u32();
    if (!in.ok() || stringCount > quint32(body))
        return entries;
    QVector<QString> strings;
    strings.reserve(int(stringCount));
    for (quint32 i = 0; i < stringCount && in.ok(); ++i)
        strings.append(in.text());
    const auto string = [&](quint32 index, bool *good) {
        if (index >= quint32(strings.size())) {
            *good = false;
            return QString();
        }
        return strings.at(int(index));
    };

    const quint32 entryCount = in.u32();
    if (!in.ok() || entryCount > quint32(body))
        return entries;
    entries.reserve(int(entryCount));
    bool good = true;
    for (quint32 e = 0; e < entryCount && in.ok() && good; ++e) {
        CachedEntry entry;
        entry.name = string(in.u32(), &good);
        entry.head = in.stamp();
        entry.header.resize(Medicao::HeaderFieldCount);
        for (QString &value : entry.header)
            value = string(in.u32(), &good);
        entry.hasResults = in.u8() != 0;
        if (entry.hasResults) {
            entry.hist = in.stamp();
            entry.results.setRead(in.u8() != 0);
            for (int v = 0; v < ResultsSummary::ValueCount; ++v) {
                for (int p = 0; p < ResultsSummary::ProfileCount; ++p)
                    entry.results.setValue(ResultsSummary::Value(v), p, string(in.u32(), &good));
            }
        }
        entries.append(std::move(entry));
    }
    if (!in.ok() || !good || !in.atEnd())
        return QVector<CachedEntry>();
    *valid = true;
    return entries;
}

bool writeCache(const QString &file, const QString &archive, const QVector<StoredMeasurement> &rows,
                const QVector<Stamp> &heads, const QVector<Stamp> &hists, const QVector<bool> &hasHist)
{
    QHash<QString, quint32> index;
    QVector<QString> strings;
    const auto id = [&](const QString &s) {
        auto it = index.constFind(s);
        if (it != index.constEnd())
            return it.value();
        const quint32 n = quint32(strings.size());
        index.insert(s, n);
        strings.append(s);
        return n;
    };

    // Entries first (interning their texts), then the whole file in order.
    Writer entries;
    for (int i = 0; i < rows.size(); ++i) {
        const StoredMeasurement &row = rows.at(i);
        entries.u32(id(row.fileName));
        entries.stamp(heads.at(i));
        for (const QString &value : row.header)
            entries.u32(id(value));
        entries.u8(hasHist.at(i) ? 1 : 0);
        if (hasHist.at(i)) {
            entries.stamp(hists.at(i));
            entries.u8(row.results.isRead() ? 1 : 0);
            for (int v = 0; v < ResultsSummary::ValueCount; ++v) {
                for (int p = 0; p < ResultsSummary::ProfileCount; ++p)
                    entries.u32(id(row.results.value(ResultsSummary::Value(v), p)));
            }
        }
    }
    Writer out;
    out.data().append(kMagic, 4);
    out.u32(kVersion);
    out.bytes(archive.toUtf8());
    out.u32(quint32(strings.size()));
    for (const QString &s : qAsConst(strings))
        out.bytes(s.toUtf8());
    out.u32(quint32(rows.size()));
    out.data().append(entries.data());
    out.u64(checkOf(out.data().constData(), out.data().size()));

    if (!PrivateFolder::ensure(QFileInfo(file).path()))
        return false;
    // Whole or not at all, but not waited for on the disk: a cache damaged
    // by a power cut is found out by its check and rebuilt.
    AtomicFile cache(file);
    cache.setDurable(false);
    return cache.open() && cache.write(out.data()) && cache.commit();
}

} // namespace

QString defaultCacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/dosedesk/archives");
}

QString cacheFile(const QString &cacheDir, const QString &archiveDir)
{
    const QByteArray key = QCryptographicHash::hash(canonicalArchive(archiveDir).toUtf8(), QCryptographicHash::Sha1);
    return cacheDir + QLatin1Char('/') + QString::fromLatin1(key.toHex()) + QStringLiteral(".cache");
}

// Both cells take the instrument's own forms ("15/03/2024", "07:05:09") the
// short way, which gives what the Qt parsers give for them at a fraction of
// the cost a large archive would pay; any other text goes to the parsers.
QString timeCell(const QString &value)
{
    if (value.size() == 8 && value.at(2) == QLatin1Char(':') && value.at(5) == QLatin1Char(':')) {
        const int h = twoDigits(value, 0), m = twoDigits(value, 3), s = twoDigits(value, 6);
        if (h >= 0 && m >= 0 && s >= 0)
            return QTime::isValid(h, m, s) ? value : QString();
    }
    return QTime::fromString(value, QStringLiteral("HH:mm:ss")).toString(Qt::TextDate);
}

QDate dateCell(const QString &value)
{
    if (value.size() == 10 && value.at(2) == QLatin1Char('/') && value.at(5) == QLatin1Char('/')) {
        const int d = twoDigits(value, 0), m = twoDigits(value, 3);
        const int y1 = twoDigits(value, 6), y2 = twoDigits(value, 8);
        if (d >= 0 && m >= 0 && y1 >= 0 && y2 >= 0 && y1 * 100 + y2 > 0)
            return QDate(y1 * 100 + y2, m, d);
    }
    return QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
}

QVector<StoredMeasurement> list(const QString &archiveDir, const Options &options, Counts *counts)
{
    Counts done;
    Folder folder(archiveDir);
    // The folder is scanned (its stamps are the system's work: most of a
    // warm listing) while the cache is read.
    QVector<Found> heads;
    std::thread scan([&] { heads = folder.headers(); });
    const QString archive = canonicalArchive(archiveDir);
    const QString cachePath = options.cacheDir.isEmpty() ? QString() : cacheFile(options.cacheDir, archiveDir);
    QVector<CachedEntry> cached;
    if (!cachePath.isEmpty())
        cached = readCache(cachePath, archive, &done.cacheUsed);
    scan.join();
    // The cache holds the last listing in its order, which is this one's
    // while nothing changed: an entry is looked for at its own position
    // first, by name only when that fails.
    QHash<QString, int> cachedAt;
    const auto findCached = [&](int position, const QString &name) -> CachedEntry * {
        if (position < cached.size() && cached[position].name == name)
            return &cached[position];
        if (cachedAt.isEmpty()) {
            cachedAt.reserve(cached.size());
            for (int i = 0; i < cached.size(); ++i)
                cachedAt.insert(cached[i].name, i);
        }
        const auto it = cachedAt.constFind(name);
        return it == cachedAt.constEnd() ? nullptr : &cached[it.value()];
    };

    QVector<StoredMeasurement> rows;
    rows.reserve(heads.size());
    QVector<Stamp> headStamps, histStamps;
    QVector<bool> hasHist;
    headStamps.reserve(heads.size());
    histStamps.reserve(heads.size());
    hasHist.reserve(heads.size());
    const int total = heads.size();
    bool changed = !done.cacheUsed || cached.size() != total;
    for (int i = 0; i < total; ++i) {
        const Found &found = heads.at(i);
        StoredMeasurement row;
        row.fileName = found.name;
        row.modifiedMs = found.stamp.modifiedNs / 1000000;

        CachedEntry *entry = findCached(i, found.name);
        if (entry && entry->head == found.stamp) {
            row.header = std::move(entry->header);
        } else {
            // The header alone, the fast path for lists of many measurements.
            row.header = readHeader(folder, found.name).values().toVector();
            ++done.headersRead;
            changed = true;
        }

        const bool withHist = found.withHist;
        const Stamp &hist = found.hist;
        if (withHist) {
            if (entry && entry->hasResults && entry->hist == hist) {
                row.results = std::move(entry->results);
            } else {
                row.results = readResults(folder, MeasurementFileSet::baseName(found.name)
                                                      + QLatin1String(MeasurementFileSet::resultsExtension));
                ++done.resultsRead;
                changed = true;
            }
        } else if (entry && entry->hasResults) {
            changed = true;
        }
        headStamps.append(found.stamp);
        histStamps.append(withHist ? hist : Stamp());
        hasHist.append(withHist);
        rows.append(std::move(row));
        if (options.progress && ((i + 1) % 256 == 0 || i + 1 == total))
            options.progress(i + 1, total);
    }
    if (options.progress && total == 0)
        options.progress(0, 0);
    cached.clear();

    if (!cachePath.isEmpty() && changed)
        done.cacheWritten = writeCache(cachePath, archive, rows, headStamps, histStamps, hasHist);
    if (counts)
        *counts = done;
    return rows;
}

} // namespace ArchiveListing
