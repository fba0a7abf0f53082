// The general enhancement through its module, loaded from a program folder
// with the XImgLib stand-in beside it: the chain the settings file gives,
// as the stand-in receives it, the file written back at unload, and the
// picture made from the plane the stand-in leaves.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "dib_blocks.h"
#include "general_plugin_folder.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/global_dib.h"
#include "platform/dynamic_library.h"

namespace qm::test {
namespace {

// What the stand-in should receive: masked types by their 32-bit A, the
// others by their double A.
struct Want {
    // The filter's number as the log gives it; through Masked it also decides which field of the
    // logged entry is compared with a.
    unsigned type;
    // For masked types this holds a whole number that is converted to unsigned before the
    // comparison, so 21 in a table stands for mask 21u.
    double a;
    double b;
};

// Must agree with the settings expressions: types written there with masked() are compared by
// mask, those written with real() by double. Type 3 with a = 21 checks the mask, type 8 with a =
// 0.0 checks the double.
bool Masked(unsigned type) { return type <= 5 || type == 14; }

// The ASSERT lines leave only this helper, so a caller goes on to its next check after a wrong
// length.
void ExpectChain(const LoggedCall& call, const std::vector<Want>& want, const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(call.mode, 1);
    // The logged count and the number of logged entries are separate values, and both must equal
    // the table's length. The second check also keeps the loop from indexing past call.entries.
    ASSERT_EQ(call.count, static_cast<int>(want.size()));
    ASSERT_EQ(call.entries.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const LoggedEntry& e = call.entries[i];
        EXPECT_EQ(e.type, want[i].type) << i;
        EXPECT_EQ(e.reserved, 0u) << i;
        // Only one of the two A fields is compared for an entry; the value in the other is left
        // open.
        if (Masked(want[i].type)) {
            EXPECT_EQ(e.mask, static_cast<unsigned>(want[i].a)) << i;
        } else {
            EXPECT_DOUBLE_EQ(e.a, want[i].a) << i;
        }
        EXPECT_DOUBLE_EQ(e.b, want[i].b) << i;
    }
}

// In a child process: load, set the folder, apply once (full size or stamp)
// and unload, which writes the settings. The exit code says how far it got.
int LoadApplyUnload(const GeneralFolder& folder, const DibPicture& picture, bool stamp, bool expectResult = true)
{
    // Exit codes: 10 when the module did not load, 11 when the folder was refused, 12 when the
    // presence of an output differs from expectResult, and 0 when it all went as expected.
    return RunInChild([&] {
        LoadedPlugin plugin(folder.Module());
        if (!plugin.Loaded())
            return 10;
        // Has to come before the apply: without a storage folder the module has no chain and
        // answers null, as NamesIdentifierAndNullImage checks.
        if (!plugin.setStorageDirectory(folder.configs.path().c_str(), "Desk"))
            return 11;
        HGLOBAL input = MakeDib(picture);
        // Both entry points take the same arguments, so the flag only selects the function to
        // call.
        HGLOBAL output = (stamp ? plugin.applyToStamp : plugin.applyToImage)(input, nullptr, nullptr);
        // With expectResult false a null output is the success, which the blur-only stamp case
        // relies on.
        const bool ok = (output != nullptr) == expectResult;
        GlobalFree(output);
        GlobalFree(input);
        // Unloading before the return means the settings file is already written when the parent
        // reads it.
        plugin.Unload();
        return ok ? 0 : 12;
    });
}

TEST(GeneralSettings, OneTableOfFilesAgainstTheChainAndTheFileWrittenBack)
{
    // The settings and the expected files are given as Python expressions that use struct.pack,
    // hence the need for python3.
    QM_REQUIRE_PEER(HavePython("struct"), "python3");
    // The chain used when the file gives none that can be read: no file at all, or a count of
    // 2^31.
    const std::vector<Want> sharpening{{8, 0.0, 1.0}, {3, 21, 75.0}};
    // The four bytes packed after a chain are the invert switch, as InvertSwitchGivesTheNegative
    // shows. A file that stops before them is written back with 0. With a count of 5 but only
    // three whole entries and 60 bytes of a fourth, the three whole ones are kept and the written
    // count follows them.
    struct Case {
        const char* name;
        const char* file;          // null: no file
        std::vector<Want> chain;   // what XIMG_Process receives
        // Null leaves the written file uncompared, as in the last case.
        const char* writtenBack;   // the file after unload
    } cases[] = {
        {"no file", nullptr, sharpening, "items() + chain(real(8, 0.0, 1.0), masked(3, 21, 75.0)) + struct.pack('<i', 0)"},
        // Items 1 to 26 kept as read, though nothing uses them with a chain.
        {"items kept", "items(i1=0, i2=(9, 11), i3=2.5, i21=-7, i26=3.25) + chain(real(16, 0.8)) + struct.pack('<i', 1)",
         {{16, 0.8, 0.0}},
         "items(i1=0, i2=(9, 11), i3=2.5, i21=-7, i26=3.25) + chain(real(16, 0.8)) + struct.pack('<i', 1)"},
        {"count 5, three and a half entries",
         "items() + struct.pack('<I', 5) + masked(0, 7) + real(6, 0.1, 0.9) + masked(14, 5, 3.8) + masked(3, 9, 1.0)[:60]",
         {{0, 7, 0.0}, {6, 0.1, 0.9}, {14, 5, 3.8}},
         "items() + chain(masked(0, 7), real(6, 0.1, 0.9), masked(14, 5, 3.8)) + struct.pack('<i', 0)"},
        {"ends after item 26", "items(i1=1, i6=1, i9=1, i10=(7, 7))", {{8, 0.0, 1.0}, {0, 7, 0.0}, {3, 21, 75.0}},
         "items(i1=1, i6=1, i9=1, i10=(7, 7)) + chain(real(8, 0.0, 1.0), masked(0, 7), masked(3, 21, 75.0)) + "
         "struct.pack('<i', 0)"},
        {"count 2^31", "items() + struct.pack('<I', 2**31)", sharpening,
         "items() + chain(real(8, 0.0, 1.0), masked(3, 21, 75.0)) + struct.pack('<i', 0)"},
        // Every switch off: the fallback chain.
        {"switches off", "items(i1=0, i6=0)", {{14, 5, 3.8}, {5, 5, 10.0}, {0, 9, 0.0}, {16, 0.8, 0.0}},
         "items(i1=0, i6=0) + chain(masked(14, 5, 3.8), masked(5, 5, 10.0), masked(0, 9), real(16, 0.8)) + "
         "struct.pack('<i', 0)"},
        // Every switch on, in the fixed order, Median Blur twice.
        {"switches on",
         "items(i4=1, i7=1, i11=1, i14=1, i16=1, i19=1, i21=3, i23=0.5, i9=1)",
         {{8, 0.0, 1.0}, {9, 0.02, 0.02}, {1, 5, 0.0}, {0, 5, 0.0}, {3, 21, 75.0}, {5, 17, 8.0}, {11, 0.4, 0.0},
          {13, 3.0, -1.0}, {12, 0.5, 0.0}, {1, 5, 0.0}, {15, 3.0, 0.0}, {16, 0.5, 0.0}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case keeps the settings and the call log of one case out of the next,
        // so exactly one call is expected below.
        GeneralFolder folder;
        if (c.file) {
            folder.WriteSettings(c.file);
        }
        // Width and height differ, so swapping them would show in the two checks below. A width of
        // 9 is also no multiple of four, so the rows of the input block carry padding.
        ASSERT_EQ(LoadApplyUnload(folder, GreyPicture8(9, 7), false), 0);
        const auto calls = folder.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].width, 9);
        EXPECT_EQ(calls[0].height, 7);
        ExpectChain(calls[0], c.chain, c.name);
        if (c.writtenBack) {
            EXPECT_EQ(ReadBytes(folder.Settings()), folder.Expected(c.writtenBack));
        }
    }
}

// On a stamp, types 0, 1 and 12 are dropped, types 3 and 5 arrive with mask 3 and their second
// value unchanged, and types 2 and 16 pass as they are. Seven entries at full size thus become
// four.
TEST(GeneralApply, StampFormDropsBlursAndRunsSharpeningWithMaskThree)
{
    QM_REQUIRE_PEER(HavePython("struct"), "python3");
    GeneralFolder folder;
    folder.WriteSettings(
        "items() + chain(masked(0, 7), masked(1, 5), masked(3, 21, 75.0), masked(5, 17, 8.0), real(12, 0.5), "
        "masked(2, 9, 4.0), real(16, 0.8))");
    ASSERT_EQ(LoadApplyUnload(folder, GreyPicture8(12, 10), false), 0);
    // Runs on the settings the first run wrote back at unload, and adds its call to the same log,
    // so calls[0] is the full size and calls[1] the stamp.
    ASSERT_EQ(LoadApplyUnload(folder, GreyPicture8(12, 10), true), 0);
    const auto calls = folder.Calls();
    ASSERT_EQ(calls.size(), 2u);
    ExpectChain(calls[0], {{0, 7, 0}, {1, 5, 0}, {3, 21, 75.0}, {5, 17, 8.0}, {12, 0.5, 0}, {2, 9, 4.0}, {16, 0.8, 0}},
                "full size");
    ExpectChain(calls[1], {{3, 3, 75.0}, {5, 3, 8.0}, {2, 9, 4.0}, {16, 0.8, 0}}, "stamp");

    // Only blurs: nothing to run on a stamp, so no call and no picture.
    GeneralFolder blurs;
    blurs.WriteSettings("items() + chain(masked(0, 7), masked(0, 9))");
    EXPECT_EQ(LoadApplyUnload(blurs, GreyPicture8(12, 10), true, false), 0);
    EXPECT_TRUE(blurs.Calls().empty());
    // The same file still runs at full size. The log then holds one call in total, since the stamp
    // run before it added none.
    EXPECT_EQ(LoadApplyUnload(blurs, GreyPicture8(12, 10), false), 0);
    EXPECT_EQ(blurs.Calls().size(), 1u);
}

// The module loaded in this process (in a child of its own per test), set to
// the folder's configuration.
class GeneralPicture : public ::testing::Test {
protected:
    // Each test here passes its settings as a Python expression, so the requirement is stated once
    // for all of them.
    void SetUp() override { QM_REQUIRE_PEER(HavePython("struct"), "python3"); }

