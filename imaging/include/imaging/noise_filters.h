// Rank-order noise filters for 24-bit and 8-bit grey images: the median of
// a window, despeckle (outliers of the window's central band take the median
// of their five-point cross) and the fast five-point cross median.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_types.h"
#include "utility/status_model.h"

class COIPImage;
class COIPKernel;

// The samples of one neighbourhood; one window per image column, so that
// parallel column work never shares one.
class COIPSampleWindow {
public:
    void Clear() { samples.clear(); sorted = false; }
    void Append(int32_t value)
    {
        samples.push_back(value);
        sorted = false;
    }
    void Sort();
    // trunc(n × (1 − fraction)) / 2 = d samples are cut at each end; the
    // value must lie between what remains.
    bool IsWithinCentralBand(int32_t value, double fraction);

    std::vector<int32_t> samples;
    bool sorted = false;
};

void OIPCreateSampleWindows(std::vector<COIPSampleWindow*>& windows, size_t count, size_t capacity);
void OIPFreeSampleWindows(std::vector<COIPSampleWindow*>& windows);

// Slots start at 0xFFFFFFFF; afterwards they hold the three smallest values
// offered, ascending. Offered five values, slot 3 is their median.
void OIPKeepThreeSmallest(uint32_t value, uint32_t& slot1, uint32_t& slot2, uint32_t& slot3);
void OIPClampPoint(int width, int height, int& x, int& y);

int32_t OIPMedianSample8(COIPSampleWindow& window, const COIPKernel& kernel, const BYTE* pixels, int x, int y,
                         int width, int height, int stride, int bytesPerPixel, int channel);
int32_t OIPDespeckleSample8(COIPSampleWindow& window, const COIPKernel& kernel, const BYTE* pixels, int x, int y,
                            int width, int height, int stride, int bytesPerPixel, int channel);

COIPImage* OIPMedian(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress);
COIPImage* OIPDespeckle(const COIPImage* image, const COIPKernel* kernel, OSPPositionCallback progress);
COIPImage* OIPFastNoiseRemoval(const COIPImage* image, OSPPositionCallback progress);
