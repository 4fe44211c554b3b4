/*
 * Reads Intel HEX text into an image of sorted, non-overlapping segments, and writes an image back
 * out as Intel HEX. parse checks each line's framing, checksum and record type, and keeps data
 * records with their absolute addresses over one shared byte pool. It then sorts them, joins
 * adjacent ones into segments and refuses overlaps. write cuts segments into records of up to 16
 * bytes that never cross a 64 KiB page, with a type 04 record whenever the upper address half
 * changes, then an optional start address and the end record.
 */
#include "firmware/intelhex.h"

#include <algorithm>
#include <cstdio>

namespace intelhex {

namespace {

// Returns -1 for anything that is not a hex digit, so callers can reject the line.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// An empty line also counts as blank.
bool blank(std::string_view line)
{
    for (char c : line) {
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

// Data records keep offsets into the pool, so sorting moves small entries and not the data itself.
struct Record
{
    uint32_t address;
    size_t offset;  // into the data pool
    size_t length;
};

ParseResult failure(int line, const std::string &what)
{
    ParseResult r;
    r.line = line;
    r.error = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
    return r;
}

std::string hexAddress(uint64_t a)
{
    char buf[24];
    // At least eight hex digits, with more for a value above 32 bits.
    std::snprintf(buf, sizeof buf, "0x%08llX", static_cast<unsigned long long>(a));
    return buf;
}

} // namespace

size_t Image::byteCount() const
{
    size_t n = 0;
    for (const Segment &s : segments)
        n += s.data.size();
    return n;
}

ParseResult parse(std::string_view text)
{
    std::vector<Record> records;
    std::vector<uint8_t> pool;
    std::vector<uint8_t> bytes;
    uint32_t base = 0;  // from record 02 or 04
    bool segmentBase = false;
    bool ended = false;
    bool hasStart = false;
    uint32_t start = 0;

    int lineNo = 0;
    size_t pos = 0;
    // Lines split on '\n' only; trailing CR, space and tab are trimmed, so CRLF text reads the
    // same. A last line without a newline is still read.
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (blank(line))
            continue;
        // Anything that is not blank after the end record fails.
        if (ended)
            return failure(lineNo, "data after the end-of-file record");
        if (line[0] != ':')
            return failure(lineNo, "a record must start with ':'");
        line.remove_prefix(1);
        if (line.size() % 2 != 0)
            return failure(lineNo, "odd number of hex digits");
        // Ten digits is the minimum record: count, two address bytes, type and checksum.
        if (line.size() < 10)
            return failure(lineNo, "record too short");
        bytes.clear();
        for (size_t i = 0; i < line.size(); i += 2) {
            const int hi = hexValue(line[i]), lo = hexValue(line[i + 1]);
            if (hi < 0 || lo < 0)
                return failure(lineNo, "not a hex digit");
            bytes.push_back(uint8_t(hi << 4 | lo));
        }
        const size_t count = bytes[0];
        // A count of 0x10 needs 21 bytes, which is 42 digits after the colon.
        if (bytes.size() != count + 5)
            return failure(lineNo, "byte count does not match the record length");
        // The checksum byte is included in the sum, so a valid record's bytes sum to 0 modulo 256.
        uint8_t sum = 0;
        for (uint8_t b : bytes)
            sum = uint8_t(sum + b);
        if (sum != 0)
            return failure(lineNo, "checksum mismatch");
        const uint32_t offset = uint32_t(bytes[1]) << 8 | bytes[2];
        const uint8_t type = bytes[3];
        const uint8_t *data = bytes.data() + 4;
        switch (type) {
        case 0x00: {
            // Zero-length data records are accepted and add nothing.
            if (count == 0)
                break;
            // Offset 0xFFF8 with 16 bytes is refused.
            if (offset + count > 0x10000)
                return failure(lineNo, "data crosses a 64 KiB boundary");
            // Segment mode adds the base to the offset, while linear mode ORs in the upper half. A
            // type 02 value of 0x1000 with offset 0x0010 gives 0x10010; a type 04 value of 0x0800
            // gives base 0x08000000.
            const uint64_t address = segmentBase ? uint64_t(base) + offset : (uint64_t(base) | offset);
            if (address + count > (uint64_t(1) << 32))
                return failure(lineNo, "data beyond the 4 GiB address space");
            records.push_back({uint32_t(address), pool.size(), count});
            pool.insert(pool.end(), data, data + count);
            break;
        }
        case 0x01:
            if (count != 0)
                return failure(lineNo, "end-of-file record with data");
            ended = true;
            break;
        case 0x02:
            if (count != 2)
                return failure(lineNo, "extended segment address record needs 2 bytes");
            base = (uint32_t(data[0]) << 8 | data[1]) << 4;
            segmentBase = true;
            break;
        case 0x04:
            if (count != 2)
                return failure(lineNo, "extended linear address record needs 2 bytes");
            base = (uint32_t(data[0]) << 8 | data[1]) << 16;
            segmentBase = false;
            break;
        case 0x05:
            if (count != 4)
                return failure(lineNo, "start linear address record needs 4 bytes");
            hasStart = true;
            // The start address is stored big-endian in the record.
            start = uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3];
            break;
        default: {
            char t[8];
            std::snprintf(t, sizeof t, "%02X", type);
            return failure(lineNo, std::string("unsupported record type ") + t);
        }
        }
    }
    if (!ended)
        return failure(0, "no end-of-file record (the file is cut short)");

