/*
 * Finds the DFU-mode interface of the USB devices with one vendor and product ID, over libusb, and
 * opens it for class requests. UsbDfuBus owns a libusb context it creates on first use. list()
 * scans the bus, reads each matching device's interface, functional descriptor and strings, and
 * keeps a reference to each device it returns, keyed by its port path. open() depends on an
 * earlier list(): it looks the path up, opens the device, claims the interface and returns a
 * UsbDfuDevice, which sends requests to that interface and releases and closes it when destroyed.
 */
#include "firmware/dfu/usbdfudevice.h"

#include <libusb.h>

namespace dfu {

namespace {

// Timeout of each control transfer, in milliseconds.
constexpr unsigned kTimeoutMs = 5000;

// Bus number, then the port numbers from the root: bus 1, ports 2 and 3 give "1-2.3". When libusb
// reports no ports (n <= 0), it uses the bus and device address instead, e.g. "1:5".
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

// The first DFU-mode interface of the device's configuration: its number,
// the string index of each alternate, and the functional descriptor (from
// the interface's extra descriptors, else the configuration's). False when
// the device has none.
struct DfuInterface
{
    int number = -1;
    std::vector<uint8_t> stringIndexes;  // by alternate setting
    std::optional<FunctionalDescriptor> functional;
};

bool findDfuInterface(libusb_device *dev, DfuInterface &out)
{
    libusb_config_descriptor *config = nullptr;
    // Tries the active configuration first, then configuration 0.
    if (libusb_get_active_config_descriptor(dev, &config) != 0 && libusb_get_config_descriptor(dev, 0, &config) != 0)
        return false;
    // Stops after the first interface holding a DFU alternate, but gathers every alternate of that
    // interface.
    for (int k = 0; k < config->bNumInterfaces && out.number < 0; ++k) {
        const libusb_interface &iface = config->interface[k];
        for (int a = 0; a < iface.num_altsetting; ++a) {
            const libusb_interface_descriptor &alt = iface.altsetting[a];
            if (!isDfuModeInterface(alt.bInterfaceClass, alt.bInterfaceSubClass, alt.bInterfaceProtocol))
                continue;
            out.number = alt.bInterfaceNumber;
            // Sized by alternate number, not by count: alternates 0 and 2 give three entries, the
            // middle one 0, meaning no string.
            out.stringIndexes.resize(std::max<size_t>(out.stringIndexes.size(), size_t(alt.bAlternateSetting) + 1), 0);
            out.stringIndexes[alt.bAlternateSetting] = alt.iInterface;
            if (!out.functional)
                out.functional = findFunctionalDescriptor(alt.extra, size_t(std::max(alt.extra_length, 0)));
        }
    }
    // Only when no alternate carried a functional descriptor are the configuration's extra bytes
    // searched.
    if (out.number >= 0 && !out.functional)
        out.functional = findFunctionalDescriptor(config->extra, size_t(std::max(config->extra_length, 0)));
    libusb_free_config_descriptor(config);
    return out.number >= 0;
}

std::string stringDescriptor(libusb_device_handle *h, uint8_t index)
{
    // Index 0 means the descriptor has no string.
    if (!index)
        return std::string();
    unsigned char text[256];
    const int len = libusb_get_string_descriptor_ascii(h, index, text, sizeof text);
    return len > 0 ? std::string(reinterpret_cast<char *>(text), size_t(len)) : std::string();
}

std::vector<std::string> layoutStrings(libusb_device_handle *h, const DfuInterface &iface)
{
    std::vector<std::string> out;
    for (uint8_t index : iface.stringIndexes)
        out.push_back(stringDescriptor(h, index));
    return out;
}

} // namespace

UsbDfuBus::UsbDfuBus(uint16_t vendorId, uint16_t productId) : m_vendorId(vendorId), m_productId(productId) {}

UsbDfuBus::~UsbDfuBus()
{
    // Drops the device references before libusb_exit, since they belong to the context.
    forget();
    if (m_context)
        libusb_exit(m_context);
}

bool UsbDfuBus::ensureContext(std::string *error)
{
    if (m_context)
        return true;
    const int r = libusb_init(&m_context);
    if (r != 0) {
        m_context = nullptr;
        if (error)
            *error = std::string("USB is not available: ") + libusb_error_name(r);
        return false;
    }
    return true;
}

void UsbDfuBus::forget()
{
    for (auto &listed : m_listed)
        libusb_unref_device(listed.second);
    m_listed.clear();
}

bool UsbDfuBus::list(std::vector<FoundDevice> &devices, std::string *error)
{
    devices.clear();
    // Drops the previous listing's references, so m_listed matches only what this call returns.
    forget();
    if (!ensureContext(error))
        return false;
    libusb_device **all = nullptr;
    // On failure n is negative: the loop is skipped and true comes back with an empty list.
    const ssize_t n = libusb_get_device_list(m_context, &all);
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device *dev = all[i];
        libusb_device_descriptor dd;
        if (libusb_get_device_descriptor(dev, &dd) != 0 || dd.idVendor != m_vendorId || dd.idProduct != m_productId)
            continue;
        DfuInterface iface;
        if (!findDfuInterface(dev, iface))
            continue;
        FoundDevice found;
        found.usbIndex = portPath(dev);
        if (iface.functional)
            found.functional = *iface.functional;
        libusb_device_handle *h = nullptr;
        // A device that cannot be opened, e.g. without permission, is still listed, with an empty
        // serial number and no layouts.
        if (libusb_open(dev, &h) == 0) {
            found.serialNumber = stringDescriptor(h, dd.iSerialNumber);
            found.layouts = layoutStrings(h, iface);
            libusb_close(h);
        }
        // The extra reference keeps the device usable by open() after the list is freed, with
        // unref, below.
        m_listed.emplace_back(found.usbIndex, libusb_ref_device(dev));
        devices.push_back(found);
    }
    if (n >= 0)
        libusb_free_device_list(all, 1);
    return true;
}

