// The two plug-ins that need outside libraries, through the host over a
// temporary data root: the general enhancement with and without XImgLib
// beside it (the stand-in records the calls that reach it), and the vendor
// filter without an SDK and with the SDK stand-in in "Bin/VendorSDK".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "capture/real_time_filter.h"
#include "dicom_adapters/image_attributes.h"
#include "enhancement_host_support.h"
#include "enhancement_test_support.h"
#include "utility/paths.h"

namespace {

using qm::test::PluginRoot;

// The expected key is a fixed base plus the sum of the file name's bytes, so it changes if the
// plug-in's file is renamed. The bytes are added as signed values; for this plain ASCII name they
// come to 2851, which makes the key 0xB0CAF6CABC6977A1.
uint64_t GeneralIdentifier()
{
    uint32_t sum = 0;
    for (char c : std::string("OrvaneGeneralEnhancement.IADLL"))
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return 0xB0CAF6CABC696C7Eull + sum;
}

class OutsidePlugins : public ::testing::Test {
protected:
    // The variables are set before any plug-in is loaded. CommonProgramFiles points to an empty
    // folder, so whatever the machine keeps in the real one cannot influence the results.
    void SetUp() override
    {
        setenv("XIMG_STANDIN_LOG", (m_work / "ximglib.log").c_str(), 1);
        setenv("VIS_STANDIN_LOG", (m_work / "vis.log").c_str(), 1);
        std::filesystem::create_directories(m_work / "common");
        setenv("CommonProgramFiles", (m_work / "common").c_str(), 1);
    }

    // The file keeps its own name, and without an overwrite option copying the same module twice
    // in one test throws.
    void Install(const char* module) const
    {
        std::filesystem::copy_file(std::filesystem::path(QM_EXTRAS_PLUGIN_DIR) / module, m_root.Bin() / module);
    }
    // ASSERT cannot be used in a function that returns a value, so a wrong count is recorded as a
    // failure and null is returned; the tests check for it before going on.
    CIADLLEntry* Only() const
    {
        EXPECT_EQ(GetIADLLManager().GetCount(), 1);
        return GetIADLLManager().GetCount() == 1 ? GetIADLLManager().GetAt(0) : nullptr;
    }
    // A log that was never written reads as an empty text, so a check on its content fails instead
    // of crashing.
    std::string Log(const char* name) const
    {
        std::ifstream in(m_work / name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The 96 by 64 size turns up again in the log lines the tests expect. The source image and the
    // record end with this function, and the caller owns the result.
    COIPImage* ApplyThroughHost(uint64_t key, CString& outputName) const
    {
        std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(96, 64, 8));
        tagImageAttributes record;
        return ApplyRealTimeFilterOrAutoEnhancement(key, FALSE, image.get(), "image.dcm", &record, outputName, nullptr);
    }

    // The members go in reverse order: m_root unloads the plug-ins while the folder for their logs
    // still exists, and the saved environment goes last, after everything that used the changed
    // variables.
    qm::test::SavedEnvironment m_environment{"XIMG_STANDIN_LOG", "VIS_STANDIN_LOG", "CommonProgramFiles"};
    qm::test::TempFolder m_work{"qm-outside-plugins"};
    PluginRoot m_root;
};

// First in this file: once the library is mapped in a process, a second
// module naming it would find it there.
TEST_F(OutsidePlugins, GeneralWithoutItsLibraryIsReportedOnceAndListedByItsFileName)
{
    Install("OrvaneGeneralEnhancement.IADLL");
    GetIADLLManager().LoadExtensions();
    CIADLLEntry* entry = Only();
    ASSERT_NE(entry, nullptr);
    // The second round asks a plug-in that has already failed; it must give the same answers
    // without a second box.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entry->GetGUID(), 0u);
        EXPECT_STREQ(entry->GetName(), "OrvaneGeneralEnhancement");
    }
    ASSERT_EQ(m_root.boxes.size(), 1u);
    EXPECT_EQ(m_root.boxes[0].caption, "Mount IADLL File Error");
    EXPECT_NE(m_root.boxes[0].text.find("error #126"), std::string::npos) << m_root.boxes[0].text;
}

TEST_F(OutsidePlugins, GeneralWithTheLibraryBesideItIsNamedKeyedAndReachesIt)
{
    Install("OrvaneGeneralEnhancement.IADLL");
    // The library has to be in place before the first getter, since that call mounts the plug-in
    // and needs the library to succeed.
    std::filesystem::copy_file(QM_XIMGLIB_STANDIN, m_root.Bin() / "libXImgLib.so");
    GetIADLLManager().LoadExtensions();
    CIADLLEntry* entry = Only();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetName(), "Orvane General Enhancement");
    EXPECT_EQ(entry->GetGUID(), GeneralIdentifier());
    CString outputName;
    std::unique_ptr<COIPImage> filtered(ApplyThroughHost(entry->GetGUID(), outputName));
    ASSERT_NE(filtered, nullptr);
    EXPECT_STREQ(outputName, "Orvane General Enhancement");
    // A new configuration's chain: Normalize, then Sharpen.
    EXPECT_EQ(Log("ximglib.log").rfind("call 96 64 1 2\n", 0), 0u) << Log("ximglib.log");
    EXPECT_TRUE(m_root.boxes.empty());
}

