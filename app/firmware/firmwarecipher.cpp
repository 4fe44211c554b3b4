#include "firmware/firmwarecipher.h"

#include "firmware/firmwareinput.h"
#include "firmware/firmwarelog.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <zlib.h>

namespace {

constexpr int kSha1Bytes = 20;
// A 2 MB flash image is under 6 MB of Intel HEX text.
constexpr quint32 kMaxPayloadBytes = 64u << 20;

quint16 checksum16(const QByteArray &bytes)
{
    return qChecksum(bytes.constData(), uint(bytes.size()));
}

// qUncompress form (the big-endian size, then a zlib stream) inflated with a
// hard limit on what actually comes out: the declared size, and never more
// than kMaxPayloadBytes. qUncompress takes the declared size as a hint only
// and inflates whatever the stream holds. False when the stream is broken
// or would come out larger than the limit.
bool inflateBounded(const QByteArray &compressed, QByteArray *out)
{
    if (compressed.size() < 4)
        return false;
    const quint32 declared = quint32(quint8(compressed[0])) << 24 | quint32(quint8(compressed[1])) << 16
                             | quint32(quint8(compressed[2])) << 8 | quint32(quint8(compressed[3]));
    out->clear();
    if (declared == 0)
        return true;
    if (declared > kMaxPayloadBytes)
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // Grown as the data comes, up to the limit, so that a false declared
    // size costs nothing.
    QByteArray buffer(int(qMin<quint32>(declared, 1u << 20)), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + 4));
    z.avail_in = uInt(compressed.size() - 4);
    int r = Z_OK;
    for (;;) {
        z.next_out = reinterpret_cast<Bytef *>(buffer.data() + z.total_out);
        z.avail_out = uInt(buffer.size() - int(z.total_out));
        r = inflate(&z, Z_NO_FLUSH);
        if (r == Z_STREAM_END || (r != Z_OK && r != Z_BUF_ERROR))
            break;
        if (z.avail_out > 0)
            break;  // no progress possible: the input ended early
        if (quint32(buffer.size()) >= declared) {
            // Full at the declared size: anything more is too much.
            unsigned char probe;
            z.next_out = &probe;
            z.avail_out = 1;
            r = inflate(&z, Z_NO_FLUSH);
            if (r == Z_STREAM_END && z.avail_out == 1)
                break;
            r = Z_DATA_ERROR;
            break;
        }
        buffer.resize(int(qMin<quint64>(quint64(buffer.size()) * 2, declared)));
    }
    const uLong produced = z.total_out;
    inflateEnd(&z);
    if (r != Z_STREAM_END)
        return false;
    buffer.resize(int(produced));
    *out = buffer;
    return true;
}

// The decryption steps shared by the cipher and the command line. key parts
// must not be empty.
FirmwarePackage decipher(const QByteArray &c, const QByteArray &keyParts)
{
    FirmwarePackage out;
    out.packageBytes = c.size();
    if (c.size() < 3) {
        out.cause = FirmwarePackage::TooShort;
        return out;
    }
    out.version = quint8(c[0]);
    out.flags = quint8(c[1]);
    if (out.version != FirmwareCipher::kVersion) {
        out.cause = FirmwarePackage::UnknownVersion;
        return out;
    }
    QByteArray b = c.mid(2);
    char *p = b.data();
    const char *k = keyParts.constData();
    char last = 0;
    for (int i = 0, n = b.size(); i < n; ++i) {
        const char cur = p[i];
        p[i] = char(cur ^ k[i & 7] ^ last);
        last = cur;
    }
    b.remove(0, 1);  // the filler byte

    if (out.flags & FirmwareCipher::Checksum16) {
        if (b.size() < 2) {
            out.cause = FirmwarePackage::IntegrityCheckFailed;
            return out;
        }
        const quint16 stored = quint16(quint8(b[0]) << 8 | quint8(b[1]));
        b.remove(0, 2);
        if (stored != checksum16(b)) {
            out.cause = FirmwarePackage::IntegrityCheckFailed;
            return out;
        }
    } else if (out.flags & FirmwareCipher::Sha1Digest) {
        if (b.size() < kSha1Bytes) {
            out.cause = FirmwarePackage::IntegrityCheckFailed;
            return out;
        }
        const QByteArray stored = b.left(kSha1Bytes);
        b.remove(0, kSha1Bytes);
        if (stored != QCryptographicHash::hash(b, QCryptographicHash::Sha1)) {
            out.cause = FirmwarePackage::IntegrityCheckFailed;
            return out;
        }
    }
    out.payloadBytes = b.size();
    if (out.flags & FirmwareCipher::Compressed) {
        // The cipher returns an empty text for a payload that does not
        // inflate, as qUncompress does; the command line names the cause.
        if (!inflateBounded(b, &out.payload)) {
            out.payload.clear();
            out.cause = FirmwarePackage::NotUncompressible;
            return out;
        }
    } else {
        out.payload = b;
    }
    out.cause = FirmwarePackage::Ok;
    return out;
}

QByteArray splitKey(quint64 key)
{
    QByteArray parts(8, '\0');
    for (int i = 0; i < 8; ++i)
        parts[i] = char((key >> (8 * i)) & 0xFF);
    return parts;
}

} // namespace

void FirmwareCipher::setKey(quint64 key)
{
    m_key = key;
    m_keyParts = splitKey(key);
}

