// The colour scheme box of the label property dialogs: its three rows, the
// stored scheme each row stands for, and the box that refuses watermarks on
// an image that cannot carry them.
#pragma once

#include <cstdint>

constexpr int kComboColor = 0;
constexpr int kComboWatermark = 1;
constexpr int kComboXor = 2;

// The row showing a stored scheme; every scheme other than colour and Xor
// shows as the watermark row.
int SchemeComboRow(uint32_t scheme);
// The stored scheme a row stands for.
uint32_t SchemeOfComboRow(int row);
// Tells the user that watermarks need a grey-scale or 24-bit image; the
// caption is translated here.
void WarnWatermarksNotAvailable(const char* caption);