TEST_F(OutsidePlugins, VendorFilterWithoutAnSdkSaysSoWhenApplied)
{
    Install("Tintfilter.IADLL");
    GetIADLLManager().LoadExtensions();
    CIADLLEntry* entry = Only();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetName(), "Ziver Uvevade Zovedezuzuv");
    // Name and key are available without the SDK, so unlike the general enhancement this plug-in
    // mounts without its outside library and misses it only when applied.
    EXPECT_EQ(entry->GetGUID(), 0x020C9BABF3BC119Dull);
    CString outputName;
    std::unique_ptr<COIPImage> filtered(ApplyThroughHost(entry->GetGUID(), outputName));
    EXPECT_EQ(filtered, nullptr);
    ASSERT_EQ(m_root.boxes.size(), 1u);
    EXPECT_EQ(m_root.boxes[0].text,
              "Could not apply image operation!\n\nThe vendor SDK DLL could not be located on this computer.  Please "
              "check your vendor SDK installation and then retry the operation.");
}

TEST_F(OutsidePlugins, VendorFilterAppliesWithTheSdkInItsFolder)
{
    Install("Tintfilter.IADLL");
    // The SDK is put in place before the plug-in is scanned and used; here a subfolder of "Bin"
    // holds it, not "Bin" itself.
    std::filesystem::create_directories(m_root.Bin() / "VendorSDK");
    std::filesystem::copy_file(QM_VIS_STANDIN, m_root.Bin() / "VendorSDK" / "VIS_SDK.dll");
    GetIADLLManager().LoadExtensions();
    CIADLLEntry* entry = Only();
    ASSERT_NE(entry, nullptr);
    CString outputName;
    std::unique_ptr<COIPImage> filtered(ApplyThroughHost(entry->GetGUID(), outputName));
    ASSERT_NE(filtered, nullptr);
    EXPECT_STREQ(outputName, "Ziver Uvevade Zovedezuzuv");
    const std::string log = Log("vis.log");
    // Searching backwards from position 0 can match only at the start, so the log must open with
    // this path, which proves which copy of the SDK was loaded.
    EXPECT_EQ(log.rfind("path " + (m_root.Bin() / "VendorSDK" / "VIS_SDK.dll").string() + "\n", 0), 0u) << log;
    EXPECT_NE(log.find("alloc 1 96 64 1 12\nfilter "), std::string::npos) << log;
    EXPECT_TRUE(m_root.boxes.empty());
}

}  // namespace
