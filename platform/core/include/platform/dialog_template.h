// Extended dialog templates (DLGTEMPLATEEX) as bytes in memory: the reader
// that the UI layer's dialog manager builds dialogs from and that KoLib uses
// to check a template resource before taking it. Templates may come from
// outside (resources, callers' buffers), so every count, string and offset
// is checked against the bytes given; nothing is read beyond them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm::platform {

inline constexpr uint32_t kDialogSetFont = 0x40;  // DS_SETFONT: a font block follows the title

// A name-or-ordinal field: 0xFFFF followed by a 16-bit ordinal, or a
// NUL-terminated UTF-16 name (empty when the field is a lone 0).
struct DialogTemplateName {
    std::u16string name;
    uint16_t ordinal = 0;  // non-zero when the field is an ordinal
    bool IsOrdinal() const { return ordinal != 0; }
};

struct DialogTemplateItem {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    uint32_t id = 0;
    DialogTemplateName windowClass;
    DialogTemplateName title;
    // The creation data given to the control's WM_CREATE (extraCount bytes).
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    DialogTemplateName menu;
    DialogTemplateName windowClass;
    std::u16string title;
    // Present when the style has DS_SETFONT.
    bool hasFont = false;
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::u16string typeface;
    std::vector<DialogTemplateItem> items;
    // Bytes from the start to the end of the last item (unpadded).
    size_t size = 0;
};

// Reads an extended template: dlgVer 1 and signature 0xFFFF, then the
// header, menu, class, title, font block and cDlgItems items, each item at
// a multiple of 4 bytes from the start. Nothing (and no partial template)
// for any other bytes: a classic DLGTEMPLATE, a truncated field, a string
// without its terminator, an item beyond the end.
std::optional<DialogTemplate> ReadDialogTemplateEx(std::span<const uint8_t> bytes);

// TRUE when the bytes begin with the extended template's version and
// signature words (the header alone, nothing else is checked).
bool IsDialogTemplateEx(std::span<const uint8_t> bytes);

}  // namespace qm::platform
