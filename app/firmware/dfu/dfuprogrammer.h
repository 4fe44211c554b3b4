#pragma once
#include "firmware/dfu/dfulayout.h"
#include "firmware/programminglibrary.h"

#include <cstdint>
#include <string>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

namespace dfu {

// Our programmer for the instrument's boot loader: a USB DFU 1.1 host over
// libusb-1.0 with the address-pointer extension (DNLOAD block 0 commands
// 0x21 "set address pointer" and 0x41 "erase sector"; data block n ≥ 2 at
// pointer + (n − 2) × wTransferSize), behind the programming-library calls
// the firmware update makes.
//
// Devices: DFU-mode interfaces (class 0xFE, subclass 0x01, protocol 0x02) of
// the boot loader's vendor and product ID. The memory layouts come from the
// alternate settings' interface strings (dfulayout.h): the one that holds
// 0x08000000 is the flash, the one that holds 0x52002018 the option bytes
// (optionbytes.h).
//
// downloadFile checks the whole image first (Intel HEX, or a raw binary for
// a ".bin" file) and touches the device only when it parses and every byte
// lies in writable sectors. It then erases exactly the sectors the image
// touches, programs it and, when asked, reads it back with UPLOAD. After
// each DNLOAD it polls GETSTATUS, waiting bwPollTimeout, until
// dfuDNLOAD-IDLE; any status other than OK, or dfuERROR, is cleared with
// CLRSTATUS and fails the call. Every failure is logged (message type 5).
class DfuProgrammer : public ProgrammingLibrary
{
public:
    // The IDs default to the build's (CMake cache options).
    DfuProgrammer();
    DfuProgrammer(uint16_t vendorId, uint16_t productId);
    ~DfuProgrammer() override;
    DfuProgrammer(const DfuProgrammer &) = delete;
    DfuProgrammer &operator=(const DfuProgrammer &) = delete;

    // The longest wait for one command to reach dfuDNLOAD-IDLE (default 10 s).
    void setStatusTimeout(int milliseconds) { m_statusTimeoutMs = milliseconds; }
    // Why the last failing call failed (also logged).
    const std::string &lastError() const { return m_lastError; }

    struct TransferCounts
    {
        int dnload = 0;
        int upload = 0;
        int getStatus = 0;
        int other = 0;  // CLRSTATUS, ABORT, GETSTATE
        int total() const { return dnload + upload + getStatus + other; }
    };
    const TransferCounts &transferCounts() const { return m_counts; }
    void resetTransferCounts() { m_counts = TransferCounts(); }

    // ProgrammingLibrary
    void setLoadersPath(const char *path) override;
    void setDisplayCallbacks(const DisplayCallbacks &callbacks) override;
    void setVerbosityLevel(int level) override;
    int getDfuDeviceList(DfuDeviceRecord **list) override;
    int connectDfuBootloader(const char *usbIndex) override;
    const DeviceGeneralInfo *getDeviceGeneralInf() override;
    int downloadFile(const wchar_t *filePath, uint32_t address, uint32_t skipErase, uint32_t verify,
                     const wchar_t *binaryPath) override;
    int readMemory(uint32_t address, uint8_t **data, uint32_t size) override;
    int sendOptionBytesCmd(const char *command) override;
    const OptionBytesDescription *initOptionBytesInterface() override;
    int execute(uint32_t address) override;
    void disconnect() override;
    void deleteInterfaceList() override;

private:
    struct Status
    {
        uint8_t status = 0;
        uint32_t pollTimeout = 0;
        uint8_t state = 0;
    };

    bool ensureContext();
    void log(int type, const char *format, ...) __attribute__((format(printf, 3, 4)));
    int failure(const char *format, ...) __attribute__((format(printf, 2, 3)));

    int control(uint8_t request, bool in, uint16_t value, uint8_t *data, uint16_t length);
    bool getStatus(Status &status);
    bool clearStatus();
    bool abortToIdle();
    bool waitUntilIdle(const char *what);
    bool command(uint8_t code, uint32_t address, const char *what);
    bool command(const uint8_t *payload, uint16_t length, const char *what);
    bool selectAlternate(int alternate);
    bool readRange(int alternate, uint32_t address, uint8_t *out, uint32_t length, bool progress);
    bool writeRange(uint32_t address, const uint8_t *data, uint32_t length, uint64_t &done, uint64_t total);
    bool readOptionWindow(std::vector<uint8_t> &window);
    bool writeOptionWindow(const std::vector<uint8_t> &window);
    int alternateHolding(uint32_t address) const;

    uint16_t m_vendorId;
    uint16_t m_productId;
    libusb_context *m_context = nullptr;
    std::vector<libusb_device *> m_listed;
    std::vector<DfuDeviceRecord> m_records;

    libusb_device_handle *m_handle = nullptr;
    int m_interface = 0;
    int m_alternate = -1;
    uint16_t m_transferSize = 0;
    std::vector<MemoryLayout> m_layouts;  // by alternate setting
    int m_flashAlternate = -1;
    int m_optionAlternate = -1;
    DeviceGeneralInfo m_info;
    std::vector<uint8_t> m_readBuffer;
    OptionBytesDescription m_optionBytes;

    DisplayCallbacks m_callbacks;
    int m_verbosity = 1;
    int m_statusTimeoutMs = 10000;
    std::string m_lastError;
    TransferCounts m_counts;
};

} // namespace dfu
