// The vendor filter through its module with the SDK stand-in: where the SDK
// is found and how it is loaded, the record handed to it (fields by the
// layout header, samples, resolution), the SDK's notifications, every
// failure text, the stamp rules, the settings file and the image kinds.
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "dib_blocks.h"
#include "controls/teeth_selection_functions.h"
#include "imaging/global_dib.h"
#include "platform/dib_records.h"
#include "tintfilter/image_kind.h"
#include "tintfilter/svis_layout.h"
#include "utility/teeth_selection.h"
#include "vendor_host.h"

namespace qm::test {
namespace {

namespace svis = tintfilter::svis;

// A block with the resolution in pixels per metre.
HGLOBAL MakeDibAt(const DibPicture& picture, LONG xPerMetre, LONG yPerMetre)
{
    HGLOBAL block = MakeDib(picture);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    header->biXPelsPerMeter = xPerMetre;
    header->biYPelsPerMeter = yPerMetre;
    GlobalUnlock(block);
    return block;
}

// 100 dots per inch, rounded as the image library rounds.
constexpr LONG k100Dpi = 3937;
constexpr LONG k1000Dpi = 39370;

DibPicture PalettePicture(int width, int height)
{
    DibPicture p = GreyPicture8(width, height);
    p.palette[7] = RGBQUAD{0, 0, 255, 0};
    return p;
}

// A wide picture (PX), a tall large one (DX) and a small one (IO), all at 100 dpi.
struct KindPicture {
    const char* kind;
    int width, height;
};
constexpr KindPicture kPx{"PX", 620, 320}, kDx{"DX", 400, 380}, kIo{"IO", 120, 90};

class VendorFilter : public ::testing::Test {
protected:
    HGLOBAL Apply(LoadedPlugin& plugin, HGLOBAL input, bool stamp = false)
    {
        return (stamp ? plugin.applyToStamp : plugin.applyToImage)(input, nullptr, nullptr);
    }
    // Applies a picture of the kind; true when a picture came back.
    bool ApplyKind(LoadedPlugin& plugin, const KindPicture& k)
    {
        HGLOBAL input = MakeDibAt(GreyPicture8(k.width, k.height), k100Dpi, k100Dpi);
        HGLOBAL output = Apply(plugin, input);
        GlobalFree(input);
        const bool got = output != nullptr;
        GlobalFree(output);
        return got;
    }
};

TEST_F(VendorFilter, FoundOnlyInVendorSdkAndLoadedByThatPathWithTheEnvironmentUnchanged)
{
    VendorHost host("full");
    host.StartUi();
    // A decoy in the current folder and a search path that names it.
    TempFolder decoy{"qm-vendor-decoy"};
    std::filesystem::copy_file(StandIn("full"), decoy / "VIS_SDK.dll");
    SavedEnvironment paths{"PATH", "LD_LIBRARY_PATH"};
    const std::string path = std::string(std::getenv("PATH") ? std::getenv("PATH") : "") + ":.";
    setenv("PATH", path.c_str(), 1);
    setenv("LD_LIBRARY_PATH", "", 1);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(decoy.path());
    auto plugin = host.Load();
    EXPECT_TRUE(ApplyKind(*plugin, kIo)) << plugin->ErrorMessage();
    EXPECT_TRUE(ApplyKind(*plugin, kIo));
    std::filesystem::current_path(before);
    const auto lines = host.LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "path " + (host.bin / "VendorSDK" / "VIS_SDK.dll").string());
    EXPECT_EQ(host.Count("path "), 1u);  // initialised once
    EXPECT_EQ(host.Count("load QMTEST 4321 window"), 1u);
    EXPECT_STREQ(std::getenv("PATH"), path.c_str());
    EXPECT_STREQ(std::getenv("LD_LIBRARY_PATH"), "");
    EXPECT_TRUE(host.boxes.empty());
}

// One table of SDK variants, scripts and pictures; each case is a test of
// its own, so that each process holds one copy of the module.
struct SdkCase {
    const char* name;
    const char* variant;  // null: no SDK
    const char* script;
    std::function<HGLOBAL()> picture;
    std::string error;  // empty: a picture comes back
    const char* call;   // a line the stand-in must have written
};
const std::string notSupported = "An unsupported version of the vendor interface was detected.  The ";
const std::string notFound = " function could not be found in the vendor SDK.";
const SdkCase kSdkCases[] = {
        {"no SDK", nullptr, "", [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); },
         "The vendor SDK DLL could not be located on this computer.  Please check your vendor SDK installation and "
         "then retry the operation.",
         nullptr},
        {"no VIS_LoadLibrary", "VIS_LoadLibrary", "", [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); },
         notSupported + "VIS_LoadLibrary()" + notFound, nullptr},
        {"no VIS_FilterIOImage", "VIS_FilterIOImage", "",
         [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); }, notSupported + "VIS_FilterIOImage()" + notFound,
         "alloc 1 40 30 1 12"},
        {"IO", "full", "", [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); }, "", "filter io 0 1 0"},
        {"16-bit by the SDK", "full", "", [] { return MakeDibAt(Picture16(30, 20, 1000), k100Dpi, k100Dpi); }, "",
         "convert16 30 20"},
        {"palette picture", "full", "", [] { return MakeDibAt(PalettePicture(30, 20), k100Dpi, k100Dpi); },
         "The internal representation of the image could not be created.", nullptr},
        {"colour picture", "full", "", [] { return MakeDibAt(Picture24(30, 20, false), k100Dpi, k100Dpi); },
         "The internal representation of the image could not be created.", nullptr},
        {"no record", "full", "alloc-null", [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); },
         "The internal representation of the image could not be created.", "alloc 1 40 30 1 12"},
        // A record narrower than asked for is not written into.
        {"narrow record", "full", "alloc-narrow", [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); },
         "The internal representation of the image could not be created.", "free"},
        {"zero width", "full", "convert-zero-width", [] { return MakeDibAt(Picture16(30, 20, 1000), k100Dpi, k100Dpi); },
         "An invalid image was specified (it had a zero dimension).", "free"},
        {"deep samples", "full", "depth=17", [] { return MakeDibAt(Picture16(30, 20, 1000), k100Dpi, k100Dpi); },
         "An unsupported pixel depth was specified.", "free"},
        {"filter fails", "full", "filter-null", [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); },
         "The vendor filter could not be applied to the image.", "free"},
        {"library 7 is harmless", "full", "lib=7", [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); }, "",
         "filter io 0 1 0"},
        {"library 5 stops", "full", "lib=5", [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); },
         "The vendor interface could not be loaded:\n\nVisLib5.dll LoadLibrary has failed.", "load QMTEST 4321 window"},
        {"errors appended", "full", "lib=9 err=9 err=14 err=22",
         [] { return MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi); },
         "The vendor interface could not be loaded:\n\nAn unknown vendor library could not be loaded.\n"
         "Incompatibility between the driver and the sensor board\u2019s firmware.\n\n"
         "The computer\u2019s USB stack is blocked. The computer needs to be rebooted.",
         nullptr},
    };


