/*
 * Emulates Linux usbfs for modelled devices through umockdev: addDevice adds a udev record
 * carrying the descriptors and attaches an ioctl handler to the device node, and handleIoctl, on
 * umockdev's worker thread, turns usbfs ioctls into calls on the DeviceModel. A submitted URB is
 * answered at once, standard GET_DESCRIPTOR requests from the description and everything else by
 * the model, and the finished URB waits in the caller's reapable queue; a URB whose answer is a
 * timeout instead waits in the pending list until it is discarded. Each open handle gets a Client
 * holding its claims and URBs, created on connect and dropped through a weak reference when
 * umockdev releases it. The Impl mutex guards clients, gone flags and counts, which the worker
 * thread and the test thread share.
 */
#include "stand-ins/usb-testbed/usbtestbed.h"

#include <umockdev.h>

#include <sys/ioctl.h>
#include <unistd.h>
#include <linux/usbdevice_fs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <thread>
#include <stdexcept>

namespace usbtestbed {

// ---- descriptors ------------------------------------------------------------

std::vector<uint8_t> deviceDescriptor(uint16_t vendorId, uint16_t productId, uint16_t bcdDevice,
                                      uint8_t iManufacturer, uint8_t iProduct, uint8_t iSerialNumber)
{
    // bcdUSB 0x0200, class fields 0, bMaxPacketSize0 64, multibyte fields little-endian, one
    // configuration.
    return {18, 1, 0x00, 0x02, 0, 0, 0, 64,
            uint8_t(vendorId), uint8_t(vendorId >> 8), uint8_t(productId), uint8_t(productId >> 8),
            uint8_t(bcdDevice), uint8_t(bcdDevice >> 8), iManufacturer, iProduct, iSerialNumber, 1};
}

ConfigurationBuilder &ConfigurationBuilder::interface(uint8_t number, uint8_t alternate, uint8_t interfaceClass,
                                                      uint8_t subClass, uint8_t protocol, uint8_t iInterface)
{
    // Interface numbers are counted once, so alternate settings of one interface do not raise
    // bNumInterfaces.
    if (std::find(m_interfaceNumbers.begin(), m_interfaceNumbers.end(), number) == m_interfaceNumbers.end())
        m_interfaceNumbers.push_back(number);
    // Offset of this interface descriptor's bNumEndpoints, which later endpoint() calls increment.
    m_endpointCountAt = m_body.size() + 4;
    m_body.insert(m_body.end(), {9, 4, number, alternate, 0, interfaceClass, subClass, protocol, iInterface});
    return *this;
}

ConfigurationBuilder &ConfigurationBuilder::endpoint(uint8_t address, uint8_t attributes, uint16_t maxPacketSize)
{
    // A zero offset means no interface descriptor has been added yet, since a real offset is at
    // least 4.
    if (m_endpointCountAt)
        ++m_body[m_endpointCountAt];
    m_body.insert(m_body.end(), {7, 5, address, attributes, uint8_t(maxPacketSize), uint8_t(maxPacketSize >> 8), 0});
    return *this;
}

ConfigurationBuilder &ConfigurationBuilder::raw(const std::vector<uint8_t> &descriptor)
{
    // Raw descriptors are appended as given and are not counted as endpoints.
    m_body.insert(m_body.end(), descriptor.begin(), descriptor.end());
    return *this;
}

std::vector<uint8_t> ConfigurationBuilder::build(uint8_t configurationValue) const
{
    // wTotalLength spans the 9-byte header and the body; bmAttributes 0x80 is bus powered and
    // bMaxPower 50 is in 2 mA units.
    const size_t total = 9 + m_body.size();
    std::vector<uint8_t> out = {9, 2, uint8_t(total), uint8_t(total >> 8), uint8_t(m_interfaceNumbers.size()),
                                configurationValue, 0, 0x80, 50};
    out.insert(out.end(), m_body.begin(), m_body.end());
    return out;
}

// ---- the handler of one device --------------------------------------------------

struct Testbed::Device
{
    // Back pointer for the shared mutex and counts.
    Testbed::Impl *bed = nullptr;
    std::string sysfsPath;
    std::string devnode;
    DeviceDescription description;
    DeviceModel *model = nullptr;
    UMockdevIoctlBase *handler = nullptr;
    // Once set, every ioctl but a reap answers ENODEV.
    bool gone = false;
    bool removed = false;  // off the testbed for good
    struct Pending
    {
        UMockdevIoctlData *urb;
        // Bytes reported as moved if the URB is cancelled.
        int moved;
    };
    // One open handle (a connection to the node).
    struct Client
    {
        std::set<unsigned> claimed;
        std::deque<UMockdevIoctlData *> reapable;  // completed URBs, in order
        std::vector<Pending> pending;              // URBs with no answer, until cancelled
        ~Client()
        {
            for (UMockdevIoctlData *u : reapable)
                g_object_unref(u);
            for (Pending &p : pending)
                g_object_unref(p.urb);
        }
    };
    // Entries are also created on first use through operator[], should an ioctl come before the
    // connect signal.
    std::map<UMockdevIoctlClient *, Client> clients;
};

struct Testbed::Impl
{
    UMockdevTestbed *bed = nullptr;
    std::mutex mutex;  // the handler runs on umockdev's worker thread
    std::vector<std::unique_ptr<Device>> devices;
    Counts counts;
};

namespace {

// Two upper-case hex digits per byte, the form of the descriptors attribute.
std::string hex(const std::vector<uint8_t> &bytes)
{
    std::string s;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        s += two;
    }
    return s;
}

std::vector<uint8_t> stringDescriptor(const std::string &utf8)
{
    // Byte 0 is filled in with the final length at the end.
    std::vector<uint8_t> out = {0, 3};
    for (size_t i = 0; i < utf8.size();) {
        // Enough UTF-8 for descriptor texts: one to three bytes per character.
        const uint8_t c = uint8_t(utf8[i]);
        uint32_t code = c;
        size_t n = 1;
        if (c >= 0xE0 && i + 2 < utf8.size()) {
            // Each character becomes one UTF-16 unit; e.g. "é", bytes C3 A9, takes the two-byte
            // branch: (0x03 << 6) | 0x29 = 0x00E9.
            code = (c & 0x0F) << 12 | (uint8_t(utf8[i + 1]) & 0x3F) << 6 | (uint8_t(utf8[i + 2]) & 0x3F);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < utf8.size()) {
            code = (c & 0x1F) << 6 | (uint8_t(utf8[i + 1]) & 0x3F);
            n = 2;
        }
        i += n;
        // Stops before the descriptor passes 254 bytes, so bLength fits a byte: at most 126 units.
        if (out.size() + 2 > 254)
            break;
        out.push_back(uint8_t(code));
        out.push_back(uint8_t(code >> 8));
    }
    out[0] = uint8_t(out.size());
    return out;
}

// Standard GET_DESCRIPTOR requests are answered from the descriptors; -1 for
// anything else.
int standardRequest(const DeviceDescription &desc, const SetupPacket &s, uint8_t *data)
{
    auto units = [](const std::vector<uint16_t> &text) {
        // bLength is clamped like the loop; e.g. a 24-unit serial gives a 50-byte descriptor.
        std::vector<uint8_t> out = {uint8_t(std::min<size_t>(2 + 2 * text.size(), 254)), 3};
        for (size_t i = 0; i < text.size() && out.size() < 254; ++i) {
            out.push_back(uint8_t(text[i]));
            out.push_back(uint8_t(text[i] >> 8));
        }
        return out;
    };
    // Only device-to-host, standard, device-recipient GET_DESCRIPTOR is handled here; anything
    // else goes to the model.
    if (s.requestType != 0x80 || s.request != 6)
        return -1;
    std::vector<uint8_t> answer;
    const uint8_t type = uint8_t(s.value >> 8), index = uint8_t(s.value);
    if (type == 1) {
        answer = desc.device;
    } else if (type == 2 && index == 0) {
        answer = desc.configuration;
    } else if (type == 3 && index == 0) {
        // String index 0 is the language list: US English, 0x0409.
        answer = {4, 3, 0x09, 0x04};
    } else if (type == 3 && desc.rawStrings.count(index)) {
        answer = units(desc.rawStrings.at(index));
    } else if (type == 3 && desc.strings.count(index)) {
        answer = stringDescriptor(desc.strings.at(index));
    } else {
        return kStall;
    }
    // Cut to wLength, as a host asking first for a short header expects.
    const size_t n = std::min<size_t>(answer.size(), s.length);
    std::memcpy(data, answer.data(), n);
    return int(n);
}

void complete(UMockdevIoctlClient *client, long result, int error)
{
    umockdev_ioctl_client_complete(client, result, error);
}

UMockdevIoctlData *resolveArg(UMockdevIoctlClient *client, size_t size)
{
    // The error text is dropped; a null result makes callers answer EFAULT.
    GError *error = nullptr;
    UMockdevIoctlData *d = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
    if (error)
        g_error_free(error);
    return d;
}

bool interfaceExists(const DeviceDescription &desc, unsigned number)
{
    const std::vector<uint8_t> &c = desc.configuration;
    // Walks descriptors by their bLength, stopping at a length below 2, which would never advance,
    // and matches bInterfaceNumber of interface descriptors.
    for (size_t i = 0; i + 2 < c.size() && c[i] >= 2; i += c[i]) {
        if (c[i + 1] == 4 && c[i + 2] == number)
            return true;
    }
    return false;
}

void submitUrb(Testbed::Device *dev, Testbed::Counts &counts, UMockdevIoctlClient *client)
{
    GError *error = nullptr;
    UMockdevIoctlData *urbData = resolveArg(client, sizeof(usbdevfs_urb));
    if (!urbData) {
        complete(client, -1, EFAULT);
        return;
    }
    auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
    // For a control URB this length includes the 8-byte setup packet.
    const int length = urb->buffer_length;
    UMockdevIoctlData *buffer =
        length > 0 ? umockdev_ioctl_data_resolve(urbData, offsetof(usbdevfs_urb, buffer), size_t(length), &error)
                   : nullptr;
    if (error) {
        g_error_free(error);
        complete(client, -1, EFAULT);
        return;
    }
    uint8_t *bytes = buffer ? buffer->data : nullptr;
    int result = kStall;
    int moved = 0;
    if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
        ++counts.controlTransfers;
        // The buffer must hold the setup packet, and wLength must fit in what follows it.
        if (length < 8) {
            complete(client, -1, EINVAL);
            return;
        }
        SetupPacket s;
        s.requestType = bytes[0];
        s.request = bytes[1];
        s.value = uint16_t(bytes[2] | bytes[3] << 8);
        s.index = uint16_t(bytes[4] | bytes[5] << 8);
        s.length = uint16_t(bytes[6] | bytes[7] << 8);
        if (s.length > length - 8) {
            complete(client, -1, EINVAL);
            return;
        }
        // -1 means the request is not a handled standard one, so the model answers it.
        result = standardRequest(dev->description, s, bytes + 8);
        if (result == -1)
            result = dev->model->controlRequest(s, bytes + 8);
        // Clamped so a model answer can never report more than the buffer holds.
        if (result > s.length)
            result = s.length;
    } else if (urb->type == USBDEVFS_URB_TYPE_BULK || urb->type == USBDEVFS_URB_TYPE_INTERRUPT) {
        ++counts.bulkTransfers;
        result = dev->model->bulkTransfer(urb->endpoint, bytes, length, moved);
        if (result > length)
            result = length;
    } else {
        complete(client, -1, EINVAL);
        return;
    }
    // The model left the bus: this and later ioctls, except reaps, fail with ENODEV.
    if (result == kGone) {
        dev->gone = true;
        complete(client, -1, ENODEV);
        return;
    }
    Testbed::Device::Client &owner = dev->clients[client];
    // A timeout keeps the URB pending and not reapable while the submit itself succeeds; the extra
    // reference lasts until a discard or the client's destruction, and the moved count is clamped
    // to 0..length.
    if (result == kTimeout) {
        g_object_ref(urbData);
        owner.pending.push_back({urbData, std::clamp(moved, 0, std::max(length, 0))});
        complete(client, 0, 0);
        return;
    }
    // A negative result becomes the URB status with no data; otherwise it is the byte count.
    urb->status = result < 0 ? result : 0;
    urb->actual_length = result < 0 ? 0 : result;
    // The queue's reference, released after reaping or when the client goes.
    g_object_ref(urbData);
    owner.reapable.push_back(urbData);
    complete(client, 0, 0);
}

