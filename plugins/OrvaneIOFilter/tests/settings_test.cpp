// The intraoral settings record against records that Python's struct writes
// from the layout, through the module's own unload and through the object.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "loaded_plugin.h"
#include "orvane_io_filter/io_configuration.h"
#include "python_peer.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {
namespace {

using orvane_io_filter::CConfiguration;

// The < sign means little-endian without padding, which gives 20 + 4 + 20 + 16 + 12 = 72 bytes.
// The first number is the load count, already 1 here because a load that finds no file counts too.
// The black and white compression follow, and the last number is the sharpening factor.
constexpr const char* kDefaultRecord = "struct.pack('<5if5i2d3i', 1, 3, 0, 15, 15, 1.25, 21, 21, 15, 5, 5, 1.0, 0.7, 9, 9, 0)";

// Records are written and predicted by Python, so the byte layout is checked against something
// other than the C++ code that reads and writes it.
class IntraoralSettings : public ::testing::Test {
protected:
    void SetUp() override { QM_REQUIRE_PEER(HavePython("struct"), "python3"); }

    // Writes name in the configs folder from a Python expression of bytes.
    void WriteWithPython(const char* name, const std::string& expression, int ageSeconds = 0)
    {
        // The script also sets the file's modification time, shifted by ageSeconds from now; -100
        // makes the file look 100 seconds old. This lets a test give two versions clearly
        // different times without waiting.
        const std::string script = "import struct, os, time\nopen('" + (configs / name).string() + "', 'wb').write(" +
                                   expression + ")\nt = time.time() + " + std::to_string(ageSeconds) +
                                   "\nos.utime('" + (configs / name).string() + "', (t, t))\n";
        // A fatal failure here leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(RunPython(work.path(), script));
    }
    // Evaluates a Python bytes expression and returns the result. It uses EXPECT because ASSERT
    // does not compile in a function that returns a value.
    std::vector<uint8_t> Expected(const std::string& expression)
    {
        // The bare file name works because RunPython changes into the work folder before it starts
        // the script.
        const std::string script = "import struct\nopen('expected.bin', 'wb').write(" + expression + ")\n";
        EXPECT_TRUE(RunPython(work.path(), script));
        return ReadBytes(work / "expected.bin");
    }

