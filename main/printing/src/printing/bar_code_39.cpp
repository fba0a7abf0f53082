/*
 * Draws Code 39 bar codes on a device context out of one-pixel lines, scaled to a given width per
 * character. Draw filters the text through EncodedText, paints the background, then lays equal
 * cells side by side: a start star, the characters and a stop star. The width and bounds functions
 * need no context, so a page can be laid out before anything is drawn.
 */
#include "printing/bar_code_39.h"

#include <cstring>

#include "platform/ui/gdi_pen.h"

namespace {

// A character's position here is its row in kWidths, so both must keep the same order. The 43
// characters take 0 to 42; the star, row 43, is left out because it serves only as start and stop.
const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Bar, space, bar ... (nine elements), w = wide (3 modules), n = narrow (1).
const char* const kWidths[44] = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw",
    "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn",
    "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww",
    "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw",
    "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",
    "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn",  // the last is '*'
};
const int kStar = 43;

// The 15 modules of a character, first module in bit 14.
unsigned int Modules(int index)
{
    // '0' has the widths nnnwwnwnn and gives 101000111011101: three wide elements of 3 modules and
    // six narrow ones of 1 make the 15.
    unsigned int bits = 0;
    int module = 0;
    for (int element = 0; element < 9; ++element) {
        const int width = kWidths[index][element] == 'w' ? 3 : 1;
        const bool bar = element % 2 == 0;
        for (int i = 0; i < width; ++i, ++module) {
            if (bar)
                bits |= 1u << (14 - module);
        }
    }
    return bits;
}

int StarStrippedLength(const CString& text)
{
    const char* s = text.GetString();
    int begin = 0;
    int end = text.GetLength();
    while (begin < end && s[begin] == '*')
        ++begin;
    while (end > begin && s[end - 1] == '*')
        --end;
    return end - begin;
}

}  // namespace

int COPPBarCode39::RoundCharacterWidth(int width)
{
    // Rounds down to a multiple of 15: 47 becomes 45, and anything below 15 becomes 0, which Draw
    // refuses.
    if (width <= 0)
        return 0;
    return width - width % 15;
}

int COPPBarCode39::GetWidth(const CString& text, int characterWidth)
{
    return characterWidth * (StarStrippedLength(text) + 2);
}

CRect COPPBarCode39::GetSymbolBounds(int x, int y, const CString& text, int characterWidth, int barHeight,
                                     int orientation)
{
    // The two extra cells are the start and stop stars.
    const int length = characterWidth * (text.GetLength() + 2);
    if (orientation == 2)
        return CRect(x, y, x + barHeight, y + length);
    return CRect(x, y, x + length, y + barHeight);
}

CString COPPBarCode39::EncodedText(const CString& text) const
{
    const char* s = text.GetString();
    int begin = 0;
    int end = text.GetLength();
    while (begin < end && s[begin] == '*')
        ++begin;
    while (end > begin && s[end - 1] == '*')
        --end;
    CString out;
    for (int i = begin; i < end; ++i) {
        char c = s[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        // strchr also finds the closing null of the alphabet, so a null character needs its own
        // test or it would pass as valid.
        if (c == '\0' || std::strchr(kAlphabet, c) == nullptr)
            c = static_cast<char>(m_replacement);
        out += c;
    }
    return out;
}

BOOL COPPBarCode39::Draw(const CString& text, CDC* dc, int x, int y, int characterWidth, int barHeight,
                         int orientation) const
{
    if (dc == nullptr || characterWidth <= 0 || barHeight <= 0)
        return FALSE;
    const CString encoded = EncodedText(text);

    CRect background = GetSymbolBounds(x, y, text, characterWidth, barHeight, orientation);
    // A third of a character is painted as background on every side, outside the bounds
    // GetSymbolBounds returns, so neighbours must leave that much room.
    const int margin = static_cast<int>(characterWidth * 0.333333);
    background.InflateRect(margin, margin);
    dc->FillSolidRect(&background, m_backgroundColor);

    CPen pen(PS_SOLID, 1, m_barColor);
    CPen* old = dc->SelectObject(&pen);
    const bool vertical = orientation == 2;
    auto drawCell = [&](int cell, int index) {
        const unsigned int modules = Modules(index);
        for (int i = 0; i < characterWidth; ++i) {
            // The cell is split into 16 parts: 15 modules and a blank one as the gap to the next
            // character. At a width of 32 each part has two pixels, and pixels 30 and 31 are the
            // gap. The wider type keeps the product from overflowing.
            const int module = static_cast<int>(static_cast<long long>(i) * 16 / characterWidth);
            if (module >= 15 || (modules & (1u << (14 - module))) == 0)
                continue;
            const int along = cell * characterWidth + i;
            if (vertical) {
                dc->MoveTo(x, y + along);
                dc->LineTo(x + barHeight, y + along);
            } else {
                dc->MoveTo(x + along, y);
                dc->LineTo(x + along, y + barHeight);
            }
        }
    };
    int cell = 0;
    drawCell(cell++, kStar);
    for (int i = 0; i < encoded.GetLength(); ++i) {
        const char* found = std::strchr(kAlphabet, encoded[i]);
        // A replacement character outside the alphabet draws as the gap of an empty cell.
        if (found != nullptr)
            drawCell(cell, static_cast<int>(found - kAlphabet));
        ++cell;
    }
    drawCell(cell, kStar);
    // The pen is local and must leave the context before it is destroyed.
    dc->SelectObject(old);
    return TRUE;
}