// The host gives up on a URB: a pending one completes as cancelled, with
// what had moved; one that has completed already cannot be.
void discardUrb(Testbed::Device *dev, UMockdevIoctlClient *client)
{
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    gulong address = 0;
    // The argument is the URB's address in the caller, compared with each pending URB's client
    // address.
    if (arg && size_t(arg->data_len) >= sizeof address)
        std::memcpy(&address, arg->data, sizeof address);
    Testbed::Device::Client &owner = dev->clients[client];
    for (auto it = owner.pending.begin(); it != owner.pending.end(); ++it) {
        if (it->urb->client_addr != address)
            continue;
        UMockdevIoctlData *urbData = resolveArg(client, sizeof(usbdevfs_urb));
        if (!urbData) {
            complete(client, -1, EFAULT);
            return;
        }
        auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
        // Marked as killed, with the partial count saved at submit time.
        urb->status = -ENOENT;
        urb->actual_length = it->moved;
        g_object_ref(urbData);
        owner.reapable.push_back(urbData);
        g_object_unref(it->urb);
        owner.pending.erase(it);
        complete(client, 0, 0);
        return;
    }
    // No pending URB matches, which includes one that has already completed.
    complete(client, -1, EINVAL);
}

void reapUrb(Testbed::Device *dev, UMockdevIoctlClient *client)
{
    std::deque<UMockdevIoctlData *> &reapable = dev->clients[client].reapable;
    // Reaps never block: an empty queue gives EAGAIN, or ENODEV once the device is gone so a
    // waiting host sees the removal.
    if (reapable.empty()) {
        complete(client, -1, dev->gone ? ENODEV : EAGAIN);
        return;
    }
    UMockdevIoctlData *target = resolveArg(client, sizeof(void *));
    if (!target) {
        complete(client, -1, EFAULT);
        return;
    }
    UMockdevIoctlData *urbData = reapable.front();
    reapable.pop_front();
    // Hands the URB back through the caller's pointer, then drops the queue's reference once the
    // call is complete.
    umockdev_ioctl_data_set_ptr(target, 0, urbData);
    complete(client, 0, 0);
    g_object_unref(urbData);
}

