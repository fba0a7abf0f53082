// The image-algorithm host over real test plug-ins loaded from a program
// folder: scanning, names and keys, the apply order, the record handed over,
// failures, and the selected filter resolved by key, by rule and by chain.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "capture/enhancement_filters.h"
#include "capture/host_callbacks.h"
#include "capture/image_algorithm_install.h"
#include "configuration/real_time_filter_lookup.h"
#include "shell/startup_steps.h"
#include "capture/real_time_filter.h"
#include "dicom_adapters/image_attributes.h"
#include "enhancement_host_support.h"
#include "enhancement_test_support.h"
#include "imaging/dib_conversions.h"
#include "imaging/histogram_tone.h"
#include "utility/paths.h"

#include <fstream>

namespace enhancement_host_test {
namespace {

using qm::test::PluginRoot;

// Each test starts from an empty plug-in list, no rules, no chains and filter key 0, because
// PluginRoot resets the program's globals when it is built. A test installs its files first and
// then calls LoadExtensions itself, since only that scan turns files into entries.
class PluginHost : public ::testing::Test {
protected:
    CIADLLManager& Manager() { return GetIADLLManager(); }

    // The name is searched for anywhere in the full path and the first hit wins, so it must not
    // occur in the path of another installed plug-in. Null means the scan listed no such file;
    // callers that use the result unchecked rely on having installed and scanned it.
    CIADLLEntry* Entry(const char* baseName)
    {
        for (INT_PTR i = 0; i < Manager().GetCount(); ++i)
            if (Manager().GetAt(i)->GetPath().Find(baseName) >= 0)
                return Manager().GetAt(i);
        return nullptr;
    }

    // A record with recognisable bytes, the teeth block among them.
    static std::unique_ptr<tagImageAttributes> MakeRecord()
    {
        auto record = std::make_unique<tagImageAttributes>();
        // The first four bytes stay as the constructor left them. The factor 7 is odd, so the
        // pattern repeats only after 256 bytes and a copy taken from a wrong offset shows up: byte
        // 4 holds 28, and byte 24,924 holds 132 (174,468 modulo 256).
        for (size_t i = 4; i < tagImageAttributes::kSize; ++i)
            record->bytes[i] = static_cast<uint8_t>(i * 7);
        return record;
    }

    // Colours are compared instead of raw pixel bytes, so the same check serves 8-bit and 24-bit
    // images; a channel of 200 must come back as 55. A failed ASSERT leaves only this helper, at
    // the first wrong pixel, and the calling test goes on.
    static void ExpectInverted(const COIPImage* result, const COIPImage* source)
    {
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->GetWidth(), source->GetWidth());
        ASSERT_EQ(result->GetHeight(), source->GetHeight());
        for (DWORD y = 0; y < source->GetHeight(); ++y)
            for (DWORD x = 0; x < source->GetWidth(); ++x) {
                RGBQUAD a{}, b{};
                source->GetPixelColor(x, y, &a);
                result->GetPixelColor(x, y, &b);
                ASSERT_EQ(b.rgbRed, 255 - a.rgbRed) << x << "," << y;
                ASSERT_EQ(b.rgbGreen, 255 - a.rgbGreen);
                ASSERT_EQ(b.rgbBlue, 255 - a.rgbBlue);
            }
    }

