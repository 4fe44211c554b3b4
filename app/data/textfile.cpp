#include "data/textfile.h"

#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Bytes 0x80..0x9F; the rest of the code page equals Latin-1. The undefined
// positions keep their own value so that decoding never loses a byte.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encodeOne(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

constexpr qint64 kDefaultMaxFileSize = 64 * 1024 * 1024;
qint64 g_maxFileSize = kDefaultMaxFileSize;

void decodeInto(QChar *dst, const char *bytes, qint64 n)
{
    const auto *src = reinterpret_cast<const unsigned char *>(bytes);
    for (qint64 i = 0; i < n; ++i) {
        const unsigned char b = src[i];
        dst[i] = (b >= 0x80 && b < 0xA0) ? QChar(kHighControls[b - 0x80]) : QChar(b);
    }
}

// Encoded with every LF as CR LF, in one pass (a replace in the string moves
// its tail at every LF: quadratic in a text of many lines). False when the
// bytes would not fit a QByteArray.
bool withCrLf(const QString &text, QByteArray *out)
{
    const QChar *src = text.constData();
    const int n = text.size();
    const qint64 size = n + std::count(src, src + n, QLatin1Char('\n'));
    if (size > std::numeric_limits<int>::max() - 64)
        return false;
    *out = QByteArray(int(size), Qt::Uninitialized);
    char *dst = out->data();
    for (int i = 0; i < n; ++i) {
        const char16_t c = src[i].unicode();
        if (c == u'\n')
            *dst++ = '\r';
        *dst++ = encodeOne(c);
    }
    return true;
}

} // namespace

