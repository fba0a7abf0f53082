// The graphics start-up of the library and the shared drawing, text and
// imaging factories. All three are shares of one per-process Qt GUI context:
// the context is created on demand (or the host's GUI application is used) and
// ends with the last reference to it.
#pragma once

#include "Ko/Handle.h"

namespace Vu::Graphics {

// Common controls (nothing to do here), then the drawing, text and imaging
// factories, each released before it is made again, then the window classes.
// 0, or the HRESULT of the first step that failed (factories made before it
// stay in place).
HRESULT Startup() noexcept;

// Releases and forgets the three factories, in that order.
void ReleaseFactories() noexcept;

// The shared factories; empty before the start-up and after their release.
// Holding one keeps the GUI context alive.
Ko::Handle<IUnknown> DrawingFactory() noexcept;
Ko::Handle<IUnknown> TextFactory() noexcept;
Ko::Handle<IUnknown> ImagingFactory() noexcept;

// Whether a GUI context of the library exists at the moment.
bool ContextExists() noexcept;

}  // namespace Vu::Graphics
