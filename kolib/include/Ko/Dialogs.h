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

// The library's DICOM dialogs: the server manager and the pages it hosts,
// which also run on their own, and the tag and UID pickers. Each is made by
// Ko_CreateDialog with its interface identifier (Ko/DialogObjects.h).
#include "Ko/DialogObjects.h"
#include "Ko/String.h"

namespace Ko {
struct IPropertySet;
}  // namespace Ko

namespace Ko::Dialogs {

// The page protocol of the server manager: a page asks its parent for
// another page with this record as WM_NOTIFY's lParam (code PageNotificationCode);
// the parent answers 1 when it took the request, 0 (or nothing) otherwise,
// and the page then opens the other dialog itself. The parent sends the
// same record, with a zero page and no object, to the page it shows
// (an activation notice); pages reload their content on it.
inline constexpr UINT PageNotificationCode = 0xA100;
struct PageNotification {
    NMHDR header;
    GUID page;
    IUnknown* object;  // not add-referenced by the sender; may be null
};
static_assert(sizeof(PageNotification) == 48, "NMHDR, a GUID and a pointer");

// Page 0..4 of the server manager; the object each request carries.
inline constexpr GUID ServerListPage = {0x7625A52D, 0xA60F, 0x4709, {0xAC, 0xC6, 0x00, 0x72, 0xC4, 0x79, 0x28, 0xF4}};
// IServer to edit; null for a new server.
inline constexpr GUID ServerEditorPage = {0x8644C6BF, 0x73C4, 0x41CA, {0x95, 0xA7, 0x7A, 0x44, 0x29, 0x89, 0xBB, 0x2F}};
inline constexpr GUID CertificatesPage = {0xE9AEBC5A, 0x507F, 0x4B39, {0xA0, 0xAA, 0x11, 0x85, 0x28, 0x87, 0xE0, 0xD3}};
// The profile's IPropertySet.
inline constexpr GUID ServiceProfilePage = {0x98057FA5, 0x4DE5, 0x453A, {0x9E, 0x9F, 0x8A, 0x53, 0x10, 0xC4, 0xDA, 0x1D}};
// The abstract syntax entry's IPropertySet.
inline constexpr GUID AbstractSyntaxPage = {0xF6ED5F40, 0x00D3, 0x4780, {0x81, 0x0E, 0xA8, 0x93, 0x53, 0xF2, 0x69, 0xC2}};

// The five-page server manager. SetServer makes a server definition over
// the settings given (shared, not copied; Ko_CreateDicomServer's result);
// set before ShowModal it opens on the editor. GetServer: the held
// definition's settings, add-referenced, or null (E_POINTER recorded) and S_OK.
struct IDicomServerDialog : IDialog {
    static constexpr GUID IID = {0x19AAF32A, 0x9B7A, 0x4177, {0x8E, 0xBF, 0xF5, 0x7E, 0x86, 0xFE, 0x3F, 0x91}};
    using BaseInterface = IDialog;

    virtual HRESULT SetServer(IPropertySet* settings) = 0;
    virtual HRESULT GetServer(IPropertySet** out) = 0;

protected:
    ~IDicomServerDialog() = default;
};

// The server list; after IDOK GetServer answers the chosen definition.
struct ISelectDicomServerDialog : IDicomServerDialog {
    static constexpr GUID IID = {0x0E8371C1, 0x1F6B, 0x4510, {0x87, 0x53, 0x74, 0xA9, 0x52, 0xEE, 0xAA, 0x1D}};
    using BaseInterface = IDicomServerDialog;

protected:
    ~ISelectDicomServerDialog() = default;
};

// One server definition; after IDOK GetServer answers the rebuilt settings.
struct IEditDicomServerDialog : IDicomServerDialog {
    static constexpr GUID IID = {0xE155B3AE, 0xF087, 0x494C, {0x91, 0x0C, 0x6D, 0xA7, 0xD2, 0x50, 0xC3, 0x68}};
    using BaseInterface = IDicomServerDialog;

protected:
    ~IEditDicomServerDialog() = default;
};

// The library's certificate store ("SSL Certificates"); ends with IDCANCEL.
struct IManageCertificatesDialog : IDialog {
    static constexpr GUID IID = {0x34F44983, 0xEF71, 0x4FB0, {0x8A, 0x08, 0xBC, 0x7C, 0x22, 0xD1, 0x99, 0x45}};
    using BaseInterface = IDialog;

protected:
    ~IManageCertificatesDialog() = default;
};

// An association profile, edited in place.
struct IEditDicomServiceProfileDialog : IDialog {
    static constexpr GUID IID = {0xCDAA707D, 0x9FE3, 0x4DF9, {0x96, 0x4A, 0xC2, 0x19, 0x92, 0x63, 0x70, 0x12}};
    using BaseInterface = IDialog;

    virtual HRESULT SetPropertySet(IPropertySet* profile) = 0;
    virtual HRESULT GetPropertySet(IPropertySet** out) = 0;

protected:
    ~IEditDicomServiceProfileDialog() = default;
};

// One abstract syntax entry of a profile, edited in place.
struct IEditDicomServiceAbstractSyntaxDialog : IDialog {
    static constexpr GUID IID = {0xD4F3DAD7, 0x83C5, 0x4387, {0xB1, 0xD0, 0xFF, 0xB1, 0x06, 0x24, 0x1D, 0x4C}};
    using BaseInterface = IDialog;

    virtual HRESULT SetPropertySet(IPropertySet* entry) = 0;
    virtual HRESULT GetPropertySet(IPropertySet** out) = 0;

protected:
    ~IEditDicomServiceAbstractSyntaxDialog() = default;
};

// Tags of the tag dictionary (group << 16 | element).
struct IBrowseDicomTagsDialog : IDialog {
    static constexpr GUID IID = {0x1E8CECEB, 0x1B7C, 0x4282, {0xB3, 0x04, 0xA9, 0x35, 0xF0, 0x1A, 0x7F, 0x6B}};
    using BaseInterface = IDialog;

    // Takes effect when the window is made.
    virtual HRESULT SetSingleSelection(BOOL single) = 0;
    // Never listed, whatever the filter.
    virtual HRESULT ExcludeTag(uint32_t tag) = 0;
    // The tags of the last successful OK, top-down.
    virtual UINT GetSelectedCount() = 0;
    // The first min(count, capacity); E_INVALIDARG for no array or capacity 0.
    virtual HRESULT GetSelectedTags(uint32_t* tags, UINT capacity) = 0;

protected:
    ~IBrowseDicomTagsDialog() = default;
};

// One UID of the UID dictionary.
struct IBrowseDicomUidsDialog : IDialog {
    static constexpr GUID IID = {0xF13686F3, 0xB11F, 0x4534, {0xA0, 0x76, 0x53, 0x1F, 0x42, 0x1D, 0x91, 0x6D}};
    using BaseInterface = IDialog;

    virtual HRESULT Reserved1(uint32_t value) = 0;  // S_OK, nothing changes
    virtual HRESULT Reserved2(uint32_t value) = 0;  // S_OK, nothing changes
    virtual HRESULT ExcludeUid(KoString* uid) = 0;  // the dialog keeps its own copy
    // A shared reference to the chosen UID, null before a successful OK.
    virtual HRESULT GetSelectedUid(KoString** out) = 0;

protected:
    ~IBrowseDicomUidsDialog() = default;
};

}  // namespace Ko::Dialogs
