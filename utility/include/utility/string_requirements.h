// String requirements: the length rule and character classes a text must meet
// to be accepted in one input field (the patient ID rules), with the check and
// the description shown to the user.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/afx.h"

// Stored byte for byte in the owners' files.
struct tagOSPStringRequirements {
    enum LengthRule : int32_t { Exactly = 0, AtLeast = 1, AtMost = 2 };
    enum Allowed : int32_t {
        LowerCase = 0x01,
        UpperCase = 0x02,
        Digits = 0x04,
        Punctuation = 0x08,
        Spaces = 0x10,
        CustomSetOnly = 0x20,  // the other class bits are then not looked at
        EmptyAllowed = 0x40,
    };
    static constexpr int kCustomSetSize = 128;

    int32_t lengthRule = Exactly;
    uint32_t length = 0;  // in characters
    int32_t allowed = ~CustomSetOnly;
    int32_t reserved = -1;
    char customSet[kCustomSetSize] = {};  // NUL-terminated
};
static_assert(sizeof(tagOSPStringRequirements) == 144);
static_assert(offsetof(tagOSPStringRequirements, length) == 4);
static_assert(offsetof(tagOSPStringRequirements, allowed) == 8);
static_assert(offsetof(tagOSPStringRequirements, reserved) == 12);
static_assert(offsetof(tagOSPStringRequirements, customSet) == 16);

// TRUE when the text (null counts as empty) meets the requirements; FALSE with
// the translated reason in OSPLastError. Lengths count UTF-8 characters.
BOOL OSPCheckStringRequirements(const char* text, const tagOSPStringRequirements* requirements);

// One line per rule, the lines joined by the separator.
CString OSPDescribeStringRequirements(const tagOSPStringRequirements* requirements, const char* separator);

// The requirements that accept every text (used when none are stored).
tagOSPStringRequirements* OSPResetStringRequirements(tagOSPStringRequirements* requirements);
