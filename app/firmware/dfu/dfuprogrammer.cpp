/*
 * Implements the ProgrammingLibrary calls over a libusb DFU bus. connectDfuBootloader opens the
 * device, builds a Session and parses the layout of every alternate setting. It then finds the
 * alternates holding the flash and the option bytes and refuses any device that disagrees with the
 * expected layouts. Every later call needs that connection and goes through select, which sets an
 * alternate and returns the session to idle. downloadFile checks the image and access rights
 * before erasing sectors, writes each segment and can verify by reading back; option bytes are
 * read, changed, written and read again. Failures record m_lastError, are logged, and return 1, or
 * false or null in the helpers.
 */
#include "firmware/dfu/dfuprogrammer.h"

#include "firmware/dfu/dfu_ids.h"
#include "firmware/dfu/firmwareimage.h"
#include "firmware/dfu/optionbytes.h"
#include "firmware/widetext.h"

#include <libusb.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace dfu {

namespace {

constexpr uint32_t kFlashStart = 0x08000000;

} // namespace

DfuProgrammer::DfuProgrammer() : DfuProgrammer(kBootloaderVendorId, kBootloaderProductId) {}

DfuProgrammer::DfuProgrammer(uint16_t vendorId, uint16_t productId) : m_bus(vendorId, productId) {}

DfuProgrammer::~DfuProgrammer()
{
    disconnect();
    deleteInterfaceList();
}

// Stored as well, so that a session created later by connectDfuBootloader picks the timeout up.
void DfuProgrammer::setStatusTimeout(int milliseconds)
{
    m_statusTimeoutMs = milliseconds;
    if (m_session)
        m_session->setStatusTimeout(milliseconds);
}

// Counts are all zero while no session exists.
DfuProgrammer::TransferCounts DfuProgrammer::transferCounts() const
{
    return m_session ? m_session->counts() : TransferCounts();
}

void DfuProgrammer::resetTransferCounts()
{
    if (m_session)
        m_session->resetCounts();
}

// Longer messages are cut to the 512-byte buffer. The callback receives the text converted to wide
// characters.
void DfuProgrammer::log(int type, const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (m_callbacks.logMessage)
        m_callbacks.logMessage(type, utf8ToWide(buffer).c_str());
}

// Returns 1 so that callers can write return failure(...) directly as their result code.
int DfuProgrammer::failure(const char *format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_lastError = buffer;
    log(5, "Error: %s", buffer);
    return 1;
}

// Tries to recover the device even after a failure, so the next command starts from a known state.
int DfuProgrammer::sessionFailure()
{
    failure("%s", m_session ? m_session->error().c_str() : "not connected");
    // Whatever failed, the device is not left in dfuERROR or mid-command.
    if (m_session && !m_session->recover())
        log(7, "The device could not be brought back to dfuIDLE");
    return 1;
}

// An empty string means the device is accepted. Every layout in m_map.layouts must match some
// announced alternate group for group (start, count, size and access), whatever the names are.
std::string DfuProgrammer::disagreement() const
{
    const FunctionalDescriptor &f = m_device->functional();
    if (!f.has(FunctionalDescriptor::CanDownload))
        return "the device cannot download (bitCanDnload is clear in its DFU functional descriptor)";
    if (m_map.needsUpload && !f.has(FunctionalDescriptor::CanUpload))
        return "the device cannot upload (bitCanUpload is clear in its DFU functional descriptor): nothing could "
               "be verified or read back";
    for (const std::string &wanted : m_map.layouts) {
        // A wanted string that does not parse never matches, so the device is refused.
        const std::optional<MemoryLayout> expected = parseLayout(wanted);
        bool found = false;
        for (const MemoryLayout &announced : m_layouts) {
            found = found || (expected && announced.groups.size() == expected->groups.size()
                              && std::equal(announced.groups.begin(), announced.groups.end(), expected->groups.begin(),
                                            [](const SectorGroup &a, const SectorGroup &b) {
                                                return a.start == b.start && a.count == b.count && a.size == b.size
                                                       && a.access == b.access;
                                            }));
        }
        if (!found) {
            std::string announced;
            for (const std::string &text : m_device->layoutStrings())
                announced += (announced.empty() ? "\"" : ", \"") + text + "\"";
            return "the device's memory is not the instrument's: no alternate announces \"" + wanted
                   + "\" (it announces " + (announced.empty() ? std::string("nothing") : announced) + ")";
        }
    }
    return std::string();
}

