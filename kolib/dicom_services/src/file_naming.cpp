#include "file_naming.h"

#include "Ko/Identifiers.h"
#include "kocore/error.h"
#include "kocore/strings.h"

namespace Vu::Dicom::Services {

bool IsPlainUid(std::string_view text) noexcept
{
    if (text.empty() || text.size() > 64)
        return false;
    for (const char c : text)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return false;
    return true;
}

std::string InstanceFileStem(const Vu::Dicom::Dataset& dataset)
{
    for (const std::uint32_t tag : {0x00080018u, 0x00001000u, 0x00001001u}) {
        const Vu::Dicom::Element* element = dataset.FindElement(tag);
        if (!element || element->Value().span<std::string>().empty())
            continue;
        std::string_view text = element->Value().span<std::string>()[0];
        while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
            text.remove_suffix(1);
        if (!text.empty())
            return IsPlainUid(text) ? std::string(text) : std::string();
    }
    return {};
}

std::string NewUniqueStem()
{
    Vu::StringHolder id;
    const HRESULT made = Ko_MakeUniqueId(id.ReleaseAndGetAddressOf());
    if (FAILED(made) || !id.Get())
        ko::throw_system_error(FAILED(made) ? made : E_FAIL);
    return std::string(id.View());
}

std::string NormalisedExtension(std::string_view text)
{
    if (text.empty())
        return ".dic";
    if (text.front() != '.')
        return "." + std::string(text);
    return std::string(text);
}

}  // namespace Vu::Dicom::Services
