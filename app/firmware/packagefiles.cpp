#include "firmware/packagefiles.h"

#include "firmware/firmwarecipher.h"
#include "firmware/intelhex.h"
#include "platform/atomicfile.h"

#include <QFile>

namespace PackageFiles {

namespace {

Result failure(int code, const QString &message)
{
    Result r;
    r.exitCode = code;
    r.message = message;
    return r;
}

bool readAll(const QString &path, QByteArray *out, Result *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = failure(BadInput, QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
        return false;
    }
    *out = f.readAll();
    return true;
}

Result writeAtomically(const QString &path, const QByteArray &bytes)
{
    QString why;
    if (!AtomicFile::save(path, bytes, &why))
        return failure(CannotWrite, QStringLiteral("cannot write %1: %2").arg(path, why));
    return Result();
}

QString hex32(quint64 v)
{
    return QStringLiteral("0x") + QString::number(v, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

} // namespace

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

Result pack(const QString &hexPath, const QString &packagePath, quint64 key, int check, bool compress)
{
    QByteArray text;
    Result error;
    if (!readAll(hexPath, &text, &error))
        return error;
    const intelhex::ParseResult parsed = intelhex::parse(text.toStdString());
    if (!parsed.ok)
        return failure(BadInput, QStringLiteral("%1 is not a valid Intel HEX file: %2")
                                     .arg(hexPath, QString::fromStdString(parsed.error)));
    if (parsed.image.segments.empty())
        return failure(BadInput, QStringLiteral("%1 holds no data").arg(hexPath));
    return writeAtomically(packagePath, packFirmware(text, key, check, compress));
}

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
    return writeAtomically(hexPath, p.payload);
}

Result info(const QString &packagePath, quint64 key)
{
    QByteArray text;
    Result error;
    if (!readAll(packagePath, &text, &error))
        return error;
    const FirmwarePackage p = openFirmwarePackage(text, key);
    QStringList lines;
    lines << QStringLiteral("package:   %1 (%2 bytes of text)").arg(packagePath).arg(text.size());
    if (p.version >= 0) {
        lines << QStringLiteral("version:   %1").arg(p.version);
        QStringList flags;
        if (p.flags & FirmwareCipher::Compressed)
            flags << QStringLiteral("compressed");
        if (p.flags & FirmwareCipher::Checksum16)
            flags << QStringLiteral("16-bit checksum");
        else if (p.flags & FirmwareCipher::Sha1Digest)
            flags << QStringLiteral("SHA-1 digest");
        lines << QStringLiteral("flags:     0x%1 (%2)")
                     .arg(p.flags, 2, 16, QLatin1Char('0'))
                     .arg(flags.isEmpty() ? QStringLiteral("no check, not compressed") : flags.join(QLatin1String(", ")));
        lines << QStringLiteral("cipher:    %1 bytes").arg(p.packageBytes);
    }
    const bool checked = p.flags & (FirmwareCipher::Checksum16 | FirmwareCipher::Sha1Digest);
    if (p.cause == FirmwarePackage::IntegrityCheckFailed)
        lines << QStringLiteral("integrity: FAILED (wrong key, or the package is damaged)");
    else if (p.cause == FirmwarePackage::Ok || p.cause == FirmwarePackage::NotUncompressible)
        lines << QStringLiteral("integrity: %1").arg(checked ? QStringLiteral("passed") : QStringLiteral("not checked"));
    if (p.cause != FirmwarePackage::Ok) {
        lines << QStringLiteral("error:     %1").arg(FirmwarePackage::causeText(p.cause));
        return failure(BadInput, lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    lines << QStringLiteral("payload:   %1 bytes%2")
                 .arg(p.payload.size())
                 .arg((p.flags & FirmwareCipher::Compressed) ? QStringLiteral(" (%1 compressed)").arg(p.payloadBytes)
                                                             : QString());
    const intelhex::ParseResult parsed = intelhex::parse(p.payload.toStdString());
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
    Result r;
    r.message = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return r;
}

} // namespace PackageFiles
