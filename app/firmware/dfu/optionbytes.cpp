/*
 * Maps option-byte fields onto a byte copy of the option registers and edits that copy. Each field
 * is a bit range of a little-endian 32-bit word at kRegisterBase plus its offset. describe() turns
 * a read window into a tree of banks and categories, and parseCommand() strips the "-ob" prefix.
 * apply() edits a copy of the window and commits it only when every assignment is valid.
 * writableFieldsMatch() then compares the wanted window with the one read back after writing.
 */
#include "firmware/dfu/optionbytes.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace dfu::optionbytes {

namespace {

// One named bit range: its value is (word at kRegisterBase + offset >> firstBit) masked to bits,
// and access decides whether apply() accepts it.
struct FieldDef
{
    const char *name;
    const char *description;
    uint32_t offset;  // from 0x52002000
    unsigned firstBit;
    unsigned bits;
    unsigned access;
};

struct CategoryDef
{
    // Index into OptionBytesDescription::banks; describe() creates banks up to it.
    int bank;
    const char *name;
    std::vector<FieldDef> fields;
};

constexpr unsigned RW = OptionBitField::ReadWrite;
constexpr unsigned RO = OptionBitField::ReadOnly;
// Hidden fields also carry ReadOnly, and apply() accepts only fields whose access is exactly
// ReadWrite, so both are refused there.
constexpr unsigned HIDDEN = OptionBitField::Hidden | OptionBitField::ReadOnly;

const std::vector<CategoryDef> &map()
{
    // Built once on first use. The fields at offset 0x20 (RDP, BOR_LEV and the User Configuration
    // bits) share one word with disjoint bit ranges, so apply() can change one without touching
    // the others.
    static const std::vector<CategoryDef> categories = {
        {0, "Read Out Protection", {{"RDP", "0xAA: level 0, 0xCC: level 2, other: level 1", 0x20, 8, 8, RW}}},
        {0, "BOR Level", {{"BOR_LEV", "brown-out reset level 0 (lowest) to 3", 0x20, 2, 2, RW}}},
        {0,
         "User Configuration",
         {
             {"WDG_SW", "1: watchdog started by software, 0: by hardware at reset", 0x20, 4, 1, RW},
             {"RST_STOP", "1: no reset on entering Stop mode", 0x20, 6, 1, RW},
             {"RST_STANDBY", "1: no reset on entering Standby mode", 0x20, 7, 1, RW},
             {"WDG_FREEZE_STOP", "0: watchdog frozen in Stop mode", 0x20, 17, 1, RW},
             {"WDG_FREEZE_STANDBY", "0: watchdog frozen in Standby mode", 0x20, 18, 1, RW},
             {"SECURE_ENABLE", "1: secure access mode", 0x20, 21, 1, RW},
             {"IO_LOW_VOLTAGE", "1: I/O speed optimised for low supply voltage", 0x20, 29, 1, RW},
             {"BANK_SWAP", "1: flash banks swapped", 0x20, 31, 1, RW},
             {"OPT_BUSY", "option change in progress", 0x20, 0, 1, HIDDEN},
             {"OPT_CHANGE_ERR", "the last option change failed", 0x20, 30, 1, RO},
         }},
        {0,
         "Boot Addresses",
         {{"BOOT_ADDR0", "boot address with the boot pin low (address >> 16)", 0x44, 0, 16, RW},
          {"BOOT_ADDR1", "boot address with the boot pin high (address >> 16)", 0x44, 16, 16, RW}}},
        {0,
         "Protected Area Bank 1",
         {{"PROT_START_1", "first 256-byte unit", 0x2C, 0, 12, RW},
          {"PROT_END_1", "last 256-byte unit", 0x2C, 16, 12, RW},
          {"PROT_ERASE_1", "1: area erased by a mass erase", 0x2C, 31, 1, RW}}},
        {0,
         "Secure Area Bank 1",
         {{"SEC_START_1", "first 256-byte unit", 0x34, 0, 12, RW},
          {"SEC_END_1", "last 256-byte unit", 0x34, 16, 12, RW},
          {"SEC_ERASE_1", "1: area erased by a mass erase", 0x34, 31, 1, RW}}},
        {0, "Write Protection Bank 1", {{"WRP_1", "one bit per 16 sectors, 0: protected", 0x3C, 0, 8, RW}}},
        {0, "User Data Bank 1", {{"USER_DATA_1", "free for the firmware", 0x4C, 0, 16, RW}}},
        {1,
         "Protected Area Bank 2",
         {{"PROT_START_2", "first 256-byte unit", 0x12C, 0, 12, RW},
          {"PROT_END_2", "last 256-byte unit", 0x12C, 16, 12, RW},
          {"PROT_ERASE_2", "1: area erased by a mass erase", 0x12C, 31, 1, RW}}},
        {1,
         "Secure Area Bank 2",
         {{"SEC_START_2", "first 256-byte unit", 0x134, 0, 12, RW},
          {"SEC_END_2", "last 256-byte unit", 0x134, 16, 12, RW},
          {"SEC_ERASE_2", "1: area erased by a mass erase", 0x134, 31, 1, RW}}},
        {1, "Write Protection Bank 2", {{"WRP_2", "one bit per 16 sectors, 0: protected", 0x13C, 0, 8, RW}}},
        {1, "User Data Bank 2", {{"USER_DATA_2", "free for the firmware", 0x14C, 0, 16, RW}}},
    };
    return categories;
}

constexpr uint32_t kRegisterBase = 0x52002000;

uint32_t mask(unsigned bits)
{
    // A shift by 32 is undefined in C++, so full-width fields take the constant; mask(12) is
    // 0xFFF.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

const FieldDef *findField(const std::string &name)
{
    for (const CategoryDef &c : map()) {
        for (const FieldDef &f : c.fields) {
            // The first field whose name matches exactly, case included.
            if (name == f.name)
                return &f;
        }
    }
    return nullptr;
}

void setWord(std::vector<uint8_t> &window, uint32_t address, uint32_t value)
{
    // The address is absolute and the window starts at kWindowStart; bytes are stored
    // little-endian to match word().
    const size_t at = address - kWindowStart;
    for (int i = 0; i < 4; ++i)
        window[at + size_t(i)] = uint8_t(value >> (8 * i));
}

} // namespace

uint32_t word(const std::vector<uint8_t> &window, uint32_t address)
{
    const size_t at = address - kWindowStart;
    // Addresses below the window or running past its end read as 0; the address test comes first,
    // so a wrapped at is never used.
    if (address < kWindowStart || at + 4 > window.size())
        return 0;
    return uint32_t(window[at]) | uint32_t(window[at + 1]) << 8 | uint32_t(window[at + 2]) << 16
           | uint32_t(window[at + 3]) << 24;
}

OptionBytesDescription describe(const std::vector<uint8_t> &window)
{
    OptionBytesDescription d;
    for (const CategoryDef &c : map()) {
        // Grows banks so that c.bank is a valid index; the first bank 1 category creates the
        // second bank.
        while (int(d.banks.size()) <= c.bank)
            d.banks.emplace_back();
        OptionCategory category;
        category.name = c.name;
        for (const FieldDef &f : c.fields) {
            OptionBitField field;
            field.name = f.name;
            field.description = f.description;
            field.access = f.access;
            field.address = kRegisterBase + f.offset;
            field.firstBit = f.firstBit;
            field.bits = f.bits;
            // BOR_LEV (offset 0x20, first bit 2, 2 bits) in a word ending in 0x0C gives (0x0C >>
            // 2) & 0x3 = 3.
            field.value = (word(window, field.address) >> f.firstBit) & mask(f.bits);
            category.fields.push_back(field);
        }
        d.banks[size_t(c.bank)].categories.push_back(category);
    }
    return d;
}

bool apply(const std::string &assignments, std::vector<uint8_t> &window, std::string *error)
{
    auto fail = [error](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    // The window must have been read in full, or word() would return zeros for the missing part.
    if (window.size() != kWindowSize)
        return fail("option bytes not read");
    // Edits go to a copy, so a bad item later in the string leaves window untouched.
    std::vector<uint8_t> changed = window;
    std::istringstream in(assignments);
    std::string item;
    int count = 0;
    // Items are separated by whitespace, so the leading space that parseCommand leaves is skipped.
    while (in >> item) {
        const size_t eq = item.find('=');
        // Rejects "=5", "RDP=" and items without '='; from here text is non-empty, so text[0] is
        // valid.
        if (eq == std::string::npos || eq == 0 || eq + 1 == item.size())
            return fail("expected FIELD=VALUE, got \"" + item + "\"");
        const std::string name = item.substr(0, eq);
        const std::string text = item.substr(eq + 1);
        const FieldDef *f = findField(name);
        if (!f)
            return fail("unknown option byte field " + name);
        if (f->access != RW)
            return fail(name + " cannot be changed");
        char *end = nullptr;
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        // strtoull would accept a sign or leading whitespace and wrap "-1" to a huge value, so
        // these are refused before parsing.
        if (text[0] == '-' || text[0] == '+' || text[0] == ' ')
            return fail("bad value for " + name + ": " + text);
        const unsigned long long v = std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
        // Fails on trailing characters or no digits: "12a" stops at 'a', and "0xZ" parses nothing
        // after the prefix.
        if (!end || *end != '\0' || end == text.c_str() + (hex ? 2 : 0))
            return fail("bad value for " + name + ": " + text);
        // BOR_LEV=4 fails here, because mask(2) is 3.
        if (v > mask(f->bits))
            return fail("value " + text + " does not fit " + name + " (" + std::to_string(f->bits) + " bits)");
        const uint32_t address = kRegisterBase + f->offset;
        const uint32_t m = mask(f->bits) << f->firstBit;
        // Clears the field's bits, then ORs in the value: BOR_LEV=3 uses m = 0x3 << 2 = 0xC. Later
        // items read the updated copy, so several fields of one word add up and a repeated field
        // keeps its last value.
        setWord(changed, address, (word(changed, address) & ~m) | (uint32_t(v) << f->firstBit));
        ++count;
    }
    // An empty or all-space assignment string is an error, not a no-op.
    if (count == 0)
        return fail("no FIELD=VALUE given");
    window = changed;
    return true;
}

bool parseCommand(const std::string &command, std::string *assignments, std::string *error)
{
    const size_t start = command.find_first_not_of(' ');
    // Leading spaces are skipped; "-ob" must end the string or be followed by a space, so "-obx"
    // is refused.
    if (start == std::string::npos || command.compare(start, 3, "-ob") != 0
        || (command.size() > start + 3 && command[start + 3] != ' ')) {
        if (error)
            *error = "unknown option-byte command \"" + command + "\"";
        return false;
    }
    // The remainder keeps its leading space: " -ob RDP=0xAA" gives " RDP=0xAA", which apply()
    // reads as is.
    if (assignments)
        *assignments = command.substr(start + 3);
    return true;
}

bool writableFieldsMatch(const std::vector<uint8_t> &wanted, const std::vector<uint8_t> &got, std::string *error)
{
    for (const CategoryDef &c : map()) {
        for (const FieldDef &f : c.fields) {
            // Read-only and hidden fields such as OPT_CHANGE_ERR may change by themselves, so they
            // are not compared.
            if (f.access != RW)
                continue;
            const uint32_t address = kRegisterBase + f.offset;
            const uint32_t w = (word(wanted, address) >> f.firstBit) & mask(f.bits);
            const uint32_t g = (word(got, address) >> f.firstBit) & mask(f.bits);
            // Reports only the first differing field, in table order.
            if (w != g) {
                if (error) {
                    char text[96];
                    std::snprintf(text, sizeof text, "option byte %s reads 0x%X after writing 0x%X", f.name,
                                  unsigned(g), unsigned(w));
                    *error = text;
                }
                return false;
            }
        }
    }
    return true;
}

} // namespace dfu::optionbytes
