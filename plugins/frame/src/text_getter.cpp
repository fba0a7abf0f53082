/*
 * Copies a text into a caller's buffer, cut to fit.
 */
#include "plugin_frame/text_getter.h"

#include <cstring>

namespace qm::plugin_frame {

int CopyTextToBuffer(const char* text, char* buffer, int bufferSize)
{
    const size_t length = text ? std::strlen(text) : 0;
    if (buffer && bufferSize >= 1) {
        // bufferSize is at least 1 here, so the subtraction cannot wrap; size 5 copies 4
        // characters.
        const size_t copied = length < static_cast<size_t>(bufferSize - 1) ? length : static_cast<size_t>(bufferSize - 1);
        // Skipped for zero characters, as text may be null.
        if (copied)
            std::memcpy(buffer, text, copied);
        buffer[copied] = '\0';
    }
    return static_cast<int>(length) + 1;
}

}  // namespace qm::plugin_frame
