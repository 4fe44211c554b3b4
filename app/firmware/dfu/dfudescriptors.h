#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

// What a DFU device says of itself in its descriptors, apart from libusb so
// that it can be read (and fuzzed) on its own.
namespace dfu {

// The DFU functional descriptor (type 0x21, 9 bytes, DFU 1.1 section 4.1.3).
struct FunctionalDescriptor
{
    enum Attribute : uint8_t {
        CanDownload = 0x01,
        CanUpload = 0x02,
        ManifestationTolerant = 0x04,
        WillDetach = 0x08,
    };
    uint8_t attributes = 0;
    uint16_t detachTimeout = 0;  // ms
    uint16_t transferSize = 0;   // wTransferSize: the device's block size
    uint16_t dfuVersion = 0;     // bcdDFUVersion

    bool has(Attribute a) const { return (attributes & a) != 0; }
};

// The first functional descriptor among the descriptors in extra (a chain of
// length-prefixed descriptors, as libusb hands the extra bytes of an
// interface or configuration); null when there is none or the chain breaks
// before it.
std::optional<FunctionalDescriptor> findFunctionalDescriptor(const uint8_t *extra, size_t length);

// The interface of a DFU-mode device: class 0xFE, subclass 0x01, protocol 0x02.
constexpr bool isDfuModeInterface(uint8_t interfaceClass, uint8_t subClass, uint8_t protocol)
{
    return interfaceClass == 0xFE && subClass == 0x01 && protocol == 0x02;
}

} // namespace dfu
