// How many teeth two selections share: the rules and layouts match an image
// to a tooth restriction by any tooth in common.
#pragma once

#include <cstdint>

// Positions set in both adult masks (0-31) plus those set in both deciduous
// masks (0-19); bits beyond those positions are not teeth and never count.
int OSPCountCommonTeeth(uint64_t adultA, uint64_t adultB, uint64_t deciduousA, uint64_t deciduousB);
