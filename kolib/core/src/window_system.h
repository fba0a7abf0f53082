// The process's window system as KoLib reaches it: the UI layer's record
// (platform/window_resolver.h), found in the Qt application's property. The
// library keeps no windows of its own; without the record there are none.
// Fields are read through Ko::WindowSystemField (Ko/Window.h), which checks
// the record's size first.
#pragma once

#include "Ko/Window.h"

namespace Vu {

// The record the UI layer put up, null when there is none (no Qt
// application, or one made without the UI layer). The first look at a
// record on the UI thread registers the library's window classes with it
// (RegisterWindowClasses), so they are there whether or not the library's
// initialisation came after the application.
const qm::platform::WindowResolver* WindowSystem() noexcept;
// Lets the next look register the classes again (tests that unregistered
// them).
void ForgetWindowClassRegistration() noexcept;

}  // namespace Vu
