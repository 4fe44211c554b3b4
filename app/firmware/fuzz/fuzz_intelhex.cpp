// Intel HEX: any text through the reader; what it accepts, written again
// and read back, is the same image; and the update's check of the image
// accepts only what lies in the instrument's flash and starts with a vector
// table.
#include "testsupport/fuzzcheck.h"
#include "firmware/instrumentimage.h"
#include "firmware/intelhex.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const intelhex::ParseResult r = intelhex::parse(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!r.ok) {
        FUZZ_CHECK(!r.error.empty());
        return 0;
    }
    const auto &segments = r.image.segments;
    for (size_t i = 0; i < segments.size(); ++i) {
        FUZZ_CHECK(!segments[i].data.empty());
        FUZZ_CHECK(segments[i].end() <= (uint64_t(1) << 32));
        if (i > 0)
            FUZZ_CHECK(segments[i - 1].end() < segments[i].address);  // sorted, apart, joined when adjacent
    }
    const intelhex::ParseResult again = intelhex::parse(intelhex::write(r.image));
    FUZZ_CHECK(again.ok);
    FUZZ_CHECK(again.image.segments.size() == segments.size());
    for (size_t i = 0; i < segments.size(); ++i) {
        FUZZ_CHECK(again.image.segments[i].address == segments[i].address);
        FUZZ_CHECK(again.image.segments[i].data == segments[i].data);
    }
    FUZZ_CHECK(again.image.hasStartAddress == r.image.hasStartAddress);
    FUZZ_CHECK(again.image.startAddress == r.image.startAddress);
    const instrument::ImageCheck check = instrument::checkImage(r.image);
    if (check.problem == instrument::ImageCheck::None) {
        FUZZ_CHECK(!segments.empty() && segments.front().address == instrument::kFlashStart);
        FUZZ_CHECK(segments.back().end() <= uint64_t(instrument::kFlashStart) + instrument::kFlashSize);
    } else {
        FUZZ_CHECK(!check.detail.empty());
    }
    return 0;
}
