// COPPBarCode39: a Code 39 bar code drawn straight into a device context with
// lines one device pixel wide, left to right (orientation 0, vertical bars) or
// top to bottom (orientation 2, horizontal bars). No check character.
#pragma once

#include "platform/afx.h"
#include "platform/ui/dc.h"

class COPPBarCode39 {
public:
    COPPBarCode39() = default;

    // The largest multiple of 15 not above the width.
    static int RoundCharacterWidth(int width);
    // Character width × (length without leading and trailing '*' + 2).
    static int GetWidth(const CString& text, int characterWidth);
    // From (x, y): along the orientation the text exactly as passed plus the
    // two stars, across it the bar height.
    static CRect GetSymbolBounds(int x, int y, const CString& text, int characterWidth, int barHeight, int orientation);

    BOOL Draw(const CString& text, CDC* dc, int x, int y, int characterWidth, int barHeight, int orientation) const;

    // The text as it is encoded between the stars: stars stripped, upper
    // case, characters outside the alphabet replaced.
    CString EncodedText(const CString& text) const;

    int m_replacement = '-';
    COLORREF m_barColor = RGB(0, 0, 0);
    COLORREF m_backgroundColor = RGB(255, 255, 255);
};
