// Firmware packages: any text through the command line's reader and the
// cipher of the update, which must agree, and never inflate past 64 MiB; and
// any bytes as a payload through the packer and back.
#include "testsupport/fuzzcheck.h"
#include "firmware/firmwarecipher.h"

#include <QtGlobal>


namespace {
constexpr quint64 kKey = 0x0123456789ABCDEFULL;
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    (void)installed;
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));

    const FirmwarePackage opened = openFirmwarePackage(input, kKey);
    // Nothing inflates beyond 64 MiB, whatever the package declares.
    FUZZ_CHECK(opened.payload.size() <= (64 << 20));
    FirmwareCipher cipher(kKey);
    const QString plain = cipher.decryptToString(QString::fromLatin1(input.constData(), input.size()));
    if (opened.cause == FirmwarePackage::Ok) {
        // The command line reads as the update does.
        FUZZ_CHECK(cipher.lastError() == FirmwareCipher::NoError);
        FUZZ_CHECK(plain == QString::fromUtf8(opened.payload));
    } else if (opened.cause == FirmwarePackage::IntegrityCheckFailed) {
        FUZZ_CHECK(plain.isEmpty());
    }

    // The packer's output always opens to the same bytes.
    if (size > 0) {
        const int check = (data[0] & 3) == 1 ? FirmwareCipher::Checksum16 : (data[0] & 3) == 2 ? FirmwareCipher::Sha1Digest : 0;
        const QByteArray payload = input.mid(1);
        const QByteArray package = packFirmware(payload, kKey, check, data[0] & 4, data[0] >> 3);
        const FirmwarePackage back = openFirmwarePackage(package, kKey);
        FUZZ_CHECK(back.cause == FirmwarePackage::Ok);
        FUZZ_CHECK(back.payload == payload);
    }
    return 0;
}