bool DfuProgrammer::select(int alternate)
{
    if (!m_device) {
        failure("not connected");
        return false;
    }
    // Selecting the alternate and bringing the session to idle must both succeed; either failure
    // is recorded.
    const int r = m_device->selectAlternate(alternate);
    if (r != 0) {
        failure("cannot select alternate setting %d: %s", alternate, libusb_error_name(r));
        return false;
    }
    if (!m_session->toIdle()) {
        sessionFailure();
        return false;
    }
    return true;
}

// Alternates without a parsed layout have no groups, so they never match.
int DfuProgrammer::alternateHolding(uint32_t address) const
{
    for (size_t i = 0; i < m_layouts.size(); ++i) {
        if (m_layouts[i].groupAt(address))
            return int(i);
    }
    return -1;
}

bool DfuProgrammer::readRange(int alternate, uint32_t address, uint8_t *out, uint32_t length, bool progress)
{
    if (!select(alternate))
        return false;
    Session::Progress report;
    if (progress && m_callbacks.loadBar) {
        const auto loadBar = m_callbacks.loadBar;
        // Reports progress in KiB with the total rounded up; a 1500-byte read reports a total of
        // 2.
        report = [loadBar, length](uint32_t done) { loadBar(int(done / 1024), int((length + 1023) / 1024)); };
    }
    if (!m_session->read(address, out, length, report)) {
        sessionFailure();
        return false;
    }
    return true;
}

// ---- the programming-library calls ---------------------------------------------------

void DfuProgrammer::setLoadersPath(const char *)
{
    // The boot loader needs no loaders: nothing to find.
}

void DfuProgrammer::setDisplayCallbacks(const DisplayCallbacks &callbacks)
{
    m_callbacks = callbacks;
}

void DfuProgrammer::setVerbosityLevel(int level)
{
    m_verbosity = level;
}

int DfuProgrammer::getDfuDeviceList(DfuDeviceRecord **list)
{
    if (list)
        *list = nullptr;
    // Records from an earlier call are dropped first, so a pointer previously handed out in *list
    // is no longer valid.
    deleteInterfaceList();
    std::vector<FoundDevice> found;
    std::string error;
    if (!m_bus.list(found, &error)) {
        failure("%s", error.c_str());
        return 0;
    }
    for (const FoundDevice &f : found) {
        DfuDeviceRecord record;
        record.usbIndex = f.usbIndex;
        record.serialNumber = f.serialNumber;
        record.dfuVersion = f.functional.dfuVersion;
        record.layouts = f.layouts;
        m_records.push_back(record);
    }
    // *list points into m_records and stays valid until the next listing or deleteInterfaceList.
    // An empty result leaves it null.
    if (list && !m_records.empty())
        *list = m_records.data();
    return int(m_records.size());
}

