// Helpers of the JSON tests: parsing and writing through the exports, and
// the thread's recorded error.
#pragma once

#include <string>

#include "Ko/Ko.h"

namespace jsontest {

struct ReadResult {
    HRESULT result;
    Ko::Json::Value value;
};

inline ReadResult Read(const std::string& text)
{
    ReadResult read{E_FAIL, {}};
    Ko::String string(text);
    read.result = Ko_ReadJsonValue(string.Get(), read.value.ReleaseAndGetAddressOf());
    return read;
}

inline std::string Write(Ko::Json::IValue* value, bool indent = false)
{
    Ko::Buffer text;
    if (FAILED(Ko_WriteJsonValue(value, indent, text.ReleaseAndGetAddressOf())))
        return "<failed>";
    return std::string(reinterpret_cast<const char*>(text.GetData()), text.GetSize());
}

// Parses and writes back compactly; "<null>" when no value results and
// "<error N>" (the recorded code) when parsing fails.
inline std::string RoundTrip(const std::string& text, bool indent = false)
{
    ReadResult read = Read(text);
    if (FAILED(read.result)) {
        Ko::Error error;
        return "<error " + std::to_string(error->GetCode()) + ">";
    }
    if (!read.value)
        return "<null>";
    return Write(read.value.Get(), indent);
}

inline Ko::Json::Value New(Ko::Json::ValueType type)
{
    Ko::Json::Value value;
    Ko_CreateJsonValue(type, value.ReleaseAndGetAddressOf());
    return value;
}

inline Ko::Json::Value Number(double number)
{
    Ko::Json::Value value = New(Ko::Json::ValueTypeNumber);
    value.SetNumber(number);
    return value;
}

inline Ko::Json::Value Text(const char* text)
{
    Ko::Json::Value value = New(Ko::Json::ValueTypeString);
    value.SetString(text);
    return value;
}

inline HRESULT RecordedCode()
{
    Ko::Error error;
    return !error ? S_OK : error->GetCode();
}

}  // namespace jsontest
