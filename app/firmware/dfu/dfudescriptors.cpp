/*
 * Walks the extra descriptor bytes libusb reports and decodes the first DFU functional descriptor,
 * whose fields are little-endian.
 */
#include "firmware/dfu/dfudescriptors.h"

namespace dfu {

std::optional<FunctionalDescriptor> findFunctionalDescriptor(const uint8_t *extra, size_t length)
{
    if (!extra)
        return std::nullopt;
    // Each step advances by the descriptor's own first byte, its length. A length below 2 ends the
    // walk, which prevents looping forever; a type 0x21 entry shorter than 9 bytes, or one that
    // runs past the end, is skipped.
    for (size_t i = 0; i + 1 < length && extra[i] >= 2; i += extra[i]) {
        if (extra[i + 1] != 0x21 || extra[i] < 9 || i + 9 > length)
            continue;
        const uint8_t *f = extra + i;
        FunctionalDescriptor d;
        d.attributes = f[2];
        d.detachTimeout = uint16_t(f[3] | f[4] << 8);
        d.transferSize = uint16_t(f[5] | f[6] << 8);
        d.dfuVersion = uint16_t(f[7] | f[8] << 8);
        return d;
    }
    return std::nullopt;
}

} // namespace dfu