    // Scripts and expected bytes go to a folder of their own, so the storage folder holds only
    // settings files.
    TempFolder work{"qm-iofilter-work"};
    TempFolder configs{"qm-iofilter-configs"};
};

// Nothing here calls a save. The record must appear because the module is unloaded, with the
// settings it fell back to when no file was found.
TEST_F(IntraoralSettings, UnloadAfterAMissingFileWritesTheDefaultRecord)
{
    for (const char* module : {"OrvaneIOFilter", "OrvaneEndoFilter"}) {
        const std::string folder = configs.path().string();
        // Loading and unloading happen in a child process, so the file is complete when the parent
        // reads it. The return codes tell the failures apart: 2 for a module that did not load, 3
        // for a refused folder.
        const int status = RunInChild([&] {
            LoadedPlugin plugin(PluginPath((std::string(module) + ".IADLL").c_str()));
            if (!plugin.Loaded())
                return 2;
            return plugin.setStorageDirectory(folder.c_str(), "Desk") ? 0 : 3;
        });
        ASSERT_EQ(status, 0) << module;
        // The name is built from workstation, module and a fixed ending, so the two modules keep
        // separate files in one folder.
        const auto written = ReadBytes(configs / (std::string("Desk_") + module + "_IADLL.DAT"));
        EXPECT_EQ(written.size(), 72u);
        EXPECT_EQ(written, Expected(kDefaultRecord)) << module;
    }
}

TEST_F(IntraoralSettings, ShortDamagedAndWholeFilesKeepWhatCanBeRead)
{
    // Each pair is what lies on disk and what a load followed by a save must leave there. The
    // count goes up by one on each load, so 7 becomes 8 and -2 becomes -1. The 24-byte record
    // fills the fields up to the float and leaves the rest at their defaults. The record cut at 64
    // bytes loses the second half of a pair that starts at byte 56, and the factor after it.
    struct Case {
        const char* file;      // what Python writes
        const char* expected;  // what the next save writes
    } cases[] = {
        {"b''", kDefaultRecord},
        {"struct.pack('<5if', 7, 10, 20, 4, 6, 2.5)",
         "struct.pack('<5if5i2d3i', 8, 10, 20, 4, 6, 2.5, 21, 21, 15, 5, 5, 1.0, 0.7, 9, 9, 0)"},
        // A pair cut in half takes both default components.
        {"struct.pack('<5if5i2d3i', 1, 2, 3, 4, 5, 0.5, 6, 7, 8, 9, 10, 2.0, 1.5, 11, 12, 13)[:64]",
         "struct.pack('<5if5i2d3i', 2, 2, 3, 4, 5, 0.5, 6, 7, 8, 9, 10, 2.0, 1.5, 9, 9, 0)"},
        {"struct.pack('<5if5i2d3i', 41, 2, 3, 4, 5, 0.5, 6, 7, 8, 9, 10, 2.0, 1.5, 11, 12, 13)",
         "struct.pack('<5if5i2d3i', 42, 2, 3, 4, 5, 0.5, 6, 7, 8, 9, 10, 2.0, 1.5, 11, 12, 13)"},
        // The largest load count (a file starting ff ff ff 7f) stays the largest.
        {"b'\\xff\\xff\\xff\\x7f'",
         "struct.pack('<5if5i2d3i', 0x7fffffff, 3, 0, 15, 15, 1.25, 21, 21, 15, 5, 5, 1.0, 0.7, 9, 9, 0)"},
        {"struct.pack('<5if5i2d3i', -2, 2, 3, 4, 5, 0.5, 6, 7, 8, 9, 10, 2.0, 1.5, 11, 12, 13)",
         "struct.pack('<5if5i2d3i', -1, 2, 3, 4, 5, 0.5, 6, 7, 8, 9, 10, 2.0, 1.5, 11, 12, 13)"},
        // Values that are not numbers would spread through every pixel.
        {"struct.pack('<5if5i2d3i', 1, 2, 3, 4, 5, float('nan'), 6, 7, 8, 9, 10, float('inf'), float('-nan'), 11, "
         "12, 13)",
         "struct.pack('<5if5i2d3i', 2, 2, 3, 4, 5, 1.25, 6, 7, 8, 9, 10, 1.0, 0.7, 11, 12, 13)"},
    };
    for (const Case& c : cases) {
        WriteWithPython("Desk_OrvaneIOFilter_IADLL.DAT", c.file);
        // A new object for each case, so no value read from an earlier file can stand in for a
        // missing one.
        CConfiguration configuration("OrvaneIOFilter");
        // Setting the folder is what loads the file, and it succeeds even when the file is empty
        // or damaged.
        EXPECT_TRUE(configuration.SetStorageDirectory(configs.path().c_str(), "Desk"));
        ASSERT_TRUE(configuration.Save());
        EXPECT_EQ(ReadBytes(configs / "Desk_OrvaneIOFilter_IADLL.DAT"), Expected(c.expected)) << c.file;
    }
}

// A workstation without a file of its own takes over the shared default file as its starting
// point.
TEST_F(IntraoralSettings, TheDefaultFileIsCopiedOnFirstUse)
{
    const char* record = "struct.pack('<5if5i2d3i', 5, 9, 1, 7, 7, 3.0, 11, 11, 20, 3, 3, 1.5, 0.9, 5, 5, 40)";
    WriteWithPython("DEFAULT_OrvaneIOFilter_IADLL.DAT", record);
    CConfiguration configuration("OrvaneIOFilter");
    EXPECT_TRUE(configuration.SetStorageDirectory(configs.path().c_str(), "Chair2"));
    // The copy keeps the stored count 5, byte for byte. Only the settings in memory have counted
    // the load, which is why 6 is expected below; the file would follow at the next save.
    EXPECT_EQ(ReadBytes(configs / "Chair2_OrvaneIOFilter_IADLL.DAT"), Expected(record));
    EXPECT_EQ(configuration.settings.blackCompression, 9);
    EXPECT_EQ(configuration.settings.postSharpeningFactor, 40);
    EXPECT_EQ(configuration.settings.loadCount, 6);
    EXPECT_TRUE(configuration.DefaultFileExists());
}

TEST_F(IntraoralSettings, AnUnchangedFileIsNotReadAgainAndARewrittenOneIs)
{
    // Dated 100 seconds back, so that the later version can be newer and still lie in the past.
    // Both versions have 72 bytes, so their size cannot give the change away.
    WriteWithPython("Desk_OrvaneIOFilter_IADLL.DAT",
                    "struct.pack('<5if5i2d3i', 0, 4, 0, 15, 15, 1.25, 21, 21, 15, 5, 5, 1.0, 0.7, 9, 9, 0)", -100);
    CConfiguration configuration("OrvaneIOFilter");
    EXPECT_TRUE(configuration.SetStorageDirectory(configs.path().c_str(), "Desk"));
    EXPECT_EQ(configuration.settings.loadCount, 1);
    EXPECT_EQ(configuration.settings.blackCompression, 4);
    EXPECT_TRUE(configuration.SetStorageDirectory(configs.path().c_str(), "Desk"));
    EXPECT_EQ(configuration.settings.loadCount, 1) << "read again although unchanged";

    // Another workstation saves the file.
    WriteWithPython("Desk_OrvaneIOFilter_IADLL.DAT",
                    "struct.pack('<5if5i2d3i', 0, 17, 0, 15, 15, 1.25, 21, 21, 15, 5, 5, 1.0, 0.7, 9, 9, 0)", -50);
    EXPECT_TRUE(configuration.SetStorageDirectory(configs.path().c_str(), "Desk"));
    EXPECT_EQ(configuration.settings.blackCompression, 17);
    // The count starts again from the 0 in the new file and becomes 1. It does not go on from the
    // value held in memory.
    EXPECT_EQ(configuration.settings.loadCount, 1);
}

TEST_F(IntraoralSettings, AReadOnlyFileIsReplacedAndDefaultsCanBeSetAndLoaded)
{
    WriteWithPython("Desk_OrvaneIOFilter_IADLL.DAT", kDefaultRecord);
    const std::filesystem::path file = configs / "Desk_OrvaneIOFilter_IADLL.DAT";
    // Takes away write permission from everyone, the owner included, so saving cannot rely on
    // opening the existing file for writing.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    CConfiguration configuration("OrvaneIOFilter");
    EXPECT_TRUE(configuration.SetStorageDirectory(configs.path().c_str(), "Desk"));
    configuration.settings.whiteCompression = 12;
    ASSERT_TRUE(configuration.Save());
    // The stored count 1 became 2 on loading, and the new white compression 12 is in its place.
    // All other values must come through unchanged.
    EXPECT_EQ(ReadBytes(file),
              Expected("struct.pack('<5if5i2d3i', 2, 3, 12, 15, 15, 1.25, 21, 21, 15, 5, 5, 1.0, 0.7, 9, 9, 0)"));

    EXPECT_FALSE(configuration.DefaultFileExists());
    ASSERT_TRUE(configuration.SaveAsDefault());
    // The default file equals the workstation's file in every byte, the load count included.
    EXPECT_EQ(ReadBytes(configs / "DEFAULT_OrvaneIOFilter_IADLL.DAT"), ReadBytes(file));
    // Changed only in memory, so that the 12 found afterwards must have come from the default
    // file.
    configuration.settings.whiteCompression = 30;
    ASSERT_TRUE(configuration.LoadDefault());
    EXPECT_EQ(configuration.settings.whiteCompression, 12);
}

}  // namespace
}  // namespace qm::test
