// The oldest plug-in form: only the capture call. It keeps the request it
// was given in the file named by CAPTURE_TEST_LOG.
#include <cstdio>
#include <cstdlib>

#include "capture_sdk/ixdll.h"

extern "C" __attribute__((visibility("default"))) int IXDLLCaptureImages(_IXDLLCaptureRequest* request)
{
    if (const char* log = std::getenv("CAPTURE_TEST_LOG")) {
        if (FILE* file = std::fopen(log, "ab")) {
            std::fputs("IXDLLCaptureImages\n", file);
            std::fwrite(request, sizeof(*request), 1, file);
            std::fclose(file);
        }
    }
    return 4;
}