    // Built before the test body and destroyed after it, so the plug-ins stay available until the
    // body's own images and records are gone.
    PluginRoot m_root;
};

TEST_F(PluginHost, ScanFindsEachFileOnceAndDropsVanishedOnes)
{
    m_root.Install("TestInverter");
    const auto plain = m_root.Install("TestPlainOnly");
    Manager().LoadExtensions();
    ASSERT_EQ(Manager().GetCount(), 2);
    // Nothing is loaded by the scan.
    EXPECT_FALSE(Manager().GetAt(0)->IsMounted());
    EXPECT_FALSE(Manager().GetAt(1)->IsMounted());

    // A second scan over an unchanged folder must recognise the known paths instead of listing
    // them again.
    Manager().LoadExtensions();
    EXPECT_EQ(Manager().GetCount(), 2);
    // Paths are compared without regard to case, as the file system of
    // the plug-ins' home platform does.
    const auto twin = m_root.Install("TestInverter", "testinverter");
    // On a case-sensitive file system the folder now holds three files, but two of the paths
    // differ only in case and share one entry, so the count stays at 2.
    Manager().LoadExtensions();
    EXPECT_EQ(Manager().GetCount(), 2);
    std::filesystem::remove(twin);

    // With one plug-in still in the folder, the scan drops the entry whose file has gone. The end
    // of this test has the opposite case, where a scan that finds no file at all drops nothing.
    std::filesystem::remove(plain);
    Manager().LoadExtensions();
    ASSERT_EQ(Manager().GetCount(), 1);
    EXPECT_NE(Entry("TestInverter"), nullptr);

    // An empty folder leaves the list as it is.
    std::filesystem::remove(m_root.Bin() / "TestInverter.IADLL");
    Manager().LoadExtensions();
    EXPECT_EQ(Manager().GetCount(), 1);
}

TEST_F(PluginHost, NamesKeysAndWhatTheMountHandsOver)
{
    const auto inverter = m_root.Install("TestInverter");
    m_root.Install("TestPlainOnly");
    Manager().LoadExtensions();
    // The scan left this entry unmounted, so the getters below are what bring the plug-in in; its
    // name, description and error text come from its own exports.
    CIADLLEntry* entry = Entry("TestInverter");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->GetName(), "Inverter TestInverter");
    EXPECT_STREQ(entry->GetDescription(), "Inverts TestInverter");
    EXPECT_STREQ(entry->GetErrorMessage(), "Plug-in refused the image");
    const uint64_t key = entry->GetGUID();
    EXPECT_NE(key, 0u);
    // Calls returns a pointer into the plug-in's own data and releases its extra hold on the
    // module before returning. It is therefore asked only after the entry has mounted the plug-in,
    // and the pointer is good only while the entry keeps it loaded.
    TestPluginCalls* calls = PluginRoot::Calls(inverter);
    ASSERT_NE(calls, nullptr);
    // No apply and no options call has run yet, so the folder, the configuration name and the
    // translation function can only have been handed over by the mount.
    EXPECT_STREQ(calls->storageFolder, theConfiguration.GetConfigsFolder());
    EXPECT_STREQ(calls->configurationName, theConfiguration.GetConfigurationName());
    EXPECT_TRUE(calls->translateSet);

    // Without a name export a plug-in is listed under its file's base name.
    CIADLLEntry* plain = Entry("TestPlainOnly");
    EXPECT_STREQ(plain->GetName(), "TestPlainOnly");
    EXPECT_STREQ(plain->GetDescription(), "");
    EXPECT_STREQ(plain->GetErrorMessage(), "An unknown error was encountered");

    // The order in which the scan lists the two files is not relied on, so the expected index is
    // worked out from the list itself.
    EXPECT_EQ(Manager().FindIndexByGUID(key), Manager().GetAt(0) == entry ? 0 : 1);
    // An unknown key gives index -1, while the lookups that return a key give 0 for no match, the
    // value that also means no filter.
    EXPECT_EQ(Manager().FindIndexByGUID(12345), -1);
    EXPECT_EQ(Manager().FindGUIDByDisplayName("inverter testinverter", ""), key);
    // The second argument is a prefix that the shown name may carry; it is left out of the
    // comparison, which also ignores case.
    EXPECT_EQ(Manager().FindGUIDByDisplayName("> Inverter TestInverter", "> "), key);
    EXPECT_EQ(Manager().FindGUIDByDisplayName("", ""), 0u);
    // Only the file's base name counts here: the folder, the case and a missing extension make no
    // difference.
    EXPECT_EQ(Manager().FindGUIDByFileName("/elsewhere/testinverter.iadll"), key);
    EXPECT_EQ(Manager().FindGUIDByFileName("TestInverter"), key);
    EXPECT_EQ(Manager().FindGUIDByFileName("Nothing.IADLL"), 0u);
    EXPECT_STREQ(Manager().GetFilterDisplayName(key, "* "), "* Inverter TestInverter");
    // The rules key belongs to no plug-in but has a fixed display name, which takes the prefix
    // like the others.
    EXPECT_STREQ(Manager().GetFilterDisplayName(CIADLLManager::kRulesKey, "* "), "* Real-Time Filter Rules");
    // An unknown key and key 0 give an empty text without the prefix, so a caller can test for
    // emptiness and never shows a lone "* ".
    EXPECT_STREQ(Manager().GetFilterDisplayName(99, "* "), "");
    EXPECT_STREQ(Manager().GetFilterDisplayName(0, "* "), "");
    CStringArray names;
    Manager().ListDisplayNames(names, "- ");
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[0].Find("- "), 0);
}

