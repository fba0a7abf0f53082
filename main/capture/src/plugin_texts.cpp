/*
 * Reads a plug-in's text through a zeroed, fixed-size buffer; FieldText receives the size as its
 * limit.
 */
#include "capture/plugin_texts.h"

#include <vector>

namespace qm::capture {

CString CallTextGetter(int (*getter)(char*, int))
{
    if (!getter)
        return CString();
    std::vector<char> buffer(kPluginTextBufferSize, 0);
    getter(buffer.data(), kPluginTextBufferSize);
    return FieldText(buffer.data(), buffer.size());
}

}  // namespace qm::capture
