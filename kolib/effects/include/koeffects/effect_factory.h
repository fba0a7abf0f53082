// The process-wide effect factory: the registry of the 22 named effects,
// empty pipelines by name, and the direct operations as its second interface.
#pragma once

#include "Ko/BitmapEffect.h"

namespace Vu {

// Built once on first use, never freed; reference counting does nothing.
Ko::IEffectFactory* GetEffectFactory();

}  // namespace Vu
