#pragma once
#include "firmware/dfu/dfulayout.h"
#include "firmware/dfu/dfusession.h"
#include "firmware/dfu/usbdfudevice.h"
#include "firmware/programminglibrary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dfu {

// Our programmer for the instrument's boot loader: the programming-library
// calls the firmware update makes, over its parts:
//   usbdfudevice.h  the USB side: listing, opening, control requests
//   dfusession.h    the DFU state machine with the address-pointer extension
//   dfulayout.h     the memory layouts the alternates announce
//   firmwareimage.h reading the image and laying it on the flash
//   optionbytes.h   the option-byte window and its commands
//
// Devices: DFU-mode interfaces of the boot loader's vendor and product ID.
// The alternate whose layout holds 0x08000000 is the flash, the one that
// holds 0x52002018 the option bytes.
//
// Everything that can be checked is checked before the first erase:
// - at connection, the functional descriptor: wTransferSize gives the block
//   size (capped at what a control transfer can carry), and a device map
//   given by the caller (setDeviceMap) must match the alternates' layouts
//   sector for sector, and the device must download (and upload, when the
//   map says so); otherwise the device is refused;
// - downloadFile reads and checks the whole image (it parses, every byte
//   lies in sectors that allow what is asked, the device can upload when
//   verification is asked) before it erases exactly the sectors the image
//   touches, programs it and, when asked, reads it back;
// - option bytes are written only when a field changes.
// Every failure is logged (message type 5) and kept in lastError(), and the
// device is brought back to dfuIDLE when it can be. After leaving DFU, a
// device that does not detach by itself is reset, as DFU 1.1 asks.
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
    void setStatusTimeout(int milliseconds);
    // Why the last failing call failed (also logged).
    const std::string &lastError() const { return m_lastError; }

    using TransferCounts = Session::Counts;
    // The DFU requests sent since connecting (or the last reset).
    TransferCounts transferCounts() const;
    void resetTransferCounts();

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
    void setDeviceMap(const DeviceMap &map) override { m_map = map; }
    bool flashTouched() const override { return m_flashTouched; }

    // The block size settled at connection (0 when not connected).
    uint16_t blockSize() const { return m_blockSize; }

private:
    void log(int type, const char *format, ...) __attribute__((format(printf, 3, 4)));
    int failure(const char *format, ...) __attribute__((format(printf, 2, 3)));
    // Fails with the session's reason, and brings the device back to idle.
    int sessionFailure();
    // Why the connected device disagrees with the map and what the caller
    // needs, or empty.
    std::string disagreement() const;
    bool select(int alternate);
    int alternateHolding(uint32_t address) const;
    bool readRange(int alternate, uint32_t address, uint8_t *out, uint32_t length, bool progress);
    bool readOptionWindow(std::vector<uint8_t> &window);

    UsbDfuBus m_bus;
    std::vector<DfuDeviceRecord> m_records;

    std::unique_ptr<UsbDfuDevice> m_device;
    std::unique_ptr<Session> m_session;
    std::vector<MemoryLayout> m_layouts;  // by alternate setting
    int m_flashAlternate = -1;
    int m_optionAlternate = -1;
    uint16_t m_blockSize = 0;
    bool m_flashTouched = false;
    DeviceMap m_map;
    DeviceGeneralInfo m_info;
    std::vector<uint8_t> m_readBuffer;
    OptionBytesDescription m_optionBytes;

    DisplayCallbacks m_callbacks;
    int m_verbosity = 1;
    int m_statusTimeoutMs = 10000;
    std::string m_lastError;
};

} // namespace dfu
