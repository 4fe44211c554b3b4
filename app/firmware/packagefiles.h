#pragma once
#include <QString>
#include <QtGlobal>

// The firmware-package files behind `dosedesk-cli fw-pack`, `fw-unpack` and
// `fw-info`: the same cipher and HEX reader as the update. Outputs are
// written atomically (a complete temporary file renamed into place), so a
// failure leaves nothing new behind and an earlier file untouched.
namespace PackageFiles {

// How a command ended; dosedesk-cli turns it into its exit code.
enum Failure { Ok, BadInput, CannotWrite };

struct Result
{
    Failure failure = Ok;
    QString message;  // the cause of a failure, or what fw-info prints
    QString warning;  // what the strict reading of a package dislikes, which the update accepts
};

// Parses a key given as 1 to 16 hex digits.
bool parseKey(const QString &text, quint64 *key);

// check: 0, FirmwareCipher::Checksum16 or FirmwareCipher::Sha1Digest. The
// input must be a valid Intel HEX file with data; an image the instrument's
// update would refuse (no vector table, data outside its flash) is packed
// with a warning.
Result pack(const QString &hexPath, const QString &packagePath, quint64 key, int check, bool compress);
// Inputs are regular files of at most 64 MiB (firmwareinput.h). Packages
// are read as the update reads them: what one accepts, so do the others.

// Fails, naming the cause, rather than writing an empty file, or a text that
// is not Intel HEX.
Result unpack(const QString &packagePath, const QString &hexPath, quint64 key);
// Version, flags, sizes, the integrity check, the image's address ranges and
// whether the update would take it. BadInput when the package does not open,
// its text is not a valid image, or the update would refuse the image.
Result info(const QString &packagePath, quint64 key);

} // namespace PackageFiles
