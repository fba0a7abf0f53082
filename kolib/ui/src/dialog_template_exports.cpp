// Ko_CreateDialogTemplate and Ko_LoadDialogTemplate.
#include <QtCore/QString>

#include "dialog_template.h"
#include "platform/dialog_template.h"
#include "platform/resources.h"
#include "platform/win_error.h"

namespace {

constexpr const char* kDialogResourceType = "RT_DIALOG";

// The resource's bytes: a number below 0x10000 names it by identifier,
// anything else is a UTF-16 name.
std::optional<std::span<const unsigned char>> FindDialogResource(const char16_t* name)
{
    const auto value = reinterpret_cast<uintptr_t>(name);
    if (value < 0x10000)
        return qm::platform::FindResourceInAnyModule(kDialogResourceType, static_cast<UINT>(value));
    const QByteArray text = QString::fromUtf16(name).toUtf8();
    return qm::platform::FindNamedResource(kDialogResourceType, text.constData());
}

}  // namespace

KO_API HRESULT Ko_CreateDialogTemplate(const char16_t* title, DWORD style, DWORD exStyle, HFONT font, int16_t x,
                                       int16_t y, int16_t cx, int16_t cy, Ko::IDialogTemplate** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = Vu::DialogTemplateImpl::Create(title, style, exStyle, font, x, y, cx, cy);
    return *out ? S_OK : Vu::SetError(E_OUTOFMEMORY);
}

KO_API HRESULT Ko_LoadDialogTemplate(HINSTANCE, const char16_t* name, Ko::IDialogTemplate** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    const auto bytes = FindDialogResource(name);
    if (!bytes)
        return Vu::SetError(HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND));
    if (bytes->empty())
        return Vu::SetError(HRESULT_FROM_WIN32(ERROR_RESOURCE_DATA_NOT_FOUND));
    // A classic template would be misread by the style accessors and by
    // AddControl, and a damaged one by the dialog manager: only a whole
    // extended template is taken.
    if (!qm::platform::ReadDialogTemplateEx(std::span<const uint8_t>(bytes->data(), bytes->size())))
        return Vu::SetError(E_INVALIDARG);
    *out = Vu::DialogTemplateImpl::Copy(std::span<const uint8_t>(bytes->data(), bytes->size()));
    return *out ? S_OK : Vu::SetError(E_OUTOFMEMORY);
}
