#pragma once
#include "firmware/dfu/usbdfudevice.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

// The DFU 1.1 state machine, with the address-pointer extension of the
// instrument's boot loader, over one open DFU interface:
//
// - DNLOAD block 0 carries commands: 0x21 + address sets the address
//   pointer, 0x41 + address erases the sector there;
// - data blocks n >= 2 go to (or come from) pointer + (n - 2) x wTransferSize.
//   Blocks are sent in the block size settled at connection; when it is
//   smaller than wTransferSize (the host cannot send such control
//   transfers), each block is block 2 of a pointer of its own;
// - after each DNLOAD, GETSTATUS is polled until dfuDNLOAD-IDLE (at most the
//   status timeout);
// - the bwPollTimeout of a status is honoured before any next request, on
//   every path: a device polled early stalls;
// - a status other than OK, or dfuERROR, fails the step.
//
// Every step returns false on failure, and error() says why. After a
// failure, recover() brings the device back to dfuIDLE if it can.
namespace dfu {

class Session
{
public:
    enum Request : uint8_t { DNLOAD = 1, UPLOAD = 2, GETSTATUS = 3, CLRSTATUS = 4, GETSTATE = 5, ABORT = 6 };
    enum State : uint8_t {
        dfuIDLE = 2, dfuDNLOAD_SYNC = 3, dfuDNBUSY = 4, dfuDNLOAD_IDLE = 5, dfuMANIFEST_SYNC = 6,
        dfuMANIFEST = 7, dfuMANIFEST_WAIT_RESET = 8, dfuUPLOAD_IDLE = 9, dfuERROR = 10,
    };
    struct Status
    {
        uint8_t status = 0;
        uint32_t pollTimeout = 0;
        uint8_t state = 0;
    };
    struct Counts
    {
        int dnload = 0;
        int upload = 0;
        int getStatus = 0;
        int other = 0;  // CLRSTATUS, ABORT, GETSTATE
        int total() const { return dnload + upload + getStatus + other; }
    };
    // Told the bytes moved so far by write() or read().
    using Progress = std::function<void(uint32_t done)>;

    static const char *statusName(uint8_t status);

    // The largest block a control transfer can carry: libusb refuses more
    // (so does the kernel's usbfs).
    static constexpr uint16_t kMaxBlockSize = 4096;

    // transferSize: the device's wTransferSize, which its block addressing
    // uses; blockSize: what is sent, at most transferSize.
    Session(DfuTransport &transport, uint16_t transferSize, uint16_t blockSize);

    // The longest wait for one command to reach dfuDNLOAD-IDLE (default 10 s).
    void setStatusTimeout(int milliseconds) { m_statusTimeoutMs = milliseconds; }
    const std::string &error() const { return m_error; }
    const Counts &counts() const { return m_counts; }
    void resetCounts() { m_counts = Counts(); }

    bool getStatus(Status &status);
    // Brings the device to dfuIDLE: CLRSTATUS from dfuERROR, ABORT otherwise.
    bool toIdle();
    // After a failure: waits out a busy device (at most the status timeout)
    // and brings it to dfuIDLE. Keeps error() as it was; false when the
    // device cannot be brought there (gone, or still busy).
    bool recover();
    bool setAddress(uint32_t address);
    bool erase(uint32_t sectorAddress);
    // Sets the pointer and sends the data in blocks; the device stays in dfuDNLOAD-IDLE.
    bool write(uint32_t address, const uint8_t *data, uint32_t length, const Progress &progress = {});
    // Reads with UPLOAD and returns to dfuIDLE.
    bool read(uint32_t address, uint8_t *out, uint32_t length, const Progress &progress = {});
    // Leaves DFU mode to start the application at address: the pointer, a
    // zero-length DNLOAD and GETSTATUS. A device that starts the application
    // before it answers counts as started; waitingForReset tells whether it
    // answered in manifestation and waits for the host (a reset, unless it
    // detaches by itself).
    bool leave(uint32_t address, bool *waitingForReset = nullptr);

private:
    int control(uint8_t request, bool in, uint16_t value, uint8_t *data, uint16_t length);
    bool fail(const std::string &why);
    bool clearStatus();
    bool waitUntilIdle(const std::string &what);
    bool command(const uint8_t *payload, uint16_t length, const std::string &what);
    bool command(uint8_t code, uint32_t address, const std::string &what);

    DfuTransport &m_transport;
    uint16_t m_transferSize;
    uint16_t m_blockSize;
    int m_statusTimeoutMs = 10000;
    // No request before this: the poll timeout of the last status.
    std::chrono::steady_clock::time_point m_notBefore;
    std::string m_error;
    Counts m_counts;
};

} // namespace dfu