    // The stable sort keeps file order for equal addresses, so a repeated address is reported at
    // the later record.
    std::stable_sort(records.begin(), records.end(),
                     [](const Record &a, const Record &b) { return a.address < b.address; });
    ParseResult result;
    Image &image = result.image;
    for (const Record &r : records) {
        if (!image.segments.empty()) {
            Segment &last = image.segments.back();
            // A record must start at or after the previous segment's end; one that starts right at
            // the end joins that segment.
            if (r.address < last.end())
                return failure(0, "data at " + hexAddress(r.address) + " overlaps earlier data");
            if (r.address == last.end()) {
                last.data.insert(last.data.end(), pool.begin() + r.offset, pool.begin() + r.offset + r.length);
                continue;
            }
        }
        Segment s;
        s.address = r.address;
        s.data.assign(pool.begin() + r.offset, pool.begin() + r.offset + r.length);
        image.segments.push_back(std::move(s));
    }
    image.hasStartAddress = hasStart;
    image.startAddress = start;
    result.ok = true;
    return result;
}

std::string write(const Image &image)
{
    std::string out;
    char line[80];
    auto record = [&](uint8_t type, uint16_t offset, const uint8_t *data, size_t n) {
        // The checksum covers the count, both offset bytes, the type and the data. Writing its
        // two's complement makes the record sum to 0.
        uint8_t sum = uint8_t(n + (offset >> 8) + (offset & 0xFF) + type);
        int k = std::snprintf(line, sizeof line, ":%02X%04X%02X", unsigned(n), unsigned(offset), unsigned(type));
        for (size_t i = 0; i < n; ++i) {
            k += std::snprintf(line + k, sizeof line - size_t(k), "%02X", data[i]);
            sum = uint8_t(sum + data[i]);
        }
        std::snprintf(line + k, sizeof line - size_t(k), "%02X\n", unsigned(uint8_t(-sum)));
        out += line;
    };
    uint32_t upper = 0;
    bool first = true;
    for (const Segment &s : image.segments) {
        size_t i = 0;
        while (i < s.data.size()) {
            const uint32_t address = uint32_t(s.address + i);
            // first forces a type 04 record even for addresses below 64 KiB, so the base is always
            // set explicitly.
            if (first || (address >> 16) != upper) {
                upper = address >> 16;
                const uint8_t ext[2] = {uint8_t(upper >> 8), uint8_t(upper)};
                record(0x04, 0, ext, 2);
                first = false;
            }
            size_t n = std::min<size_t>(16, s.data.size() - i);
            // A segment at 0x0800FFF8 with 32 bytes writes 8 bytes, then a type 04 for 0x0801,
            // then 16 bytes and 8 bytes.
            n = std::min<size_t>(n, 0x10000 - (address & 0xFFFF));
            record(0x00, uint16_t(address & 0xFFFF), s.data.data() + i, n);
            i += n;
        }
    }
    if (image.hasStartAddress) {
        const uint32_t a = image.startAddress;
        const uint8_t st[4] = {uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8), uint8_t(a)};
        record(0x05, 0, st, 4);
    }
    // The end record always comes last, which parse requires.
    record(0x01, 0, nullptr, 0);
    return out;
}

} // namespace intelhex
