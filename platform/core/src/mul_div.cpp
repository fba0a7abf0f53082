#include "platform/mul_div.h"

#include <cmath>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    return static_cast<int>(std::llround(static_cast<double>(number) * numerator / denominator));
}
