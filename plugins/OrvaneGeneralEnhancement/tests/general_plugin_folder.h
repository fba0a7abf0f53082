// The general enhancement as an administrator installs it: the module copied
// into a program folder of its own, with or without the XImgLib stand-in
// beside it, whose calls are written to a log read back here; and settings
// files written by Python's struct from the record's layout.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "loaded_plugin.h"
#include "python_peer.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {

// Items 1 to 26 with their defaults and the 128-byte entry, as the file
// holds them; items(iN=value) replaces one.
inline const char* kRecordPython = R"(import struct
ITEMS = [('i', 1), ('ii', (21, 21)), ('d', 75.0), ('i', 0), ('ii', (5, 5)), ('i', 1), ('i', 0), ('d', 0.02),
         ('i', 0), ('ii', (5, 5)), ('i', 0), ('ii', (17, 17)), ('d', 8.0), ('i', 0), ('d', 0.4), ('i', 0),
         ('d', 3.0), ('d', -1.0), ('i', 0), ('d', 0.5), ('i', 0), ('i', 0), ('d', 1.0), ('i', 0), ('i', 0),
         ('d', 1.0)]
def items(**changed):
    out = b''
    for n, (form, value) in enumerate(ITEMS, 1):
        value = changed.get('i%d' % n, value)
        out += struct.pack('<' + form, *(value if isinstance(value, tuple) else (value,)))
    return out
def masked(kind, mask, b=0.0):
    return struct.pack('<III', kind, 0, mask) + bytes(4) + struct.pack('<d', b) + bytes(104)
def real(kind, a, b=0.0):
    return struct.pack('<IIdd', kind, 0, a, b) + bytes(104)
def chain(*entries):
    return struct.pack('<I', len(entries)) + b''.join(entries)
)";

struct LoggedEntry {
    unsigned type = 0, reserved = 0, mask = 0;
    double a = 0, b = 0;
};
struct LoggedCall {
    int width = 0, height = 0, mode = 0, count = 0;
    std::vector<LoggedEntry> entries;
};

class GeneralFolder {
public:
    explicit GeneralFolder(bool withLibrary = true)
    {
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(PluginPath("OrvaneGeneralEnhancement.IADLL"),
                                   bin / "OrvaneGeneralEnhancement.IADLL");
        if (withLibrary)
            std::filesystem::copy_file(QM_XIMGLIB_STANDIN, bin / "libXImgLib.so");
        setenv("XIMG_STANDIN_LOG", log.c_str(), 1);
    }

    std::filesystem::path Module() const { return bin / "OrvaneGeneralEnhancement.IADLL"; }
    std::filesystem::path Settings() const { return configs.path() / "Desk_OrvaneGeneralEnhancement_IADLL.DAT"; }

    // Writes the settings file from a Python expression over the helpers.
    void WriteSettings(const std::string& expression) const
    {
        ASSERT_TRUE(RunPython(work.path(), std::string(kRecordPython) + "open('" + Settings().string() +
                                               "', 'wb').write(" + expression + ")\n"));
    }
    std::vector<uint8_t> Expected(const std::string& expression) const
    {
        EXPECT_TRUE(RunPython(work.path(), std::string(kRecordPython) + "open('expected.bin', 'wb').write(" +
                                               expression + ")\n"));
        return ReadBytes(work.path() / "expected.bin");
    }

    std::vector<LoggedCall> Calls() const
    {
        std::vector<LoggedCall> calls;
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string what;
            words >> what;
            if (what == "call") {
                LoggedCall call;
                words >> call.width >> call.height >> call.mode >> call.count;
                calls.push_back(call);
            } else if (what == "entry" && !calls.empty()) {
                LoggedEntry e;
                words >> e.type >> e.reserved >> e.mask >> e.a >> e.b;
                calls.back().entries.push_back(e);
            }
        }
        return calls;
    }
    void ClearLog() const { std::filesystem::remove(log); }

    SavedEnvironment environment{"XIMG_STANDIN_LOG"};
    TempFolder work{"qm-general-work"};
    TempFolder configs{"qm-general-configs"};
    std::filesystem::path bin = work.path() / "Bin";
    std::filesystem::path log = work.path() / "ximglib.log";
};

}  // namespace qm::test
