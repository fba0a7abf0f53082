// Random numbers and characters from a small process-wide generator with the
// classic C run-time contract: seeded from the time, values 0..32767. It is
// for picking sample characters and identifiers, never for secrets.
#pragma once

#include "platform/afx.h"

constexpr int OSP_RAND_MAX = 32767;

// The run-time generator: reseeding restarts its sequence.
void OSPSeedRandom(unsigned int seed);
// The generator's next value, 0..OSP_RAND_MAX.
int OSPRandomNext();

// Constructing one seeds the generator with the current time in seconds.
class COSPRandom {
public:
    COSPRandom();
};

// a + r / 32767 * (b - a), r being the generator's next value.
double OSPRandomValue(double a, double b);
// OSPRandomValue(a, b) + 0.5, truncated: a and b come half as often as the
// values between them.
UINT OSPRandomInteger(UINT a, UINT b);
// Half the time a digit; otherwise a letter, upper case only when asked.
char OSPRandomCharacter(BOOL upperOnly);
// One character of the text; OSPRandomCharacter(TRUE) for an empty text.
char OSPRandomCharacterFrom(const char* text);
