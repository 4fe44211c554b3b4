#pragma once
#include <QString>
#include <QtGlobal>

// The firmware-package files behind `dosedesk-cli fw-pack`, `fw-unpack` and
// `fw-info`: the same cipher and HEX reader as the update. Outputs are
// written atomically (a complete temporary file renamed into place), so a
// failure leaves nothing new behind and an earlier file untouched.
namespace PackageFiles {

// Exit codes, as dosedesk-cli uses them.
enum ExitCode { Ok = 0, Usage = 1, BadInput = 2, CannotWrite = 3 };

struct Result
{
    int exitCode = Ok;
    QString message;  // the cause of a failure, or what fw-info prints
};

// Parses a key given as 1 to 16 hex digits.
bool parseKey(const QString &text, quint64 *key);

// check: 0, FirmwareCipher::Checksum16 or FirmwareCipher::Sha1Digest. The
// input must be a valid Intel HEX file: a package the update would refuse is
// never made.
Result pack(const QString &hexPath, const QString &packagePath, quint64 key, int check, bool compress);
// Fails, naming the cause, rather than writing an empty file.
Result unpack(const QString &packagePath, const QString &hexPath, quint64 key);
// Version, flags, sizes, the integrity check and the image's address ranges.
// BadInput when the package does not open or its text is not a valid image.
Result info(const QString &packagePath, quint64 key);

} // namespace PackageFiles