QString FirmwareCipher::decryptToString(const QString &text)
{
    const QByteArray cipher = QByteArray::fromBase64(text.toLatin1());
    return QString::fromUtf8(decryptToByteArray(cipher));
}

QByteArray FirmwareCipher::decryptToByteArray(const QByteArray &cipher)
{
    if (m_keyParts.isEmpty()) {
        qWarning("No key set.");
        m_lastError = NoKeySet;
        return QByteArray();
    }
    const FirmwarePackage p = decipher(cipher, m_keyParts);
    switch (p.cause) {
    case FirmwarePackage::TooShort:
        return QByteArray();
    case FirmwarePackage::UnknownVersion:
        qWarning("Invalid version or not a cyphertext.");
        m_lastError = UnknownVersion;
        return QByteArray();
    case FirmwarePackage::IntegrityCheckFailed:
        m_lastError = IntegrityCheckFailed;
        return QByteArray();
    default:
        m_lastError = NoError;
        return p.payload;
    }
}

QByteArray FirmwareCipher::encryptToByteArray(const QByteArray &plain, int flags, quint8 filler) const
{
    Q_ASSERT(!m_keyParts.isEmpty());
    const QByteArray payload = (flags & Compressed) ? qCompress(plain) : plain;
    QByteArray body;
    body.reserve(payload.size() + 1 + kSha1Bytes);
    body.append(char(filler));
    if (flags & Checksum16) {
        const quint16 sum = checksum16(payload);
        body.append(char(sum >> 8));
        body.append(char(sum & 0xFF));
    } else if (flags & Sha1Digest) {
        body.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha1));
    }
    body.append(payload);

    QByteArray out;
    out.reserve(body.size() + 2);
    out.append(char(kVersion));
    out.append(char(flags));
    out.resize(2 + body.size());
    char *o = out.data() + 2;
    const char *in = body.constData();
    const char *k = m_keyParts.constData();
    char last = 0;
    for (int i = 0, n = body.size(); i < n; ++i) {
        last = char(in[i] ^ k[i & 7] ^ last);
        o[i] = last;
    }
    return out;
}

QString FirmwarePackage::causeText(Cause cause)
{
    switch (cause) {
    case Ok: return QStringLiteral("ok");
    case NoKey: return QStringLiteral("no key set");
    case TooShort: return QStringLiteral("the package is too short (fewer than 3 bytes)");
    case UnknownVersion: return QStringLiteral("unknown package version (not a firmware package, or a newer one)");
    case IntegrityCheckFailed: return QStringLiteral("integrity check failed (wrong key, or the package is damaged)");
    case NotUncompressible:
        return QStringLiteral("the payload does not uncompress within its declared size (at most 64 MiB)");
    }
    return QString();
}

FirmwarePackage openFirmwarePackage(const QByteArray &packageText, quint64 key)
{
    // The update's reading: characters outside Base64 are skipped.
    FirmwarePackage out = decipher(QByteArray::fromBase64(packageText), splitKey(key));
    // The strict one, for a warning: Base64 with nothing but white space
    // around and between its characters.
    QByteArray compact;
    compact.reserve(packageText.size());
    for (char ch : packageText) {
        if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n')
            compact.append(ch);
    }
    out.strictBase64 = bool(QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors));
    return out;
}

QByteArray packFirmware(const QByteArray &plain, quint64 key, int check, bool compress, int filler)
{
    const FirmwareCipher cipher(key);
    int flags = check & (FirmwareCipher::Checksum16 | FirmwareCipher::Sha1Digest);
    if (compress)
        flags |= FirmwareCipher::Compressed;
    const quint8 f = filler >= 0 ? quint8(filler) : quint8(QRandomGenerator::global()->bounded(256));
    return cipher.encryptToByteArray(plain, flags, f).toBase64() + '\n';
}

quint64 firmwareBuildKey()
{
    return quint64(DOSEDESK_FIRMWARE_KEY);
}

QString decryptFirmwarePackage(const QString &packagePath, bool *decrypted, quint64 key, QString *why)
{
    // Read as the command line reads packages: a regular file of at most
    // 64 MiB (a FIFO or a device would hang or cost gigabytes).
    QByteArray text;
    QString readError;
    if (!readFirmwareFile(packagePath, &text, &readError)) {
        qDebug() << "Não Leu" << readError;
        if (why)
            *why = readError;
    }
    const FirmwarePackage package = openFirmwarePackage(text, key);
    const QString plain = package.cause == FirmwarePackage::Ok ? QString::fromUtf8(package.payload) : QString();
    if (why && readError.isEmpty() && package.cause != FirmwarePackage::Ok)
        *why = FirmwarePackage::causeText(package.cause);
    // The start and the size only: the whole image in the debug log would
    // undo the point of enciphering it.
    qDebug() << "Decrypted ARQUIVO" << plain.left(64) << "..." << plain.size() << "characters";

    const QString outputPath = QDir::currentPath() + QStringLiteral("/output.hex");
    QFile out(outputPath);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream stream(&out);
        stream.setCodec("UTF-8");
        stream << plain;
        stream.flush();
        out.close();
    } else {
        qDebug() << "NAO ABRIU";
    }
    logMessage(0, "foi DESCRIPTOGRAFIA O ARQUIVO ");
    logMessage(0, "%s", packagePath.toUtf8().constData());
    if (decrypted)
        *decrypted = !plain.isEmpty();
    return outputPath;
}