TEST_F(PluginHost, TheFirstExportInTheApplyOrderIsCalledWithItsRecord)
{
    const auto inverter = m_root.Install("TestInverter");
    const auto plain = m_root.Install("TestPlainOnly");
    Manager().LoadExtensions();
    auto record = MakeRecord();
    // Both depths go through the same two plug-ins, so the block handed over has to be right for
    // palette images and for true colour.
    for (DWORD bits : {8u, 24u}) {
        std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(13, 9, bits));
        // Both a record apply and the plain one: only the record apply runs.
        std::unique_ptr<COIPImage> result(
            Entry("TestInverter")->ApplyToImage(FALSE, image.get(), "image.dcm", record.get(), nullptr));
        ExpectInverted(result.get(), image.get());
        TestPluginCalls* calls = PluginRoot::Calls(inverter);
        EXPECT_EQ(calls->lastApply, kWithFilenameEx);
        EXPECT_STREQ(calls->fileName, "image.dcm");
        // The whole recorded block must equal the record from its first byte, which shows that
        // this kind of apply gets the record unshifted.
        EXPECT_EQ(std::memcmp(calls->record, record->bytes.data(), sizeof calls->record), 0);

        // The plain apply gets the record from byte 24,924: the teeth first.
        result.reset(Entry("TestPlainOnly")->ApplyToImage(FALSE, image.get(), "image.dcm", record.get(), nullptr));
        ExpectInverted(result.get(), image.get());
        calls = PluginRoot::Calls(plain);
        EXPECT_EQ(calls->lastApply, kPlain);
        // The recorded bytes must begin with 132, the pattern's value at byte 24,924. Had the
        // record been passed from its start, the pattern would be out of step and the comparison
        // would fail.
        EXPECT_EQ(std::memcmp(calls->record, record->bytes.data() + 24924, 68), 0);
    }
    EXPECT_TRUE(m_root.boxes.empty());
    // A null image gives a null result. The check for message boxes stands before this call, so
    // the test says nothing about a warning in this case.
    EXPECT_EQ(Entry("TestInverter")->ApplyToImage(FALSE, nullptr, "", record.get(), nullptr), nullptr);
}

// One plug-in to install and the full warning expected from it: the host's fixed first sentence, a
// blank line, then the plug-in's own reason or the general text when it offers none.
struct FailureCase {
    const char* plugin;
    const char* text;  // the warning, empty for none
};