class VendorSdkCase : public ::testing::TestWithParam<SdkCase> {};

TEST_P(VendorSdkCase, AnswersAsTheTableSays)
{
    const SdkCase& c = GetParam();
    VendorHost host(c.variant);
    host.StartUi();
    host.Script(c.script);
    auto plugin = host.Load();
    ASSERT_TRUE(plugin->Loaded());
    HGLOBAL input = c.picture();
    const std::vector<uint8_t> before = BlockBytes(input);
    HGLOBAL output = plugin->applyToImage(input, nullptr, nullptr);
    EXPECT_EQ(output != nullptr, c.error.empty());
    if (!c.error.empty()) {
        EXPECT_EQ(plugin->ErrorMessage(), c.error);
    }
    if (c.call) {
        EXPECT_GE(host.Count(c.call), 1u) << c.call;
    }
    EXPECT_EQ(BlockBytes(input), before);
    GlobalFree(output);
    GlobalFree(input);
    host.Stop();
}

INSTANTIATE_TEST_SUITE_P(Table, VendorSdkCase, ::testing::ValuesIn(kSdkCases),
                         [](const ::testing::TestParamInfo<SdkCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

TEST_F(VendorFilter, WithoutPanoTwoOneWarningAndEveryKindFilters)
{
    VendorHost host("VIS_FilterPANOImage2");
    host.StartUi();
    auto plugin = host.Load();
    for (const KindPicture& k : {kIo, kPx, kDx, kIo})
        EXPECT_TRUE(ApplyKind(*plugin, k)) << k.kind << ": " << plugin->ErrorMessage();
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].first, "Vendor Function Warning");
    EXPECT_EQ(host.boxes[0].second, "WARNING!  The vendor DLL did not contain the following functions!  This may result "
                                    "in limited image capture functionality!\n\nVIS_FilterPANOImage2()");
    // Levels and switches of the defaults: IO 0 with sharpen, PANO 1 with both, CEPH 8.
    EXPECT_EQ(host.Count("filter io 0 1 0"), 2u);
    EXPECT_EQ(host.Count("filter pano 1 1 1 0"), 1u);
    EXPECT_EQ(host.Count("filter ceph2 8 0"), 1u);
    EXPECT_EQ(host.Count("called"), 0u);
}

