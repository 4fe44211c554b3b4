/*
 * Drives one open DFU interface through the transport. Every request passes control(), which first
 * waits out the last poll timeout and counts the request. Commands (set pointer, erase) and data
 * blocks are DNLOADs followed by GETSTATUS polling in waitUntilIdle. Reads set the pointer, ABORT
 * to dfuIDLE, UPLOAD and return to idle. A failing step records its reason with fail() and, where
 * the device stalled into dfuERROR, clears that state so the next request is accepted. recover()
 * is the caller's way back to dfuIDLE afterwards, and leave() ends the session by starting the
 * application.
 */
#include "firmware/dfu/dfusession.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>

namespace dfu {

namespace {

constexpr uint8_t kSetAddressPointer = 0x21;
constexpr uint8_t kEraseSector = 0x41;
// Block numbers are 16 bits and data starts at block 2.
constexpr uint32_t kBlocksPerPointer = 0xFFFF - 2;

std::string hexAddress(uint32_t address)
{
    // Sixteen bytes hold "0x", eight hex digits and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(address));
    return text;
}

std::string resultName(int r)
{
    // A negative result is a libusb error code; a non-negative one is a byte count that differed
    // from the requested length.
    return r < 0 ? libusb_error_name(r) : "short transfer";
}

} // namespace

const char *Session::statusName(uint8_t s)
{
    static const char *const names[] = {"OK", "errTARGET", "errFILE", "errWRITE", "errERASE", "errCHECK_ERASED",
                                        "errPROG", "errVERIFY", "errADDRESS", "errNOTDONE", "errFIRMWARE",
                                        "errVENDOR", "errUSBR", "errPOR", "errUNKNOWN", "errSTALLEDPKT"};
    // Status codes beyond the sixteen named ones get a fixed text instead of indexing past the
    // table.
    return s < std::size(names) ? names[s] : "unknown status";
}

// The block size is clamped to transferSize: blockSize 4096 with transferSize 2048 sends 2048-byte
// blocks.
Session::Session(DfuTransport &transport, uint16_t transferSize, uint16_t blockSize)
    : m_transport(transport), m_transferSize(transferSize), m_blockSize(std::min(blockSize, transferSize))
{
}

int Session::control(uint8_t request, bool in, uint16_t value, uint8_t *data, uint16_t length)
{
    // The device asked for this much quiet after its last status; a request
    // before then may stall it into dfuERROR.
    std::this_thread::sleep_until(m_notBefore);
    // Requests are counted before sending, so failed transfers count too.
    switch (request) {
    case DNLOAD: ++m_counts.dnload; break;
    case UPLOAD: ++m_counts.upload; break;
    case GETSTATUS: ++m_counts.getStatus; break;
    default: ++m_counts.other; break;
    }
    return m_transport.control(request, in, value, data, length);
}

bool Session::fail(const std::string &why)
{
    m_error = why;
    return false;
}

bool Session::getStatus(Status &status)
{
    uint8_t b[6] = {};
    const int r = control(GETSTATUS, true, 0, b, sizeof b);
    // A status shorter than six bytes fails the call rather than filling the fields from a partial
    // answer.
    if (r != 6)
        return fail(std::string("GETSTATUS failed: ") + (r < 0 ? libusb_error_name(r) : "short answer"));
    status.status = b[0];
    // bwPollTimeout is three little-endian bytes: 0x64 0x00 0x00 gives 100 ms.
    status.pollTimeout = uint32_t(b[1]) | uint32_t(b[2]) << 8 | uint32_t(b[3]) << 16;
    status.state = b[4];
    // Every later request through control() sleeps until this point, including the next GETSTATUS
    // of a polling loop.
    m_notBefore = std::chrono::steady_clock::now() + std::chrono::milliseconds(status.pollTimeout);
    return true;
}

bool Session::clearStatus()
{
    return control(CLRSTATUS, false, 0, nullptr, 0) == 0;
}

bool Session::toIdle()
{
    Status s;
    if (!getStatus(s))
        return false;
    if (s.state == dfuIDLE)
        return true;
    // Only dfuERROR needs CLRSTATUS; any other non-idle state is left with ABORT. The state after
    // the request is not read back.
    const int r = s.state == dfuERROR ? control(CLRSTATUS, false, 0, nullptr, 0) : control(ABORT, false, 0, nullptr, 0);
    if (r < 0)
        return fail(std::string("the device does not return to dfuIDLE: ") + libusb_error_name(r));
    return true;
}

bool Session::recover()
{
    // The GETSTATUS calls below can overwrite m_error; the original reason is restored at the end,
    // so the caller reports the failure and not the recovery.
    const std::string kept = m_error;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_statusTimeoutMs);
    bool idle = false;
    for (;;) {
        Status s;
        if (!getStatus(s))
            break;
        if (s.state == dfuIDLE) {
            idle = true;
            break;
        }
        if (s.state == dfuERROR) {
            idle = clearStatus();
            break;
        }
        if (s.state == dfuDNBUSY || s.state == dfuDNLOAD_SYNC) {
            // Gives up when one more poll would pass the deadline: 9.5 s into a 10 s budget with
            // an 800 ms poll timeout stops here.
            if (std::chrono::steady_clock::now() + std::chrono::milliseconds(s.pollTimeout) > end)
                break;
            continue;  // the next GETSTATUS waits the poll timeout
        }
        // Any other state, such as dfuDNLOAD-IDLE or dfuUPLOAD-IDLE, is left with ABORT.
        idle = control(ABORT, false, 0, nullptr, 0) == 0;
        break;
    }
    m_error = kept;
    return idle;
}

