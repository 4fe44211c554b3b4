/*
 * Checks that a parsed Intel HEX image lies inside the instrument's flash and starts with a vector
 * table it could boot, and gives the memory layouts the boot loader must announce. Helpers read
 * single bytes and little-endian words across the image's segments, and refused formats the
 * English reason.
 */
#include "firmware/instrumentimage.h"

#include <cstdio>

namespace instrument {

namespace {

// The byte at address, when the image holds it.
bool byteAt(const intelhex::Image &image, uint32_t address, uint8_t *value)
{
    // The first segment holding the address wins. end() is compared as 64-bit, so a segment that
    // ends at 4 GiB does not wrap.
    for (const intelhex::Segment &s : image.segments) {
        if (address >= s.address && uint64_t(address) < s.end()) {
            *value = s.data[address - s.address];
            return true;
        }
    }
    return false;
}

// Any missing byte fails the word, so a word spread over a gap counts as absent; its bytes may
// still come from neighbouring segments.
bool wordAt(const intelhex::Image &image, uint32_t address, uint32_t *value)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        uint8_t b = 0;
        if (!byteAt(image, address + i, &b))
            return false;
        v |= uint32_t(b) << (8 * i);
    }
    *value = v;
    return true;
}

// The reason is cut to 159 characters. a and b default to 0 for formats that take fewer values.
ImageCheck refused(ImageCheck::Problem problem, const char *format, unsigned a = 0, unsigned b = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return {problem, text};
}

} // namespace

std::vector<std::string> memoryLayouts()
{
    return {"@Internal Flash  /0x08000000/256*8Kg", "@Option Bytes  /0x52002018/01*312 e"};
}

ImageCheck checkImage(const intelhex::Image &image)
{
    // Every segment is checked first, so an image that also lacks a vector table reports
    // OutsideFlash. A segment ending exactly at 0x08200000 passes.
    for (const intelhex::Segment &s : image.segments) {
        if (s.address < kFlashStart || s.end() > uint64_t(kFlashStart) + kFlashSize)
            return refused(ImageCheck::OutsideFlash,
                           "the image has data at 0x%08X..0x%08X, outside the instrument's flash "
                           "(0x08000000..0x081FFFFF)",
                           unsigned(s.address), unsigned(s.end() - 1));
    }
    uint32_t stack = 0, reset = 0;
    if (!wordAt(image, kFlashStart, &stack) || !wordAt(image, kFlashStart + 4, &reset))
        return refused(ImageCheck::NoVectorTable, "the image has no vector table at 0x08000000");
    // For example, 0x20020000 passes, 0x20020002 is not aligned and 0x10000000 is below SRAM.
    if (stack % 4 != 0 || stack < kSramStart || stack > kSramEnd)
        return refused(ImageCheck::BadStackPointer,
                       "the initial stack pointer 0x%08X is not a word-aligned address in SRAM "
                       "(0x20000000..0x3FFFFFFF)",
                       unsigned(stack));
    uint8_t code = 0;
    // The Thumb bit must be set, and the code byte is looked up with it cleared: reset 0x08000199
    // needs a byte at 0x08000198.
    if (!(reset & 1) || !byteAt(image, reset & ~1u, &code))
        return refused(ImageCheck::BadResetVector,
                       "the reset vector 0x%08X does not point into the image with the Thumb bit set",
                       unsigned(reset));
    return ImageCheck();
}

} // namespace instrument
