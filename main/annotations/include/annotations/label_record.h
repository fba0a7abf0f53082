// The stored form every label starts with, the kind bits and the signatures
// of the label records. Records are little-endian and unpadded.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kLabelCommonSignature = 0xAEBE0000u;
constexpr uint32_t kLabelRecordVersion = 0x00020000u;
constexpr uint32_t kLabelBlobSignature = 0x87345634u;

// Kind bits: the common record's kind field, also the hidden-kinds mask.
enum : uint32_t {
    kLabelKindText = 1,
    kLabelKindEllipse = 2,
    kLabelKindRectangle = 4,
    kLabelKindArrow = 8,
    kLabelKindPencil = 16,
    kLabelKindGraphic = 32,
    kLabelKindMeasurement = 64,
    kLabelKindTimeDate = 128,
    kLabelKindLine = 256,
    kLabelKindCallout = 512,
    kLabelKindPredefinedText = 1024,
    kLabelKindAngle = 2048,
    kLabelKindImplant = 4096,
    kLabelKindBisectingLine = 8192,
    kLabelKindFourPointBisection = 0x4000,
    kLabelKindRelativeAngle = 0x8000,
};

// Whether a value is one of the sixteen kind bits.
bool IsLabelKindBit(uint32_t kind);

// Colour schemes of the common record.
enum : uint32_t { kLabelSchemeColor = 0, kLabelSchemeXor = 1, kLabelSchemeWatermark = 3 };

// Handle codes of the hit tests.
enum : uint32_t {
    kLabelHandleTopLeft = 0x1000000u,
    kLabelHandleTopRight = 0x10000u,
    kLabelHandleBottomRight = 0x100u,
    kLabelHandleBottomLeft = 1u,
};

#pragma pack(push, 1)
struct LabelCommonRecord {
    uint32_t signature;
    uint32_t version;
    int32_t x;
    int32_t y;
    uint32_t kind;
    uint32_t colorScheme;
    int32_t watermarkLevel;
    uint32_t color;
    uint32_t penSize;
    uint32_t freeze;
    uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(LabelCommonRecord) == 44);
static_assert(offsetof(LabelCommonRecord, colorScheme) == 20);
static_assert(offsetof(LabelCommonRecord, reserved) == 40);

// Built-in common defaults shared by the line, pencil and ellipse kinds.
constexpr LabelCommonRecord MakeBuiltInCommonDefaults(uint32_t kind)
{
    return LabelCommonRecord{kLabelCommonSignature, kLabelRecordVersion, 0, 0, kind, kLabelSchemeColor, -25,
                             0x00FF0000u, 4, 0, 0};
}