TEST_F(PluginHost, FailingPluginsGiveNullAndTheirReason)
{
    const FailureCase cases[] = {
        {"TestFailing", "Could not apply image operation!\n\nPlug-in refused the image"},
        {"TestNoApply", "Could not apply image operation!\n\nAn unknown error was encountered"},
        // A result block that claims more than it holds is refused unread.
        {"TestDamaged", ""},
    };
    // All the plug-ins are installed before the single scan, so each case below finds its entry
    // already listed.
    for (const auto& c : cases)
        m_root.Install(c.plugin);
    Manager().LoadExtensions();
    auto record = MakeRecord();
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(16, 12, 8));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        // Boxes pile up over the whole test; clearing them makes the count below belong to this
        // plug-in alone.
        m_root.boxes.clear();
        EXPECT_EQ(Entry(c.plugin)->ApplyToImage(FALSE, image.get(), "", record.get(), nullptr), nullptr);
        if (*c.text) {
            ASSERT_EQ(m_root.boxes.size(), 1u);
            EXPECT_EQ(m_root.boxes[0].caption, "Image Operation Extension");
            EXPECT_EQ(m_root.boxes[0].text, c.text);
        } else {
            // The damaged block is refused silently, so the null result is the only sign of it
            // that a caller gets.
            EXPECT_TRUE(m_root.boxes.empty());
        }
    }
}

TEST_F(PluginHost, APluginOthersCouldHaveWrittenIsRefused)
{
    namespace fs = std::filesystem;
    const auto path = m_root.Install("TestInverter");
    // The permission is checked when the plug-in is first used, not by the scan: the file is still
    // listed, and the refusal comes with the first request for its key.
    fs::permissions(path, fs::perms::others_write, fs::perm_options::add);
    Manager().LoadExtensions();
    ASSERT_EQ(Manager().GetCount(), 1);
    CIADLLEntry* entry = Manager().GetAt(0);
    EXPECT_EQ(entry->GetGUID(), 0u);
    EXPECT_FALSE(entry->IsMounted());
    ASSERT_EQ(m_root.boxes.size(), 1u);
    EXPECT_EQ(m_root.boxes[0].caption, "Mount IADLL File Error");
    EXPECT_NE(m_root.boxes[0].text.find("could not be mounted!"), std::string::npos) << m_root.boxes[0].text;
    EXPECT_NE(m_root.boxes[0].text.find("error #5"), std::string::npos) << m_root.boxes[0].text;

    // Once only its owner may write it, the next use loads it, without a box.
    fs::permissions(path, fs::perms::others_write, fs::perm_options::remove);
    // The refusal is not remembered. The same entry tries again without a new scan, and asking for
    // the key has to come before IsMounted because it is the call that mounts.
    EXPECT_NE(entry->GetGUID(), 0u);
    EXPECT_TRUE(entry->IsMounted());
    EXPECT_EQ(m_root.boxes.size(), 1u);
}

// Two entries fail in different ways, one with content that is no library and one whose file
// vanishes after the scan. Two rounds of three uses on each must still give only two boxes, one
// for each entry.
TEST_F(PluginHost, AFileThatCannotBeMountedIsReportedOnce)
{
    const auto path = m_root.Bin() / "Broken.IADLL";
    { std::ofstream(path) << "not a shared object"; }
    // It has to exist during the scan to get an entry; removing it afterwards leaves an entry
    // whose path leads nowhere.
    const auto gone = m_root.Install("TestInverter", "Gone");
    Manager().LoadExtensions();
    std::filesystem::remove(gone);
    for (int i = 0; i < 2; ++i)
        for (INT_PTR e = 0; e < Manager().GetCount(); ++e) {
            CIADLLEntry* entry = Manager().GetAt(e);
            EXPECT_EQ(entry->GetGUID(), 0u);
            // Without a mount there is no name export to ask, so the file's base name stands in
            // and the entry can still be shown in a list.
            EXPECT_STREQ(entry->GetName(), OSPGetBaseName(entry->GetPath()));
            EXPECT_EQ(entry->ShowOptions(), 0);
        }
    ASSERT_EQ(m_root.boxes.size(), 2u);
    for (const auto& box : m_root.boxes) {
        EXPECT_EQ(box.caption, "Mount IADLL File Error");
        const bool loaded = box.text.find("could not be loaded!") != std::string::npos;
        const bool mounted = box.text.find("could not be mounted!") != std::string::npos;
        // Exactly one of the two wordings must appear in a box. Which failure gets which wording
        // is left open.
        EXPECT_TRUE(loaded != mounted) << box.text;
    }
}