bool Session::waitUntilIdle(const std::string &what)
{
    const auto start = std::chrono::steady_clock::now();
    Status s;
    for (;;) {
        if (!getStatus(s))
            return false;
        // A bad status is cleared before failing, so the device can take the caller's next request
        // or recover().
        if (s.status != 0 || s.state == dfuERROR) {
            clearStatus();
            return fail(what + ": the device reports " + statusName(s.status) + " (state " + std::to_string(s.state)
                        + ")");
        }
        if (s.state == dfuDNLOAD_IDLE)
            return true;
        // A state outside the download cycle, such as dfuIDLE, means the DNLOAD was not taken as a
        // download.
        if (s.state != dfuDNBUSY && s.state != dfuDNLOAD_SYNC)
            return fail(what + ": unexpected DFU state " + std::to_string(s.state));
        const auto waited = std::chrono::steady_clock::now() - start;
        // Fails as soon as the next poll would exceed the timeout instead of sleeping through it:
        // with 10000 ms, 9500 ms waited and an 800 ms poll timeout, 10300 > 10000 fails.
        if (waited + std::chrono::milliseconds(s.pollTimeout) > std::chrono::milliseconds(m_statusTimeoutMs))
            return fail(what + ": the device did not finish within " + std::to_string(m_statusTimeoutMs) + " ms");
        // The next GETSTATUS waits out the poll timeout.
    }
}

bool Session::command(const uint8_t *payload, uint16_t length, const std::string &what)
{
    const int r = control(DNLOAD, false, 0, const_cast<uint8_t *>(payload), length);
    // A stall (LIBUSB_ERROR_PIPE) leaves the device in dfuERROR when it rejected the request;
    // clearing that keeps the next request from stalling too, while this step still fails.
    if (r != int(length)) {
        Status ignored;
        if (r == LIBUSB_ERROR_PIPE && getStatus(ignored) && ignored.state == dfuERROR)
            clearStatus();
        return fail(what + " refused: " + resultName(r));
    }
    return waitUntilIdle(what);
}

bool Session::command(uint8_t code, uint32_t address, const std::string &what)
{
    // The command byte comes first, then the address little-endian: an erase at 0x08020000 sends
    // 41 00 00 02 08.
    const uint8_t b[5] = {code, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16),
                          uint8_t(address >> 24)};
    return command(b, sizeof b, what);
}

bool Session::setAddress(uint32_t address)
{
    return command(kSetAddressPointer, address, "set address pointer");
}

bool Session::erase(uint32_t sectorAddress)
{
    return command(kEraseSector, sectorAddress, "erasing the sector at " + hexAddress(sectorAddress));
}

