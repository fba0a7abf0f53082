// Named character entities of HTML text: the five XML entities and the
// HTML 4 names of the Latin-1 characters from U+00A1 to U+00FF (except the
// soft hyphen). XML documents keep writing numeric references instead.
#pragma once

#include "platform/afx.h"

constexpr int kCharacterEntityCount = 99;

// Whether the character (a Latin-1 code, 0 to 255) has an entity, and its
// name when name is given.
bool LookupCharacterEntity(unsigned int character, const char** name = nullptr);

// The text with every character that has an entity written as "&name;".
// Texts are UTF-8: a two-byte sequence of U+0080 to U+00FF stands for its
// Latin-1 character, and a byte that begins no valid sequence is taken as
// a Latin-1 character itself. Null gives an empty text.
CString EscapeCharacterEntities(const char* text);
