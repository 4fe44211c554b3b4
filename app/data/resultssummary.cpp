/*
 * Reads the dose, projected dose, Lavg and TWA values of each profile from a results text file,
 * skipping the title line and ignoring other keys. A file that cannot be opened or decoded yields
 * an empty summary whose read flag stays false.
 */
#include "data/resultssummary.h"

#include "data/textfile.h"

#include <QFile>
#include <QVector>

#include <climits>

const char *ResultsSummary::key(Value which)
{
    static const char *const keys[ValueCount] = {"dose", "dose_projetada", "lavg", "twa"};
    // which indexes the table directly, so it must be below ValueCount.
    return keys[which];
}

ResultsSummary ResultsSummary::read(const QString &path)
{
    QFile file;
    if (TextFile::openForReading(path, &file) != TextFile::ReadStatus::Ok)
        return ResultsSummary();
    return read(file);
}

ResultsSummary ResultsSummary::read(QIODevice &device)
{
    ResultsSummary summary;
    QString text;
    if (TextFile::readDecoded(device, &text) != TextFile::ReadStatus::Ok)
        return summary;
    summary.m_read = true;

    // Per value, the blocks of its lines (up to three fields each) in file
    // order; the last line's block comes first in the result.
    QVector<QVector<QStringView>> blocks[ValueCount];
    int freqValues = 0;
    TextFile::LineReader in(std::move(text));
    in.readLine(); // title
    while (!in.atEnd()) {
        TextFile::FieldReader fields(in.readLine());
        QStringView key;
        if (!fields.next(&key))
            continue;
        int which = 0;
        // Linear scan over the known keys; which equal to ValueCount means no key matched.
        while (which < ValueCount && key != QLatin1String(ResultsSummary::key(Value(which))))
            ++which;
        QStringView field;
        if (which < ValueCount) {
            QVector<QStringView> block;
            // Fields beyond ProfileCount on one line are dropped.
            while (block.size() < ProfileCount && fields.next(&field))
                block.append(field);
            if (!block.isEmpty())
                blocks[which].append(block);
        } else if (key == QLatin1String("freq")) {
            while (fields.next(&field))
                ++freqValues;
        } else if (key == QLatin1String("ruido")) {
            // The level count is compared with that running freq total, so a ruido line before any
            // freq line, holding at least one level, also skips the next line.
            int levels = 0;
            while (fields.next(&field))
                ++levels;
            // The instrument's continuation line, which is no record.
            if (levels != freqValues && !in.atEnd())
                in.readLine();
        }
    }
    for (int which = 0; which < ValueCount; ++which) {
        int profile = 0;
        // Filling walks backward from the last line's block, keeping field order within a block:
        // "dose a b" then "dose c" give profiles c, a, b when ProfileCount is 3. Profiles left
        // over keep their default value.
        for (int b = blocks[which].size() - 1; b >= 0 && profile < ProfileCount; --b) {
            for (const QStringView &value : qAsConst(blocks[which][b])) {
                if (profile == ProfileCount)
                    break;
                summary.m_values[which][profile++] = value.toString();
            }
        }
    }
    return summary;
}