namespace TextFile {

QString decode(const QByteArray &bytes)
{
    // A loop of our own: QString::fromLatin1(QByteArray) stops at a NUL byte.
    QString out(bytes.size(), Qt::Uninitialized);
    decodeInto(out.data(), bytes.constData(), bytes.size());
    return out;
}

QByteArray encode(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    const QChar *src = text.constData();
    const int n = text.size();
    for (int i = 0; i < n; ++i)
        dst[i] = encodeOne(src[i].unicode());
    return out;
}

qint64 maxFileSize()
{
    return g_maxFileSize;
}

void setMaxFileSize(qint64 bytes)
{
    g_maxFileSize = bytes > 0 ? bytes : kDefaultMaxFileSize;
}

ReadStatus readDecoded(const QString &path, QString *text, QString *error)
{
    text->clear();
    QFile file;
    const ReadStatus opened = openForReading(path, &file, error);
    if (opened != ReadStatus::Ok)
        return opened;
    return readDecoded(file, text, error);
}

ReadStatus openForReading(const QString &path, QFile *file, QString *error)
{
    const auto fail = [&](ReadStatus status, const QString &why) {
        if (error)
            *error = why;
        return status;
    };
    if (path.isEmpty())
        return fail(ReadStatus::Missing, QStringLiteral("No such file or directory"));
    const QFileInfo info(path);
    if (!info.exists())
        return fail(ReadStatus::Missing, QStringLiteral("No such file or directory"));
    // A pipe or a device would block or never end; a folder cannot be read.
    if (!info.isFile())
        return fail(ReadStatus::NotAFile, QStringLiteral("Not a regular file"));
    if (info.size() > maxFileSize())
        return fail(ReadStatus::TooLarge, QStringLiteral("File too large"));
    file->setFileName(path);
    if (!file->open(QIODevice::ReadOnly))
        return fail(ReadStatus::Unreadable, file->errorString());
    return ReadStatus::Ok;
}

ReadStatus readDecoded(QIODevice &device, QString *text, QString *error)
{
    text->clear();
    const auto fail = [&](ReadStatus status, const QString &why) {
        text->clear();
        if (error)
            *error = why;
        return status;
    };
    if (!device.isReadable())
        return fail(ReadStatus::Unreadable, QStringLiteral("Not open for reading"));
    const qint64 limit = maxFileSize();
    const qint64 expected = device.isSequential() ? device.bytesAvailable()
                                                  : qMax(qint64(0), device.size() - device.pos());
    if (expected > limit)
        return fail(ReadStatus::TooLarge, QStringLiteral("File too large"));

    // Decoded chunk by chunk into the final string: the raw bytes of the
    // whole file are never held beside their text.
    // Sized exactly: growing a string rounds its capacity up.
    *text = QString(int(expected), Qt::Uninitialized);
    qint64 pos = 0;
    QByteArray chunk(int(qBound(qint64(4096), expected, qint64(256 * 1024))), Qt::Uninitialized);
    for (;;) {
        const qint64 n = device.read(chunk.data(), chunk.size());
        if (n < 0)
            return fail(ReadStatus::Unreadable, device.errorString());
        if (n == 0)
            break;
        if (pos + n > limit)  // grew while being read
            return fail(ReadStatus::TooLarge, QStringLiteral("File too large"));
        if (pos + n > text->size())
            text->resize(int(qMin(limit, qMax(pos + n, 2 * qint64(text->size())))));
        decodeInto(text->data() + pos, chunk.constData(), n);
        pos += n;
    }
    text->truncate(int(pos));
    return ReadStatus::Ok;
}

void toLf(QString &text)
{
    const int first = text.indexOf(QLatin1String("\r\n"));
    if (first < 0)
        return;
    QChar *d = text.data();
    const int n = text.size();
    int w = first;
    for (int r = first; r < n; ++r) {
        if (d[r] == QLatin1Char('\r') && r + 1 < n && d[r + 1] == QLatin1Char('\n'))
            continue;
        d[w++] = d[r];
    }
    text.truncate(w);
}

QString read(const QString &path, bool *ok)
{
    QString text;
    const bool read = readDecoded(path, &text) == ReadStatus::Ok;
    if (ok)
        *ok = read;
    toLf(text);
    return text;
}

QStringView LineReader::readLine()
{
    const int n = m_text.size();
    if (m_pos >= n)
        return QStringView();
    int end = m_text.indexOf(QLatin1Char('\n'), m_pos);
    const int next = end < 0 ? n : end + 1;
    if (end < 0)
        end = n;
    int len = end - m_pos;
    if (len > 0 && m_text.at(end - 1) == QLatin1Char('\r'))
        --len;
    const QStringView line = QStringView(m_text).mid(m_pos, len);
    m_pos = next;
    return line;
}

QString LineReader::takeFrom(QStringView from)
{
    const int start = int(from.data() - m_text.constData());
    QString rest = std::move(m_text);
    m_text = QString();
    m_pos = 0;
    // One pass moves the text to the front and drops each CR before LF.
    QChar *d = rest.data();
    const int n = rest.size();
    int w = 0;
    for (int r = start; r < n; ++r) {
        if (d[r] == QLatin1Char('\r') && r + 1 < n && d[r + 1] == QLatin1Char('\n'))
            continue;
        d[w++] = d[r];
    }
    rest.truncate(w);
    return rest;
}

bool FieldReader::next(QStringView *field)
{
    const QChar *d = m_line.data();
    const int n = int(m_line.size());
    while (m_pos < n) {
        int end = m_pos;
        while (end < n && d[end] != QLatin1Char(';'))
            ++end;
        const int start = m_pos;
        m_pos = end + 1;
        if (end > start) {
            *field = m_line.mid(start, end - start);
            return true;
        }
    }
    return false;
}

QStringView FieldReader::last()
{
    QStringView field, found;
    while (next(&field))
        found = field;
    return found;
}

bool isFieldText(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    }
    return true;
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    LineReader in(text);
    while (!in.atEnd())
        lines.append(in.readLine().toString());
    return lines;
}

QStringList readLines(const QString &path, bool *ok)
{
    return splitLines(read(path, ok));
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    return AtomicFile::save(path, bytes);
}

bool writeAll(const QList<QPair<QString, QString>> &pathsAndTexts)
{
    // Each file complete and on the disk before any replaces its target; an
    // unfinished AtomicFile removes its temporary file.
    std::vector<std::unique_ptr<AtomicFile>> files;
    for (const auto &item : pathsAndTexts) {
        if (item.first.isEmpty())
            return false;
        QByteArray bytes;
        if (!withCrLf(item.second, &bytes))
            return false;
        auto file = std::make_unique<AtomicFile>(item.first);
        if (!file->open() || !file->write(bytes) || !file->finish())
            return false;
        files.push_back(std::move(file));
    }
    // What is left are the renames. Should one of them fail after all, the
    // ones already renamed go too, so that the set is never left half new.
    QStringList renamed;
    for (const auto &file : files) {
        if (!file->commit()) {
            for (const QString &done : renamed)
                QFile::remove(done);
            return false;
        }
        renamed << file->destination();
    }
    return true;
}

QByteArray encodeCrLf(const QString &text)
{
    QByteArray bytes;
    withCrLf(text, &bytes);
    return bytes;
}

bool write(const QString &path, const QString &text)
{
    QByteArray bytes;
    return withCrLf(text, &bytes) && writeBytes(path, bytes);
}

bool writeLines(const QString &path, const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1Char('\n');
    }
    return write(path, text);
}

} // namespace TextFile
