#pragma once
#include <QByteArray>
#include <QString>

// The firmware files read from outside (packages, Intel HEX files) follow the
// rules of every file dosedesk reads: a regular file only (a FIFO would hang,
// a device would never end) of at most kMaxFirmwareFileBytes, read whole.
constexpr qint64 kMaxFirmwareFileBytes = 64 << 20;

// False, with the reason in error ("missing file: PATH", "not readable: PATH
// (the system's reason)", "not a regular file: PATH", "file too large: ..."),
// when the file cannot be read under these rules.
bool readFirmwareFile(const QString &path, QByteArray *out, QString *error);
