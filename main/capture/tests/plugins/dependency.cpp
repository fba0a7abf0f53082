// The library the missing-dependency plug-in needs; it is never installed
// where the plug-in is copied.
extern "C" __attribute__((visibility("default"))) int CaptureTestDependencyValue() { return 7; }
