/*
 * Hands every caller the same escape monitor, created on the first call.
 */
#include "imaging/escape.h"

COSPEscapeMonitor& OIPGetEscapeMonitor()
{
    static COSPEscapeMonitor monitor;
    return monitor;
}
