// Canalite through its module, against the image-library operations called
// directly, and the frame's exports over the three plug-in files.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "canalite/canalite_pipeline.h"
#include "child_process.h"
#include "dib_blocks.h"
#include "imaging/convolution.h"
#include "imaging/dib_conversions.h"
#include "imaging/filters16.h"
#include "imaging/global_dib.h"
#include "imaging/histogram_tone.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "imaging/point_tone.h"
#include "imaging/tone16.h"
#include "loaded_plugin.h"
#include "python_peer.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {
namespace {

// Adds the characters of the file name to the base, so plug-ins sharing a base still get different
// identifiers: "AB" would add 65 + 66 = 131. Characters are taken as signed, so a byte above 127
// lowers the sum.
uint64_t SumIdentifier(uint64_t base, const std::string& name)
{
    uint32_t sum = 0;
    for (char c : name)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return base + sum;
}

TEST(PluginFrame, OneTableOverThePlugIns)
{
    struct Case {
        const char* file;
        const char* name;
        const char* description;
        uint64_t identifier;
    } cases[] = {
        {"OrvaneIOFilter.IADLL", "Orvane IO Filter", "Performs Orvane IO enhancement imaging algorithms on an image.",
         SumIdentifier(0xCFEE7600DFD4E810ull, "OrvaneIOFilter.IADLL")},
        {"OrvaneEndoFilter.IADLL", "Orvane Endo Filter",
         "Performs Orvane IO enhancement imaging algorithms on an image.",
         SumIdentifier(0xCFEE7600DFD4E810ull, "OrvaneEndoFilter.IADLL")},
        {"Canalite.IADLL", "Canalite Enhancement", "Performs canalite enhancement on an image.",
         0x62B7A6C78085D7F6ull},
    };
    for (const Case& c : cases) {
        LoadedPlugin plugin(PluginPath(c.file));
        ASSERT_TRUE(plugin.Loaded()) << c.file << ": " << GetModuleLoadErrorText();
        for (IADLLGetTextProc getter : {plugin.getName, plugin.getDescription}) {
            const std::string text = LoadedPlugin::Text(getter);
            // Without a buffer the getter only reports the room it needs, including the
            // terminator.
            EXPECT_EQ(getter(nullptr, 0), static_cast<int>(text.size()) + 1);
            char small[8];
            // Filled with a letter so that the terminator checked below can only come from the
            // getter.
            std::memset(small, 'x', sizeof small);
            // Five bytes hold four characters and the terminator. The answer is still the full
            // size needed, so a caller can notice that the text was cut.
            EXPECT_EQ(getter(small, 5), static_cast<int>(text.size()) + 1);
            EXPECT_EQ(std::string(small, 5), text.substr(0, 4) + '\0');
        }
        EXPECT_EQ(plugin.Name(), c.name);
        EXPECT_EQ(LoadedPlugin::Text(plugin.getDescription), c.description);
        EXPECT_EQ(plugin.getGuid(), c.identifier) << c.file;
        // A null image gives a null result and sets the error text, which is read straight
        // afterwards.
        EXPECT_EQ(plugin.applyToStamp(nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(plugin.ErrorMessage(), "NULL image was specified") << c.file;
        HGLOBAL input = MakeDib(GreyPicture8(50, 40));
        // A copy of the input's bytes, compared after the call to show that the plug-in only reads
        // the block.
        const std::vector<uint8_t> before = BlockBytes(input);
        HGLOBAL output = plugin.applyToImage(input, nullptr, nullptr);
        EXPECT_NE(output, nullptr) << c.file;
        GlobalFree(output);
        EXPECT_EQ(BlockBytes(input), before) << c.file;
        GlobalFree(input);
    }
    LoadedPlugin canalite(PluginPath("Canalite.IADLL"));
    // Canalite has no options, so the export must be absent; a host can tell this from the failed
    // lookup.
    EXPECT_EQ(GetProcAddress(canalite.Module(), "IADLLOptions"), nullptr);
}

TEST(Canalite, TheReservedValueIsKeptInItsFile)
{
    QM_REQUIRE_PEER(HavePython("struct"), "python3");
    TempFolder configs("qm-canalite-configs");
    const std::string folder = configs.path().string();
    // Loads the plug-in and names its folder in a child process. The settings are saved when the
    // module goes away, so each run covers a complete load and save and starts without state from
    // the one before.
    auto unload = [&] {
        return RunInChild([&] {
            LoadedPlugin plugin(PluginPath("Canalite.IADLL"));
            return plugin.Loaded() && plugin.setStorageDirectory(folder.c_str(), "Desk") ? 0 : 2;
        });
    };
    // The folder is new, so this run finds no file, falls back to 0 and writes that on the way
    // out.
    ASSERT_EQ(unload(), 0);
    const auto file = configs / "Desk_Canalite_IADLL.DAT";
    // Python checks that the file is exactly one little-endian 4-byte integer, 0, and then
    // replaces it with 123456.
    ASSERT_TRUE(RunPython(configs.path(), "import struct\nassert open('" + file.string() +
                                              "', 'rb').read() == struct.pack('<i', 0)\nopen('" + file.string() +
                                              "', 'wb').write(struct.pack('<i', 123456))\n"));
    // If the plug-in did not load the value, this run would write 0 again and the next check would
    // fail.
    ASSERT_EQ(unload(), 0);
    EXPECT_TRUE(RunPython(configs.path(), "import struct\nassert open('" + file.string() +
                                              "', 'rb').read() == struct.pack('<i', 123456)\n"));
}

TEST(Canalite, SizesAndLevels)
{
    // Pairs on both sides of the limits 768 and 1024, with the long side as width and as height.
    struct Size {
        uint32_t w, h, kernel;
    } sizes[] = {{1000, 700, 5}, {1024, 10, 7}, {10, 1024, 7}, {767, 767, 3}, {768, 1, 5}, {2000, 1500, 7}};
    for (const Size& s : sizes)
        EXPECT_EQ(canalite::KernelSize(s.w, s.h), s.kernel) << s.w << "x" << s.h;
    EXPECT_EQ(canalite::LevelsFor(12).middle, 2048u);
    // 4096 * 0.8823529411 is about 3614.1, rounded down. For 16 bits, 65536 gives about 57825.9,
    // rounded up to 57826.
    EXPECT_EQ(canalite::LevelsFor(12).white, 3614u);
    EXPECT_EQ(canalite::LevelsFor(16).middle, 32768u);
    EXPECT_EQ(canalite::LevelsFor(16).white, 57826u);
}

// The 8-bit steps called one by one, each skipped when it gives nothing.
std::unique_ptr<COIPImage> Direct8(const COIPImage& input, uint32_t size, uint32_t strength, bool despeckle)
{
    // Starts from a picture of its own in both cases, so the steps can replace it and the input
    // stays as it was.
    std::unique_ptr<COIPImage> working(input.GetBitsPerPixel() == 24 ? OIPConvertTo8BitGray(&input, nullptr)
                                                                     : input.Clone(TRUE));
    // The new picture is already computed from the old one when reset releases it.
    auto step = [&](COIPImage* next) {
        if (next)
            working.reset(next);
    };
    step(OIPNormalizeAdaptivePercent(working.get(), 1, 1, nullptr, nullptr));
    COIPKernel kernel;
    EXPECT_TRUE(kernel.SetSharpen(size, strength));
    step(OIPConvolve(working.get(), &kernel, nullptr));
    step(OIPGamma(working.get(), 0.7, 0.7, 0.7, static_cast<COLORREF>(-1), nullptr));
    if (despeckle) {
        COIPKernel identity;
        EXPECT_TRUE(identity.SetIdentity(3, 3));
        step(OIPDespeckle(working.get(), &identity, nullptr));
    }
    step(OIPLevels(working.get(), 0, 128, 225, nullptr));
    return working;
}

// Collects only the bytes that belong to pixels, row by row, so padding at the end of a row cannot
// make equal pictures look different.
std::vector<uint8_t> Pixels(const COIPImage& image)
{
    std::vector<uint8_t> pixels;
    for (DWORD y = 0; y < image.GetHeight(); ++y)
        pixels.insert(pixels.end(), image.GetBufferRow(y), image.GetBufferRow(y) + image.GetWidth() * image.GetBitsPerPixel() / 8);
    return pixels;
}

TEST(Canalite, EqualsTheImageLibraryCalledDirectly)
{
    LoadedPlugin plugin(PluginPath("Canalite.IADLL"));
    ASSERT_TRUE(plugin.Loaded());
    // Kernel size and strength are written out here instead of being taken from the pipeline, so a
    // wrong choice there shows up as a difference.
    struct Case {
        DibPicture picture;
        bool stamp;
        uint32_t size;
        uint32_t strength;
    } cases[] = {
        {GreyPicture8(1000, 700), false, 5, 75},
        {GreyPicture8(1000, 700), true, 3, 50},
        {Picture24(300, 200, false), false, 3, 75},
    };
    for (const Case& c : cases) {
        HGLOBAL input = MakeDib(c.picture);
        // The same input goes through one of the two exports, as the case asks.
        HGLOBAL output = (c.stamp ? plugin.applyToStamp : plugin.applyToImage)(input, nullptr, nullptr);
        ASSERT_NE(output, nullptr);
        std::unique_ptr<COIPImage> result(OIPImageFromGlobalDIB(output));
        GlobalFree(output);
        std::unique_ptr<COIPImage> decoded(OIPImageFromGlobalDIB(input));
        GlobalFree(input);
        ASSERT_TRUE(result && decoded);
        EXPECT_EQ(result->GetBitsPerPixel(), 8u) << "colour gives 8-bit grey";
        std::unique_ptr<COIPImage> direct = Direct8(*decoded, c.size, c.strength, !c.stamp);
        EXPECT_EQ(Pixels(*result), Pixels(*direct)) << c.picture.width << (c.stamp ? " stamp" : "");
        // Runs the same steps with despeckling switched the other way. If this also matched, the
        // comparison above could not tell a full image from a stamp.
        std::unique_ptr<COIPImage> other = Direct8(*decoded, c.size, c.strength, c.stamp);
        EXPECT_NE(Pixels(*result), Pixels(*other)) << "despeckling must follow the kind of call";
    }
}

TEST(Canalite, SixteenBitPicturesEqualTheDirectSteps)
{
    // 12 bits use only part of the 16-bit range and 16 bits all of it, so the levels must follow
    // the significant bits.
    for (DWORD bits : {12u, 16u}) {
        COIPImage16Bit image;
        ASSERT_TRUE(image.Create(400, 300, bits));
        // Fills the picture with a pattern whose top value is the largest the depth allows: 4095
        // for 12 bits, 65535 for 16.
        for (LONG y = 0; y < 300; ++y)
            for (DWORD x = 0; x < 400; ++x)
                *image.GetPixelPtr(x, y) = static_cast<uint16_t>(PatternValue(int(x), int(y), 400, 300, (1u << bits) - 1));
        std::unique_ptr<COIPImage16Bit> ours(canalite::Enhance16(&image, false, nullptr));
        ASSERT_TRUE(ours);
        std::unique_ptr<COIPImage16Bit> working(OIPNormalizePercent16(&image, 1, 1, nullptr));
        ASSERT_TRUE(working);
        // 400 x 300 lies below both size limits, hence kernel size 3 with the full image's
        // strength 75. The argument is computed before reset frees the old picture.
        working.reset(OIPSharpen16(working.get(), 3, 75, nullptr));
        working.reset(OIPGamma16(working.get(), 0.7, nullptr));
        working.reset(OIPDespeckle16(working.get(), 3, nullptr));
        const canalite::Levels16 levels = canalite::LevelsFor(bits);
        working.reset(OIPLevels16(working.get(), 0, levels.middle, levels.white, nullptr));
        ASSERT_TRUE(working);
        // Each row is 400 pixels of two bytes. Comparing by row leaves out anything stored between
        // rows and names the first row that differs.
        for (LONG y = 0; y < 300; ++y)
            ASSERT_EQ(std::memcmp(ours->GetRow(y), working->GetRow(y), 400 * 2), 0) << bits << " row " << y;
    }
}

}  // namespace
}  // namespace qm::test
