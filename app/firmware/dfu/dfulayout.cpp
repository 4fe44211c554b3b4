/*
 * Parses a boot loader's layout string with a small forward-only Reader into SectorGroups, failing
 * with a reason at the first malformed piece. The MemoryLayout queries walk those groups by
 * address. Because consecutive groups continue from the previous end, each region forms one
 * contiguous run.
 */
#include "firmware/dfu/dfulayout.h"

#include <algorithm>

namespace dfu {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigit(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A cursor over the text. At the end, peek returns '\0', so any test for a particular character
// fails there instead of reading past the end.
class Reader
{
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void skipSpaces()
    {
        while (peek() == ' ')
            ++m_pos;
    }
    // Decimal, at most 10 digits, value below 2^32.
    std::optional<uint64_t> decimal()
    {
        size_t digits = 0;
        uint64_t v = 0;
        while (isDigit(peek())) {
            // An eleventh digit fails before v can overflow. For example, "4294967296" has ten
            // digits but is rejected by the range check below.
            if (++digits > 10)
                return std::nullopt;
            v = v * 10 + uint64_t(m_text[m_pos++] - '0');
        }
        if (digits == 0 || v > 0xFFFFFFFFu)
            return std::nullopt;
        return v;
    }
    std::optional<uint32_t> hexAddress()
    {
        // Requires a leading "0x" or "0X"; a lone "0x" with no digits after it fails.
        if (!(take('0') && (take('x') || take('X'))))
            return std::nullopt;
        size_t digits = 0;
        uint64_t v = 0;
        while (hexDigit(peek()) >= 0) {
            // More than 8 hex digits fails, so v always fits in 32 bits.
            if (++digits > 8)
                return std::nullopt;
            v = v << 4 | uint64_t(hexDigit(m_text[m_pos++]));
        }
        if (digits == 0)
            return std::nullopt;
        return uint32_t(v);
    }
    std::string_view until(char c)
    {
        const size_t start = m_pos;
        while (!atEnd() && m_text[m_pos] != c)
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

private:
    std::string_view m_text;
    size_t m_pos = 0;
};

std::optional<MemoryLayout> fail(std::string *error, const char *why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<MemoryLayout> parseLayout(std::string_view text, std::string *error)
{
    Reader r(text);
    if (!r.take('@'))
        return fail(error, "a layout starts with '@'");
    MemoryLayout layout;
    std::string_view name = r.until('/');
    // Trailing spaces before the '/' are removed from the name.
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    layout.name = std::string(name);
    if (!r.take('/'))
        return fail(error, "no region after the name");
    do {
        r.skipSpaces();
        const std::optional<uint32_t> start = r.hexAddress();
        if (!start)
            return fail(error, "a region starts with a hex address 0x...");
        if (!r.take('/'))
            return fail(error, "'/' expected after the address");
        uint64_t next = *start;
        do {
            r.skipSpaces();
            const std::optional<uint64_t> count = r.decimal();
            if (!count || *count == 0)
                return fail(error, "sector count expected");
            if (!r.take('*'))
                return fail(error, "'*' expected after the sector count");
            const std::optional<uint64_t> size = r.decimal();
            if (!size || *size == 0)
                return fail(error, "sector size expected");
            uint64_t unit = 1;
            // After the size comes K, M, or an optional single space, and then the letter.
            if (r.take('K'))
                unit = 1024;
            else if (r.take('M'))
                unit = 1024 * 1024;
            else
                r.take(' ');
            const char letter = r.peek();
            // Setting bit 5 lowercases an ASCII letter. Its low three bits are the access: 'e' is
            // 0x65, giving 5 (Readable | Writable), and 'g' gives 7.
            const char lower = char(letter | 0x20);
            if (lower < 'a' || lower > 'g')
                return fail(error, "sector type letter 'a' to 'g' expected");
            r.take(letter);
            const uint64_t bytes = *size * unit;
            // A group may end exactly at 2^32. For example, 0xFFFF0000 with 1*64K ends there and
            // is accepted, while 2*64K is rejected.
            if (bytes > 0xFFFFFFFFu || next + *count * bytes > (uint64_t(1) << 32))
                return fail(error, "sectors beyond the 4 GiB address space");
            layout.groups.push_back({uint32_t(next), uint32_t(*count), uint32_t(bytes), uint8_t(lower & 7)});
            // The next group in the same region starts where this one ends.
            next += *count * bytes;
        } while (r.take(','));
    } while (r.take('/'));
    r.skipSpaces();
    // Anything but spaces after the last group makes the whole string invalid.
    if (!r.atEnd())
        return fail(error, "unexpected text after the sectors");
    return layout;
}

const SectorGroup *MemoryLayout::groupAt(uint32_t address) const
{
    for (const SectorGroup &g : groups) {
        if (address >= g.start && address < g.end())
            return &g;
    }
    return nullptr;
}

bool MemoryLayout::allows(uint32_t address, uint64_t length, uint8_t access) const
{
    uint64_t a = address;
    const uint64_t end = a + length;
    // Jumps one group at a time. A zero length returns true, and a gap between groups returns
    // false.
    while (a < end) {
        // The range can run past 4 GiB, where no group exists.
        if (a > 0xFFFFFFFFu)
            return false;
        const SectorGroup *g = groupAt(uint32_t(a));
        if (!g || (g->access & access) != access)
            return false;
        a = g->end();
    }
    return true;
}

void MemoryLayout::sectorsTouched(uint32_t address, uint64_t length, std::vector<uint32_t> &out) const
{
    uint64_t a = address;
    const uint64_t end = a + length;
    while (a < end && a <= 0xFFFFFFFFu) {
        const SectorGroup *g = groupAt(uint32_t(a));
        // Stops quietly at a gap, keeping the sectors found so far.
        if (!g)
            return;
        // Rounds down to the sector start. For a group at 0x08000000 with 16K sectors, 0x08005000
        // becomes 0x08000000 + 0x5000/0x4000*0x4000, which is 0x08004000.
        const uint64_t sector = g->start + (a - g->start) / g->size * g->size;
        // Also avoids repeats across calls that append to the same vector, as long as the calls go
        // in ascending order.
        if (out.empty() || out.back() < sector)
            out.push_back(uint32_t(sector));
        a = sector + g->size;
    }
}

uint64_t MemoryLayout::totalSize() const
{
    uint64_t n = 0;
    for (const SectorGroup &g : groups)
        n += uint64_t(g.count) * g.size;
    return n;
}

} // namespace dfu
