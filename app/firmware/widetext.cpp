/*
 * Converts between wide strings holding UTF-32 code points and UTF-8 byte strings, one character
 * at a time and with no shared state. wideToUtf8 replaces code points that have no UTF-8 form,
 * while utf8ToWide keeps undecodable bytes as single characters.
 */
#include "firmware/widetext.h"

std::string wideToUtf8(const wchar_t *text)
{
    std::string out;
    // A null pointer ends the loop at once and gives an empty string.
    for (const wchar_t *p = text; p && *p; ++p) {
        char32_t c = char32_t(*p);
        // Surrogate halves and values past U+10FFFF are encoded as U+FFFD instead.
        if ((c >= 0xD800 && c < 0xE000) || c >= 0x110000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Two bytes cover U+0080 to U+07FF: U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring utf8ToWide(const std::string &text)
{
    // Malformed sequences pass byte by byte, so nothing is lost from a path
    // quoted in a message.
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        auto cont = [&](size_t k) { return static_cast<unsigned char>(text[i + k]) & 0x3Fu; };
        char32_t code = c;
        size_t n = 1;
        // Each branch needs all its continuation bytes inside the string. Bytes below 0xC0, and a
        // lead byte that is the last byte, pass as their own value.
        if (c >= 0xF0 && i + 3 < text.size()) {
            code = (c & 0x07u) << 18 | cont(1) << 12 | cont(2) << 6 | cont(3);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < text.size()) {
            code = (c & 0x0Fu) << 12 | cont(1) << 6 | cont(2);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            code = (c & 0x1Fu) << 6 | cont(1);
            n = 2;
        }
        out += wchar_t(code);
        i += n;
    }
    return out;
}
