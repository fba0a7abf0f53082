// A plug-in that cannot load: its dependency is not installed beside it.
#include "capture_sdk/ixdll.h"

extern "C" int CaptureTestDependencyValue();

extern "C" __attribute__((visibility("default"))) int IXDLLGetType() { return CaptureTestDependencyValue(); }