TEST_F(PluginHost, OptionsAreThePluginsOrAnInformationBox)
{
    const auto inverter = m_root.Install("TestInverter");
    m_root.Install("TestPlainOnly");
    Manager().LoadExtensions();
    // The result is the plug-in's own answer passed on, and the count of 1 in its record shows
    // that the export ran just once.
    EXPECT_EQ(Entry("TestInverter")->ShowOptions(), 1);
    EXPECT_EQ(PluginRoot::Calls(inverter)->optionsCount, 1);
    EXPECT_TRUE(m_root.boxes.empty());
    // A missing options export is not treated as a failure: the host answers 0 and shows a plain
    // information text.
    EXPECT_EQ(Entry("TestPlainOnly")->ShowOptions(), 0);
    ASSERT_EQ(m_root.boxes.size(), 1u);
    EXPECT_EQ(m_root.boxes[0].caption, "Display Options");
    EXPECT_EQ(m_root.boxes[0].text, "The selected image algorithm extension does not have any options to display");
}

TEST_F(PluginHost, TheSelectedKeyRunsAPluginARuleOrAChain)
{
    m_root.Install("TestInverter");
    m_root.Install("TestFailing");
    Manager().LoadExtensions();
    const uint64_t inverterKey = Entry("TestInverter")->GetGUID();
    const uint64_t failingKey = Entry("TestFailing")->GetGUID();
    auto record = MakeRecord();
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(20, 10, 8));

    auto* chain = new CImageFilters;
    chain->m_name = "Equalized";
    chain->AddFilter(CFilter_Equalize::kTypeId);
    // The key is copied out before the chain is handed over, so the test has no need of the
    // pointer afterwards.
    const uint64_t chainKey = chain->m_identifier;
    GetAutoEnhancements().AddIfNew(chain, TRUE);
    // A chain whose key is also a plug-in's never runs: the plug-in does.
    auto* shadow = new CImageFilters;
    shadow->m_name = "Shadow";
    shadow->AddFilter(CFilter_Invert::kTypeId);
    // This chain inverts just as the plug-in does, so the pixels alone could not tell which of
    // them ran. The reported name decides it: it must be the plug-in's and not "Shadow".
    shadow->m_identifier = inverterKey;
    GetAutoEnhancements().AddIfNew(shadow, TRUE);

    CString name;
    std::unique_ptr<COIPImage> result(
        ApplyRealTimeFilterOrAutoEnhancement(inverterKey, FALSE, image.get(), "", record.get(), name, nullptr));
    ExpectInverted(result.get(), image.get());
    EXPECT_STREQ(name, "Inverter TestInverter");

    // With no rules in the list the rules key filters nothing, but the name is still filled in
    // with a placeholder that says why.
    result.reset(ApplyRealTimeFilterOrAutoEnhancement(CIADLLManager::kRulesKey, FALSE, image.get(), "", record.get(),
                                                      name, nullptr));
    EXPECT_EQ(result.get(), nullptr);
    EXPECT_STREQ(name, "<No applicable RTF Rule>");

    auto* rule = new CIADLLRuleEntry;
    // Only the filter key is set; the rule's default conditions accept this small grey image. The
    // name then tells that a rule made the choice, by the "Rule: " before the plug-in's name.
    rule->m_filterKey = inverterKey;
    GetIADLLRules().Add(rule);
    result.reset(ApplyRealTimeFilterOrAutoEnhancement(CIADLLManager::kRulesKey, FALSE, image.get(), "", record.get(),
                                                      name, nullptr));
    ExpectInverted(result.get(), image.get());
    EXPECT_STREQ(name, "Rule: Inverter TestInverter");

    result.reset(ApplyRealTimeFilterOrAutoEnhancement(chainKey, FALSE, image.get(), "", record.get(), name, nullptr));
    // The chain holds a single equalizing step, so running that operation directly on the same
    // image gives the expected pixels.
    std::unique_ptr<COIPImage> equalized(OIPEqualize(image.get(), nullptr, nullptr));
    EXPECT_TRUE(qm::test::SamePixels(result.get(), equalized.get()));
    EXPECT_STREQ(name, "Equalized");

    // A key that names nothing leaves the image unfiltered.
    result.reset(ApplyRealTimeFilterOrAutoEnhancement(424242, FALSE, image.get(), "", record.get(), name, nullptr));
    EXPECT_EQ(result.get(), nullptr);

    // A plug-in that fails shows its warning; the chains have no such key.
    m_root.boxes.clear();
    result.reset(
        ApplyRealTimeFilterOrAutoEnhancement(failingKey, FALSE, image.get(), "", record.get(), name, nullptr));
    EXPECT_EQ(result.get(), nullptr);
    EXPECT_EQ(m_root.boxes.size(), 1u);

    // Looking up a name follows the same order as applying: the plug-in's key yields the plug-in's
    // name although the chain "Shadow" carries that key too, and an unknown key yields an empty
    // text.
    EXPECT_STREQ(GetRealTimeFilterName(inverterKey), "Inverter TestInverter");
    EXPECT_STREQ(GetRealTimeFilterName(chainKey), "Equalized");
    EXPECT_STREQ(GetRealTimeFilterName(CIADLLManager::kRulesKey), "Real-Time Filter Rules");
    EXPECT_STREQ(GetRealTimeFilterName(424242), "");
}

