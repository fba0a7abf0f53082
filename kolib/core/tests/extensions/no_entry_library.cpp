// A library without Ko_GetFactory. Its static constructor leaves a marker
// file (named by KOTEST_MARKER_FILE) when the library is loaded, so a test
// can tell that the extension loader never ran any of its code.
#include <cstdio>
#include <cstdlib>

namespace {

struct LeavesMarker {
    LeavesMarker()
    {
        if (const char* path = std::getenv("KOTEST_MARKER_FILE")) {
            if (FILE* marker = std::fopen(path, "w")) {
                std::fputs("loaded\n", marker);
                std::fclose(marker);
            }
        }
    }
};

LeavesMarker g_marker;

}  // namespace

extern "C" __attribute__((visibility("default"))) int kotest_no_entry_value()
{
    return 42;
}
