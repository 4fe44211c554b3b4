#include "firmware/dfu/dfuprogrammer.h"

#include "firmware/dfu/dfu_ids.h"
#include "firmware/dfu/optionbytes.h"
#include "firmware/intelhex.h"
#include "firmware/widetext.h"

#include <libusb.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace dfu {

namespace {

enum Request : uint8_t { DNLOAD = 1, UPLOAD = 2, GETSTATUS = 3, CLRSTATUS = 4, GETSTATE = 5, ABORT = 6 };
enum State : uint8_t { dfuIDLE = 2, dfuDNLOAD_SYNC = 3, dfuDNBUSY = 4, dfuDNLOAD_IDLE = 5, dfuMANIFEST_SYNC = 6,
                       dfuMANIFEST = 7, dfuMANIFEST_WAIT_RESET = 8, dfuUPLOAD_IDLE = 9, dfuERROR = 10 };
constexpr uint8_t kSetAddressPointer = 0x21;
constexpr uint8_t kEraseSector = 0x41;
constexpr unsigned kTimeoutMs = 5000;
constexpr uint32_t kFlashStart = 0x08000000;
// Block numbers are 16 bits and data starts at block 2.
constexpr uint32_t kBlocksPerPointer = 0xFFFF - 2;

const char *statusName(uint8_t s)
{
    static const char *const names[] = {"OK", "errTARGET", "errFILE", "errWRITE", "errERASE", "errCHECK_ERASED",
                                        "errPROG", "errVERIFY", "errADDRESS", "errNOTDONE", "errFIRMWARE",
                                        "errVENDOR", "errUSBR", "errPOR", "errUNKNOWN", "errSTALLEDPKT"};
    return s < std::size(names) ? names[s] : "unknown status";
}

bool endsWithBin(const std::string &path)
{
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    for (char &c : ext)
        c = char(std::tolower(uint8_t(c)));
    return ext == ".bin";
}

bool isDfuInterface(const libusb_interface_descriptor &alt)
{
    return alt.bInterfaceClass == 0xFE && alt.bInterfaceSubClass == 0x01 && alt.bInterfaceProtocol == 0x02;
}

// The DFU functional descriptor (type 0x21, 9 bytes): from the interface's
// extra descriptors, else the configuration's.
const unsigned char *functionalDescriptor(const libusb_config_descriptor *config, const libusb_interface &iface)
{
    auto search = [](const unsigned char *extra, int length) -> const unsigned char * {
        for (int i = 0; i + 1 < length && extra[i] >= 2; i += extra[i]) {
            if (extra[i + 1] == 0x21 && extra[i] >= 9 && i + 9 <= length)
                return extra + i;
        }
        return nullptr;
    };
    for (int a = 0; a < iface.num_altsetting; ++a) {
        if (const unsigned char *f = search(iface.altsetting[a].extra, iface.altsetting[a].extra_length))
            return f;
    }
    return search(config->extra, config->extra_length);
}

std::string portPath(libusb_device *dev)
{
    uint8_t ports[8];
    const int n = libusb_get_port_numbers(dev, ports, sizeof ports);
    std::string path = std::to_string(libusb_get_bus_number(dev));
    if (n <= 0)
        return path + ":" + std::to_string(libusb_get_device_address(dev));
    for (int i = 0; i < n; ++i)
        path += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    return path;
}

} // namespace

DfuProgrammer::DfuProgrammer() : DfuProgrammer(kBootloaderVendorId, kBootloaderProductId) {}

DfuProgrammer::DfuProgrammer(uint16_t vendorId, uint16_t productId) : m_vendorId(vendorId), m_productId(productId) {}

DfuProgrammer::~DfuProgrammer()
{
    disconnect();
    deleteInterfaceList();
    if (m_context)
        libusb_exit(m_context);
}

bool DfuProgrammer::ensureContext()
{
    if (m_context)
        return true;
    const int r = libusb_init(&m_context);
    if (r != 0) {
        m_context = nullptr;
        failure("USB is not available: %s", libusb_error_name(r));
        return false;
    }
    return true;
}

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

// ---- the DFU requests ------------------------------------------------------------