TEST_F(PluginHost, CapturePluginsDisplayImagesGoThroughTheSelectedFilter)
{
    m_root.Install("TestInverter");
    Manager().LoadExtensions();
    const uint64_t inverterKey = Entry("TestInverter")->GetGUID();
    std::unique_ptr<COIPImage> image(qm::test::MakeGradientImage(20, 10, 24));
    HGLOBAL dib = image->CreateGlobalDIB(nullptr, 0);
    ASSERT_NE(dib, nullptr);
    auto record = MakeRecord();
    // Keys are unsigned 64-bit values but the setting is signed. The cast keeps the bits, so a key
    // with its top bit set is stored as a negative number and still names the same filter.
    theConfiguration.m_defaultRealTimeFilterId = static_cast<int64_t>(inverterKey);

    // Until the host is installed, the plug-in gets no display image.
    qm::capture::InstallRealTimeFilterApplier(nullptr);
    EXPECT_EQ(qm::capture::CreateDisplayImageCallback(dib, record.get()), nullptr);

    qm::capture::InstallImageAlgorithmHost();
    // The image is in colour while the reset left m_realTimeFiltersOnColor at 0, and a filtered
    // image is expected all the same: here the selected key is enough.
    HGLOBAL shown = qm::capture::CreateDisplayImageCallback(dib, record.get());
    ASSERT_NE(shown, nullptr);
    std::unique_ptr<COIPImage> back(OIPImageFromGlobalDIB(shown));
    ExpectInverted(back.get(), image.get());
    // The returned block belongs to the caller. It is freed after the comparison, separately from
    // the input block, which the test goes on using.
    GlobalFree(shown);

    // No filter selected: nothing to show but the plug-in's own image.
    theConfiguration.m_defaultRealTimeFilterId = 0;
    EXPECT_EQ(qm::capture::CreateDisplayImageCallback(dib, record.get()), nullptr);

    GlobalFree(dib);
    // The applier, the start-up steps and the lookup are global to the process and PluginRoot does
    // not reset them, so they are taken out here before another test runs.
    qm::capture::InstallRealTimeFilterApplier(nullptr);
    qm::shell::ClearStartupStepActions();
    InstallRealTimeFilterLookup(nullptr);
}

