// The process's window system as KoLib reaches it: the UI layer's record
// (platform/window_resolver.h), found in the Qt application's property. The
// library keeps no windows of its own; without the record there are none.
#pragma once

#include <cstddef>

#include "platform/window_resolver.h"

namespace Vu {

// The record the UI layer put up, null when there is none (no Qt
// application, or one made without the UI layer).
const qm::platform::WindowResolver* WindowSystem() noexcept;

// A field of the record, null when there is no record, or the record is too
// small to have the field (made by an older UI layer).
template <class Field>
Field WindowSystemField(Field qm::platform::WindowResolver::*field) noexcept
{
    static const qm::platform::WindowResolver layout{};
    const qm::platform::WindowResolver* record = WindowSystem();
    if (!record)
        return nullptr;
    const size_t end = static_cast<size_t>(reinterpret_cast<const char*>(&(layout.*field)) -
                                           reinterpret_cast<const char*>(&layout)) +
                       sizeof(Field);
    return record->size >= end ? record->*field : nullptr;
}

}  // namespace Vu