int DfuProgrammer::connectDfuBootloader(const char *usbIndex)
{
    disconnect();
    m_lastError.clear();
    std::string error;
    // A null index is replaced by "(none)", so the bus lookup receives a string.
    m_device = m_bus.open(usbIndex ? usbIndex : "(none)", &error);
    if (!m_device)
        return failure("%s", error.c_str());
    // A new connection starts with no flash written.
    m_flashTouched = false;
    const uint16_t transferSize = m_device->functional().transferSize;
    if (transferSize == 0) {
        disconnect();
        return failure("the device has no usable DFU interface");
    }
    // Settled before anything is erased: a device whose blocks the host
    // cannot send gets smaller ones, each at a pointer of its own.
    m_blockSize = std::min<uint16_t>(transferSize, Session::kMaxBlockSize);
    // The session is given both sizes: the device's wTransferSize and the block size actually
    // sent.
    m_session = std::make_unique<Session>(*m_device, transferSize, m_blockSize);
    m_session->setStatusTimeout(m_statusTimeoutMs);
    if (m_blockSize < transferSize)
        log(6, "wTransferSize %u is more than a control transfer carries: blocks of %u bytes", unsigned(transferSize),
            unsigned(m_blockSize));

    const std::vector<std::string> &strings = m_device->layoutStrings();
    for (size_t alt = 0; alt < strings.size(); ++alt) {
        std::string why;
        // An alternate without a usable string still gets an empty layout, so m_layouts lines up
        // with the alternate numbers.
        const std::optional<MemoryLayout> layout = strings[alt].empty() ? std::nullopt : parseLayout(strings[alt], &why);
        m_layouts.push_back(layout ? *layout : MemoryLayout());
        if (layout)
            log(6, "Alternate %d: %s", int(alt), strings[alt].c_str());
        else
            log(7, "Alternate %d has no memory layout (%s)", int(alt), strings[alt].empty() ? "no string" : why.c_str());
    }
    m_flashAlternate = alternateHolding(kFlashStart);
    m_optionAlternate = alternateHolding(optionbytes::kWindowStart);
    // Both refusals happen before any alternate is selected or anything is erased.
    const std::string refusal = disagreement();
    if (!refusal.empty()) {
        disconnect();
        return failure("device refused, nothing erased: %s", refusal.c_str());
    }
    if (m_flashAlternate < 0) {
        disconnect();
        return failure("the boot loader does not announce the flash at 0x%08X", unsigned(kFlashStart));
    }
    if (!select(m_flashAlternate)) {
        disconnect();
        return 1;
    }
    // The same fixed description is reported for every connected device.
    m_info = {"Halvex32", "MCU", "Cortex-M7"};
    return 0;
}

const DeviceGeneralInfo *DfuProgrammer::getDeviceGeneralInf()
{
    return m_device ? &m_info : nullptr;
}

// skipErase and verify act as flags when nonzero; the last argument is not used.
int DfuProgrammer::downloadFile(const wchar_t *filePath, uint32_t address, uint32_t skipErase, uint32_t verify,
                                const wchar_t *)
{
    m_lastError.clear();
    const std::string path = wideToUtf8(filePath);
    // The whole image is checked before the device is touched.
    const LoadedImage loaded = loadImageFile(path, address);
    if (!loaded.ok)
        return failure("%s", loaded.error.c_str());
    const intelhex::Image &image = loaded.image;
    if (!m_device || m_flashAlternate < 0)
        return failure("not connected");
    const MemoryLayout &flash = m_layouts[size_t(m_flashAlternate)];
    // The access the flash sectors must grant. With erase and verify it is 4 | 2 | 1 = 7; with
    // skipErase and no verify it is 4 alone.
    const uint8_t needed = MemoryLayout::Writable | (skipErase ? 0 : MemoryLayout::Erasable)
                           | (verify ? MemoryLayout::Readable : 0);
    std::vector<uint32_t> sectors;
    std::string error;
    // Collects the sectors to erase and rejects an image that falls outside sectors with the
    // needed access.
    if (!sectorsForImage(image, flash, needed, sectors, &error))
        return failure("%s", error.c_str());
    const FunctionalDescriptor &functional = m_device->functional();
    if (!functional.has(FunctionalDescriptor::CanDownload))
        return failure("the device cannot download (bitCanDnload is clear): nothing erased");
    if (verify && !functional.has(FunctionalDescriptor::CanUpload))
        return failure("the device cannot upload (bitCanUpload is clear), so the image could not be verified: "
                       "nothing erased");
    const uint64_t total = image.byteCount();
    log(1, "Memory Programming ...");
    log(6, "Opening and parsing file: %s", path.c_str());
    log(6, "  File          : %s", path.c_str());
    log(6, "  Size          : %llu Bytes", static_cast<unsigned long long>(total));
    log(6, "  Address       : 0x%08X", unsigned(image.segments.front().address));

    if (!select(m_flashAlternate))
        return 1;
    // Set before the first erase, so a failure part way through still leaves it marked.
    m_flashTouched = true;
    if (!skipErase) {
        log(1, "Erasing memory corresponding to segment 0:");
        log(6, "Erasing %d sectors", int(sectors.size()));
        if (m_callbacks.initProgressBar)
            m_callbacks.initProgressBar();
        int erased = 0;
        for (uint32_t sector : sectors) {
            log(7, "Erasing sector at 0x%08X", unsigned(sector));
            if (!m_session->erase(sector))
                return sessionFailure();
            if (m_callbacks.loadBar)
                m_callbacks.loadBar(++erased, int(sectors.size()));
        }
    }
    log(1, "Download in Progress:");
    if (m_callbacks.initProgressBar)
        m_callbacks.initProgressBar();
    uint64_t done = 0;
    for (const intelhex::Segment &s : image.segments) {
        Session::Progress report;
        if (m_callbacks.loadBar) {
            const auto loadBar = m_callbacks.loadBar;
            // done is captured by value for each segment, so progress keeps adding up across
            // segments against a single total.
            report = [loadBar, done, total](uint32_t written) {
                loadBar(int((done + written) / 1024), int((total + 1023) / 1024));
            };
        }
        if (!m_session->write(s.address, s.data.data(), uint32_t(s.data.size()), report))
            return sessionFailure();
        done += s.data.size();
    }
    // After the last block, the session returns to idle before any read-back.
    if (!m_session->toIdle())
        return sessionFailure();
    log(2, "File download complete");

    if (verify) {
        log(1, "Read memory for verification");
        if (m_callbacks.initProgressBar)
            m_callbacks.initProgressBar();
        std::vector<uint8_t> back;
        for (const intelhex::Segment &s : image.segments) {
            back.assign(s.data.size(), 0);
            // Reads back one segment at a time into a buffer of its size. The first mismatch is
            // reported with its absolute address.
            if (!readRange(m_flashAlternate, s.address, back.data(), uint32_t(back.size()), true))
                return 1;
            const auto diff = std::mismatch(back.begin(), back.end(), s.data.begin());
            if (diff.first != back.end())
                return failure("verification failed at 0x%08X",
                               unsigned(s.address + uint32_t(diff.first - back.begin())));
        }
        log(2, "Download verified successfully");
    }
    return 0;
}

