// Paths held in variants, reached through their interface only.
#include <string>

#include "Ko/Path.h"
#include "kocore/error.h"
#include "variant_ops.h"

namespace Vu::Variants {

HRESULT PathText(Ko::IPath* path, KoString** out) noexcept
{
    *out = nullptr;
    return path ? path->ToString(out) : S_OK;
}

HRESULT PathFromText(std::string_view text, Ko::IPath** out) noexcept
{
    return Guarded([&] {
        const std::string terminated(text);  // the path export reads NUL-terminated text
        return Ko_CreatePath(terminated.c_str(), out);
    });
}

}  // namespace Vu::Variants