gboolean handleIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer userData)
{
    auto *dev = static_cast<Testbed::Device *>(userData);
    // Held for the whole ioctl, so the test thread's queries see consistent state.
    std::lock_guard<std::mutex> lock(dev->bed->mutex);
    const gulong request = umockdev_ioctl_client_get_request(client);
    // Reaps come before the gone check, so URBs completed before a removal can still be collected.
    if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
        reapUrb(dev, client);
        return TRUE;
    }
    if (dev->gone) {
        complete(client, -1, ENODEV);
        return TRUE;
    }
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        if (UMockdevIoctlData *d = resolveArg(client, sizeof(uint32_t))) {
            const uint32_t caps = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            std::memcpy(d->data, &caps, sizeof caps);
            complete(client, 0, 0);
        } else {
            complete(client, -1, EFAULT);
        }
        return TRUE;
    }
    case USBDEVFS_SUBMITURB:
        submitUrb(dev, dev->bed->counts, client);
        return TRUE;
    case USBDEVFS_DISCARDURB:
        discardUrb(dev, client);
        return TRUE;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE: {
        UMockdevIoctlData *d = resolveArg(client, sizeof(unsigned));
        if (!d) {
            complete(client, -1, EFAULT);
            return TRUE;
        }
        unsigned number = 0;
        std::memcpy(&number, d->data, sizeof number);
        if (!interfaceExists(dev->description, number)) {
            complete(client, -1, EINVAL);
            return TRUE;
        }
        // Claims belong to one handle; releasing one it does not hold fails with EINVAL.
        std::set<unsigned> &claimed = dev->clients[client].claimed;
        if (request == USBDEVFS_RELEASEINTERFACE) {
            const bool held = claimed.erase(number) > 0;
            complete(client, held ? 0 : -1, held ? 0 : EINVAL);
            return TRUE;
        }
        // A repeat claim by the same handle succeeds without asking the model; a negative errno
        // from the model, e.g. -EBUSY, becomes the error.
        const int r = claimed.count(number) ? 0 : dev->model->claimInterface(int(number));
        if (r == 0)
            claimed.insert(number);
        complete(client, r < 0 ? -1 : 0, r < 0 ? -r : 0);
        return TRUE;
    }
    case USBDEVFS_SETINTERFACE: {
        UMockdevIoctlData *d = resolveArg(client, sizeof(usbdevfs_setinterface));
        if (!d) {
            complete(client, -1, EFAULT);
            return TRUE;
        }
        usbdevfs_setinterface si;
        std::memcpy(&si, d->data, sizeof si);
        const int r = dev->model->setInterface(int(si.interface), int(si.altsetting));
        // Besides failing this call, kGone marks the device gone for later ioctls.
        if (r == kGone)
            dev->gone = true;
        complete(client, r < 0 ? -1 : 0, r < 0 ? -r : 0);
        return TRUE;
    }
    case USBDEVFS_RESET:
        // Goes only to the model; handles, claims and queued URBs stay.
        dev->model->reset();
        complete(client, 0, 0);
        return TRUE;
    case USBDEVFS_SETCONFIGURATION:
    case USBDEVFS_CLEAR_HALT:
        complete(client, 0, 0);
        return TRUE;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
        complete(client, -1, ENODATA);  // no kernel driver is bound
        return TRUE;
    default:
        if (std::getenv("USB_TESTBED_DEBUG"))
            std::fprintf(stderr, "usb-testbed: unhandled ioctl 0x%lx\n", request);
        complete(client, -1, ENOTTY);
        return TRUE;
    }
}

