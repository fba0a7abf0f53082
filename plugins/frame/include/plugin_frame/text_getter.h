// The text getters' contract: the caller asks with a null buffer for the size,
// allocates it and asks again; a short buffer gets a cut, terminated text.
#pragma once

namespace qm::plugin_frame {

// Copies at most bufferSize - 1 characters and a zero when the buffer is not
// null and bufferSize is at least 1; answers the text's length plus 1
// whatever was copied. A null text counts as empty.
int CopyTextToBuffer(const char* text, char* buffer, int bufferSize);

}  // namespace qm::plugin_frame
