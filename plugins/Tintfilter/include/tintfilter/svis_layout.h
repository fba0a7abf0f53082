// Where the vendor SDK keeps each field of its image record (the SVIS
// image) on this build: the one place that knows the layout, shared by the
// binding and the tests' stand-in for the SDK. On a 64-bit build the sample
// buffer at 0x1944 is an 8-byte pointer, so every field after it lies 4
// bytes further on than in the 32-bit record; a real SDK with another layout
// changes only this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tintfilter::svis {

// Every later field moves by this much.
inline constexpr size_t kPointerGrowth = sizeof(void*) - 4;
constexpr size_t After(size_t offset32) { return offset32 + kPointerGrowth; }

// Read by the binding.
inline constexpr size_t kWidth = 0x1934;
inline constexpr size_t kHeight = 0x1938;
inline constexpr size_t kPlanes = 0x193C;
inline constexpr size_t kBitsPerSample = 0x1940;
inline constexpr size_t kSampleBuffer = 0x1944;  // uint16_t*, rows of width samples

// Written by the binding after a conversion.
inline constexpr size_t kKindCode = 0x145C;
inline constexpr size_t kFlag1564 = 0x1564;
inline constexpr size_t kManufacturer = 0x15A8;  // 65
inline constexpr size_t kModel = 0x15E9;         // 65
inline constexpr size_t kSerial = 0x162A;        // 65
inline constexpr size_t kSdkName = 0x166B;       // 17
inline constexpr size_t kSdkVersion = 0x167C;    // 65
inline constexpr size_t kOne17C0 = 0x17C0;
inline constexpr size_t kSdkName2 = 0x1909;     // 17
inline constexpr size_t kSdkVersion2 = 0x191A;  // 17
inline constexpr size_t kKindCode2 = 0x192C;
inline constexpr size_t kOne1930 = 0x1930;
inline constexpr size_t kFlag1948 = After(0x1948);
inline constexpr size_t kResolution = After(0x41E8);  // four doubles: x, y, x, y pixels per millimetre
inline constexpr size_t kMinusOne4208 = After(0x4208);
inline constexpr size_t kTransferCurve = After(0x420C);  // 17
inline constexpr size_t kAllOnes421E = After(0x421E);    // 2 bytes
inline constexpr size_t kFloat4220 = After(0x4220);
inline constexpr size_t kOne4224 = After(0x4224);
inline constexpr size_t kManufacturer2 = After(0x422C);  // 65
inline constexpr size_t kModel2 = After(0x426D);         // 65
inline constexpr size_t kSerial2 = After(0x42AE);        // 17
inline constexpr size_t kTwo42C0 = After(0x42C0);
inline constexpr size_t kFlag42C8 = After(0x42C8);
inline constexpr size_t kZero42CC = After(0x42CC);
inline constexpr size_t kOne4368 = After(0x4368);

inline constexpr size_t kLongText = 65;
inline constexpr size_t kShortText = 17;
// The bytes of the record the binding touches; the SDK's record is at least this long.
inline constexpr size_t kRecordBytes = After(0x4368) + 4;

template <typename T>
T Get(const void* record, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

template <typename T>
void Put(void* record, size_t offset, T value)
{
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

// The text, cut to size - 1 bytes and zero-terminated, the rest of the field zero.
inline void PutText(void* record, size_t offset, size_t size, const char* text)
{
    unsigned char* field = static_cast<unsigned char*>(record) + offset;
    std::memset(field, 0, size);
    const size_t length = text ? std::strlen(text) : 0;
    std::memcpy(field, text, length < size - 1 ? length : size - 1);
}

}  // namespace tintfilter::svis
