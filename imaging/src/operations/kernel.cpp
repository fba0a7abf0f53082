/*
 * Holds a grid of filter weights, row by row in one array, with a scale factor beside it. Each Set
 * function first calls Create, which replaces the array, then fills in the weights and sets scale
 * last. Smoothing, sharpening and Gaussian kernels take 1 / sum as scale, so that the scaled
 * weights add up to 1. Width and height are always odd after Create, which gives the grid a true
 * center.
 */
#include "imaging/kernel.h"

#include <cmath>
#include <new>

// SetIdentity reaches Free, which deletes values, so that pointer must be null before this body
// runs.
COIPKernel::COIPKernel()
{
    SetIdentity(3);
}

COIPKernel::~COIPKernel()
{
    Free();
}

void COIPKernel::Free()
{
    delete[] values;
    values = nullptr;
    scale = 0;
    height = width = halfHeight = halfWidth = 0;
}

// Drops the old weights first, so a failed call leaves an empty kernel. Sizes are rounded up to
// odd: 0 becomes 1 and 4 becomes 5.
bool COIPKernel::Create(uint32_t newWidth, uint32_t newHeight)
{
    Free();
    const auto odd = [](uint32_t size) -> uint64_t {
        if (size == 0)
            return 1;
        return size % 2 == 0 ? uint64_t(size) + 1 : size;
    };
    const uint64_t w = odd(newWidth);
    const uint64_t h = odd(newHeight);
    // The product is formed in 64 bits, so the limit is tested before anything can wrap.
    if (w * h >= (uint64_t(1) << 29))
        return false;
    values = new (std::nothrow) double[w * h];
    if (values == nullptr)
        return false;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    halfWidth = width / 2;
    halfHeight = height / 2;
    Clear();
    return true;
}

void COIPKernel::Clear()
{
    for (size_t i = 0; values != nullptr && i < size_t(width) * height; ++i)
        values[i] = 0;
    // Scale is 0 after Create too, so a Set function has to assign it afterwards.
    scale = 0;
}

bool COIPKernel::SetIdentity(uint32_t newWidth, uint32_t newHeight)
{
    if (!Create(newWidth, newHeight))
        return false;
    SetCenter(1.0);
    scale = 1.0;
    return true;
}

void COIPKernel::SetCenter(double value)
{
    if (values == nullptr || width == 0 || height == 0)
        return;
    values[size_t(halfHeight) * width + halfWidth] = value;
}

double COIPKernel::GetSum() const
{
    double sum = 0;
    for (size_t i = 0; values != nullptr && i < size_t(width) * height; ++i)
        sum += values[i];
    return sum;
}

void COIPKernel::Fill(double value)
{
    for (size_t i = 0; values != nullptr && i < size_t(width) * height; ++i)
        values[i] = value;
}

double COIPKernel::GetDistanceFromCenter(uint32_t column, uint32_t row) const
{
    const double dr = double(row) - double(halfHeight);
    const double dc = double(column) - double(halfWidth);
    return std::sqrt(dr * dr + dc * dc);
}

void COIPKernel::FillInverseDistance(double factor)
{
    if (values == nullptr)
        return;
    // The center is at distance 0 and gets 0 instead of a division by it.
    for (uint32_t row = 0; row < height; ++row)
        for (uint32_t column = 0; column < width; ++column)
            values[size_t(row) * width + column] =
                (row == halfHeight && column == halfWidth) ? 0.0 : factor / GetDistanceFromCenter(column, row);
}

bool COIPKernel::SetLaplace(uint32_t newWidth, uint32_t newHeight, double strength)
{
    if (!Create(newWidth, newHeight))
        return false;
    const double v = strength != 0 ? strength / (double(width) * height - 1) : 1.0;
    scale = 1.0;
    FillInverseDistance(-v);
    // The center is still 0, so the sum covers only its neighbours, and the weights then total 0.
    // A 3 by 3 kernel with strength 8 has -1 at the sides, about -0.707 at the corners and 6.828
    // in the center.
    SetCenter(-GetSum());
    return true;
}

bool COIPKernel::SetSmooth(uint32_t newWidth, uint32_t newHeight, uint32_t percent)
{
    if (!Create(newWidth, newHeight))
        return false;
    const double d = percent / 100.0;
    Fill(d);
    // At 50 percent, a 3 by 3 kernel has neighbours of 0.5, a center of 5.5 and a sum of 9.5. At
    // 100 percent all nine weights are 1, a plain average.
    SetCenter(1 + double(width) * height * (1 - d));
    const double sum = GetSum();
    scale = sum != 0 ? 1.0 / sum : 0.0;
    return true;
}

bool COIPKernel::SetSharpen(uint32_t newWidth, uint32_t newHeight, uint32_t percent)
{
    if (!Create(newWidth, newHeight))
        return false;
    const double p = percent / 100.0;
    FillInverseDistance(-(1 + p));
    const double S = GetSum();
    // S is negative, so the center is positive. At 0 percent in 3 by 3, S is -6.828, the center
    // 13.657 and scale about 0.146.
    SetCenter(2.0 / std::pow(2.0, p) * -S);
    const double sum = GetSum();
    scale = sum != 0 ? 1.0 / sum : 0.0;
    return true;
}

bool COIPKernel::SetGaussian(uint32_t newWidth, uint32_t newHeight)
{
    if (!Create(newWidth, newHeight))
        return false;
    const int w = static_cast<int>(newWidth);
    const int h = static_cast<int>(newHeight);
    const double variance = double(w) * double(h);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            const double dx = i - std::floor(w / 2.0);
            const double dy = j - std::floor(h / 2.0);
            // Rows are width apart, the size that Create rounded to odd, not newWidth.
            values[size_t(j) * width + size_t(i)] =
                std::exp(-(dx * dx + dy * dy) / (2 * variance)) / (2 * pi * variance);
        }
    // The grid cuts off the tails of the curve, so the weights do not add up to 1 by themselves.
    const double sum = GetSum();
    scale = sum != 0 ? 1.0 / sum : 0.0;
    return true;
}