    // The picture the module answers for the input, with the file's chain;
    // run in a child, the answer comes back as a file.
    std::vector<uint8_t> Answer(const std::string& settings, const DibPicture& input, bool* gotOne = nullptr)
    {
        folder.WriteSettings(settings);
        const auto answer = folder.work.path() / "answer.bin";
        // A test may call Answer twice on the same folder. Without this, a second run that gives
        // no picture would hand back the bytes of the first.
        std::filesystem::remove(answer);
        // Code 0 means a picture was written, 1 that the module answered null, 10 that loading or
        // setting the folder failed.
        const int code = RunInChild([&] {
            LoadedPlugin plugin(folder.Module());
            if (!plugin.Loaded() || !plugin.setStorageDirectory(folder.configs.path().c_str(), "Desk"))
                return 10;
            HGLOBAL block = MakeDib(input);
            HGLOBAL output = plugin.applyToImage(block, nullptr, nullptr);
            if (output) {
                // The handle belongs to the child, so the bytes have to travel through a file. The
                // temporary stream is closed at the end of its statement, before the child
                // returns.
                const auto bytes = BlockBytes(output);
                std::ofstream(answer, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
            }
            return output ? 0 : 1;
        });
        if (gotOne)
            *gotOne = code == 0;
        // A null answer is accepted here and left for the caller's checks on the bytes; any other
        // code fails the test.
        EXPECT_TRUE(code == 0 || code == 1) << code;
        return ReadBytes(answer);
    }

    // One folder serves the whole test, so its log adds up over several calls of Answer.
    GeneralFolder folder;
};

std::unique_ptr<COIPImage> Decoded8(const std::vector<uint8_t>& bytes)
{
    // The bytes are read through a header pointer next, so an answer shorter than a header gives
    // null, which the tests assert against.
    if (bytes.size() < sizeof(BITMAPINFOHEADER))
        return nullptr;
    return std::unique_ptr<COIPImage>(
        OIPImageFromDIBBytes(reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data()), bytes.size()));
}

TEST_F(GeneralPicture, GreyValuesGoThroughThePlaneAndAreTruncated)
{
    const DibPicture input = GreyPicture8(21, 13);
    // Clamp to 0.25..0.5: each grey g becomes trunc(clamp(g / 255) * 255).
    const auto bytes = Answer("items() + chain(real(6, 0.25, 0.5))", input);
    std::unique_ptr<COIPImage> result = Decoded8(bytes);
    ASSERT_NE(result, nullptr);
    // The loop below reads one byte per pixel, so the depth has to be settled first.
    ASSERT_EQ(result->GetBitsPerPixel(), 8u);
    EXPECT_TRUE(result->HasGrayscalePalette());
    // DIB rows are padded to four bytes, so 21 pixels take 24 bytes and the input cannot be
    // indexed by width alone.
    const int stride = RowBytes(21, 8);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) {
            const double g = input.rows[size_t(y) * stride + x] / 255.0;
            // The cast truncates: the lower bound gives 0.25 * 255 = 63.75, so 63, and the upper
            // 127.5, so 127. Rounding would give 64 and 128.
            const int want = static_cast<int>(std::min(std::max(g, 0.25), 0.5) * 255.0);
            ASSERT_EQ(result->GetBufferRow(static_cast<DWORD>(y))[x], want) << x << "," << y;
        }
}

// Checks the form of the answer only: depth, palette and size. A 24-bit row of 17 pixels takes 51
// bytes padded to 52, while the grey row takes 20, so input and output rows differ in length.
TEST_F(GeneralPicture, ColourInputGivesEightBitGrey)
{
    const auto bytes = Answer("items() + chain(real(16, 1.0))", Picture24(17, 9, false));
    std::unique_ptr<COIPImage> result = Decoded8(bytes);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetBitsPerPixel(), 8u);
    EXPECT_TRUE(result->HasGrayscalePalette());
    EXPECT_EQ(result->GetWidth(), 17u);
    EXPECT_EQ(result->GetHeight(), 9u);
    EXPECT_EQ(folder.Calls().size(), 1u);
}