// No plug-in is installed and key 5 names nothing, so the answer comes from the settings and the
// image alone.
TEST_F(PluginHost, WhetherTheSelectedFilterApplies)
{
    std::unique_ptr<COIPImage> grey(qm::test::MakeGradientImage(30, 20, 8));
    std::unique_ptr<COIPImage> colour(qm::test::MakeGradientImage(30, 20, 24));
    std::unique_ptr<COIPImage> wide(qm::test::MakeGradientImage(40, 10, 8));
    // The reset sets this limit to 2000; lowering it to 40 lets small images stand on either side
    // of it.
    theConfiguration.m_realTimeFilterSizeLimit = 40;
    const struct {
        int64_t key;
        int color, large;
        const COIPImage* image;
        BOOL expected;
    } cases[] = {
        {0, 1, 1, grey.get(), FALSE},
        {5, 1, 1, nullptr, FALSE},
        {5, 0, 0, grey.get(), TRUE},
        {5, 0, 1, colour.get(), FALSE},
        {5, 1, 0, colour.get(), TRUE},
        // As wide as the threshold counts as large.
        {5, 1, 0, wide.get(), FALSE},
        {5, 1, 1, wide.get(), TRUE},
        // The rules carry their own conditions.
        {-1, 0, 0, colour.get(), TRUE},
        {-1, 0, 0, wide.get(), TRUE},
    };
    for (const auto& c : cases) {
        // Each round sets all three settings, so no case depends on the one before it.
        theConfiguration.m_defaultRealTimeFilterId = c.key;
        theConfiguration.m_realTimeFiltersOnColor = c.color;
        theConfiguration.m_realTimeFiltersOnLarge = c.large;
        EXPECT_EQ(IsRealTimeFilterActive(c.image), c.expected)
            << "key " << c.key << " colour " << c.color << " large " << c.large;
    }
    // The longer side decides and not the area: 40 by 10 is large with 400 pixels, while 30 by 20
    // is not with 600.
    EXPECT_TRUE(IsLargeImage(wide.get()));
    EXPECT_FALSE(IsLargeImage(grey.get()));
}

TEST(ImageAlgorithmInstall, StartUpStepsAndTheSiteDefaultLookup)
{
    qm::test::PluginRoot root;
    root.Install("TestInverter");
    // PluginRoot creates only "Bin", so the folder for the rules file has to be made before the
    // fixture is written into it.
    std::filesystem::create_directories(root.Configs());
    ASSERT_TRUE(qm::test::WriteRecordFixture("rules", root.Configs() / "IADLLRules.DAT"));
    uint64_t identifier = 0;
    InstallRealTimeFilterLookup(nullptr);
    // With no lookup installed the search fails, although the plug-in's file is already in the
    // folder.
    EXPECT_FALSE(FindRealTimeFilterId("TestInverter", identifier));

    qm::capture::InstallImageAlgorithmHost();
    // The test never calls LoadExtensions or loads the rules itself; both lists have to be filled
    // through the installed host and its start-up steps.
    EXPECT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kAlgorithmExtensionsStep));
    ASSERT_EQ(GetIADLLManager().GetCount(), 1);
    EXPECT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kFilterRulesStep));
    EXPECT_EQ(GetIADLLRules().GetCount(), 2);
    EXPECT_TRUE(FindRealTimeFilterId("TestInverter.IADLL", identifier));
    EXPECT_EQ(identifier, GetIADLLManager().GetAt(0)->GetGUID());
    EXPECT_FALSE(FindRealTimeFilterId("Other", identifier));
    // The main dialog's start-up filter is found by its display name.
    identifier = 0;
    // The identifier was set back to 0 first, so the comparison that follows cannot pass on the
    // value left by the search by file name.
    EXPECT_TRUE(FindRealTimeFilterIdByDisplayName("inverter TESTINVERTER", identifier));
    EXPECT_EQ(identifier, GetIADLLManager().GetAt(0)->GetGUID());
    // A text that is no filter's display name finds nothing, even when a dialog offers it as a
    // choice.
    EXPECT_FALSE(FindRealTimeFilterIdByDisplayName("<Previously Selected>", identifier));

    qm::shell::ClearStartupStepActions();
    InstallRealTimeFilterLookup(nullptr);
    InstallRealTimeFilterNameLookup(nullptr);
}

}  // namespace
}  // namespace enhancement_host_test
