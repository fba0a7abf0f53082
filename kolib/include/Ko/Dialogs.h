// Library dialogs: in-memory extended dialog templates (DLGTEMPLATEEX), the
// template object and its client handle. The library's dialogs come from
// no dialog resource: each builds its template control by control and runs
// it through the process's window system (the UI layer).
#pragma once

#include <cstdint>

#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Unknown.h"
#include "platform/dib_section.h"
#include "platform/win_messages.h"

namespace Ko {

// A template being built. The bytes GetTemplate hands out stay valid until
// the next AddControl (which may move them) or the last release.
struct IDialogTemplate : IUnknown {
    static constexpr GUID IID = {0xF4F48625, 0x2EA5, 0x47EC, {0x8E, 0x8A, 0x4E, 0xA9, 0x68, 0xA1, 0x1F, 0x47}};
    using BaseInterface = IUnknown;

    virtual DWORD GetStyle() = 0;
    virtual void SetStyle(DWORD style) = 0;
    virtual DWORD GetExStyle() = 0;
    virtual void SetExStyle(DWORD exStyle) = 0;
    // Appends one item: the class always as a name (a null name gives a lone
    // 0), the title (null gives a lone 0), no creation data; the id is
    // taken as 16 bits.
    virtual void AddControl(const char16_t* className, const char16_t* title, DWORD style, DWORD exStyle,
                            int16_t x, int16_t y, int16_t cx, int16_t cy, UINT id) = 0;
    // The address of the template bytes; E_INVALIDARG when there are none.
    virtual HRESULT GetTemplate(const void** out) = 0;

protected:
    ~IDialogTemplate() = default;
};

}  // namespace Ko

// A template holding the header (and, when the style has DS_SETFONT, the
// font block: the given font, else the system's message font).
KO_API HRESULT Ko_CreateDialogTemplate(const char16_t* title, DWORD style, DWORD exStyle, HFONT font, int16_t x,
                                       int16_t y, int16_t cx, int16_t cy, Ko::IDialogTemplate** out);
// A copy of a dialog resource ("RT_DIALOG" in the compiled-in resource
// tables: this library's, then every registered one; the module is not
// read) named by a UTF-16 name or an integer identifier (below 0x10000).
// Only extended templates are taken (E_INVALIDARG for others); the copy is
// padded to a multiple of 4 bytes so that controls can be appended.
KO_API HRESULT Ko_LoadDialogTemplate(HINSTANCE module, const char16_t* name, Ko::IDialogTemplate** out);

namespace Ko {

// The client handle on a template. Constructed from the values of
// Ko_CreateDialogTemplate it makes a new template; an empty handle records
// E_POINTER for every use.
class DialogTemplate : public Handle<IDialogTemplate> {
public:
    using Handle<IDialogTemplate>::Handle;
    DialogTemplate() noexcept = default;
    DialogTemplate(const char16_t* title, DWORD style, DWORD exStyle, HFONT font, int16_t x, int16_t y, int16_t cx,
                   int16_t cy) noexcept
    {
        Ko_CreateDialogTemplate(title, style, exStyle, font, x, y, cx, cy, ReleaseAndGetAddressOf());
    }

    DWORD GetStyle() const noexcept { return Held() ? Get()->GetStyle() : 0; }
    void SetStyle(DWORD style) const noexcept
    {
        if (Held())
            Get()->SetStyle(style);
    }
    DWORD GetExStyle() const noexcept { return Held() ? Get()->GetExStyle() : 0; }
    void SetExStyle(DWORD exStyle) const noexcept
    {
        if (Held())
            Get()->SetExStyle(exStyle);
    }
    void AddControl(const char16_t* className, const char16_t* title, DWORD style, DWORD exStyle, int16_t x,
                    int16_t y, int16_t cx, int16_t cy, UINT id) const noexcept
    {
        if (Held())
            Get()->AddControl(className, title, style, exStyle, x, y, cx, cy, id);
    }
    // The template bytes, null when there are none (the error recorded).
    const void* GetTemplate() const noexcept
    {
        const void* bytes = nullptr;
        if (Held())
            Get()->GetTemplate(&bytes);
        return bytes;
    }

private:
    bool Held() const noexcept
    {
        if (Get())
            return true;
        Ko_SetError(E_POINTER, nullptr);
        return false;
    }
};

}  // namespace Ko