int DfuProgrammer::control(uint8_t request, bool in, uint16_t value, uint8_t *data, uint16_t length)
{
    if (!m_handle)
        return LIBUSB_ERROR_NO_DEVICE;
    switch (request) {
    case DNLOAD: ++m_counts.dnload; break;
    case UPLOAD: ++m_counts.upload; break;
    case GETSTATUS: ++m_counts.getStatus; break;
    default: ++m_counts.other; break;
    }
    const uint8_t type = (in ? LIBUSB_ENDPOINT_IN : LIBUSB_ENDPOINT_OUT) | LIBUSB_REQUEST_TYPE_CLASS
                         | LIBUSB_RECIPIENT_INTERFACE;
    return libusb_control_transfer(m_handle, type, request, value, uint16_t(m_interface), data, length, kTimeoutMs);
}

bool DfuProgrammer::getStatus(Status &status)
{
    uint8_t b[6] = {};
    const int r = control(GETSTATUS, true, 0, b, sizeof b);
    if (r != 6) {
        failure("GETSTATUS failed: %s", r < 0 ? libusb_error_name(r) : "short answer");
        return false;
    }
    status.status = b[0];
    status.pollTimeout = uint32_t(b[1]) | uint32_t(b[2]) << 8 | uint32_t(b[3]) << 16;
    status.state = b[4];
    return true;
}

bool DfuProgrammer::clearStatus()
{
    return control(CLRSTATUS, false, 0, nullptr, 0) == 0;
}

bool DfuProgrammer::abortToIdle()
{
    Status s;
    if (!getStatus(s))
        return false;
    if (s.state == dfuIDLE)
        return true;
    const int r = s.state == dfuERROR ? control(CLRSTATUS, false, 0, nullptr, 0)
                                      : control(ABORT, false, 0, nullptr, 0);
    if (r < 0) {
        failure("the device does not return to dfuIDLE: %s", libusb_error_name(r));
        return false;
    }
    return true;
}

bool DfuProgrammer::waitUntilIdle(const char *what)
{
    const auto start = std::chrono::steady_clock::now();
    Status s;
    for (;;) {
        if (!getStatus(s))
            return false;
        if (s.status != 0 || s.state == dfuERROR) {
            clearStatus();
            failure("%s: the device reports %s (state %d)", what, statusName(s.status), s.state);
            return false;
        }
        if (s.state == dfuDNLOAD_IDLE)
            return true;
        if (s.state != dfuDNBUSY && s.state != dfuDNLOAD_SYNC) {
            failure("%s: unexpected DFU state %d", what, s.state);
            return false;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited + std::chrono::milliseconds(s.pollTimeout) > std::chrono::milliseconds(m_statusTimeoutMs)) {
            failure("%s: the device did not finish within %d ms", what, m_statusTimeoutMs);
            return false;
        }
        if (s.pollTimeout)
            std::this_thread::sleep_for(std::chrono::milliseconds(s.pollTimeout));
    }
}

bool DfuProgrammer::command(const uint8_t *payload, uint16_t length, const char *what)
{
    const int r = control(DNLOAD, false, 0, const_cast<uint8_t *>(payload), length);
    if (r != int(length)) {
        Status ignored;
        if (r == LIBUSB_ERROR_PIPE && getStatus(ignored) && ignored.state == dfuERROR)
            clearStatus();
        failure("%s refused: %s", what, r < 0 ? libusb_error_name(r) : "short transfer");
        return false;
    }
    return waitUntilIdle(what);
}

bool DfuProgrammer::command(uint8_t code, uint32_t address, const char *what)
{
    const uint8_t b[5] = {code, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16),
                          uint8_t(address >> 24)};
    return command(b, sizeof b, what);
}

