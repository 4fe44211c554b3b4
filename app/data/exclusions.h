#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>

#include "data/measurementlock.h"

class MeasurementFileSet;
class QIODevice;

// Stretches of a measurement that the technician marks as artefacts (the
// microphone tapped, the instrument left running over lunch), kept in
// BASENAME.excl beside the instrument's three files, which are never changed.
//
// The file is UTF-8 text, one range a line: "HH:MM:SS;HH:MM:SS;reason;",
// LF line ends (CR LF is read too). A range holds every sample whose time
// label lies between its two times, both included; a start later than the
// end crosses midnight. A reason holds no ";" and no line break.
struct ExcludedRange
{
    int start = 0; // seconds since midnight, 0..86399
    int end = 0;
    QString reason;

    // Whether a time of day (seconds since midnight) lies in the range.
    bool contains(int secondOfDay) const;
    // "08:00:00-08:30:00".
    QString rangeText() const;
    bool operator==(const ExcludedRange &other) const
    {
        return start == other.start && end == other.end && reason == other.reason;
    }
};

namespace Exclusions {

// "HH:MM:SS" (two digits each, 00:00:00 to 23:59:59) as seconds since
// midnight, or -1 for any other text. Samples' time labels are read the same
// way; a label that is no time lies in no range.
int secondOfDay(QStringView text);
QString timeText(int secondOfDay);

// A reason the file can hold: no ";" and no line break.
bool validReason(const QString &reason);

// Reads a .excl file. A missing file is no exclusions (true, empty list).
// A file that cannot be read, or any line that is not a range, is refused
// as a whole (false, *error says which line and why): a stretch silently
// dropped would change a signed result.
bool read(const QString &path, QVector<ExcludedRange> *ranges, QString *error = nullptr);
bool read(QIODevice &device, QVector<ExcludedRange> *ranges, QString *error = nullptr);
bool parse(const QByteArray &bytes, QVector<ExcludedRange> *ranges, QString *error = nullptr);

// The bytes of a file holding ranges.
QByteArray bytes(const QVector<ExcludedRange> &ranges);

// Writes the ranges whole or not at all (AtomicFile); no ranges removes the
// file, so that a measurement without exclusions has none. False, with the
// system's reason, when the file could not be written or a reason is not
// valid (nothing is written then).
bool write(const QString &path, const QVector<ExcludedRange> &ranges, QString *error = nullptr);

// Adds one range to, or removes one from, the measurement's file under the
// measurement's lock, applied to the file as it is on disk at that moment:
// ranges someone else wrote since this list was read are kept. *ranges gets
// the file's list after the change (a range already gone counts as removed).
// False, with nothing written, when the lock cannot be had, the file cannot
// be read (it is never written over then) or written; *error says why.
// waitMs: how long to wait for another writer's lock.
bool addRange(const MeasurementFileSet &files, const ExcludedRange &range, QVector<ExcludedRange> *ranges,
              QString *error = nullptr, int waitMs = MeasurementLock::defaultWaitMs);
bool removeRange(const MeasurementFileSet &files, const ExcludedRange &range, QVector<ExcludedRange> *ranges,
                 QString *error = nullptr, int waitMs = MeasurementLock::defaultWaitMs);

} // namespace Exclusions
