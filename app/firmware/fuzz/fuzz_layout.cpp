// What the boot loader says of itself: any text through the layout-string
// parser (what it accepts is a well-formed layout, and its queries stay in
// bounds), and the same bytes as a descriptor chain through the search for
// the DFU functional descriptor (what it finds lies in the chain).
#include "testsupport/fuzzcheck.h"
#include "firmware/dfu/dfudescriptors.h"
#include "firmware/dfu/dfulayout.h"

#include <cstring>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const auto f = dfu::findFunctionalDescriptor(data, size)) {
        bool inChain = false;
        for (size_t i = 0; i + 9 <= size; ++i)
            inChain = inChain || (data[i + 1] == 0x21 && data[i] >= 9 && data[i + 2] == f->attributes
                                  && uint16_t(data[i + 5] | data[i + 6] << 8) == f->transferSize);
        FUZZ_CHECK(inChain);
    }
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string error;
    const auto layout = dfu::parseLayout(text, &error);
    if (!layout) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(!layout->groups.empty());
    for (const dfu::SectorGroup &g : layout->groups) {
        FUZZ_CHECK(g.count > 0 && g.size > 0);
        FUZZ_CHECK(g.end() <= (uint64_t(1) << 32));
        FUZZ_CHECK(g.access <= 7);
    }
    // Queries at addresses taken from the input.
    uint32_t address = 0;
    std::memcpy(&address, data + (size >= 4 ? size - 4 : 0), size >= 4 ? 4 : 0);
    const uint64_t length = size * 977;
    std::vector<uint32_t> sectors;
    layout->sectorsTouched(address, length, sectors);
    for (size_t i = 1; i < sectors.size(); ++i)
        FUZZ_CHECK(sectors[i - 1] < sectors[i]);
    for (uint32_t s : sectors)
        FUZZ_CHECK(layout->groupAt(s) != nullptr);
    if (layout->allows(address, length, 0))
        FUZZ_CHECK(layout->groupAt(address) != nullptr || length == 0);
    return 0;
}