bool Session::write(uint32_t address, const uint8_t *data, uint32_t length, const Progress &progress)
{
    // With blocks smaller than the device's, its addressing rule cannot
    // place a second block: each has a pointer of its own.
    const uint32_t blocksPerPointer = m_blockSize == m_transferSize ? kBlocksPerPointer : 1;
    uint32_t written = 0;
    while (written < length) {
        if (!setAddress(address + written))
            return false;
        // With 2048-byte blocks equal to wTransferSize, 5000 bytes go as blocks 2, 3 and 4 (2048,
        // 2048 and 904 bytes) after one pointer. With 1024-byte blocks under a wTransferSize of
        // 2048, each block is sent as block 2 after its own pointer at +0, +1024 and so on. After
        // 65533 blocks the pointer is set again at the next address.
        for (uint32_t block = 2; block < 2 + blocksPerPointer && written < length; ++block) {
            const uint16_t n = uint16_t(std::min<uint32_t>(m_blockSize, length - written));
            const int r = control(DNLOAD, false, uint16_t(block), const_cast<uint8_t *>(data + written), n);
            if (r != int(n)) {
                Status ignored;
                if (r == LIBUSB_ERROR_PIPE && getStatus(ignored) && ignored.state == dfuERROR)
                    clearStatus();
                return fail("writing " + hexAddress(address + written) + " failed: " + resultName(r));
            }
            if (!waitUntilIdle("writing " + hexAddress(address + written)))
                return false;
            written += n;
            // Progress gets the running total, not the size of the block.
            if (progress)
                progress(written);
        }
    }
    return true;
}

bool Session::read(uint32_t address, uint8_t *out, uint32_t length, const Progress &progress)
{
    const uint32_t blocksPerPointer = m_blockSize == m_transferSize ? kBlocksPerPointer : 1;
    uint32_t done = 0;
    while (done < length) {
        if (!setAddress(address + done))
            return false;
        // setAddress leaves the device in dfuDNLOAD-IDLE, where DFU 1.1 accepts no UPLOAD; ABORT
        // brings it to dfuIDLE first.
        const int r = control(ABORT, false, 0, nullptr, 0);
        if (r < 0)
            return fail(std::string("ABORT failed: ") + libusb_error_name(r));
        for (uint32_t block = 2; block < 2 + blocksPerPointer && done < length; ++block) {
            const uint16_t n = uint16_t(std::min<uint32_t>(m_blockSize, length - done));
            const int got = control(UPLOAD, true, uint16_t(block), out + done, n);
            if (got != int(n)) {
                Status ignored;
                // A vanished device is not queried; after other errors a dfuERROR is cleared so
                // the device stays usable.
                if (got < 0 && got != LIBUSB_ERROR_NO_DEVICE && getStatus(ignored) && ignored.state == dfuERROR)
                    clearStatus();
                return fail("reading " + hexAddress(address + done)
                            + " failed: " + (got < 0 ? libusb_error_name(got) : "short answer"));
            }
            done += n;
            if (progress)
                progress(done);
        }
        // Each pointer group ends in dfuUPLOAD-IDLE; returning to dfuIDLE lets the next pointer
        // DNLOAD be accepted and leaves read() in dfuIDLE.
        if (!toIdle())
            return false;
    }
    return true;
}

bool Session::leave(uint32_t address, bool *waitingForReset)
{
    if (waitingForReset)
        *waitingForReset = false;
    if (!setAddress(address))
        return false;
    // A zero-length DNLOAD asks the device to manifest, starting at the pointer just set.
    const int r = control(DNLOAD, false, 0, nullptr, 0);
    if (r != 0)
        return fail(std::string("leaving DFU mode refused: ") + libusb_error_name(r));
    uint8_t b[6] = {};
    const int got = control(GETSTATUS, true, 0, b, sizeof b);
    // A boot loader may start the application before it answers.
    if (got == LIBUSB_ERROR_NO_DEVICE || got == LIBUSB_ERROR_IO)
        return true;
    if (got != 6)
        return fail(std::string("leaving DFU mode: GETSTATUS failed: ")
                    + (got < 0 ? libusb_error_name(got) : "short answer"));
    // Success needs status OK and one of the manifestation states; any other answer means the
    // device did not begin leaving.
    if (b[0] != 0 || (b[4] != dfuMANIFEST && b[4] != dfuMANIFEST_SYNC && b[4] != dfuMANIFEST_WAIT_RESET))
        return fail(std::string("leaving DFU mode: the device reports ") + statusName(b[0]) + " (state "
                    + std::to_string(b[4]) + ")");
    // The device answered and is still attached, so the caller resets it unless it detaches by
    // itself.
    if (waitingForReset)
        *waitingForReset = true;
    return true;
}

} // namespace dfu
