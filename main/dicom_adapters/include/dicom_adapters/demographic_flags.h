// The alcohol and smoking flag sets of the extended demographics. Their
// words are stored in the text form and never translated.
#pragma once

#include <cstdint>

#include "platform/afx.h"

constexpr uint32_t kAlcoholStatusActive = 0x1;
constexpr uint32_t kAlcoholStatusQuit = 0x2;
constexpr uint32_t kAlcoholStatusRecovery = 0x4;
constexpr uint32_t kSmokeStatusActive = 0x1;
constexpr uint32_t kSmokeStatusQuit = 0x2;
constexpr uint32_t kSmokeStatusQuitting = 0x4;
// Bits 0 to 11: Other, Beer, WineRed, WineWhite, WineOther, Whisky, Gin,
// Tequila, Vodka, Brandy, Rum, Liqueur.
constexpr uint64_t kAlcoholTypesMask = 0xFFF;

CString AlcoholStatusToText(uint32_t flags, const char* separator);
CString SmokeStatusToText(uint32_t flags, const char* separator);
CString AlcoholTypesToText(uint64_t flags, const char* separator);
uint32_t AlcoholStatusFromText(const char* text, const char* separator);
uint32_t SmokeStatusFromText(const char* text, const char* separator);
uint64_t AlcoholTypesFromText(const char* text, const char* separator);

// Neither "Unspecified" (0) nor "Never" (4) of the Alcohol table.
bool IsDrinker(int alcoholIndex);
// Neither "Unspecified" (0) nor "Never" (3) of the Smokes table.
bool IsSmoker(int smokesIndex);
