// How often each value occurs in the red, green and blue channels of an
// image; a grey image counts each value in all three.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;

class COIPHistogram {
public:
    COIPHistogram() = default;
    ~COIPHistogram();
    COIPHistogram(const COIPHistogram&) = delete;
    COIPHistogram& operator=(const COIPHistogram&) = delete;

    void Clear();
    BOOL EnsureSize(unsigned highestIndex);
    BOOL AddRed(unsigned index, int amount);
    BOOL AddGreen(unsigned index, int amount);
    BOOL AddBlue(unsigned index, int amount);
    int GetRed(unsigned index) const;
    int GetGreen(unsigned index) const;
    int GetBlue(unsigned index) const;
    int GetMaximum(const int* counts, unsigned first, unsigned last) const;
    // Counts are added to what the record holds.
    BOOL BuildFromImage(const COIPImage* image, OSPPositionCallback progress);
    BOOL BuildFromImageRect(const COIPImage* image, const RECT* rectangle, OSPPositionCallback progress);
    BOOL BuildFrom16Bit(const uint16_t* samples, unsigned bitsStored, unsigned width, unsigned height,
                        unsigned pitch, OSPPositionCallback progress);

    unsigned GetCount() const { return m_count; }
    const int* GetRedCounts() const { return m_red; }
    const int* GetGreenCounts() const { return m_green; }
    const int* GetBlueCounts() const { return m_blue; }

private:
    BOOL Add(int*& channel, unsigned index, int amount);
    BOOL AddGrey(unsigned value);

    unsigned m_count = 0;
    int* m_red = nullptr;
    int* m_green = nullptr;
    int* m_blue = nullptr;
};