bool DfuProgrammer::selectAlternate(int alternate)
{
    if (!m_handle) {
        failure("not connected");
        return false;
    }
    if (alternate != m_alternate) {
        const int r = libusb_set_interface_alt_setting(m_handle, m_interface, alternate);
        if (r != 0) {
            failure("cannot select alternate setting %d: %s", alternate, libusb_error_name(r));
            return false;
        }
        m_alternate = alternate;
    }
    return abortToIdle();
}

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
    if (!selectAlternate(alternate))
        return false;
    uint32_t done = 0;
    while (done < length) {
        const uint32_t at = address + done;
        if (!command(kSetAddressPointer, at, "set address pointer"))
            return false;
        const int r = control(ABORT, false, 0, nullptr, 0);
        if (r < 0) {
            failure("ABORT failed: %s", libusb_error_name(r));
            return false;
        }
        for (uint32_t block = 2; block < 2 + kBlocksPerPointer && done < length; ++block) {
            const uint16_t n = uint16_t(std::min<uint32_t>(m_transferSize, length - done));
            const int got = control(UPLOAD, true, uint16_t(block), out + done, n);
            if (got != int(n)) {
                Status ignored;
                if (got < 0 && got != LIBUSB_ERROR_NO_DEVICE && getStatus(ignored) && ignored.state == dfuERROR)
                    clearStatus();
                failure("reading 0x%08X failed: %s", unsigned(address + done),
                        got < 0 ? libusb_error_name(got) : "short answer");
                return false;
            }
            done += n;
            if (progress && m_callbacks.loadBar)
                m_callbacks.loadBar(int(done / 1024), int((length + 1023) / 1024));
        }
        if (!abortToIdle())
            return false;
    }
    return true;
}

bool DfuProgrammer::writeRange(uint32_t address, const uint8_t *data, uint32_t length, uint64_t &done,
                               uint64_t total)
{
    uint32_t written = 0;
    while (written < length) {
        if (!command(kSetAddressPointer, address + written, "set address pointer"))
            return false;
        for (uint32_t block = 2; block < 2 + kBlocksPerPointer && written < length; ++block) {
            const uint16_t n = uint16_t(std::min<uint32_t>(m_transferSize, length - written));
            const int r = control(DNLOAD, false, uint16_t(block), const_cast<uint8_t *>(data + written), n);
            if (r != int(n)) {
                Status ignored;
                if (r == LIBUSB_ERROR_PIPE && getStatus(ignored) && ignored.state == dfuERROR)
                    clearStatus();
                failure("writing 0x%08X failed: %s", unsigned(address + written),
                        r < 0 ? libusb_error_name(r) : "short transfer");
                return false;
            }
            char what[48];
            std::snprintf(what, sizeof what, "writing 0x%08X", unsigned(address + written));
            if (!waitUntilIdle(what))
                return false;
            written += n;
            done += n;
            if (m_callbacks.loadBar)
                m_callbacks.loadBar(int(done / 1024), int((total + 1023) / 1024));
        }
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
    deleteInterfaceList();
    if (!ensureContext())
        return 0;
    libusb_device **devices = nullptr;
    const ssize_t n = libusb_get_device_list(m_context, &devices);
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device *dev = devices[i];
        libusb_device_descriptor dd;
        if (libusb_get_device_descriptor(dev, &dd) != 0 || dd.idVendor != m_vendorId || dd.idProduct != m_productId)
            continue;
        libusb_config_descriptor *config = nullptr;
        if (libusb_get_active_config_descriptor(dev, &config) != 0
            && libusb_get_config_descriptor(dev, 0, &config) != 0)
            continue;
        DfuDeviceRecord record;
        bool dfu = false;
        for (int k = 0; k < config->bNumInterfaces && !dfu; ++k) {
            const libusb_interface &iface = config->interface[k];
            for (int a = 0; a < iface.num_altsetting; ++a)
                dfu = dfu || isDfuInterface(iface.altsetting[a]);
            if (dfu) {
                if (const unsigned char *f = functionalDescriptor(config, iface))
                    record.dfuVersion = uint16_t(f[7] | f[8] << 8);
            }
        }
        libusb_free_config_descriptor(config);
        if (!dfu)
            continue;
        record.usbIndex = portPath(dev);
        libusb_device_handle *h = nullptr;
        if (dd.iSerialNumber && libusb_open(dev, &h) == 0) {
            unsigned char serial[128];
            const int len = libusb_get_string_descriptor_ascii(h, dd.iSerialNumber, serial, sizeof serial);
            if (len > 0)
                record.serialNumber.assign(reinterpret_cast<char *>(serial), size_t(len));
            libusb_close(h);
        }
        m_listed.push_back(libusb_ref_device(dev));
        m_records.push_back(record);
    }
    if (n >= 0)
        libusb_free_device_list(devices, 1);
    if (list && !m_records.empty())
        *list = m_records.data();
    return int(m_records.size());
}

