// What a test plug-in was last called with, read by the host tests through
// the plug-in's TestPluginGetCalls export.
#pragma once

enum TestPluginApply { kNone, kPlain, kEx, kWithFilename, kWithFilenameEx };

struct TestPluginCalls {
    int applyCount = 0;
    int lastApply = kNone;
    int optionsCount = 0;
    bool translateSet = false;
    char fileName[256] = {};
    unsigned char record[128] = {};  // the first bytes behind the record pointer
    char storageFolder[1024] = {};
    char configurationName[256] = {};
};
