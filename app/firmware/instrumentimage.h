#pragma once
#include "firmware/intelhex.h"

#include <cstdint>
#include <string>
#include <vector>

// What the update knows of the NVX-2200 itself, whatever a device on the bus
// says: its flash (2 MB at 0x08000000 in 256 sectors of 8 KB), its option
// byte window, and what an image must hold for the instrument to start it.
namespace instrument {

constexpr uint32_t kFlashStart = 0x08000000;
constexpr uint32_t kFlashSize = 2u << 20;
constexpr uint32_t kSramStart = 0x20000000;  // the Cortex-M SRAM region
constexpr uint32_t kSramEnd = 0x3FFFFFFF;

// The memory map the boot loader must announce, as layout strings: the flash
// and the option-byte window.
std::vector<std::string> memoryLayouts();

struct ImageCheck
{
    enum Problem { None, OutsideFlash, NoVectorTable, BadStackPointer, BadResetVector };
    Problem problem = None;
    std::string detail;  // in English, for logs and the command line
};

// Refuses an image the instrument could not start, or that does not fit its
// flash: every byte must lie in the flash, and the flash must start with a
// plausible vector table (the initial stack pointer word-aligned in the SRAM
// region, the reset vector inside the image with the Thumb bit set).
ImageCheck checkImage(const intelhex::Image &image);

} // namespace instrument
