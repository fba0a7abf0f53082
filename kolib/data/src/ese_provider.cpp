/*
 * Refuses every request for a provider with E_NOTIMPL, leaving the output pointer untouched.
 */
#include "ese_provider.h"

#include "kocore/error.h"

namespace ko::ese {

HRESULT create_provider(std::string_view, Ko::Data::IProvider**)
{
    return Vu::SetError(E_NOTIMPL);
}

}  // namespace ko::ese
