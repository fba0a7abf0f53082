// Vu::DialogTemplateImpl: an extended dialog template (DLGTEMPLATEEX) built
// in memory, little-endian, its start 4-byte aligned.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Ko/Dialogs.h"
#include "kocore/object.h"

namespace Vu {

class DialogTemplateImpl : public Ko::Object<DialogTemplateImpl, Ko::IDialogTemplate> {
public:
    // The header of a new template (and its font block when the style has
    // DS_SETFONT); null with E_OUTOFMEMORY recorded.
    static DialogTemplateImpl* Create(const char16_t* title, DWORD style, DWORD exStyle, HFONT font, int16_t x,
                                      int16_t y, int16_t cx, int16_t cy) noexcept;
    // A copy of template bytes, padded to a multiple of 4; null with
    // E_OUTOFMEMORY recorded.
    static DialogTemplateImpl* Copy(std::span<const uint8_t> bytes) noexcept;

    DWORD GetStyle() override;
    void SetStyle(DWORD style) override;
    DWORD GetExStyle() override;
    void SetExStyle(DWORD exStyle) override;
    void AddControl(const char16_t* className, const char16_t* title, DWORD style, DWORD exStyle, int16_t x,
                    int16_t y, int16_t cx, int16_t cy, UINT id) override;
    HRESULT GetTemplate(const void** out) override;

    // The reservation, for the growth it promises.
    size_t Capacity() const noexcept { return m_bytes.capacity(); }

private:
    DialogTemplateImpl() = default;

    void Reserve(size_t more);
    void Word(uint16_t value);
    void Dword(uint32_t value);
    void Text(const char16_t* text);
    void Pad();
    uint32_t ReadDword(size_t at) const;
    void WriteDword(size_t at, uint32_t value);

    std::vector<uint8_t> m_bytes;  // the template up to the write position
};

}  // namespace Vu
