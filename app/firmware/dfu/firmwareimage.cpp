/*
 * Turns a file into an intelhex::Image and checks it against a memory layout. loadImageFile picks
 * raw binary or Intel HEX by the file extension, and sectorsForImage then gives the sectors to
 * erase or fails on the first segment outside allowed memory.
 */
#include "firmware/dfu/firmwareimage.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace dfu {

namespace {

bool endsWithBin(const std::string &path)
{
    // Names shorter than ".bin" cannot end in it.
    if (path.size() < 4)
        return false;
    std::string ext = path.substr(path.size() - 4);
    for (char &c : ext)
        c = char(std::tolower(uint8_t(c)));
    return ext == ".bin";
}

LoadedImage refused(const std::string &why)
{
    LoadedImage out;
    out.error = why;
    return out;
}

} // namespace

LoadedImage loadImageFile(const std::string &path, uint32_t binaryAddress)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return refused("cannot open " + path);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LoadedImage out;
    if (endsWithBin(path)) {
        if (content.empty())
            return refused(path + " is empty");
        // A raw binary becomes one segment starting at binaryAddress.
        out.image.segments.push_back({binaryAddress, std::vector<uint8_t>(content.begin(), content.end())});
    } else {
        intelhex::ParseResult parsed = intelhex::parse(content);
        if (!parsed.ok)
            return refused(path + " is not a valid Intel HEX file: " + parsed.error);
        out.image = std::move(parsed.image);
    }
    // This also refuses a HEX file that parses but carries no data.
    if (out.image.segments.empty())
        return refused(path + " holds no data");
    out.ok = true;
    return out;
}

bool sectorsForImage(const intelhex::Image &image, const MemoryLayout &layout, uint8_t access,
                     std::vector<uint32_t> &sectors, std::string *error)
{
    // The list is cleared first; after a failure it may hold only the sectors of the earlier
    // segments.
    sectors.clear();
    for (const intelhex::Segment &s : image.segments) {
        if (!layout.allows(s.address, s.data.size(), access)) {
            if (error) {
                char text[96];
                std::snprintf(text, sizeof text, "the image has data at 0x%08X..0x%08X, outside the ",
                              unsigned(s.address), unsigned(s.end() - 1));
                *error = text + layout.name;
            }
            return false;
        }
        layout.sectorsTouched(s.address, s.data.size(), sectors);
    }
    return true;
}

} // namespace dfu