std::unique_ptr<UsbDfuDevice> UsbDfuBus::open(const std::string &usbIndex, std::string *error)
{
    auto fail = [error](const std::string &why) {
        if (error)
            *error = why;
        return nullptr;
    };
    libusb_device *dev = nullptr;
    // No break: with duplicate paths the last entry wins.
    for (auto &listed : m_listed) {
        if (listed.first == usbIndex)
            dev = listed.second;
    }
    if (!dev)
        return fail("no DFU device at USB index " + usbIndex);
    std::unique_ptr<UsbDfuDevice> d(new UsbDfuDevice);
    int r = libusb_open(dev, &d->m_handle);
    if (r != 0) {
        d->m_handle = nullptr;
        return fail(std::string("cannot open the DFU device: ") + libusb_error_name(r)
                    + (r == LIBUSB_ERROR_ACCESS ? " (is the udev rule installed?)" : ""));
    }
    // Lets libusb detach a kernel driver bound to the interface when it is claimed.
    libusb_set_auto_detach_kernel_driver(d->m_handle, 1);
    DfuInterface iface;
    if (!findDfuInterface(dev, iface))
        return fail("the device has no DFU interface");
    if (iface.functional)
        d->m_functional = *iface.functional;
    d->m_interface = iface.number;
    r = libusb_claim_interface(d->m_handle, d->m_interface);
    if (r != 0)
        return fail(std::string("cannot claim the DFU interface: ") + libusb_error_name(r));
    d->m_layouts = layoutStrings(d->m_handle, iface);
    return d;
}

UsbDfuDevice::~UsbDfuDevice()
{
    if (m_handle) {
        libusb_release_interface(m_handle, m_interface);
        libusb_close(m_handle);
    }
}

int UsbDfuDevice::control(uint8_t request, bool in, uint16_t value, uint8_t *data, uint16_t length)
{
    // Direction, class request, interface recipient; the interface number travels as wIndex.
    const uint8_t type = (in ? LIBUSB_ENDPOINT_IN : LIBUSB_ENDPOINT_OUT) | LIBUSB_REQUEST_TYPE_CLASS
                         | LIBUSB_RECIPIENT_INTERFACE;
    return libusb_control_transfer(m_handle, type, request, value, uint16_t(m_interface), data, length, kTimeoutMs);
}

int UsbDfuDevice::selectAlternate(int alternate)
{
    // m_alternate starts at -1, so the first call always sends the request; repeats are skipped,
    // and a failure leaves the cached value unchanged.
    if (alternate == m_alternate)
        return 0;
    const int r = libusb_set_interface_alt_setting(m_handle, m_interface, alternate);
    if (r == 0)
        m_alternate = alternate;
    return r;
}

int UsbDfuDevice::reset()
{
    return libusb_reset_device(m_handle);
}

} // namespace dfu
