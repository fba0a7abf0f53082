// Ko::ICloneable answered through an object's own typed Clone.
#pragma once

#include "Ko/Handle.h"
#include "kocore/error.h"

namespace Vu {

// `self.Clone(Typed**)` makes the copy; the copy is then asked for `iid`.
template <class Typed, class Self>
HRESULT CloneAsInterface(Self& self, const GUID& iid, void** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    Ko::Handle<Typed> copy;
    const HRESULT result = self.Clone(copy.ReleaseAndGetAddressOf());
    if (FAILED(result))
        return result;
    if (!copy)
        return SetError(E_NOINTERFACE);
    return copy->QueryInterface(iid, out);
}

}  // namespace Vu
