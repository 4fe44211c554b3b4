#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The light symmetric cipher of the firmware packages (*.tervanis).
//
// A package is Base64 text of: version (3), flags, then the enciphered body.
// The body is a XOR chain: each byte is XORed with the key part for its
// position (position i uses keyParts[i mod 8], counted from the first byte
// after the flags) and with the previous *enciphered* byte. Deciphered, the
// body is one filler byte, the integrity check (a big-endian 16-bit
// qChecksum with flag 0x02, else a 20-byte SHA-1 digest with flag 0x04), then
// the payload, in qCompress form with flag 0x01.
class FirmwareCipher
{
public:
    enum Error { NoError = 0, NoKeySet = 1, UnknownVersion = 2, IntegrityCheckFailed = 3 };
    enum Flag { Compressed = 0x01, Checksum16 = 0x02, Sha1Digest = 0x04 };
    static constexpr quint8 kVersion = 3;

    // Without a key every decryption fails with NoKeySet.
    FirmwareCipher() = default;
    explicit FirmwareCipher(quint64 key) { setKey(key); }

    void setKey(quint64 key);
    quint64 key() const { return m_key; }
    // Byte i is (key >> 8·i) & 0xFF; empty until a key is set.
    const QByteArray &keyParts() const { return m_keyParts; }
    int lastError() const { return m_lastError; }

    // The Latin-1 bytes of text, decoded from Base64, decrypted and read as UTF-8.
    QString decryptToString(const QString &text);
    // After every call lastError() tells the outcome. Fewer than 3 bytes give
    // an empty result and leave lastError() as it was.
    QByteArray decryptToByteArray(const QByteArray &cipher);

    // The inverse, for the packer: flags choose compression and the check
    // (Checksum16 or Sha1Digest, at most one). filler is the first body byte.
    QByteArray encryptToByteArray(const QByteArray &plain, int flags, quint8 filler) const;

private:
    quint64 m_key = 0;
    QByteArray m_keyParts;
    int m_lastError = NoError;
};

// Everything a package tells, for the command line's fw-info and fw-unpack,
// which must name the cause of a failure rather than write an empty file.
struct FirmwarePackage
{
    enum Cause { Ok, NoKey, TooShort, UnknownVersion, IntegrityCheckFailed, NotUncompressible };
    Cause cause = Ok;
    int version = -1;      // -1 when the package is too short to tell
    int flags = 0;
    int packageBytes = 0;  // enciphered bytes after Base64 decoding
    int payloadBytes = 0;  // before uncompressing
    QByteArray payload;    // the plain text, when cause is Ok
    bool strictBase64 = true;  // false: characters outside Base64 were skipped

    static QString causeText(Cause cause);
};

// Decodes package text as the update does (characters outside Base64 are
// skipped; strictBase64 tells whether there were any) and decrypts it with
// key. A compressed payload is inflated to at most its declared size and
// 64 MiB, whatever the stream holds.
FirmwarePackage openFirmwarePackage(const QByteArray &packageText, quint64 key);

// The packer: plain text to package text (Base64, one line, ending in a line
// break), for a key, a check (0, Checksum16 or Sha1Digest) and compression.
// The filler byte is random unless given.
QByteArray packFirmware(const QByteArray &plain, quint64 key, int check, bool compress, int filler = -1);

// The key compiled into this build (CMake cache option DOSEDESK_FIRMWARE_KEY).
quint64 firmwareBuildKey();

// Reads the package at packagePath (a regular file of at most 64 MiB),
// decrypts it with key (default: the build key) and writes the plain text to
// "output.hex" in the current directory, whose path it returns. Failures are
// not fatal: they leave output.hex empty. decrypted, when given, tells
// whether any text came out; why, why not.
QString decryptFirmwarePackage(const QString &packagePath, bool *decrypted = nullptr, quint64 key = firmwareBuildKey(),
                               QString *why = nullptr);
