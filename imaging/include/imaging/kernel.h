// The weight matrix of the neighbourhood operations: convolutions apply its
// weights, the median and despeckle filters use only its size.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// Keeps a grid of double weights in one heap-style array, stored row after row, with its size in
// public fields beside it. A Create or Set call gives the grid its size, and Weight then reads
// single cells. Copying is deleted, so two kernels never share one values pointer through a copy.
class COIPKernel {
public:
    COIPKernel();
    ~COIPKernel();
    COIPKernel(const COIPKernel&) = delete;
    COIPKernel& operator=(const COIPKernel&) = delete;

    void Free();
    // 0 becomes 1, even sizes the next odd one; all weights 0.
    bool Create(uint32_t width, uint32_t height);
    void Clear();
    bool SetIdentity(uint32_t width, uint32_t height);
    bool SetIdentity(uint32_t size) { return SetIdentity(size, size); }
    void SetCenter(double value);
    double GetSum() const;
    void Fill(double value);
    double GetDistanceFromCenter(uint32_t column, uint32_t row) const;
    void FillInverseDistance(double factor);
    bool SetLaplace(uint32_t width, uint32_t height, double strength);
    bool SetSmooth(uint32_t width, uint32_t height, uint32_t percent);
    bool SetSmooth(uint32_t size, uint32_t percent) { return SetSmooth(size, size, percent); }
    bool SetSharpen(uint32_t width, uint32_t height, uint32_t percent);
    bool SetSharpen(uint32_t size, uint32_t percent) { return SetSharpen(size, size, percent); }
    bool SetGaussian(uint32_t width, uint32_t height);
    bool SetGaussian(uint32_t size) { return SetGaussian(size, size); }

    // Row comes first here, though GetDistanceFromCenter takes the column first. Nothing is
    // checked: values must be non-null and both indices in range. In a 5-wide kernel, row 2,
    // column 3 is element 13.
    double Weight(uint32_t row, uint32_t column) const { return values[size_t(row) * width + column]; }

    double* values = nullptr;
    double scale = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    uint32_t halfHeight = 0;
    uint32_t halfWidth = 0;
};