int DfuProgrammer::connectDfuBootloader(const char *usbIndex)
{
    disconnect();
    m_lastError.clear();
    libusb_device *dev = nullptr;
    for (size_t i = 0; i < m_records.size(); ++i) {
        if (usbIndex && m_records[i].usbIndex == usbIndex)
            dev = m_listed[i];
    }
    if (!dev)
        return failure("no DFU device at USB index %s", usbIndex ? usbIndex : "(none)");
    int r = libusb_open(dev, &m_handle);
    if (r != 0) {
        m_handle = nullptr;
        return failure("cannot open the DFU device: %s%s", libusb_error_name(r),
                       r == LIBUSB_ERROR_ACCESS ? " (is the udev rule installed?)" : "");
    }
    libusb_set_auto_detach_kernel_driver(m_handle, 1);

    libusb_config_descriptor *config = nullptr;
    if (libusb_get_active_config_descriptor(dev, &config) != 0 && libusb_get_config_descriptor(dev, 0, &config) != 0) {
        disconnect();
        return failure("cannot read the configuration descriptor");
    }
    std::vector<uint8_t> layoutStrings;
    int interfaceNumber = -1;
    for (int k = 0; k < config->bNumInterfaces && interfaceNumber < 0; ++k) {
        const libusb_interface &iface = config->interface[k];
        for (int a = 0; a < iface.num_altsetting; ++a) {
            if (!isDfuInterface(iface.altsetting[a]))
                continue;
            interfaceNumber = iface.altsetting[a].bInterfaceNumber;
            layoutStrings.resize(size_t(iface.altsetting[a].bAlternateSetting) + 1, 0);
            layoutStrings[iface.altsetting[a].bAlternateSetting] = iface.altsetting[a].iInterface;
        }
        if (interfaceNumber >= 0) {
            if (const unsigned char *f = functionalDescriptor(config, iface))
                m_transferSize = uint16_t(f[5] | f[6] << 8);
        }
    }
    libusb_free_config_descriptor(config);
    if (interfaceNumber < 0 || m_transferSize == 0) {
        disconnect();
        return failure("the device has no usable DFU interface");
    }
    m_interface = interfaceNumber;
    r = libusb_claim_interface(m_handle, m_interface);
    if (r != 0) {
        disconnect();
        return failure("cannot claim the DFU interface: %s", libusb_error_name(r));
    }

    for (size_t alt = 0; alt < layoutStrings.size(); ++alt) {
        unsigned char text[256];
        const int len = layoutStrings[alt]
                            ? libusb_get_string_descriptor_ascii(m_handle, layoutStrings[alt], text, sizeof text)
                            : 0;
        std::string error;
        std::optional<MemoryLayout> layout =
            len > 0 ? parseLayout(std::string_view(reinterpret_cast<char *>(text), size_t(len)), &error)
                    : std::nullopt;
        m_layouts.push_back(layout ? *layout : MemoryLayout());
        if (layout)
            log(6, "Alternate %d: %s", int(alt), reinterpret_cast<char *>(text));
        else
            log(7, "Alternate %d has no memory layout (%s)", int(alt), len > 0 ? error.c_str() : "no string");
    }
    m_flashAlternate = alternateHolding(kFlashStart);
    m_optionAlternate = alternateHolding(optionbytes::kWindowStart);
    if (m_flashAlternate < 0) {
        disconnect();
        return failure("the boot loader does not announce the flash at 0x%08X", unsigned(kFlashStart));
    }
    m_alternate = -1;  // select it explicitly
    if (!selectAlternate(m_flashAlternate)) {
        disconnect();
        return 1;
    }
    m_info = {"Halvex32", "MCU", "Cortex-M7"};
    return 0;
}

const DeviceGeneralInfo *DfuProgrammer::getDeviceGeneralInf()
{
    return m_handle ? &m_info : nullptr;
}