// A handle closes when umockdev lets go of its client (the signal meant
// for it does not come): it gives up its claims, as with the kernel, and its
// URBs go with it.
void clientGone(gpointer userData, GObject *client)
{
    auto *dev = static_cast<Testbed::Device *>(userData);
    std::lock_guard<std::mutex> lock(dev->bed->mutex);
    // Destroying the Client releases its claims and the references to its queued and pending URBs.
    dev->clients.erase(reinterpret_cast<UMockdevIoctlClient *>(client));
}

void clientConnected(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer userData)
{
    auto *dev = static_cast<Testbed::Device *>(userData);
    std::lock_guard<std::mutex> lock(dev->bed->mutex);
    // Creates the Client; the weak reference calls clientGone when umockdev drops the client
    // object.
    dev->clients[client];
    g_object_weak_ref(G_OBJECT(client), clientGone, dev);
}

} // namespace

// ---- the testbed ------------------------------------------------------------------

Testbed::Testbed() : d(new Impl)
{
    d->bed = umockdev_testbed_new();
}

Testbed::~Testbed()
{
    for (auto &dev : d->devices) {
        {
            // Weak references are removed under the lock first, so clientGone cannot run on a
            // freed Device.
            std::lock_guard<std::mutex> lock(d->mutex);
            for (auto &c : dev->clients)
                g_object_weak_unref(G_OBJECT(c.first), clientGone, dev.get());
            dev->clients.clear();
        }
        if (dev->handler)
            g_object_unref(dev->handler);
    }
    g_object_unref(d->bed);
}

