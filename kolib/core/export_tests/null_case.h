// What every null-argument table shares: a case is one export called with one
// required pointer missing, and the check that the call returns its code,
// records it as the thread's error, leaves the caller's out slot alone and
// lets no exception cross the boundary. Each area of the library keeps its
// own table in a null_arguments_<area>_test.cpp beside the core's.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "Ko/Ko.h"

namespace ko_null_arguments {

// What the library would never hand out: tells "untouched" from "nulled".
inline void* const UntouchedSlot = reinterpret_cast<void*>(uintptr_t{0x5A5A5A50});
inline constexpr HRESULT RecordBefore = E_ABORT;

// The call's result with Peers supplying the other arguments; tables of areas
// that need no peers take them and ignore them.
template <typename Peers>
struct NullCaseOf {
    const char* name;
    // out is the caller's interface slot for calls whose missing pointer is
    // another argument; calls whose out is the missing pointer ignore it.
    LONG (*call)(const Peers& peers, void** out);
    LONG expected;
};

template <typename T>
T** As(void** out)
{
    return reinterpret_cast<T**>(out);
}

inline HRESULT RecordedCode()
{
    Ko::Handle<Ko::IError> error;
    if (FAILED(Ko_GetError(error.ReleaseAndGetAddressOf())) || !error)
        return S_OK;
    return error->GetCode();
}

template <typename Peers>
void ExpectCheckedAndRecorded(const Peers& peers, const NullCaseOf<Peers>& c)
{
    SCOPED_TRACE(c.name);
    Ko_SetError(RecordBefore, nullptr);
    void* slot = UntouchedSlot;
    LONG result = 0;
    try {
        result = c.call(peers, &slot);
    } catch (...) {
        ADD_FAILURE() << "an exception escaped the export";
        return;
    }
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(RecordedCode(), c.expected);
    EXPECT_EQ(slot, UntouchedSlot) << "out was written";
}

}  // namespace ko_null_arguments