int DfuProgrammer::readMemory(uint32_t address, uint8_t **data, uint32_t size)
{
    if (data)
        *data = nullptr;
    m_lastError.clear();
    // Found before the device check; with no device, m_layouts is empty and the result is -1.
    const int alt = alternateHolding(address);
    if (!m_device)
        return failure("not connected");
    if (!m_device->functional().has(FunctionalDescriptor::CanUpload))
        return failure("the device cannot upload (bitCanUpload is clear)");
    // The whole range must be readable, not just its first byte.
    if (alt < 0 || !m_layouts[size_t(alt)].allows(address, size, MemoryLayout::Readable))
        return failure("0x%08X..+%u is not readable memory", unsigned(address), unsigned(size));
    // The data stays in m_readBuffer, owned by the programmer, and *data points into it until the
    // next readMemory.
    m_readBuffer.assign(size, 0);
    if (size && !readRange(alt, address, m_readBuffer.data(), size, false))
        return 1;
    if (data)
        *data = m_readBuffer.data();
    return 0;
}

bool DfuProgrammer::readOptionWindow(std::vector<uint8_t> &window)
{
    if (m_optionAlternate < 0) {
        failure("the boot loader does not announce the option bytes");
        return false;
    }
    if (!m_device->functional().has(FunctionalDescriptor::CanUpload)) {
        failure("the device cannot upload (bitCanUpload is clear): the option bytes cannot be read");
        return false;
    }
    window.assign(optionbytes::kWindowSize, 0);
    return readRange(m_optionAlternate, optionbytes::kWindowStart, window.data(), optionbytes::kWindowSize, false);
}

