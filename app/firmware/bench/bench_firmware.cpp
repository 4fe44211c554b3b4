// firmware-bench: figures of the firmware update, not a test.
//  - control transfers per data block while programming (target: at most 3,
//    one DNLOAD and at most two GETSTATUS);
//  - programming 1 MiB into the boot-loader model through real libusb on the
//    umockdev testbed, against the same number of bare control transfers on
//    the same testbed;
//  - decrypting a 2 MB package against Base64 decoding plus inflating the
//    same bytes (target: under 2×).
// Runs itself again under umockdev-wrapper when needed.
#include "firmware/dfu/dfu_ids.h"
#include "firmware/dfu/dfuprogrammer.h"
#include "firmware/firmwarecipher.h"
#include "firmware/intelhex.h"
#include "stand-ins/usb-testbed/dfubootloadermodel.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <libusb.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

std::vector<uint8_t> firmwareLike(size_t n)
{
    // Code-like: repetitive enough to compress a little, not to nothing.
    std::vector<uint8_t> v(n);
    QRandomGenerator rng(7);
    for (size_t i = 0; i < n; ++i)
        v[i] = (i % 4 == 3) ? uint8_t(0x47 + (i >> 14) % 3) : uint8_t(rng.bounded(64) + (i % 7 == 0 ? 0x80 : 0));
    return v;
}

int programming()
{
    usbtestbed::Testbed bed;
    DfuBootloaderModel model;
    bed.addDevice(1, "2", 5, model.description(dfu::kBootloaderVendorId, dfu::kBootloaderProductId), &model);
    dfu::DfuProgrammer programmer;
    DfuDeviceRecord *list = nullptr;
    if (programmer.getDfuDeviceList(&list) != 1 || programmer.connectDfuBootloader(list[0].usbIndex.c_str()) != 0) {
        std::fprintf(stderr, "firmware-bench: no boot loader on the testbed: %s\n", programmer.lastError().c_str());
        return 1;
    }
    QTemporaryDir dir;
    intelhex::Image image;
    image.segments.push_back({0x08000000, firmwareLike(1u << 20)});
    const QString hex = dir.filePath("1mib.hex");
    QFile f(hex);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray::fromStdString(intelhex::write(image)));
    f.close();

    // Programming alone (flash erased beforehand, no read-back): the
    // transfers per data block.
    bed.resetCounts();
    programmer.resetTransferCounts();
    const int blocksBefore = model.dataBlocks();
    QElapsedTimer t;
    t.start();
    if (programmer.downloadFile(hex.toStdWString().c_str(), 0x08000000, 1, 0, L"") != 0) {
        std::fprintf(stderr, "firmware-bench: download failed: %s\n", programmer.lastError().c_str());
        return 1;
    }
    const double programSeconds = seconds(t);
    const int blocks = model.dataBlocks() - blocksBefore;
    const dfu::DfuProgrammer::TransferCounts c = programmer.transferCounts();
    const int urbs = bed.counts().controlTransfers;
    std::printf("programming 1 MiB (wTransferSize 2048): %d data blocks, %d control transfers "
                "(%d DNLOAD, %d GETSTATUS, %d other)\n",
                blocks, c.total(), c.dnload, c.getStatus, c.other);
    std::printf("  control transfers per data block: %.3f (target <= 3), of which %d for the address pointer "
                "and the return to idle\n",
                double(c.total()) / blocks, c.total() - 3 * blocks);

    // The whole update step: erase, program, verify.
    std::fill(model.flash().begin(), model.flash().end(), 0xFF);
    programmer.resetTransferCounts();
    t.restart();
    if (programmer.downloadFile(hex.toStdWString().c_str(), 0x08000000, 0, 1, L"") != 0) {
        std::fprintf(stderr, "firmware-bench: download failed: %s\n", programmer.lastError().c_str());
        return 1;
    }
    const double fullSeconds = seconds(t);
    const int fullTransfers = programmer.transferCounts().total();

    // The same number of bare control transfers (GETSTATE) on the testbed.
    programmer.disconnect();
    libusb_context *ctx = nullptr;
    libusb_init(&ctx);
    libusb_device_handle *h = libusb_open_device_with_vid_pid(ctx, dfu::kBootloaderVendorId, dfu::kBootloaderProductId);
    if (!h) {
        std::fprintf(stderr, "firmware-bench: cannot open the testbed device\n");
        return 1;
    }
    libusb_claim_interface(h, 0);
    uint8_t state = 0;
    double bareSeconds = 1e9;
    for (int pass = 0; pass < 3; ++pass) {  // the fastest of three, as the machine is shared
        t.restart();
        for (int i = 0; i < urbs; ++i)
            libusb_control_transfer(h, 0xA1, 5, 0, 0, &state, 1, 1000);
        bareSeconds = std::min(bareSeconds, seconds(t));
    }
    libusb_release_interface(h, 0);
    libusb_close(h);
    libusb_exit(ctx);
    std::printf("  %.3f s for programming, %.3f s for %d bare control transfers: ratio %.2f\n", programSeconds,
                bareSeconds, urbs, programSeconds / bareSeconds);
    std::printf("erase + program + verify of 1 MiB: %.3f s, %d control transfers\n", fullSeconds, fullTransfers);
    return 0;
}

void decryption()
{
    intelhex::Image image;
    image.segments.push_back({0x08000000, firmwareLike(1200u << 10)});
    const QByteArray hex = QByteArray::fromStdString(intelhex::write(image));
    const QByteArray package = packFirmware(hex, firmwareBuildKey(), FirmwareCipher::Checksum16, true);
    // The baseline: Base64 text of the same compressed bytes, decoded and inflated.
    const QByteArray baselineText = qCompress(hex).toBase64();
    const QString packageText = QString::fromLatin1(package);

    const int rounds = 10;
    QElapsedTimer t;
    FirmwareCipher cipher(firmwareBuildKey());
    qint64 checksum = 0;
    t.start();
    for (int i = 0; i < rounds; ++i)
        checksum += cipher.decryptToString(packageText).size();
    const double decrypt = seconds(t) / rounds;
    t.restart();
    for (int i = 0; i < rounds; ++i)
        checksum += qUncompress(QByteArray::fromBase64(baselineText)).size();
    const double baseline = seconds(t) / rounds;
    std::printf("decrypting a %.2f MB package (%.2f MB of Intel HEX): %.1f ms; Base64 + inflate of the same "
                "bytes: %.1f ms; ratio %.2f (target < 2)%s\n",
                package.size() / 1e6, hex.size() / 1e6, decrypt * 1e3, baseline * 1e3, decrypt / baseline,
                checksum ? "" : " ");
}

} // namespace

int main(int argc, char **argv)
{
    if (!usbtestbed::Testbed::enterMockEnvironment(argc, argv))
        return 1;
    decryption();
    return programming();
}
