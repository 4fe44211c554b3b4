/*
 * Implements the three firmware-package commands on top of the update's own pieces:
 * `readFirmwareFile` reads inputs, `intelhex::parse` validates HEX text, `openFirmwarePackage` and
 * `packFirmware` read and make packages, `instrument::checkImage` judges whether the update would
 * take an image, and `AtomicFile::save` writes outputs. `pack` and `unpack` validate before
 * writing, so a refused input never produces an output file. `info` builds its report line by line
 * and, on any failure, returns every line gathered so far as the failure message. The report then
 * shows how far the package got before the cause.
 */
#include "firmware/packagefiles.h"

#include "firmware/firmwarecipher.h"
#include "firmware/firmwareinput.h"
#include "firmware/instrumentimage.h"
#include "firmware/intelhex.h"
#include "platform/atomicfile.h"

#include <QFile>

namespace PackageFiles {

namespace {

// Builds a `Result` that carries only a failure kind and its message; the warning stays empty.
Result failure(Failure kind, const QString &message)
{
    Result r;
    r.failure = kind;
    r.message = message;
    return r;
}

// Turns any reason `readFirmwareFile` gives into a `BadInput` result in `*error`, so each command
// can return it unchanged; `*out` is meaningful only when this returns true.
bool readAll(const QString &path, QByteArray *out, Result *error)
{
    QString why;
    if (!readFirmwareFile(path, out, &why)) {
        *error = failure(BadInput, why);
        return false;
    }
    return true;
}

// Shared by `unpack` and `info`, so both report a non-strict Base64 package in the same words.
const char kLenientWarning[] = "characters outside Base64 in the package are skipped, as the update does";

// A successful save returns a default `Result`: `Ok`, with empty message and warning.
Result writeAtomically(const QString &path, const QByteArray &bytes)
{
    QString why;
    if (!AtomicFile::save(path, bytes, &why))
        return failure(CannotWrite, QStringLiteral("cannot write %1: %2").arg(path, why));
    return Result();
}

// Formats as "0x" plus at least 8 upper-case hex digits; for example 0x8000000 gives "0x08000000".
// `rightJustified` pads but does not truncate, so wider values keep all their digits.
QString hex32(quint64 v)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

} // namespace

// Strips surrounding whitespace and one "0x"/"0X" prefix; for example " 0X1a " gives 0x1A. The
// 16-digit limit keeps the value within 64 bits, and `*key` is written only on success.
bool parseKey(const QString &text, quint64 *key)
{
    QString digits = text.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    if (digits.isEmpty() || digits.size() > 16)
        return false;
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    if (ok)
        *key = value;
    return ok;
}

// The package is made from the HEX file's original bytes, not from a rewrite of the parsed image;
// the parse only decides whether packing may go ahead.
Result pack(const QString &hexPath, const QString &packagePath, quint64 key, int check, bool compress)
{
    QByteArray text;
    Result error;
    if (!readAll(hexPath, &text, &error))
        return error;
    const intelhex::ParseResult parsed = intelhex::parse(std::string_view(text.constData(), size_t(text.size())));
    if (!parsed.ok)
        return failure(BadInput, QStringLiteral("%1 is not a valid Intel HEX file: %2")
                                     .arg(hexPath, QString::fromStdString(parsed.error)));
    // A file can parse yet carry no data, such as one holding only an end-of-file record; it is
    // refused here.
    if (parsed.image.segments.empty())
        return failure(BadInput, QStringLiteral("%1 holds no data").arg(hexPath));
    Result r = writeAtomically(packagePath, packFirmware(text, key, check, compress));
    // A package of any image can be made (a programmer's test image, say);
    // one the instrument's update would refuse is made with a warning.
    const instrument::ImageCheck image = instrument::checkImage(parsed.image);
    if (r.failure == Ok && image.problem != instrument::ImageCheck::None)
        r.warning = QStringLiteral("the instrument's update will refuse this image: %1")
                        .arg(QString::fromStdString(image.detail));
    return r;
}

// Checks run in order (package opens, payload not empty, payload parses as HEX), and only then is
// the payload written, byte for byte as it came out of the package.
Result unpack(const QString &packagePath, const QString &hexPath, quint64 key)
{
    QByteArray text;
    Result error;
    if (!readAll(packagePath, &text, &error))
        return error;
    const FirmwarePackage p = openFirmwarePackage(text, key);
    if (p.cause != FirmwarePackage::Ok)
        return failure(BadInput, QStringLiteral("%1: %2").arg(packagePath, FirmwarePackage::causeText(p.cause)));
    if (p.payload.isEmpty())
        return failure(BadInput, QStringLiteral("%1: the package holds an empty text").arg(packagePath));
    const intelhex::ParseResult parsed = intelhex::parse(std::string_view(p.payload.constData(), size_t(p.payload.size())));
    if (!parsed.ok)
        return failure(BadInput, QStringLiteral("%1: the text is not a valid Intel HEX image: %2")
                                     .arg(packagePath, QString::fromStdString(parsed.error)));
    Result r = writeAtomically(hexPath, p.payload);
    // The lenient-Base64 warning is attached whatever the write returned.
    if (!p.strictBase64)
        r.warning = QString::fromLatin1(kLenientWarning);
    return r;
}

// Each section is appended only when the package got far enough to supply it; a failure returns
// the collected lines as a `BadInput` message, each line ending in a newline.
Result info(const QString &packagePath, quint64 key)
{
    QByteArray text;
    Result error;
    if (!readAll(packagePath, &text, &error))
        return error;
    const FirmwarePackage p = openFirmwarePackage(text, key);
    QStringList lines;
    lines << QStringLiteral("package:   %1 (%2 bytes of text)").arg(packagePath).arg(text.size());
    if (!p.strictBase64)
        lines << QStringLiteral("warning:   %1").arg(QString::fromLatin1(kLenientWarning));
    // A negative version means the package header could not be read, so version, flags and cipher
    // size are left out.
    if (p.version >= 0) {
        lines << QStringLiteral("version:   %1").arg(p.version);
        QStringList flags;
        if (p.flags & FirmwareCipher::Compressed)
            flags << QStringLiteral("compressed");
        if (p.flags & FirmwareCipher::Checksum16)
            flags << QStringLiteral("16-bit checksum");
        else if (p.flags & FirmwareCipher::Sha1Digest)
            flags << QStringLiteral("SHA-1 digest");
        // Flags print as two hex digits with their meaning; for example 0x03 shows "compressed,
        // 16-bit checksum". If both check bits are set, only the 16-bit checksum is named.
        lines << QStringLiteral("flags:     0x%1 (%2)")
                     .arg(p.flags, 2, 16, QLatin1Char('0'))
                     .arg(flags.isEmpty() ? QStringLiteral("no check, not compressed") : flags.join(QLatin1String(", ")));
        lines << QStringLiteral("cipher:    %1 bytes").arg(p.packageBytes);
    }
    // Either check bit counts as checked; with neither set, an opened package reports "not
    // checked" rather than "passed".
    const bool checked = p.flags & (FirmwareCipher::Checksum16 | FirmwareCipher::Sha1Digest);
    // No integrity line is printed for causes other than these three, since the check was never
    // reached.
    if (p.cause == FirmwarePackage::IntegrityCheckFailed)
        lines << QStringLiteral("integrity: FAILED (wrong key, or the package is damaged)");
    else if (p.cause == FirmwarePackage::Ok || p.cause == FirmwarePackage::NotUncompressible)
        lines << QStringLiteral("integrity: %1").arg(checked ? QStringLiteral("passed") : QStringLiteral("not checked"));
    if (p.cause != FirmwarePackage::Ok) {
        lines << QStringLiteral("error:     %1").arg(FirmwarePackage::causeText(p.cause));
        return failure(BadInput, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    // For a compressed package the inflated size comes first and the compressed size follows in
    // parentheses.
    lines << QStringLiteral("payload:   %1 bytes%2")
                 .arg(p.payload.size())
                 .arg((p.flags & FirmwareCipher::Compressed) ? QStringLiteral(" (%1 compressed)").arg(p.payloadBytes)
                                                             : QString());
    const intelhex::ParseResult parsed = intelhex::parse(std::string_view(p.payload.constData(), size_t(p.payload.size())));
    if (!parsed.ok) {
        lines << QStringLiteral("error:     the text is not a valid Intel HEX image: %1")
                     .arg(QString::fromStdString(parsed.error));
        return failure(BadInput, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    lines << QStringLiteral("image:     %1 bytes in %2 range(s)").arg(parsed.image.byteCount()).arg(parsed.image.segments.size());
    for (const intelhex::Segment &s : parsed.image.segments)
        lines << QStringLiteral("  %1..%2  %3 bytes").arg(hex32(s.address), hex32(s.end() - 1)).arg(s.data.size());
    if (parsed.image.hasStartAddress)
        lines << QStringLiteral("start:     %1").arg(hex32(parsed.image.startAddress));
    // Even a package that opens and parses fails `info` when the update would refuse its image, so
    // the exit code matches what the update would do.
    const instrument::ImageCheck check = instrument::checkImage(parsed.image);
    if (check.problem != instrument::ImageCheck::None) {
        lines << QStringLiteral("update:    REFUSED: %1").arg(QString::fromStdString(check.detail));
        return failure(BadInput, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    lines << QStringLiteral("update:    accepted (vector table at 0x08000000, every byte in the instrument's flash)");
    Result r;
    r.message = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return r;
}

} // namespace PackageFiles
