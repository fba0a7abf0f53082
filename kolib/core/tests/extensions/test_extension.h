// The interface of the objects the test extensions create.
#pragma once

#include "Ko/Unknown.h"

namespace kotest {

struct ITestValue : IUnknown {
    static constexpr GUID IID = {0x6A1F2C3D, 0x4B5E, 0x4F60, {0x91, 0x82, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8}};
    using BaseInterface = IUnknown;

    // The extension's value; its own class adds 100.
    virtual int Value() = 0;

protected:
    ~ITestValue() = default;
};

// Class identifiers the test extensions report: their own class, then the
// class every test extension registers.
inline constexpr GUID kOwnClassId = {0x6A1F2C3D, 0x4B5E, 0x4F60, {0x91, 0x82, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
inline constexpr GUID kSharedClassId = {0x6A1F2C3D, 0x4B5E, 0x4F60, {0x91, 0x82, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
inline constexpr char kSharedClassName[] = "Test.Shared";

}  // namespace kotest
