#pragma once
#include "firmware/dfu/dfulayout.h"
#include "firmware/intelhex.h"

#include <cstdint>
#include <string>
#include <vector>

// The image the programmer writes: read from a file and laid against a
// memory layout, before anything is sent to a device.
namespace dfu {

struct LoadedImage
{
    bool ok = false;
    std::string error;  // why not, naming the file
    intelhex::Image image;
};

// An Intel HEX file, or a raw binary placed at binaryAddress when the name
// ends in ".bin" (any case). An image without data is refused.
LoadedImage loadImageFile(const std::string &path, uint32_t binaryAddress);

// The sectors of layout that image touches, in ascending order, when every
// byte of it lies in sectors that allow access (MemoryLayout::Access bits);
// false, with error, otherwise.
bool sectorsForImage(const intelhex::Image &image, const MemoryLayout &layout, uint8_t access,
                     std::vector<uint32_t> &sectors, std::string *error);

} // namespace dfu
