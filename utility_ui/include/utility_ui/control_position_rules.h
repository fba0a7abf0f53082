// Rule bits of the control position manager and the arithmetic that places
// one control by one entry's rules, kept apart from the windows so that the
// rules can be checked on plain rectangles.
#pragma once

#include <cstdint>

#include "platform/geometry.h"

constexpr uint64_t OWPCPM_KEEP_SIZE = 0x1;
constexpr uint64_t OWPCPM_RIGHT_TO_REF_LEFT = 0x2;
constexpr uint64_t OWPCPM_LEFT_TO_REF_RIGHT = 0x4;
constexpr uint64_t OWPCPM_BOTTOM_TO_REF_TOP = 0x8;
constexpr uint64_t OWPCPM_TOP_TO_REF_BOTTOM = 0x10;
constexpr uint64_t OWPCPM_CENTER_X_ON_REF = 0x20;
constexpr uint64_t OWPCPM_CENTER_Y_ON_REF = 0x40;
constexpr uint64_t OWPCPM_LEFT_WITH_REF_LEFT = 0x80;
constexpr uint64_t OWPCPM_RIGHT_WITH_REF_RIGHT = 0x100;
constexpr uint64_t OWPCPM_TOP_WITH_REF_TOP = 0x200;
constexpr uint64_t OWPCPM_BOTTOM_WITH_REF_BOTTOM = 0x400;
constexpr uint64_t OWPCPM_LEFT = 0x10000;
constexpr uint64_t OWPCPM_RIGHT = 0x20000;
constexpr uint64_t OWPCPM_TOP = 0x40000;
constexpr uint64_t OWPCPM_BOTTOM = 0x80000;
constexpr uint64_t OWPCPM_CENTER_X = 0x100000;
constexpr uint64_t OWPCPM_CENTER_Y = 0x200000;
constexpr uint64_t OWPCPM_LEFT_PROPORTIONAL = 0x400000;
constexpr uint64_t OWPCPM_RIGHT_PROPORTIONAL = 0x800000;
constexpr uint64_t OWPCPM_TOP_PROPORTIONAL = 0x1000000;
constexpr uint64_t OWPCPM_BOTTOM_PROPORTIONAL = 0x2000000;
constexpr uint64_t OWPCPM_FIXED_WIDTH = 0x4000000;
constexpr uint64_t OWPCPM_FIXED_HEIGHT = 0x8000000;
constexpr uint64_t OWPCPM_LEFT_AT_MIDDLE = 0x10000000;
constexpr uint64_t OWPCPM_RIGHT_AT_MIDDLE = 0x20000000;
constexpr uint64_t OWPCPM_TOP_AT_MIDDLE = 0x40000000;
constexpr uint64_t OWPCPM_BOTTOM_AT_MIDDLE = 0x80000000;

// The new rectangle of a control: `current` is its rectangle in the parent's
// client coordinates, `width`/`height` the parent's client size, `reference`
// the reference control's rectangle there (null when the entry has none or
// it no longer exists). Only the low 32 bits of the offset count.
CRect OWPApplyControlPositionRules(uint64_t flags, int64_t offset, double factor, int width, int height,
                                   const CRect& current, const CRect* reference);
