// Masking of nine-character patient identifiers (social-security style
// numbers) for display: all but the last characters become a mask character.
#pragma once

#include "platform/afx.h"

// Exactly nine letters and digits, whatever else the text holds.
BOOL OSPIsNineCharacterID(const char* text);
// A nine-character identifier written with "-".
BOOL OSPIsDashedID(const char* text);
// The text without "-" when it is an identifier, else unchanged.
CString OSPUnformatID(const char* text);

class COSPIDMasker {
public:
    void SetEnabled(BOOL enabled) { m_enabled = enabled; }
    // A character that is not printable becomes '*'.
    void SetMaskChar(char maskChar);
    // Clamped to 1..9.
    void SetVisibleDigits(int visible);

    BOOL IsEnabled() const { return m_enabled; }
    char GetMaskChar() const { return m_maskChar; }
    int GetVisibleDigits() const { return m_visible; }

    // The identifier's nine characters with all but the last visible ones
    // masked, in the form XXX-XX-XXXX when the text held "-"; any other text,
    // or any text while disabled, unchanged.
    CString MaskID(const char* text) const;
    // Every identifier token of the text masked, separators kept.
    CString MaskIDsInText(const char* text) const;

private:
    char m_maskChar = '*';
    int m_visible = 4;
    BOOL m_enabled = TRUE;
};

// The program's masker; the configuration gives it the shared settings.
COSPIDMasker& OSPGetIDMasker();
