#pragma once
// A MODEL of the NVX-2200's boot loader for tests: the USB DFU 1.1 boot
// loader in the ROM of its Halvex32 microcontroller, with the address-pointer
// extension. It is not that boot loader; it behaves as our DFU programmer
// relies on, and lets tests break it on purpose.
//
// What it models:
// - descriptors: one DFU-mode interface (class 0xFE, subclass 0x01, protocol
//   0x02) with two alternate settings and their layout strings, alternate 0
//   "@Internal Flash  /0x08000000/256*8Kg" (2 MB in 256 sectors of 8 KB,
//   readable, erasable, writable) and alternate 1
//   "@Option Bytes  /0x52002018/01*312 e" (the option register window,
//   readable and writable), and the DFU functional descriptor (by default
//   download, upload, will detach; wTransferSize; bcdDFUVersion 0x0110).
//   The layouts and the attributes can be set otherwise: DNLOAD stalls on a
//   device that says it cannot download, UPLOAD on one that cannot upload;
// - the DFU state machine and status codes: DNLOAD, UPLOAD, GETSTATUS,
//   CLRSTATUS, GETSTATE, ABORT; a request not allowed in the current state
//   stalls and leads to dfuERROR with errSTALLEDPKT;
// - DNLOAD block 0 commands: 0x21 set the address pointer, 0x41 erase the
//   sector at an address (0x41 alone: mass erase); blocks n ≥ 2 write at
//   pointer + (n − 2) × wTransferSize; UPLOAD block 0 lists the commands,
//   blocks n ≥ 2 read with the same addressing;
// - a command runs on the first GETSTATUS after its DNLOAD, which answers
//   dfuDNBUSY with bwPollTimeout; the next GETSTATUS gives dfuDNLOAD-IDLE or
//   dfuERROR with the command's status. A poll that comes before the poll
//   timeout has passed stalls (dfuERROR, errSTALLEDPKT) and is counted;
// - flash: erasing gives 0xFF, programming only clears bits, and programming
//   over unerased data fails with errVERIFY; addresses outside the flash fail
//   with errADDRESS, a bad erase address with errTARGET;
// - option bytes: the window reads as the registers hold it; a write changes
//   only the registers the flash loader programs, with the same masks;
// - leaving DFU: a zero-length DNLOAD, then GETSTATUS answers dfuMANIFEST and
//   the device starts the application at the address pointer and leaves the
//   bus; without "will detach" it answers dfuMANIFEST-WAIT-RESET and starts
//   the application when the host resets it.
//
// Faults on demand: a stall of the n-th request of a kind, errWRITE on a
// chosen data block, leaving the bus after n data blocks, a status that
// stays busy for a while or for ever, refusing to leave DFU, and a power cut
// at a chosen point of an update (the device leaves the bus; powerCycle()
// brings it back in DFU mode with what its flash then holds).
#include "stand-ins/usb-testbed/usbtestbed.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class DfuBootloaderModel : public usbtestbed::DeviceModel
{
public:
    enum Request : uint8_t { DETACH = 0, DNLOAD = 1, UPLOAD = 2, GETSTATUS = 3, CLRSTATUS = 4, GETSTATE = 5, ABORT = 6 };
    enum State : uint8_t {
        appIDLE = 0, appDETACH = 1, dfuIDLE = 2, dfuDNLOAD_SYNC = 3, dfuDNBUSY = 4, dfuDNLOAD_IDLE = 5,
        dfuMANIFEST_SYNC = 6, dfuMANIFEST = 7, dfuMANIFEST_WAIT_RESET = 8, dfuUPLOAD_IDLE = 9, dfuERROR = 10,
    };
    enum Status : uint8_t {
        OK = 0x00, errTARGET = 0x01, errFILE = 0x02, errWRITE = 0x03, errERASE = 0x04, errCHECK_ERASED = 0x05,
        errPROG = 0x06, errVERIFY = 0x07, errADDRESS = 0x08, errNOTDONE = 0x09, errFIRMWARE = 0x0A,
        errVENDOR = 0x0B, errUSBR = 0x0C, errPOR = 0x0D, errUNKNOWN = 0x0E, errSTALLEDPKT = 0x0F,
    };

    static constexpr uint32_t kFlashBase = 0x08000000;
    static constexpr uint32_t kFlashSize = 2u << 20;
    static constexpr uint32_t kSectorSize = 8u << 10;
    static constexpr uint32_t kOptionBase = 0x52002018;
    static constexpr uint32_t kOptionSize = 0x52002150 - kOptionBase;

    enum Attribute : uint8_t { CanDownload = 0x01, CanUpload = 0x02, ManifestationTolerant = 0x04, WillDetach = 0x08 };

    struct Settings
    {
        uint16_t transferSize = 2048;
        uint32_t erasePollMs = 0;  // bwPollTimeout after an erase command
        uint32_t writePollMs = 0;  // after a data block or a pointer command
        std::string serialNumber = "HX32-0001";
        uint8_t attributes = CanDownload | CanUpload | WillDetach;
        std::string flashLayout = "@Internal Flash  /0x08000000/256*8Kg";
        std::string optionLayout = "@Option Bytes  /0x52002018/01*312 e";
    };
    // Where a power cut comes: at the n-th erase command (n = 0: before the
    // first), the n-th data block for the flash, the n-th block read back
    // from the flash, or the option-byte write.
    enum class Cut { None, Erase, Program, Verify, OptionBytes };

    explicit DfuBootloaderModel(Settings settings);
    DfuBootloaderModel() : DfuBootloaderModel(Settings()) {}

    // Its descriptors and strings, under the given IDs.
    usbtestbed::DeviceDescription description(uint16_t vendorId, uint16_t productId) const;

    // ---- faults ----
    // Stall the occurrence-th (1-based) request of that kind.
    void stallRequest(Request request, int occurrence);
    // The data block with this number (≥ 2) fails with errWRITE, once.
    void failWriteOnBlock(uint16_t block);
    // After this many data blocks the device leaves the bus.
    void vanishAfterDataBlocks(int blocks);
    // GETSTATUS keeps answering dfuDNBUSY, for ever, or for this long from
    // the next command on.
    void neverReachIdle(bool on = true);
    void stayBusyFor(int milliseconds) { m_busyMs = milliseconds; }
    void cutPower(Cut where, int n = 0)
    {
        m_cut = where;
        m_cutAt = n;
    }
    // Power comes back: the boot loader starts again in DFU mode (dfuIDLE,
    // faults forgotten) with the flash and option bytes as they were left.
    void powerCycle();
    // The zero-length DNLOAD that leaves DFU stalls.
    void refuseToLeave() { m_refuseLeave = true; }

    // ---- what happened ----
    std::vector<uint8_t> &flash() { return m_flash; }
    std::vector<uint8_t> &optionBytes() { return m_option; }
    uint32_t optionWord(uint32_t address) const;
    bool leftDfu() const { return m_left; }
    uint32_t startAddress() const { return m_startAddress; }
    State state() const { return m_state; }
    int erasedSectors() const { return m_erasedSectors; }
    int dataBlocks() const { return m_dataBlocks; }
    int optionBlocks() const { return m_optionBlocks; }  // data blocks written to the option bytes
    int requestCount(Request r) const { return m_requestCounts[r]; }
    int earlyPolls() const { return m_earlyPolls; }
    int interfaceSelected() const { return m_alternate; }

    // DeviceModel
    int controlRequest(const usbtestbed::SetupPacket &setup, uint8_t *data) override;
    int setInterface(int interface, int alternate) override;
    void reset() override;

private:
    enum class Pending { None, SetPointer, Erase, MassErase, Write, Leave };

    int stall();
    int cut();
    int dnload(uint16_t block, const uint8_t *data, uint16_t length);
    int upload(uint16_t block, uint8_t *data, uint16_t length);
    int getStatus(uint8_t *data, uint16_t length);
    Status runPending();
    Status writeFlash(uint32_t address, const std::vector<uint8_t> &bytes);
    Status writeOptions(uint32_t address, const std::vector<uint8_t> &bytes);

    Settings m_settings;
    std::vector<uint8_t> m_flash;
    std::vector<uint8_t> m_option;
    State m_state = dfuIDLE;
    Status m_status = OK;
    int m_alternate = 0;
    uint32_t m_pointer = kFlashBase;
    Pending m_pending = Pending::None;
    uint32_t m_pendingAddress = 0;
    uint16_t m_pendingBlock = 0;
    std::vector<uint8_t> m_pendingData;
    Status m_result = OK;
    uint32_t m_pollMs = 0;
    std::chrono::steady_clock::time_point m_busySince;

    bool m_left = false;
    bool m_gone = false;
    int m_flashBlocks = 0;
    int m_optionBlocks = 0;
    int m_flashUploads = 0;
    int m_busyMs = 0;
    std::chrono::steady_clock::time_point m_busyUntil;
    Cut m_cut = Cut::None;
    int m_cutAt = 0;
    uint32_t m_startAddress = 0;
    int m_erasedSectors = 0;
    int m_dataBlocks = 0;
    int m_earlyPolls = 0;
    std::array<int, 7> m_requestCounts{};

    int m_stallRequest = -1;
    int m_stallOccurrence = 0;
    int m_failBlock = -1;
    int m_vanishAfter = -1;
    bool m_neverIdle = false;
    bool m_refuseLeave = false;
};