bool Testbed::inMockEnvironment()
{
    const char *preload = std::getenv("LD_PRELOAD");
    // True when the umockdev preload library is loaded.
    return preload && std::strstr(preload, "umockdev-preload");
}

bool Testbed::enterMockEnvironment(int argc, char **argv)
{
    if (inMockEnvironment())
        return true;
    // Re-runs the program under umockdev-wrapper with the same arguments; execvp returns only on
    // failure.
    std::vector<char *> args = {const_cast<char *>("umockdev-wrapper")};
    args.insert(args.end(), argv, argv + argc);
    args.push_back(nullptr);
    execvp("umockdev-wrapper", args.data());
    std::perror("umockdev-wrapper");
    return false;
}

std::string Testbed::addDevice(int bus, const std::string &ports, int address, const DeviceDescription &description,
                               DeviceModel *model)
{
    char node[32];
    // E.g. bus 1, ports "2.1", address 5 gives node bus/usb/001/005 and path
    // /devices/pci0000:00/0000:00:14.0/usb1/1-2.1.
    std::snprintf(node, sizeof node, "bus/usb/%03d/%03d", bus, address);
    const std::string busText = std::to_string(bus);
    const std::string path = "/devices/pci0000:00/0000:00:14.0/usb" + busText + "/" + busText + "-" + ports;
    // The descriptors attribute holds the device descriptor followed by the configuration.
    std::vector<uint8_t> all = description.device;
    all.insert(all.end(), description.configuration.begin(), description.configuration.end());
    char busnum[8], devnum[8];
    std::snprintf(busnum, sizeof busnum, "%03d", bus);
    std::snprintf(devnum, sizeof devnum, "%03d", address);
    // Attributes end with a line break, as the kernel writes them ("\\n" in
    // umockdev's text).
    const std::string text = "P: " + path + "\nN: " + node + "\nE: DEVNAME=/dev/" + node +
                             "\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\nE: BUSNUM=" + busnum +
                             "\nE: DEVNUM=" + devnum + "\nA: busnum=" + busText + "\\n\nA: devnum=" +
                             std::to_string(address) + "\\n\nA: devpath=" + ports +
                             "\nA: speed=480\\n\nA: bConfigurationValue=1\nA: bNumConfigurations=1\nH: descriptors=" +
                             hex(all) + "\n";
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(d->bed, text.c_str(), &error)) {
        const std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw std::runtime_error("usb-testbed: cannot add device: " + why);
    }
    auto dev = std::make_unique<Device>();
    dev->bed = d.get();
    dev->sysfsPath = "/sys" + path;
    dev->devnode = "/dev/" + std::string(node);
    dev->description = description;
    dev->model = model;
    dev->handler = umockdev_ioctl_base_new();
    // The Device itself is the user data; its heap address stays fixed after the unique_ptr moves
    // into the vector.
    g_signal_connect(dev->handler, "handle-ioctl", G_CALLBACK(handleIoctl), dev.get());
    g_signal_connect(dev->handler, "client-connected", G_CALLBACK(clientConnected), dev.get());
    if (!umockdev_testbed_attach_ioctl(d->bed, dev->devnode.c_str(), dev->handler, &error)) {
        const std::string why = error ? error->message : "unknown error";
        if (error)
            g_error_free(error);
        throw std::runtime_error("usb-testbed: cannot attach the ioctl handler: " + why);
    }
    d->devices.push_back(std::move(dev));
    return d->devices.back()->sysfsPath;
}

