/*
 * Keeps a measurement's excluded ranges in its .excl file. parse decodes strict UTF-8 lines into
 * ranges, and the two read overloads gather the bytes from a path or a device within TextFile's
 * size limit. bytes and write turn ranges back into a file that is replaced atomically, or removed
 * when the list is empty. addRange and removeRange run a read, change and write cycle through
 * update while holding the measurement's lock. Any bad line refuses the whole file.
 */
#include "data/exclusions.h"

#include "data/measurementfileset.h"
#include "data/measurementlock.h"
#include "data/textfile.h"
#include "platform/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

bool ExcludedRange::contains(int secondOfDay) const
{
    if (secondOfDay < 0)
        return false;
    // A start later than the end wraps past midnight. For example, 23:00–01:00 (82800, 3600) holds
    // 86000 and 1800 but not 43200.
    if (start <= end)
        return secondOfDay >= start && secondOfDay <= end;
    return secondOfDay >= start || secondOfDay <= end;
}

QString ExcludedRange::rangeText() const
{
    return Exclusions::timeText(start) + QLatin1Char('-') + Exclusions::timeText(end);
}

namespace Exclusions {

namespace {

// The caller must leave two characters at at; secondOfDay checks the length is 8 first. Any
// non-digit gives -1.
int twoDigits(QStringView text, int at)
{
    const QChar a = text.at(at), b = text.at(at + 1);
    if (a < QLatin1Char('0') || a > QLatin1Char('9') || b < QLatin1Char('0') || b > QLatin1Char('9'))
        return -1;
    return (a.unicode() - '0') * 10 + (b.unicode() - '0');
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

int secondOfDay(QStringView text)
{
    // Surrounding spaces are allowed, and each field sits at a fixed position. For example,
    // "08:30:15" gives 8*3600 + 30*60 + 15 = 30615.
    text = text.trimmed();
    if (text.size() != 8 || text.at(2) != QLatin1Char(':') || text.at(5) != QLatin1Char(':'))
        return -1;
    const int h = twoDigits(text, 0), m = twoDigits(text, 3), s = twoDigits(text, 6);
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return -1;
    return h * 3600 + m * 60 + s;
}

// The input is not checked; 0..86399 gives "HH:MM:SS", so 30615 gives "08:30:15".
QString timeText(int secondOfDay)
{
    return QStringLiteral("%1:%2:%3")
        .arg(secondOfDay / 3600, 2, 10, QLatin1Char('0'))
        .arg(secondOfDay / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(secondOfDay % 60, 2, 10, QLatin1Char('0'));
}

bool validReason(const QString &reason)
{
    return !reason.contains(QLatin1Char(';')) && !reason.contains(QLatin1Char('\n'))
           && !reason.contains(QLatin1Char('\r'));
}

bool parse(const QByteArray &bytes, QVector<ExcludedRange> *ranges, QString *error)
{
    // The list is cleared first, and out is copied in only after every line passes, so any failure
    // leaves the caller an empty list.
    ranges->clear();
    QByteArray data = bytes;
    // A UTF-8 byte order mark is dropped before decoding.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Refused rather than guessed: a reason in another encoding would be
    // printed wrong in a signed report.
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    // remainingChars catches a multibyte sequence cut off at the end of the data.
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return fail(error, QStringLiteral("not UTF-8 text"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QVector<ExcludedRange> out;
    for (int i = 0; i < lines.size(); ++i) {
        QStringView line(lines.at(i));
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines are skipped, including the empty piece after the final line break.
        if (line.trimmed().isEmpty())
            continue;
        // "start;end;reason;" - the closing ";" may be missing.
        QList<QStringView> fields = line.split(QLatin1Char(';'));
        // "a;b;c;" splits into four fields with the last one empty. A reason holding ";" gives
        // more fields and is refused.
        if (fields.size() == 4 && fields.last().isEmpty())
            fields.removeLast();
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (fields.size() != 3)
            return fail(error, where + QStringLiteral("not HH:MM:SS;HH:MM:SS;reason;"));
        ExcludedRange range;
        range.start = secondOfDay(fields.at(0));
        range.end = secondOfDay(fields.at(1));
        if (range.start < 0 || range.end < 0)
            return fail(error, where + QStringLiteral("a time is not HH:MM:SS"));
        range.reason = fields.at(2).toString();
        out.append(range);
    }
    *ranges = out;
    return true;
}

bool read(QIODevice &device, QVector<ExcludedRange> *ranges, QString *error)
{
    ranges->clear();
    if (!device.isReadable())
        return fail(error, device.errorString());
    // In pieces: a read of the whole limit at once would reserve it first.
    QByteArray data;
    while (!device.atEnd()) {
        const QByteArray piece = device.read(64 * 1024);
        // An empty piece ends the loop, so a device that never reports its end cannot spin
        // forever.
        if (piece.isEmpty())
            break;
        data += piece;
        // The size is checked after each piece, so reading stops as soon as the limit is passed.
        if (data.size() > TextFile::maxFileSize())
            return fail(error, QStringLiteral("File too large"));
    }
    return parse(data, ranges, error);
}

bool read(const QString &path, QVector<ExcludedRange> *ranges, QString *error)
{
    ranges->clear();
    // Only a missing path counts as no exclusions. A dangling symlink goes on to open and fails
    // instead.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    QFile file;
    if (TextFile::openForReading(path, &file, error) != TextFile::ReadStatus::Ok)
        return false;
    return read(file, ranges, error);
}

QByteArray bytes(const QVector<ExcludedRange> &ranges)
{
    QByteArray out;
    for (const ExcludedRange &range : ranges) {
        out += (Exclusions::timeText(range.start) + QLatin1Char(';') + Exclusions::timeText(range.end)
                + QLatin1Char(';') + range.reason + QLatin1String(";\n"))
                   .toUtf8();
    }
    return out;
}

bool write(const QString &path, const QVector<ExcludedRange> &ranges, QString *error)
{
    // Every range is checked before anything is touched, so one bad reason or time writes nothing.
    for (const ExcludedRange &range : ranges) {
        if (!validReason(range.reason))
            return fail(error, QStringLiteral("a reason holds \";\" or a line break"));
        if (range.start < 0 || range.start > 86399 || range.end < 0 || range.end > 86399)
            return fail(error, QStringLiteral("a time is out of the day"));
    }
    // An empty list removes the file. A file that is already absent counts as success.
    if (ranges.isEmpty()) {
        QFile file(path);
        if (!file.exists() || file.remove())
            return true;
        return fail(error, file.errorString());
    }
    return AtomicFile::save(path, bytes(ranges), error);
}

namespace {

// Read, change and write the file while holding the measurement's lock.
template<typename Change>
bool update(const MeasurementFileSet &files, Change change, QVector<ExcludedRange> *ranges, QString *error,
            int waitMs)
{
    // The lock is held from here until return, covering the read, the change and the write.
    MeasurementLock lock(files);
    if (!lock.acquire(waitMs))
        return fail(error, lock.errorString());
    QVector<ExcludedRange> current;
    // Returning on a read failure means an unreadable file is never written over.
    if (!read(files.exclusions(), &current, error))
        return false;
    change(current);
    if (!write(files.exclusions(), current, error))
        return false;
    *ranges = current;
    return true;
}

} // namespace

bool addRange(const MeasurementFileSet &files, const ExcludedRange &range, QVector<ExcludedRange> *ranges,
              QString *error, int waitMs)
{
    // The reason is checked before waiting for the lock. The times are checked later by write
    // inside update.
    if (!validReason(range.reason))
        return fail(error, QStringLiteral("a reason holds \";\" or a line break"));
    return update(files, [&](QVector<ExcludedRange> &list) { list.append(range); }, ranges, error, waitMs);
}

bool removeRange(const MeasurementFileSet &files, const ExcludedRange &range, QVector<ExcludedRange> *ranges,
                 QString *error, int waitMs)
{
    // removeOne drops only the first equal range. If none matches, the unchanged list is still
    // written back.
    return update(files, [&](QVector<ExcludedRange> &list) { list.removeOne(range); }, ranges, error, waitMs);
}

} // namespace Exclusions
