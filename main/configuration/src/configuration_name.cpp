/*
 * Turns a free-text name into one made of capital letters, digits and underscores. Filter makes
 * the first pass and drops what is not ASCII; MakeConfigurationName then falls back in steps, to
 * folded Latin-1 letters, to hex of the input's first bytes, and for a null or empty input to hex
 * of the current time.
 */
#include "configuration/configuration_name.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <string>

namespace {

bool IsKept(unsigned char c) { return std::isalnum(c) || c == '_'; }
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The base letter of a Latin-1 letter (U+00C0 to U+00FF), 0 for none.
char BaseLetter(unsigned codePoint)
{
    // One character per code point, in four rows of sixteen. The \0 entries keep the places of
    // U+00D7 and U+00F7, which are signs and not letters, so that the letters after them stay
    // aligned.
    static const char kFolded[] =
        "AAAAAAACEEEEIIII"   // C0..CF
        "DNOOOOO\0OUUUUYTs"  // D0..DF
        "aaaaaaaceeeeiiii"   // E0..EF
        "dnooooo\0ouuuuyty"; // F0..FF
    if (codePoint < 0xC0 || codePoint > 0xFF)
        return 0;
    return kFolded[codePoint - 0xC0];
}

std::string Filter(const std::string& text, bool fold)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if (IsKept(c))
                out += static_cast<char>(std::toupper(c));
            else if (IsBlank(c))
                out += '_';
            ++i;
            continue;
        }
        // A two-byte UTF-8 sequence is the only form of a Latin-1 letter.
        size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        if (fold && length == 2 && i + 1 < text.size()) {
            // For example C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which the table folds to 'e' and
            // which is written as 'E'.
            const unsigned codePoint = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (const char base = BaseLetter(codePoint))
                out += static_cast<char>(std::toupper(static_cast<unsigned char>(base)));
        }
        // The clamp ends the loop exactly at the end of the text when the last sequence is cut
        // off.
        i += std::min(length, text.size() - i);
    }
    return out;
}

}  // namespace

CString MakeConfigurationName(const char* baseName)
{
    const std::string input = baseName ? baseName : "";
    std::string name = Filter(input, false);
    // A short result is accepted when nothing was dropped: "AB" stays "AB". "a-b" gives "AB" from
    // three bytes in both passes, so it ends up as the hex "612D62".
    if (name.size() < 3 && name.size() < input.size())
        name = Filter(input, true);
    if (name.size() < 3 && name.size() < input.size()) {
        name.clear();
        char hex[3];
        for (size_t i = 0; i < input.size() && i < 10; ++i) {
            std::snprintf(hex, sizeof(hex), "%02X", static_cast<unsigned char>(input[i]));
            name += hex;
        }
    }
    if (name.empty()) {
        char hex[24];
        std::snprintf(hex, sizeof(hex), "%lX", static_cast<unsigned long>(std::time(nullptr)));
        name = hex;
    }
    return CString(name.c_str());
}
