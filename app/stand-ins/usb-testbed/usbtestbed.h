#pragma once
// A USB testbed for tests that drive real libusb: emulated kernel USB devices
// whose usbfs requests are answered in this process by device models.
//
// umockdev provides each device's sysfs entry (with its descriptors) and its
// /dev/bus/usb node; the node's ioctls (URB submit and reap, claim and
// release, set interface, reset, ...) reach a handler here, which answers the
// standard descriptor requests from the device's descriptors and hands every
// other control request and every bulk or interrupt transfer to the model.
// libusb's own code runs unchanged. Programs using it must run under
// umockdev-wrapper (see inMockEnvironment()).
//
// Transfers complete at once: a model answers synchronously. A model reports
// a stall or a vanished device by returning the matching value; a timeout
// leaves the transfer pending until the host gives up on it (libusb's own
// timeout then cancels it, as with a device that never answers).
#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace usbtestbed {

struct SetupPacket
{
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
    bool deviceToHost() const { return requestType & 0x80; }
};

// What a model returns instead of a byte count.
constexpr int kStall = -EPIPE;
constexpr int kGone = -ENODEV;  // the device has left the bus; it stays gone
constexpr int kTimeout = -ETIMEDOUT;  // no answer: pending until cancelled

class DeviceModel
{
public:
    virtual ~DeviceModel() = default;
    // A control request the testbed does not answer itself. data holds
    // setup.length bytes: the host's data (OUT) or room for the answer (IN).
    // Returns the bytes transferred or one of the values above.
    virtual int controlRequest(const SetupPacket &setup, uint8_t *data) = 0;
    // A bulk or interrupt transfer on endpoint (bit 7 set: IN). With
    // kTimeout, movedBeforeTimeout tells how many bytes had moved (and, IN,
    // were written to data) when the host cancels it.
    virtual int bulkTransfer(uint8_t endpoint, uint8_t *data, int length, int &movedBeforeTimeout)
    {
        (void)endpoint, (void)data, (void)length, (void)movedBeforeTimeout;
        return kStall;
    }
    // Each returns 0 or a negative errno.
    virtual int setInterface(int interface, int alternate)
    {
        (void)interface, (void)alternate;
        return 0;
    }
    virtual int claimInterface(int interface)
    {
        (void)interface;
        return 0;
    }
    virtual void reset() {}
};

// ---- descriptors ------------------------------------------------------------

std::vector<uint8_t> deviceDescriptor(uint16_t vendorId, uint16_t productId, uint16_t bcdDevice,
                                      uint8_t iManufacturer, uint8_t iProduct, uint8_t iSerialNumber);

// A configuration descriptor with its interfaces, endpoints and class
// descriptors, in the order added; build() fills in wTotalLength and the
// interface count.
class ConfigurationBuilder
{
public:
    ConfigurationBuilder &interface(uint8_t number, uint8_t alternate, uint8_t interfaceClass, uint8_t subClass,
                                    uint8_t protocol, uint8_t iInterface);
    ConfigurationBuilder &endpoint(uint8_t address, uint8_t attributes, uint16_t maxPacketSize);
    // Any other descriptor, as it stands (e.g. a class-specific one).
    ConfigurationBuilder &raw(const std::vector<uint8_t> &descriptor);
    std::vector<uint8_t> build(uint8_t configurationValue = 1) const;

private:
    std::vector<uint8_t> m_body;
    std::vector<uint8_t> m_interfaceNumbers;  // distinct, for bNumInterfaces
    size_t m_endpointCountAt = 0;             // bNumEndpoints of the last interface (0: none yet)
};

struct DeviceDescription
{
    std::vector<uint8_t> device;         // the 18-byte device descriptor
    std::vector<uint8_t> configuration;  // the whole configuration descriptor
    std::map<uint8_t, std::string> strings;  // index → text (UTF-8), served as UTF-16LE
    // index → UTF-16 units as they stand, for strings UTF-8 cannot spell
    // (a serial number of raw bytes); a missing index stalls.
    std::map<uint8_t, std::vector<uint16_t>> rawStrings;
};

// ---- the testbed ---------------------------------------------------------------

class Testbed
{
public:
    Testbed();
    ~Testbed();
    Testbed(const Testbed &) = delete;
    Testbed &operator=(const Testbed &) = delete;

    // True when the process runs under umockdev-wrapper, which every use needs.
    static bool inMockEnvironment();
    // For programs a user starts (the benchmarks): runs this program again
    // under umockdev-wrapper unless it runs there already. Returns only in
    // the mock environment, or with false when the wrapper cannot be run.
    static bool enterMockEnvironment(int argc, char **argv);

    // Adds a device on bus at the port path ports ("2", or "2.1" behind a
    // hub) with the given address. The model is not owned and must outlive
    // the testbed or the device's removal. Returns the sysfs path.
    std::string addDevice(int bus, const std::string &ports, int address, const DeviceDescription &description,
                          DeviceModel *model);
    // Takes the device off the bus: its sysfs entry goes, requests fail.
    void removeDevice(const std::string &sysfsPath);
    // The device stays listed but cannot be opened (its node is gone:
    // libusb says LIBUSB_ERROR_NO_DEVICE).
    void refuseOpen(const std::string &sysfsPath);

    struct Counts
    {
        int controlTransfers = 0;  // all control URBs, standard ones included
        int bulkTransfers = 0;
    };
    Counts counts() const;
    void resetCounts();

    // Open handles on the devices (connections to their nodes), and the
    // interfaces they have claimed. A close reaches the testbed a moment
    // later: waitFor() gives it that moment.
    int openHandles() const;
    int claimedInterfaces() const;
    // Waits up to timeoutMs until condition holds; its last result.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 2000);

    struct Device;  // one emulated device and its handler

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace usbtestbed