TEST_F(GeneralPicture, TwelveBitPlaneOfOneWritesTheHighestSampleNotTheRange)
{
    // Samples up to 4000 are 12 significant bits: 1.0 is 4096, kept at 4095.
    const auto bytes = Answer("items() + chain(real(6, 1.0, 1.0))", Picture16(10, 6, 4000));
    // The header is read through a cast below, so the answer must be at least that long.
    ASSERT_GE(bytes.size(), sizeof(BITMAPINFOHEADER));
    std::unique_ptr<COIPImage16Bit> result(
        OIPImage16BitFromDIBBytes(reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data()), bytes.size()));
    ASSERT_NE(result, nullptr);
    for (LONG y = 0; y < 6; ++y)
        for (DWORD x = 0; x < 10; ++x)
            ASSERT_EQ(*result->GetPixelPtr(x, y), 4095) << x << "," << y;
    // Half of the range is 2048 of 4096.
    const auto half = Answer("items() + chain(real(6, 0.5, 0.5))", Picture16(10, 6, 4000));
    std::unique_ptr<COIPImage16Bit> halved(
        OIPImage16BitFromDIBBytes(reinterpret_cast<const BITMAPINFOHEADER*>(half.data()), half.size()));
    ASSERT_NE(halved, nullptr);
    // Equal clamp bounds make the whole plane one value, so a single pixel is enough. Scaling by
    // the highest sample instead would give 0.5 * 4095 = 2047.5, truncated to 2047, so this tells
    // the two scales apart.
    EXPECT_EQ(*halved->GetPixelPtr(3, 2), 2048);
}

