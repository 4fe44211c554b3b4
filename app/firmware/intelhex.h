#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Intel HEX images: the firmware's plain form.
//
// Accepted records: 00 data, 01 end of file, 02 extended segment address,
// 04 extended linear address, 05 start linear address. Every record's
// checksum is verified. Refused: any other record type, a record whose data
// crosses a 64 KiB boundary or the end of the 4 GiB space, data that
// overlaps earlier data, a missing end-of-file record, and anything but
// blank lines after it. Line ends may be LF or CR LF; blank lines are skipped.
namespace intelhex {

struct Segment
{
    uint32_t address = 0;
    std::vector<uint8_t> data;
    uint64_t end() const { return uint64_t(address) + data.size(); }
};

struct Image
{
    // Sorted by address; adjacent data joined into one segment.
    std::vector<Segment> segments;
    bool hasStartAddress = false;
    uint32_t startAddress = 0;

    size_t byteCount() const;
};

struct ParseResult
{
    bool ok = false;
    std::string error;  // e.g. "line 12: checksum mismatch"
    int line = 0;       // 1-based line of the error, 0 when none applies
    Image image;
};

ParseResult parse(std::string_view text);

// The image as HEX text (16 data bytes per record, LF line ends).
std::string write(const Image &image);

} // namespace intelhex