int DfuProgrammer::sendOptionBytesCmd(const char *commandText)
{
    m_lastError.clear();
    std::string assignments, error;
    if (!optionbytes::parseCommand(commandText ? commandText : "", &assignments, &error))
        return failure("%s", error.c_str());
    if (!m_device)
        return failure("not connected");
    std::vector<uint8_t> window;
    if (!readOptionWindow(window))
        return 1;
    // Kept so the code can tell whether the assignments change anything.
    const std::vector<uint8_t> before = window;
    if (!optionbytes::apply(assignments, window, &error))
        return failure("%s", error.c_str());
    log(1, "Option bytes: %s", assignments.c_str());
    // Every write of the option window is a risk to the instrument: none
    // when it already holds what is asked.
    if (window == before) {
        log(2, "Option bytes already as asked: nothing written");
        // Ends back on the flash alternate, which the other calls expect to be selected.
        return select(m_flashAlternate) ? 0 : 1;
    }
    if (!m_device->functional().has(FunctionalDescriptor::CanDownload))
        return failure("the device cannot download (bitCanDnload is clear): the option bytes cannot be written");
    if (!select(m_optionAlternate))
        return 1;
    // The write and the return to idle are one step; either failure goes through sessionFailure.
    if (!m_session->write(optionbytes::kWindowStart, window.data(), uint32_t(window.size())) || !m_session->toIdle())
        return sessionFailure();
    std::vector<uint8_t> back;
    if (!readOptionWindow(back))
        return 1;
    // The read-back is compared on the writable fields only.
    if (!optionbytes::writableFieldsMatch(window, back, &error))
        return failure("%s", error.c_str());
    log(2, "Option Bytes successfully programmed");
    return select(m_flashAlternate) ? 0 : 1;
}

const OptionBytesDescription *DfuProgrammer::initOptionBytesInterface()
{
    m_lastError.clear();
    if (!m_device) {
        failure("not connected");
        return nullptr;
    }
    std::vector<uint8_t> window;
    if (!readOptionWindow(window))
        return nullptr;
    m_optionBytes = optionbytes::describe(window);
    // The result of returning to the flash alternate is ignored here; the description is returned
    // either way.
    select(m_flashAlternate);
    return &m_optionBytes;
}

int DfuProgrammer::execute(uint32_t address)
{
    m_lastError.clear();
    if (!m_device || m_flashAlternate < 0)
        return failure("not connected");
    if (!m_device->functional().has(FunctionalDescriptor::CanDownload))
        return failure("the device cannot download (bitCanDnload is clear): it cannot be told to leave DFU mode");
    if (!select(m_flashAlternate))
        return 1;
    bool waiting = false;
    // leave reports through waiting whether the device is still waiting for the host after
    // manifestation.
    if (!m_session->leave(address, &waiting))
        return sessionFailure();
    // DFU 1.1: after manifestation a device that does not detach by itself
    // waits for the host to reset it (in dfuMANIFEST-WAIT-RESET, or back in
    // dfuIDLE when manifestation-tolerant) before it runs the new firmware.
    const FunctionalDescriptor &f = m_device->functional();
    if (waiting && !f.has(FunctionalDescriptor::WillDetach)) {
        log(6, "Resetting the device to start the application");
        const int r = m_device->reset();
        // NOT_FOUND and NO_DEVICE are not counted as failures, since a device that left the bus on
        // reset is the expected outcome.
        if (r != 0 && r != LIBUSB_ERROR_NOT_FOUND && r != LIBUSB_ERROR_NO_DEVICE)
            return failure("the device waits for a reset to start the application, and the reset failed: %s",
                           libusb_error_name(r));
    }
    log(2, "Start operation achieved successfully");
    return 0;
}

void DfuProgrammer::disconnect()
{
    // The session, built on *m_device, is released before the device. The device records from the
    // last listing and m_flashTouched are left as they are.
    m_session.reset();
    m_device.reset();
    m_layouts.clear();
    m_flashAlternate = -1;
    m_optionAlternate = -1;
    m_blockSize = 0;
    m_info = DeviceGeneralInfo();
}

void DfuProgrammer::deleteInterfaceList()
{
    // Also clears the bus's memory of the devices it listed.
    m_bus.forget();
    m_records.clear();
}

} // namespace dfu

ProgrammingLibrary &ProgrammingLibrary::system()
{
    // One programmer serves the whole process and is created on first use.
    static dfu::DfuProgrammer programmer;
    return programmer;
}