TEST_F(VendorFilter, EightBitSamplesTimesSixteenTopRowFirstWithTheWrittenFields)
{
    VendorHost host("full");
    host.StartUi();
    auto plugin = host.Load();
    const DibPicture picture = GreyPicture8(33, 21);
    // 3937 and 11811 pixels per metre: 3 and 11 whole pixels per millimetre.
    HGLOBAL input = MakeDibAt(picture, 3937, 11811);
    HGLOBAL output = plugin->applyToImage(input, nullptr, nullptr);
    ASSERT_NE(output, nullptr) << plugin->ErrorMessage();

    const auto samples = host.Samples();
    ASSERT_EQ(samples.size(), size_t(33) * 21 * 2);
    const int stride = RowBytes(33, 8);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 33; ++x) {
            uint16_t sample;
            std::memcpy(&sample, &samples[(size_t(y) * 33 + x) * 2], 2);
            // The DIB's last stored row is the top row.
            ASSERT_EQ(sample, picture.rows[size_t(20 - y) * stride + x] * 16) << x << "," << y;
        }

    const auto record = host.Record();
    ASSERT_EQ(record.size(), svis::kRecordBytes);
    const void* r = record.data();
    auto text = [&](size_t offset, size_t size) {
        EXPECT_EQ(record[offset + size - 1], 0) << offset;
        return std::string(reinterpret_cast<const char*>(&record[offset]));
    };
    EXPECT_EQ(svis::Get<int32_t>(r, svis::kKindCode), 1);
    EXPECT_EQ(svis::Get<int32_t>(r, svis::kKindCode2), 1);
    EXPECT_EQ(svis::Get<uint8_t>(r, svis::kFlag1564), 0);
    EXPECT_EQ(text(svis::kManufacturer, 65), "Test Maker Of Sensors");
    EXPECT_EQ(text(svis::kModel, 65), "Sensor Model 2");
    EXPECT_EQ(text(svis::kSerial, 65), "SN-0042");
    EXPECT_EQ(text(svis::kSdkName, 17), "Test SDK");
    EXPECT_EQ(text(svis::kSdkVersion, 65), "7.1.3");
    EXPECT_EQ(svis::Get<int32_t>(r, svis::kOne17C0), 1);
    EXPECT_EQ(text(svis::kSdkName2, 17), "Test SDK");
    EXPECT_EQ(text(svis::kSdkVersion2, 17), "7.1.3");
    EXPECT_EQ(svis::Get<int32_t>(r, svis::kOne1930), 1);
    EXPECT_EQ(svis::Get<uint8_t>(r, svis::kFlag1948), 0);
    const double resolution[4] = {3.0, 11.0, 3.0, 11.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(svis::Get<double>(r, svis::kResolution + 8 * i), resolution[i]) << i;
    EXPECT_EQ(svis::Get<int32_t>(r, svis::kMinusOne4208), -1);
    EXPECT_EQ(text(svis::kTransferCurve, 17), "Linear");
    EXPECT_EQ(svis::Get<uint16_t>(r, svis::kAllOnes421E), 0xFFFF);
    EXPECT_EQ(svis::Get<float>(r, svis::kFloat4220), 0.0f);
    EXPECT_EQ(svis::Get<int32_t>(r, svis::kOne4224), 1);
    EXPECT_EQ(text(svis::kManufacturer2, 65), "Test Maker Of Sensors");
    EXPECT_EQ(text(svis::kModel2, 65), "Sensor Model 2");
    EXPECT_EQ(text(svis::kSerial2, 17), "SN-0042");
    EXPECT_EQ(svis::Get<int32_t>(r, svis::kTwo42C0), 2);
    EXPECT_EQ(svis::Get<uint8_t>(r, svis::kFlag42C8), 1);
    EXPECT_EQ(svis::Get<int32_t>(r, svis::kZero42CC), 0);
    EXPECT_EQ(svis::Get<int32_t>(r, svis::kOne4368), 1);
    // On this build the fields after the 8-byte sample pointer lie 4 further on.
    EXPECT_EQ(svis::kOne4368, 0x436Cu);

    // The result keeps the input's resolution; the stand-in's answer had none.
    LONG x = 0, y = 0;
    ASSERT_TRUE(OIPGetGlobalDIBResolution(output, &x, &y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 300);
    GlobalFree(output);
    GlobalFree(input);
}

TEST_F(VendorFilter, LongIdentityTextsAreCutToTheirFields)
{
    VendorHost host("full");
    host.StartUi();
    std::ofstream(host.bin / "VendorSDK" / "VendorSDK.INI")
        << "[Device]\nSerial=" << std::string(100, 'S') << "\n[SDK]\nName=" << std::string(40, 'N') << "\n";
    auto plugin = host.Load();
    EXPECT_TRUE(ApplyKind(*plugin, kPx));
    const auto record = host.Record();
    ASSERT_EQ(record.size(), svis::kRecordBytes);
    auto text = [&](size_t offset) { return std::string(reinterpret_cast<const char*>(&record[offset])); };
    EXPECT_EQ(text(svis::kSerial), std::string(64, 'S'));
    EXPECT_EQ(text(svis::kSerial2), std::string(16, 'S'));
    EXPECT_EQ(text(svis::kSdkName), std::string(16, 'N'));
    EXPECT_EQ(text(svis::kManufacturer), "");
    EXPECT_EQ(svis::Get<int32_t>(record.data(), svis::kKindCode), 3);
    // No application in the file: an empty name and 0.
    EXPECT_EQ(host.Count("load  0 window"), 1u);
}

TEST_F(VendorFilter, AFailedInitialisationIsTriedAgainAtTheNextApply)
{
    VendorHost host("full");
    host.StartUi();
    host.Script("lib=6");
    auto plugin = host.Load();
    EXPECT_FALSE(ApplyKind(*plugin, kIo));
    EXPECT_EQ(plugin->ErrorMessage(), "The vendor interface could not be loaded:\n\nVisLib6.dll LoadLibrary has failed");
    host.Script("");
    EXPECT_TRUE(ApplyKind(*plugin, kIo)) << plugin->ErrorMessage();
    EXPECT_EQ(host.Count("load "), 2u);
    EXPECT_EQ(host.Count("path "), 2u);
}

TEST_F(VendorFilter, StampNoteOnceAndNothingWhileStampsAreOff)
{
    VendorHost host("full");
    host.StartUi();
    auto plugin = host.Load();
    HGLOBAL input = MakeDibAt(GreyPicture8(40, 30), k100Dpi, k100Dpi);
    EXPECT_EQ(plugin->applyToStamp(input, nullptr, nullptr), nullptr);
    EXPECT_EQ(plugin->applyToStamp(input, nullptr, nullptr), nullptr);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].first, "Ziver Uvevade Zovedezuzuv");
    EXPECT_EQ(host.boxes[0].second,
              "Please note:  Since the Ziver Uvevade Zovedezuzuv filter treats stamp images differently than full-size "
              "image (the images do not look similar), real-time filtering of stamp images using this filter has been "
              "disabled by default.  You can enable filtering of stamps in the Ziver Uvevade Zovedezuzuv real-time "
              "filter options.");
    EXPECT_TRUE(host.LogLines().empty());  // the SDK was not even loaded
    GlobalFree(input);
}

