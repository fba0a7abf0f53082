// Texts that come from plug-ins: a record's text field is read within its
// room, terminated or not, and a text getter writes into a zeroed 1024-byte
// buffer that is read no further than its end. A plug-in that forgets the
// terminator can thus never make the host read into the next field or past
// the buffer.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/afx.h"

namespace qm::capture {

inline CString FieldText(const char* field, size_t room)
{
    return CString(field, static_cast<int>(strnlen(field, room)));
}

template <size_t N>
CString FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}

constexpr int kPluginTextBufferSize = 1024;

// Empty for a null getter.
CString CallTextGetter(int (*getter)(char*, int));

}  // namespace qm::capture
