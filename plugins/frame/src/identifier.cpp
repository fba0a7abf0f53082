/*
 * Cuts file names out of module paths and turns them into identifiers.
 */
#include "plugin_frame/identifier.h"

#include <cstring>

namespace qm::plugin_frame {

CString ModuleFileName(const char* path)
{
    if (!path)
        return CString();
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return CString(name);
}

CString ModuleBaseName(const char* path)
{
    CString name = ModuleFileName(path);
    const int dot = name.ReverseFind('.');
    // Only the last extension goes: "a.b.c" gives "a.b". A name whose only dot comes first, like
    // ".x", stays whole.
    return dot > 0 ? name.Left(dot) : name;
}

int32_t CharacterSum(const char* text)
{
    uint32_t sum = 0;  // wraps as the 32-bit sum does
    for (const char* p = text; p && *p; ++p)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return static_cast<int32_t>(sum);
}

uint64_t FileNameIdentifier(uint64_t base, const char* path)
{
    const CString name = ModuleFileName(path);
    // Widened as unsigned: a sum of -1 adds 4294967295 to base instead of subtracting 1.
    return base + static_cast<uint64_t>(static_cast<uint32_t>(CharacterSum(name)));
}

}  // namespace qm::plugin_frame