TEST_F(VendorFilter, StampsOnRunWithTheSharpenSwitchesOff)
{
    QM_REQUIRE_PEER(HavePython("struct"), "python3");
    VendorHost host("full");
    ASSERT_TRUE(RunPython(host.root.path(), "import struct\nopen('" + host.Settings().string() +
                                                "', 'wb').write(struct.pack('<10i', 0, 2, 1, 1, 1, 1, 3, 1, 1, 1))\n"));
    host.StartUi();
    auto plugin = host.Load();
    for (const KindPicture& k : {kIo, kPx, kDx}) {
        HGLOBAL input = MakeDibAt(GreyPicture8(k.width, k.height), k100Dpi, k100Dpi);
        HGLOBAL output = plugin->applyToStamp(input, nullptr, nullptr);
        EXPECT_NE(output, nullptr) << k.kind;
        GlobalFree(output);
        GlobalFree(input);
    }
    EXPECT_TRUE(host.boxes.empty());  // item 9 says the note was shown
    EXPECT_EQ(host.Count("filter io 1 0 0"), 1u);
    EXPECT_EQ(host.Count("filter pano 2 0 1 0"), 1u);
    EXPECT_EQ(host.Count("filter ceph2 3 0"), 1u);
}

TEST(VendorSettings, DefaultsAfterTheFirstUnload)
{
    QM_REQUIRE_PEER(HavePython("struct"), "python3");
    VendorHost host(nullptr);
    {
        // Nothing here sets a thread's last error, so the unload is complete
        // and the settings are written as the module goes.
        LoadedPlugin plugin(host.bin / "Tintfilter.IADLL");
        ASSERT_TRUE(plugin.Loaded());
        ASSERT_TRUE(plugin.setStorageDirectory(host.configs.path().c_str(), "Desk"));
        EXPECT_FALSE(std::filesystem::exists(host.Settings()));
    }
    ASSERT_TRUE(RunPython(host.root.path(), "import struct\nopen('expected.bin', 'wb').write("
                                            "struct.pack('<10i', 0, 1, 1, 1, 0, 1, 8, 1, 0, 0))\n"));
    EXPECT_EQ(ReadBytes(host.Settings()), ReadBytes(host.root / "expected.bin"));
}

