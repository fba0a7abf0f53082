// Lets tests see the bytes of a library string or buffer at the moment they
// are wiped, just before the memory is freed (the only point at which the
// wipe can be observed). Null, and never set, in the library itself.
#pragma once

#include <cstddef>

namespace Vu {

using WipeObserver = void (*)(const void* bytes, std::size_t count);

void SetWipeObserver(WipeObserver observer) noexcept;
void NotifyWiped(const void* bytes, std::size_t count) noexcept;

}  // namespace Vu
