// Helpers of the variant, property and registry key tests.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Ko.h"

namespace kotest {

inline KoString* MakeString(const std::string& text)
{
    KoString* string = nullptr;
    EXPECT_EQ(Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &string), S_OK);
    return string;
}

// A String variant owning a new string of the text.
inline Ko::Variant StringVariant(const std::string& text)
{
    Ko::Variant variant;
    KoString* string = MakeString(text);
    Ko_InitVariantFromString(&variant, string);
    Ko_FreeString(string);
    return variant;
}

inline std::string Text(const KoString* string)
{
    return string ? std::string(string->data, string->length) : std::string("<null>");
}

inline HRESULT RecordedCode()
{
    Ko::Error error;
    return !error ? S_OK : error->GetCode();
}

inline LONG StrongCount(const void* object)
{
    return *reinterpret_cast<const LONG*>(static_cast<const char*>(object) - 8);
}

// A borrowed name for one call.
struct Name {
    KoString header{};
    KoString* string = nullptr;
    explicit Name(const char* text)
    {
        Ko_CreateStringReference(text, static_cast<UINT>(std::strlen(text)), &header, &string);
    }
};

}  // namespace kotest
