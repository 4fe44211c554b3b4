#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The memory layout a DFU boot loader announces in the interface string of
// each alternate setting:
//
//   "@Name/0xSTART/N*SIZEu,N*SIZEu,.../0xSTART/..."
//
// After the name come one or more regions, each a start address in hex and
// its groups of N sectors of SIZE bytes (decimal) times the unit K (1024),
// M (1024²) or none (nothing or a space), followed by a letter whose low
// three bits tell what the sectors allow: 1 readable, 2 erasable, 4 writable
// ('a' to 'g', either case). Each region's groups follow one another from its
// start address.
namespace dfu {

struct SectorGroup
{
    uint32_t start = 0;  // address of its first sector
    uint32_t count = 0;
    uint32_t size = 0;
    uint8_t access = 0;  // Readable | Erasable | Writable

    uint64_t end() const { return uint64_t(start) + uint64_t(count) * size; }
};

struct MemoryLayout
{
    enum Access : uint8_t { Readable = 1, Erasable = 2, Writable = 4 };

    std::string name;
    std::vector<SectorGroup> groups;  // in the order announced

    // The group holding address, or null.
    const SectorGroup *groupAt(uint32_t address) const;
    // Whether every byte of [address, address + length) lies in sectors that
    // allow all of access.
    bool allows(uint32_t address, uint64_t length, uint8_t access) const;
    // The start addresses of the sectors that [address, address + length)
    // touches, appended in ascending order without repeats.
    void sectorsTouched(uint32_t address, uint64_t length, std::vector<uint32_t> &out) const;
    uint64_t totalSize() const;
};

// Null on a malformed string; error, when given, says why.
std::optional<MemoryLayout> parseLayout(std::string_view text, std::string *error = nullptr);

} // namespace dfu