// The negative is taken after truncation: 0.25 * 255 = 63.75 becomes 63, and 255 - 63 = 192.
// Inverting the fraction first would give 0.75 * 255 = 191.25, so 191.
TEST_F(GeneralPicture, InvertSwitchGivesTheNegative)
{
    struct Case {
        const char* settings;
        int want;
    } cases[] = {{"items() + chain(real(6, 0.25, 0.25)) + struct.pack('<i', 0)", 63},
                 {"items() + chain(real(6, 0.25, 0.25)) + struct.pack('<i', 1)", 255 - 63}};
    for (const Case& c : cases) {
        std::unique_ptr<COIPImage> result = Decoded8(Answer(c.settings, GreyPicture8(8, 8)));
        ASSERT_NE(result, nullptr) << c.settings;
        EXPECT_EQ(result->GetBufferRow(4)[5], c.want) << c.settings;
    }
}

TEST(GeneralModule, NamesIdentifierAndNullImage)
{
    GeneralFolder folder;
    // Each check has its own exit code, so a failure in the child names its step in the parent.
    const int code = RunInChild([&] {
        LoadedPlugin plugin(folder.Module());
        if (!plugin.Loaded())
            return 10;
        uint32_t sum = 0;
        // The identifier is a fixed 64-bit base plus the sum of this name's characters. They are
        // taken as signed, so one above 127 would lower the sum; this name has none.
        for (char ch : std::string("OrvaneGeneralEnhancement.IADLL"))
            sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ch)));
        if (plugin.Name() != "Orvane General Enhancement" || plugin.getGuid() != 0xB0CAF6CABC696C7Eull + sum)
            return 11;
        if (LoadedPlugin::Text(plugin.getDescription) !=
            "Performs Orvane general enhancement imaging algorithms on an image.")
            return 12;
        // Before a storage folder there is no chain: nothing is applied.
        HGLOBAL input = MakeDib(GreyPicture8(8, 8));
        if (plugin.applyToImage(input, nullptr, nullptr) != nullptr)
            return 13;
        GlobalFree(input);
        // The message is read directly after the call with the null image, so it is the one that
        // call left.
        if (plugin.applyToImage(nullptr, nullptr, nullptr) != nullptr ||
            plugin.ErrorMessage() != "NULL image was specified")
            return 14;
        return 0;
    });
    EXPECT_EQ(code, 0);
    // Neither apply may reach the library: one had no chain, the other no image.
    EXPECT_TRUE(folder.Calls().empty());
}

TEST(GeneralModule, WithoutTheLibraryTheModuleDoesNotLoad)
{
    // With false the folder is set up without the library beside the module.
    GeneralFolder folder(false);
    const int code = RunInChild([&] {
        HMODULE module = LoadLibrary(folder.Module().c_str());
        if (module)
            return 1;
        // The error text must name the library, which ties the refusal to that dependency; code 2
        // marks a load that failed for another reason, code 1 a load that succeeded.
        return GetModuleLoadErrorText().find("libXImgLib.so") != std::string::npos ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace qm::test
