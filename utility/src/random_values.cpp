#include "utility/random_values.h"

#include <cstring>
#include <ctime>
#include <mutex>

namespace {

std::mutex g_randomLock;
unsigned int g_randomState = 1;

}  // namespace

void OSPSeedRandom(unsigned int seed)
{
    std::lock_guard<std::mutex> lock(g_randomLock);
    g_randomState = seed;
}

int OSPRandomNext()
{
    std::lock_guard<std::mutex> lock(g_randomLock);
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int>((g_randomState >> 16) & 0x7FFFu);
}

COSPRandom::COSPRandom()
{
    OSPSeedRandom(static_cast<unsigned int>(std::time(nullptr)));
}

double OSPRandomValue(double a, double b)
{
    double r = OSPRandomNext();
    return a + r / OSP_RAND_MAX * (b - a);
}

UINT OSPRandomInteger(UINT a, UINT b)
{
    return static_cast<UINT>(OSPRandomValue(a, b) + 0.5);
}

char OSPRandomCharacter(BOOL upperOnly)
{
    // Truncation: the last character of each range comes only from the
    // generator's maximum.
    if (OSPRandomValue(0, 1) >= 0.5)
        return static_cast<char>(OSPRandomValue('0', '9'));
    if (!upperOnly && OSPRandomValue(0, 1) >= 0.5)
        return static_cast<char>(OSPRandomValue('a', 'z'));
    return static_cast<char>(OSPRandomValue('A', 'Z'));
}

char OSPRandomCharacterFrom(const char* text)
{
    size_t length = text ? std::strlen(text) : 0;
    if (length == 0)
        return OSPRandomCharacter(TRUE);
    if (length == 1)
        return text[0];
    return text[OSPRandomInteger(0, static_cast<UINT>(length - 1))];
}
