#pragma once
#include "firmware/dfu/dfudescriptors.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

// The USB side of our DFU programmer, over libusb-1.0: finding the boot
// loader's DFU-mode interfaces on the bus, opening one, and its control
// requests. It knows nothing of the DFU state machine (dfusession.h).
namespace dfu {

// The class requests of DFU 1.1, as the session sends them.
class DfuTransport
{
public:
    virtual ~DfuTransport() = default;
    // A class request to the DFU interface; the libusb result (bytes moved,
    // or a negative LIBUSB_ERROR_*).
    virtual int control(uint8_t request, bool in, uint16_t value, uint8_t *data, uint16_t length) = 0;
};

// One DFU device on the bus, as listed.
struct FoundDevice
{
    std::string usbIndex;  // bus and port path: "1-2", "1-2.3"
    std::string serialNumber;
    FunctionalDescriptor functional;
    std::vector<std::string> layouts;  // the alternates' interface strings, by alternate
};

class UsbDfuDevice;

// The libusb context and the devices of one vendor and product ID.
class UsbDfuBus
{
public:
    UsbDfuBus(uint16_t vendorId, uint16_t productId);
    ~UsbDfuBus();
    UsbDfuBus(const UsbDfuBus &) = delete;
    UsbDfuBus &operator=(const UsbDfuBus &) = delete;

    // Lists the DFU devices present (their serial numbers and layout strings
    // read by opening each briefly). False, with error, when USB cannot be used.
    bool list(std::vector<FoundDevice> &devices, std::string *error);
    // Forgets what list() found.
    void forget();
    // Opens and claims the DFU interface of a listed device; null, with error, on failure.
    std::unique_ptr<UsbDfuDevice> open(const std::string &usbIndex, std::string *error);

private:
    bool ensureContext(std::string *error);

    uint16_t m_vendorId;
    uint16_t m_productId;
    libusb_context *m_context = nullptr;
    std::vector<std::pair<std::string, libusb_device *>> m_listed;  // usbIndex, referenced device
};

// An open DFU interface.
class UsbDfuDevice : public DfuTransport
{
public:
    ~UsbDfuDevice() override;
    UsbDfuDevice(const UsbDfuDevice &) = delete;
    UsbDfuDevice &operator=(const UsbDfuDevice &) = delete;

    const FunctionalDescriptor &functional() const { return m_functional; }
    // The interface string of each alternate setting ("" when it has none).
    const std::vector<std::string> &layoutStrings() const { return m_layouts; }

    int control(uint8_t request, bool in, uint16_t value, uint8_t *data, uint16_t length) override;
    // Selects an alternate setting; the libusb result.
    int selectAlternate(int alternate);
    int alternate() const { return m_alternate; }
    // A USB bus reset of the device; the libusb result.
    int reset();

private:
    friend class UsbDfuBus;
    UsbDfuDevice() = default;

    libusb_device_handle *m_handle = nullptr;
    int m_interface = 0;
    int m_alternate = -1;
    FunctionalDescriptor m_functional;
    std::vector<std::string> m_layouts;
};

} // namespace dfu