int DfuProgrammer::downloadFile(const wchar_t *filePath, uint32_t address, uint32_t skipErase, uint32_t verify,
                                const wchar_t *)
{
    m_lastError.clear();
    const std::string path = wideToUtf8(filePath);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return failure("cannot open %s", path.c_str());
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // The whole image is checked before the device is touched.
    intelhex::Image image;
    if (endsWithBin(path)) {
        if (content.empty())
            return failure("%s is empty", path.c_str());
        image.segments.push_back({address, std::vector<uint8_t>(content.begin(), content.end())});
    } else {
        intelhex::ParseResult parsed = intelhex::parse(content);
        if (!parsed.ok)
            return failure("%s is not a valid Intel HEX file: %s", path.c_str(), parsed.error.c_str());
        image = std::move(parsed.image);
    }
    if (image.segments.empty())
        return failure("%s holds no data", path.c_str());
    if (!m_handle || m_flashAlternate < 0)
        return failure("not connected");
    const MemoryLayout &flash = m_layouts[size_t(m_flashAlternate)];
    const uint8_t needed = MemoryLayout::Writable | (skipErase ? 0 : MemoryLayout::Erasable)
                           | (verify ? MemoryLayout::Readable : 0);
    std::vector<uint32_t> sectors;
    for (const intelhex::Segment &s : image.segments) {
        if (!flash.allows(s.address, s.data.size(), needed))
            return failure("the image has data at 0x%08X..0x%08X, outside the %s", unsigned(s.address),
                           unsigned(s.end() - 1), flash.name.c_str());
        flash.sectorsTouched(s.address, s.data.size(), sectors);
    }
    const uint64_t total = image.byteCount();
    log(1, "Memory Programming ...");
    log(6, "Opening and parsing file: %s", path.c_str());
    log(6, "  File          : %s", path.c_str());
    log(6, "  Size          : %llu Bytes", static_cast<unsigned long long>(total));
    log(6, "  Address       : 0x%08X", unsigned(image.segments.front().address));

    if (!selectAlternate(m_flashAlternate))
        return 1;
    if (!skipErase) {
        log(1, "Erasing memory corresponding to segment 0:");
        log(6, "Erasing %d sectors", int(sectors.size()));
        if (m_callbacks.initProgressBar)
            m_callbacks.initProgressBar();
        int erased = 0;
        for (uint32_t sector : sectors) {
            log(7, "Erasing sector at 0x%08X", unsigned(sector));
            char what[48];
            std::snprintf(what, sizeof what, "erasing the sector at 0x%08X", unsigned(sector));
            if (!command(kEraseSector, sector, what))
                return 1;
            if (m_callbacks.loadBar)
                m_callbacks.loadBar(++erased, int(sectors.size()));
        }
    }
    log(1, "Download in Progress:");
    if (m_callbacks.initProgressBar)
        m_callbacks.initProgressBar();
    uint64_t done = 0;
    for (const intelhex::Segment &s : image.segments) {
        if (!writeRange(s.address, s.data.data(), uint32_t(s.data.size()), done, total))
            return 1;
    }
    if (!abortToIdle())
        return 1;
    log(2, "File download complete");

    if (verify) {
        log(1, "Read memory for verification");
        if (m_callbacks.initProgressBar)
            m_callbacks.initProgressBar();
        std::vector<uint8_t> back;
        for (const intelhex::Segment &s : image.segments) {
            back.assign(s.data.size(), 0);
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
    const int alt = alternateHolding(address);
    if (!m_handle)
        return failure("not connected");
    if (alt < 0 || !m_layouts[size_t(alt)].allows(address, size, MemoryLayout::Readable))
        return failure("0x%08X..+%u is not readable memory", unsigned(address), unsigned(size));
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
    window.assign(optionbytes::kWindowSize, 0);
    return readRange(m_optionAlternate, optionbytes::kWindowStart, window.data(), optionbytes::kWindowSize, false);
}

bool DfuProgrammer::writeOptionWindow(const std::vector<uint8_t> &window)
{
    if (!selectAlternate(m_optionAlternate))
        return false;
    uint64_t done = 0;
    if (!writeRange(optionbytes::kWindowStart, window.data(), uint32_t(window.size()), done, 0))
        return false;
    return abortToIdle();
}

int DfuProgrammer::sendOptionBytesCmd(const char *commandText)
{
    m_lastError.clear();
    std::string text = commandText ? commandText : "";
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text.compare(start, 3, "-ob") != 0
        || (text.size() > start + 3 && text[start + 3] != ' '))
        return failure("unknown option-byte command \"%s\"", text.c_str());
    const std::string assignments = text.substr(start + 3);
    if (!m_handle)
        return failure("not connected");
    std::vector<uint8_t> window;
    if (!readOptionWindow(window))
        return 1;
    std::string error;
    if (!optionbytes::apply(assignments, window, &error))
        return failure("%s", error.c_str());
    log(1, "Option bytes: %s", assignments.c_str());
    if (!writeOptionWindow(window))
        return 1;
    std::vector<uint8_t> back;
    if (!readOptionWindow(back))
        return 1;
    const OptionBytesDescription wanted = optionbytes::describe(window);
    const OptionBytesDescription got = optionbytes::describe(back);
    for (size_t b = 0; b < wanted.banks.size(); ++b) {
        for (size_t c = 0; c < wanted.banks[b].categories.size(); ++c) {
            const auto &w = wanted.banks[b].categories[c].fields;
            const auto &g = got.banks[b].categories[c].fields;
            for (size_t f = 0; f < w.size(); ++f) {
                if (w[f].access == OptionBitField::ReadWrite && w[f].value != g[f].value)
                    return failure("option byte %s reads 0x%X after writing 0x%X", w[f].name.c_str(),
                                   unsigned(g[f].value), unsigned(w[f].value));
            }
        }
    }
    log(2, "Option Bytes successfully programmed");
    return selectAlternate(m_flashAlternate) ? 0 : 1;
}

const OptionBytesDescription *DfuProgrammer::initOptionBytesInterface()
{
    m_lastError.clear();
    if (!m_handle) {
        failure("not connected");
        return nullptr;
    }
    std::vector<uint8_t> window;
    if (!readOptionWindow(window))
        return nullptr;
    m_optionBytes = optionbytes::describe(window);
    selectAlternate(m_flashAlternate);
    return &m_optionBytes;
}

int DfuProgrammer::execute(uint32_t address)
{
    m_lastError.clear();
    if (!m_handle || m_flashAlternate < 0)
        return failure("not connected");
    if (!selectAlternate(m_flashAlternate) || !command(kSetAddressPointer, address, "set address pointer"))
        return 1;
    const int r = control(DNLOAD, false, 0, nullptr, 0);
    if (r != 0)
        return failure("leaving DFU mode refused: %s", libusb_error_name(r));
    uint8_t b[6] = {};
    const int got = control(GETSTATUS, true, 0, b, sizeof b);
    // A boot loader may start the application before it answers.
    if (got == LIBUSB_ERROR_NO_DEVICE || got == LIBUSB_ERROR_IO) {
        log(2, "Start operation achieved successfully");
        return 0;
    }
    if (got != 6)
        return failure("leaving DFU mode: GETSTATUS failed: %s", got < 0 ? libusb_error_name(got) : "short answer");
    if (b[0] != 0 || (b[4] != dfuMANIFEST && b[4] != dfuMANIFEST_SYNC && b[4] != dfuMANIFEST_WAIT_RESET))
        return failure("leaving DFU mode: the device reports %s (state %d)", statusName(b[0]), b[4]);
    log(2, "Start operation achieved successfully");
    return 0;
}

void DfuProgrammer::disconnect()
{
    if (m_handle) {
        libusb_release_interface(m_handle, m_interface);
        libusb_close(m_handle);
        m_handle = nullptr;
    }
    m_alternate = -1;
    m_transferSize = 0;
    m_layouts.clear();
    m_flashAlternate = -1;
    m_optionAlternate = -1;
    m_info = DeviceGeneralInfo();
}

void DfuProgrammer::deleteInterfaceList()
{
    for (libusb_device *dev : m_listed)
        libusb_unref_device(dev);
    m_listed.clear();
    m_records.clear();
}

} // namespace dfu

ProgrammingLibrary &ProgrammingLibrary::system()
{
    static dfu::DfuProgrammer programmer;
    return programmer;
}