TEST(VendorImageKind, BySizeProportionsAndTeeth)
{
    tagOSPTeethSelection none;
    tagOSPTeethSelection allAdult;
    allAdult.adultTeeth = OSPTeethSelectionGetFullMask(&allAdult, true);
    tagOSPTeethSelection allDeciduous;
    allDeciduous.deciduousTeeth = OSPTeethSelectionGetFullMask(&allDeciduous, false);
    tagOSPTeethSelection some;
    some.adultTeeth = 0x7;
    struct Case {
        int width, height;
        LONG perMetre;
        const tagOSPTeethSelection* teeth;
        const char* kind;
    } cases[] = {
        {2000, 1000, k100Dpi, nullptr, "PX"},   {2000, 1000, k1000Dpi, nullptr, "IO"},
        {1500, 1200, k100Dpi, nullptr, "DX"},   {2000, 1000, 0, nullptr, "IO"},
        {2000, 1000, k100Dpi, &none, "PX"},     {300, 400, k100Dpi, nullptr, "IO"},
        // Three inches is still small.
        {300, 1000, k100Dpi, nullptr, "IO"},    {301, 1000, k100Dpi, nullptr, "DX"},
        // All teeth of either set: the proportions alone, whatever the size.
        {60, 40, k100Dpi, &allAdult, "PX"},     {40, 60, k100Dpi, &allAdult, "DX"},
        {60, 40, 0, &allDeciduous, "PX"},       {2000, 1000, k100Dpi, &some, "IO"},
        {1500, 1000, k100Dpi, &allAdult, "PX"}, {1499, 1000, k100Dpi, &allAdult, "DX"},
    };
    for (const Case& c : cases) {
        HGLOBAL block = MakeDibAt(GreyPicture8(c.width, c.height), c.perMetre, c.perMetre);
        EXPECT_STREQ(tintfilter::DetermineImageKind(block, c.teeth), c.kind)
            << c.width << " x " << c.height << " at " << c.perMetre << (c.teeth ? " with teeth" : "");
        GlobalFree(block);
    }
}

}  // namespace
}  // namespace qm::test
