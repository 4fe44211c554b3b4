/*
 * Models a USB DFU boot loader on the usbtestbed bus, with a flash area on alternate 0 and an
 * option area on alternate 1. A DNLOAD only queues its command in m_pending. The next GETSTATUS
 * runs it through runPending, and later polls report busy, the error or dfuDNLOAD_IDLE. Block 0
 * carries commands, and blocks from 2 carry data. powerCycle disarms the faults a test sets but
 * keeps the memory and the request, block and sector counters.
 */
#include "stand-ins/usb-testbed/dfubootloadermodel.h"

#include <algorithm>
#include <cstring>

using usbtestbed::kGone;
using usbtestbed::kStall;
using usbtestbed::SetupPacket;

namespace {

// Register offsets in kProgramRegisters and the constructor count from here: offset o is byte o +
// kRegisterBase − kOptionBase of m_option.
constexpr uint32_t kRegisterBase = 0x52002000;

// Register offset → (bits kept from the register, bits taken from the
// written word), as the flash loader programs them.
struct ProgramRegister
{
    uint32_t offset;
    uint32_t keep;
    uint32_t take;
};
// A word w written to a listed register becomes (old & keep) | (w & take). In every row keep and
// take are disjoint and cover all 32 bits, so each bit comes from exactly one of the two. Unlisted
// registers, such as 0x1C, ignore writes.
const ProgramRegister kProgramRegisters[] = {
    {0x20, 0x5FC00023, 0xA03FFFDC}, {0x2C, 0x7000F000, 0x8FFF0FFF}, {0x34, 0x7000F000, 0x8FFF0FFF},
    {0x3C, 0, 0xFFFFFFFF},          {0x44, 0, 0xFFFFFFFF},          {0x4C, 0, 0xFFFFFFFF},
    {0x12C, 0x7000F000, 0x8FFF0FFF}, {0x134, 0x7000F000, 0x8FFF0FFF}, {0x13C, 0, 0xFFFFFFFF},
    {0x14C, 0, 0xFFFFFFFF},
};

// Little-endian: bytes D0 AA 00 00 give 0x0000AAD0. The caller keeps at + 3 inside bytes.
uint32_t readWord(const std::vector<uint8_t> &bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
           | uint32_t(bytes[at + 3]) << 24;
}

void writeWord(std::vector<uint8_t> &bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

} // namespace

// Flash starts erased (all 0xFF) and the option area all zero before the listed registers get
// their factory words. 0x4C and 0x14C stay zero.
DfuBootloaderModel::DfuBootloaderModel(Settings settings)
    : m_settings(std::move(settings)), m_flash(kFlashSize, 0xFF), m_option(kOptionSize, 0)
{
    // Factory state: level-0 read protection, brown-out level 0, watchdog by
    // software, no reset on Stop or Standby; protected and secure areas empty
    // (start above end); nothing write-protected; boot from the flash.
    const auto set = [this](uint32_t offset, uint32_t v) { writeWord(m_option, offset + kRegisterBase - kOptionBase, v); };
    set(0x1C, 0x0000AAD0);  // current option status mirrors the programmed one
    set(0x20, 0x0000AAD0);
    set(0x2C, 0x000000FF);
    set(0x34, 0x000000FF);
    set(0x3C, 0x000000FF);
    set(0x44, 0x1FF00800);
    set(0x12C, 0x000000FF);
    set(0x134, 0x000000FF);
    set(0x13C, 0x000000FF);
}

// Alternate 0 is named by string 4 (flashLayout) and alternate 1 by string 5. The functional
// descriptor carries transferSize little-endian, so 1024 becomes 0x00, 0x04.
usbtestbed::DeviceDescription DfuBootloaderModel::description(uint16_t vendorId, uint16_t productId) const
{
    usbtestbed::DeviceDescription d;
    d.device = usbtestbed::deviceDescriptor(vendorId, productId, 0x0200, 1, 2, 3);
    const uint16_t t = m_settings.transferSize;
    d.configuration = usbtestbed::ConfigurationBuilder()
                          .interface(0, 0, 0xFE, 0x01, 0x02, 4)
                          .interface(0, 1, 0xFE, 0x01, 0x02, 5)
                          // DFU functional descriptor: attributes, detach timeout 255 ms
                          .raw({9, 0x21, m_settings.attributes, 0xFF, 0x00, uint8_t(t), uint8_t(t >> 8), 0x10, 0x01})
                          .build();
    d.strings = {{1, "Halvex32 ROM"},
                 {2, "Halvex32 DFU Boot Loader"},
                 {3, m_settings.serialNumber},
                 {4, m_settings.flashLayout},
                 {5, m_settings.optionLayout}};
    return d;
}

// The occurrence-th arrival of the request, counted in m_requestCounts (which powerCycle keeps),
// goes through stall(). Later arrivals pass, because the count moves past occurrence.
void DfuBootloaderModel::stallRequest(Request request, int occurrence)
{
    m_stallRequest = request;
    m_stallOccurrence = occurrence;
}

// Fires once: runPending disarms it after returning errWRITE.
void DfuBootloaderModel::failWriteOnBlock(uint16_t block)
{
    m_failBlock = block;
}

// Once m_dataBlocks reaches blocks, this request and every later one get kGone.
void DfuBootloaderModel::vanishAfterDataBlocks(int blocks)
{
    m_vanishAfter = blocks;
}

void DfuBootloaderModel::neverReachIdle(bool on)
{
    m_neverIdle = on;
}

void DfuBootloaderModel::powerCycle()
{
    m_gone = false;
    m_left = false;
    m_state = dfuIDLE;
    m_status = OK;
    m_alternate = 0;
    m_pointer = kFlashBase;
    m_pending = Pending::None;
    m_stallRequest = -1;
    m_failBlock = -1;
    m_vanishAfter = -1;
    m_neverIdle = false;
    m_busyMs = 0;
    m_busyUntil = {};
    m_refuseLeave = false;
    m_cut = Cut::None;
}

// The device then answers kGone to everything until powerCycle.
int DfuBootloaderModel::cut()
{
    m_cut = Cut::None;
    m_gone = true;
    return kGone;
}

uint32_t DfuBootloaderModel::optionWord(uint32_t address) const
{
    return readWord(m_option, address - kOptionBase);
}

// Drops any queued command and clears an error, but keeps the pointer.
int DfuBootloaderModel::setInterface(int interface, int alternate)
{
    if (m_gone)
        return kGone;
    if (interface != 0 || alternate < 0 || alternate > 1)
        return -EINVAL;
    m_alternate = alternate;
    m_state = dfuIDLE;
    m_status = OK;
    m_pending = Pending::None;
    return 0;
}

// After a manifest that waits for reset, the application starts at the pointer and the device
// leaves the bus. Any other reset only returns to idle.
void DfuBootloaderModel::reset()
{
    if (m_state == dfuMANIFEST_WAIT_RESET) {
        // The new application starts, and the boot loader leaves the bus.
        m_left = true;
        m_startAddress = m_pointer;
        m_gone = true;
        return;
    }
    m_state = dfuIDLE;
    m_status = OK;
    m_pending = Pending::None;
}

// Only CLRSTATUS leads out of the dfuERROR this enters.
int DfuBootloaderModel::stall()
{
    m_state = dfuERROR;
    m_status = errSTALLEDPKT;
    return kStall;
}

// Vanishing is checked before counting, and counting comes before the armed stall and the state
// checks. This means stalled requests still count toward later occurrences.
int DfuBootloaderModel::controlRequest(const SetupPacket &s, uint8_t *data)
{
    if (m_gone)
        return kGone;
    if (m_vanishAfter >= 0 && m_dataBlocks >= m_vanishAfter) {
        m_gone = true;
        return kGone;
    }
    // Masking drops the direction bit, and 0x21 is a class request to an interface. This reject
    // returns kStall without entering dfuERROR.
    const uint8_t type = s.requestType & 0x7F;
    if (type != 0x21 || s.index != 0 || s.request > ABORT)
        return kStall;  // not a DFU class request to our interface
    const Request r = Request(s.request);
    ++m_requestCounts[r];
    if (int(r) == m_stallRequest && m_requestCounts[r] == m_stallOccurrence)
        return stall();
    const bool in = s.deviceToHost();
    switch (r) {
    case DNLOAD:
        if (!(m_settings.attributes & CanDownload))
            return stall();
        return in ? stall() : dnload(s.value, data, s.length);
    case UPLOAD:
        if (!(m_settings.attributes & CanUpload))
            return stall();
        return in ? upload(s.value, data, s.length) : stall();
    case GETSTATUS:
        return in ? getStatus(data, s.length) : stall();
    // CLRSTATUS outside dfuERROR itself stalls, and so enters dfuERROR.
    case CLRSTATUS:
        if (m_state != dfuERROR)
            return stall();
        m_state = dfuIDLE;
        m_status = OK;
        return 0;
    case GETSTATE:
        if (!in || s.length < 1)
            return stall();
        data[0] = m_state;
        return 1;
    // From dfuDNLOAD_SYNC this discards the queued command before any GETSTATUS runs it.
    case ABORT:
        if (m_state == dfuDNBUSY || m_state == dfuMANIFEST || m_state == dfuERROR)
            return stall();
        m_state = dfuIDLE;
        m_pending = Pending::None;
        return 0;
    case DETACH:
        return 0;
    }
    return stall();
}

// A zero-length block asks to leave. The next GETSTATUS decides how.
int DfuBootloaderModel::dnload(uint16_t block, const uint8_t *data, uint16_t length)
{
    if (m_state != dfuIDLE && m_state != dfuDNLOAD_IDLE)
        return stall();
    if (length == 0) {
        if (m_refuseLeave)
            return stall();
        m_pending = Pending::Leave;
        m_state = dfuMANIFEST_SYNC;
        return 0;
    }
    if (length > m_settings.transferSize || block == 1)
        return stall();
    // 0x21 with a 4-byte little-endian address sets the pointer (21 00 10 00 00 gives 0x00001000).
    // 0x41 with an address erases that sector, and 0x41 alone erases everything.
    if (block == 0) {
        if (data[0] == 0x21 && length == 5) {
            m_pending = Pending::SetPointer;
        } else if (data[0] == 0x41 && length == 5) {
            // Fires once m_cutAt sectors have been erased, before this erase is queued.
            if (m_cut == Cut::Erase && m_erasedSectors >= m_cutAt)
                return cut();
            m_pending = Pending::Erase;
        } else if (data[0] == 0x41 && length == 1) {
            m_pending = Pending::MassErase;
        } else {
            return stall();
        }
        if (length == 5)
            m_pendingAddress = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16
                               | uint32_t(data[4]) << 24;
    } else {
        if (m_alternate == 0 && m_cut == Cut::Program && m_flashBlocks >= m_cutAt)
            return cut();
        if (m_alternate == 1 && m_cut == Cut::OptionBytes)
            return cut();
        m_pending = Pending::Write;
        // With pointer P and transferSize 1024, block 4 lands at P + 2048. Nothing is written
        // until GETSTATUS.
        m_pendingAddress = m_pointer + uint32_t(block - 2) * m_settings.transferSize;
        m_pendingData.assign(data, data + length);
        m_pendingBlock = block;
    }
    m_state = dfuDNLOAD_SYNC;
    return length;
}

// Block 0 lists the supported commands, cut to length. Other blocks read the selected area.
int DfuBootloaderModel::upload(uint16_t block, uint8_t *data, uint16_t length)
{
    if (m_state != dfuIDLE && m_state != dfuUPLOAD_IDLE)
        return stall();
    if (length > m_settings.transferSize)
        return stall();
    if (block == 0) {
        const uint8_t commands[] = {0x00, 0x21, 0x41};
        const uint16_t n = std::min<uint16_t>(length, sizeof commands);
        std::memcpy(data, commands, n);
        m_state = dfuIDLE;
        return n;
    }
    if (block == 1)
        return stall();
    if (m_alternate == 0 && m_cut == Cut::Verify && m_flashUploads >= m_cutAt)
        return cut();
    if (m_alternate == 0)
        ++m_flashUploads;
    const uint64_t address = uint64_t(m_pointer) + uint64_t(block - 2) * m_settings.transferSize;
    const std::vector<uint8_t> &memory = m_alternate == 0 ? m_flash : m_option;
    const uint64_t base = m_alternate == 0 ? kFlashBase : kOptionBase;
    // Keeps errADDRESS as the status, which stall() would overwrite with errSTALLEDPKT.
    if (address < base || address >= base + memory.size()) {
        m_state = dfuERROR;
        m_status = errADDRESS;
        return kStall;
    }
    // Near the end only the remaining bytes come back, and a short block ends the upload.
    const uint64_t available = base + memory.size() - address;
    const uint16_t n = uint16_t(std::min<uint64_t>(length, available));
    std::memcpy(data, memory.data() + (address - base), n);
    m_state = n < length ? dfuIDLE : dfuUPLOAD_IDLE;  // a short block ends the upload
    return n;
}

// The reply is the status, a 24-bit poll time in ms and the state, all taken after this call's
// transition.
int DfuBootloaderModel::getStatus(uint8_t *data, uint16_t length)
{
    if (length < 6)
        return stall();
    uint32_t poll = 0;
    // The command runs now, but its result waits in m_result until the host has waited the poll
    // time. m_busyMs extends the busy phase once.
    if (m_state == dfuDNLOAD_SYNC) {
        m_result = runPending();
        poll = m_pollMs;
        m_state = dfuDNBUSY;
        m_busySince = std::chrono::steady_clock::now();
        if (m_busyMs > 0) {
            m_busyUntil = m_busySince + std::chrono::milliseconds(m_busyMs);
            m_busyMs = 0;
        }
    } else if (m_state == dfuDNBUSY) {
        const auto waited = std::chrono::steady_clock::now() - m_busySince;
        if (waited < std::chrono::milliseconds(m_pollMs)) {
            ++m_earlyPolls;
            return stall();  // still busy: the request cannot be served
        }
        if (m_neverIdle || std::chrono::steady_clock::now() < m_busyUntil) {
            poll = m_pollMs;
            m_busySince = std::chrono::steady_clock::now();
        } else if (m_result != OK) {
            m_state = dfuERROR;
            m_status = m_result;
        } else {
            m_state = dfuDNLOAD_IDLE;
        }
    } else if (m_state == dfuMANIFEST_SYNC) {
        if (m_settings.attributes & WillDetach) {
            m_left = true;
            m_startAddress = m_pointer;
            m_state = dfuMANIFEST;
            m_gone = true;  // answers this request, then starts the application
        } else {
            m_state = dfuMANIFEST_WAIT_RESET;  // the host resets it
        }
    }
    data[0] = m_status;
    data[1] = uint8_t(poll);
    data[2] = uint8_t(poll >> 8);
    data[3] = uint8_t(poll >> 16);
    data[4] = m_state;
    data[5] = 0;
    return 6;
}

// Erases report erasePollMs and everything else writePollMs. An erase takes only a sector-aligned
// flash address on alternate 0.
DfuBootloaderModel::Status DfuBootloaderModel::runPending()
{
    const Pending p = m_pending;
    m_pending = Pending::None;
    m_pollMs = m_settings.writePollMs;
    switch (p) {
    case Pending::SetPointer:
        m_pointer = m_pendingAddress;
        return OK;
    case Pending::Erase: {
        m_pollMs = m_settings.erasePollMs;
        const uint32_t a = m_pendingAddress;
        if (m_alternate != 0 || a < kFlashBase || a >= kFlashBase + kFlashSize || (a - kFlashBase) % kSectorSize)
            return errTARGET;
        std::fill_n(m_flash.begin() + (a - kFlashBase), kSectorSize, 0xFF);
        ++m_erasedSectors;
        return OK;
    }
    case Pending::MassErase:
        m_pollMs = m_settings.erasePollMs;
        if (m_alternate != 0)
            return errTARGET;
        std::fill(m_flash.begin(), m_flash.end(), 0xFF);
        m_erasedSectors += int(kFlashSize / kSectorSize);
        return OK;
    case Pending::Write: {
        ++m_dataBlocks;
        ++(m_alternate == 0 ? m_flashBlocks : m_optionBlocks);
        if (m_pendingBlock == m_failBlock) {
            m_failBlock = -1;
            return errWRITE;
        }
        return m_alternate == 0 ? writeFlash(m_pendingAddress, m_pendingData)
                                : writeOptions(m_pendingAddress, m_pendingData);
    }
    // Leave never arrives here, because the zero-length download goes to dfuMANIFEST_SYNC.
    case Pending::Leave:
    case Pending::None:
        return OK;
    }
    return OK;
}

// Programming ANDs bits in, so writing 0x0F over 0xF0 leaves 0x00 and gives errVERIFY, with the
// bits already changed.
DfuBootloaderModel::Status DfuBootloaderModel::writeFlash(uint32_t address, const std::vector<uint8_t> &bytes)
{
    if (address < kFlashBase || uint64_t(address) + bytes.size() > uint64_t(kFlashBase) + kFlashSize)
        return errADDRESS;
    uint8_t *target = m_flash.data() + (address - kFlashBase);
    bool verified = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        target[i] &= bytes[i];  // programming can only clear bits
        verified = verified && target[i] == bytes[i];
    }
    return verified ? OK : errVERIFY;
}

// Only listed registers lying wholly inside the written span change, and the block's other bytes
// are dropped.
DfuBootloaderModel::Status DfuBootloaderModel::writeOptions(uint32_t address, const std::vector<uint8_t> &bytes)
{
    if (address < kOptionBase || uint64_t(address) + bytes.size() > uint64_t(kOptionBase) + kOptionSize)
        return errADDRESS;
    for (const ProgramRegister &reg : kProgramRegisters) {
        const uint32_t at = kRegisterBase + reg.offset;
        if (at < address || at + 4 > address + bytes.size())
            continue;
        const uint32_t word = readWord(bytes, at - address);
        const size_t slot = at - kOptionBase;
        writeWord(m_option, slot, (readWord(m_option, slot) & reg.keep) | (word & reg.take));
    }
    // The current status follows the programmed one once the change is done.
    writeWord(m_option, 0x1C + kRegisterBase - kOptionBase, readWord(m_option, 0x20 + kRegisterBase - kOptionBase));
    return OK;
}