void Testbed::removeDevice(const std::string &sysfsPath)
{
    for (auto &dev : d->devices) {
        if (dev->sysfsPath != sysfsPath || dev->removed)
            continue;
        // Marked so a repeat call for the same path does nothing; gone is set under the lock
        // because the handler reads it.
        dev->removed = true;
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            dev->gone = true;
        }
        // libusb keeps its device list from uevents: tell it first. The node
        // may come back with another device behind it.
        umockdev_testbed_uevent(d->bed, sysfsPath.c_str(), "remove");
        umockdev_testbed_detach_ioctl(d->bed, dev->devnode.c_str(), nullptr);
        umockdev_testbed_remove_device(d->bed, sysfsPath.c_str());
    }
}

void Testbed::refuseOpen(const std::string &sysfsPath)
{
    for (auto &dev : d->devices) {
        if (dev->sysfsPath == sysfsPath && !dev->removed)
        {
            gchar *root = umockdev_testbed_get_root_dir(d->bed);
            std::remove((std::string(root) + dev->devnode).c_str());
            g_free(root);
        }
    }
}

int Testbed::openHandles() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    int n = 0;
    // Counts handles on every device, removed ones included, until umockdev drops their clients.
    for (auto &dev : d->devices)
        n += int(dev->clients.size());
    return n;
}

int Testbed::claimedInterfaces() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    int n = 0;
    for (auto &dev : d->devices) {
        for (auto &c : dev->clients)
            n += int(c.second.claimed.size());
    }
    return n;
}

// Polls every 2 ms; after the deadline the condition is checked once more, so one that turned true
// during the last sleep still counts.
bool Testbed::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

Testbed::Counts Testbed::counts() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // A copy taken under the lock, since the worker thread keeps incrementing the counts.
    return d->counts;
}

void Testbed::resetCounts()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->counts = Counts();
}

} // namespace usbtestbed
