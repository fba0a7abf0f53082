// The single-image page's real-time filter with the host's inverting test
// plug-in loaded from a program folder of the test's own: the shown image is
// filtered, the working image never is, and the sub-list's commands change
// the program-wide selection as the page's filter button shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "capture/auto_enhancements.h"
#include "capture/iadll_manager.h"
#include "capture/iadll_rules.h"
#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "imaging/image.h"
#include "imaging/palettes.h"
#include "pages/single_image_filter.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;
using qm::pages::RealTimeFilterButtonLook;

// Makes a repeatable pattern whose values differ between neighbouring pixels, so a shifted or
// unfiltered image is noticed. An 8-bit image gets a grey palette and stores the value as an
// index; other depths store a colour derived from it.
std::unique_ptr<COIPImage> MakeImage(DWORD width, DWORD height, DWORD bits)
{
    auto image = std::make_unique<COIPImage>();
    EXPECT_TRUE(image->Create(width, height, 96, 96, bits));
    if (bits == 8)
        image->SetPalette(256, OIPCreateGrayscalePalette());
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x) {
            // The mask wraps the value into a byte: x 20 and y 3 give 260 + 21 = 281, which
            // becomes 25. In a colour image that pixel is red 25, green 230 and blue 12.
            const BYTE v = static_cast<BYTE>((x * 13 + y * 7) & 0xFF);
            if (bits == 8)
                image->SetPixelIndex(x, y, v);
            else
                image->SetPixelRGB(x, y, v, static_cast<BYTE>(255 - v), static_cast<BYTE>(v / 2));
        }
    return image;
}

// Compares the sizes and then the red channel of each pixel, read as a colour so that palette
// images and true-colour images can be compared with each other. With inverted set, b must hold
// 255 minus the value of a, so 25 in a calls for 230 in b.
bool SamePixels(const COIPImage& a, const COIPImage& b, bool inverted)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (DWORD y = 0; y < a.GetHeight(); ++y)
        for (DWORD x = 0; x < a.GetWidth(); ++x) {
            RGBQUAD p{}, q{};
            a.GetPixelColor(x, y, &p);
            b.GetPixelColor(x, y, &q);
            const int expected = inverted ? 255 - p.rgbRed : p.rgbRed;
            if (q.rgbRed != expected)
                return false;
        }
    return true;
}

// Gives each test one loaded plug-in, no rules, no enhancements and known filter settings. These
// all live in program-wide objects, so the fixture resets them before and after each test.
class SingleImageFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        fs::create_directories(folder / "Bin");
        // The plug-in goes alone into a folder of the test's own, so the loader finds exactly one
        // and it takes the first place.
        fs::copy_file(QM_TEST_INVERTER_PLUGIN, folder / "Bin" / "TestInverter.IADLL");
        // Must come before the loading, because it unloads the plug-ins that are present.
        Reset();
        GetIADLLManager().LoadExtensionsFrom((folder / "Bin").c_str());
        ASSERT_EQ(GetIADLLManager().GetCount(), 1);
        inverter = GetIADLLManager().GetAt(0)->GetGUID();
        // A selection key of 0 means that no filter is chosen, so a plug-in with that id could not
        // be told from the off state.
        ASSERT_NE(inverter, 0u);
        // Answers message boxes with OK in place of a user, so a command that shows one does not
        // hold up the test.
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        Reset();
    }
    static void Reset()
    {
        GetIADLLManager().UnloadAll();
        GetIADLLRules().RemoveAll();
        GetAutoEnhancements().RemoveAll();
        // Starts with no filter chosen and both switches off. The size limit of 2000 is what makes
        // the 2100 pixels wide image of a later case a large one.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_defaultRealTimeFilterId = 0;
            f.m_realTimeFiltersOnColor = 0;
            f.m_realTimeFiltersOnLarge = 0;
            f.m_realTimeFilterSizeLimit = 2000;
        });
    }
    // The configuration stores the key as a signed number while plug-in ids are unsigned. The
    // casts here and in Select undo each other, so an id with its top bit set still compares
    // equal.
    static uint64_t Key() { return static_cast<uint64_t>(theConfiguration.m_defaultRealTimeFilterId); }
    static void Select(uint64_t key)
    {
        theConfiguration.Change([key](CProgramConfigurationFields& f) { f.m_defaultRealTimeFilterId = static_cast<int64_t>(key); });
    }

    TempFolder folder{"qm-pages-filter"};
    uint64_t inverter = 0;
};

TEST_F(SingleImageFilterTest, TheShownImageIsFilteredAndTheWorkingImageIsNot)
{
    // Grey and well under the size limit, so the filter applies although both switches are off.
    const std::unique_ptr<COIPImage> working = MakeImage(40, 30, 8);
    const std::unique_ptr<COIPImage> before(working->Clone(TRUE));
    Select(inverter);
    // Filled in by the call along with the image: the button's caption, colours, bitmap and
    // pressed state come from the same decision that filters the picture.
    RealTimeFilterButtonLook look;
    const std::unique_ptr<COIPImage> shown = qm::pages::MakeDisplayedImage(working.get(), Ko::Dicom::Dataset(), "", look);
    ASSERT_NE(shown, nullptr);
    // With a filter applied the caller gets a separate image; changing the working image in place
    // would make the filter permanent.
    EXPECT_NE(shown.get(), working.get());
    EXPECT_TRUE(SamePixels(*working, *shown, true)) << "the shown pixels are inverted";
    EXPECT_TRUE(SamePixels(*before, *working, false)) << "the working image is untouched";
    EXPECT_EQ(std::string(look.caption), "Inverter TestInverter");
    EXPECT_EQ(look.textColour, qm::pages::kFilterButtonOnText);
    EXPECT_EQ(look.background, qm::pages::kFilterButtonOnBackground);
    EXPECT_EQ(look.bitmap, qm::pages::kFilterButtonOnBitmap);
    EXPECT_TRUE(look.pressed);
}

TEST_F(SingleImageFilterTest, WhereTheFilterDoesNotApplyTheImageIsShownAsItIs)
{
    // Each row names the image, the switches and the selection, then the button and pixels
    // expected. A filter blocked by a switch leaves the button unpressed, while the rules keep it
    // pressed even when none of them matches and the image stays unfiltered.
    struct Case {
        const char* name;
        DWORD width;
        DWORD bits;
        bool rules;       // the rule-chosen filter instead of the inverter
        int onColour;
        int onLarge;
        bool pressed;
        const char* caption;
        bool inverted;
    } cases[] = {
        {"colour image, colour switch off", 40, 24, false, 0, 1, false, "<No Real-Time Filter>", false},
        {"colour image, colour switch on", 40, 24, false, 1, 1, true, "Inverter TestInverter", true},
        {"large image, large switch off", 2100, 8, false, 1, 0, false, "<No Real-Time Filter>", false},
        // The rules are tried whatever the switches say; none matches here.
        {"rules, no rule matches", 40, 24, true, 0, 0, true, "<No applicable RTF Rule>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are written on each round, so nothing carries over from the row before.
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_realTimeFiltersOnColor = c.onColour;
            f.m_realTimeFiltersOnLarge = c.onLarge;
        });
        Select(c.rules ? CIADLLManager::kRulesKey : inverter);
        // The height is 20 in each case, so the width alone decides whether an image counts as
        // large: 2100 is over the limit of 2000, 40 is not.
        const std::unique_ptr<COIPImage> working = MakeImage(c.width, 20, c.bits);
        RealTimeFilterButtonLook look;
        const std::unique_ptr<COIPImage> shown =
            qm::pages::MakeDisplayedImage(working.get(), Ko::Dicom::Dataset(), "", look);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(SamePixels(*working, *shown, c.inverted));
        EXPECT_EQ(look.pressed, c.pressed);
        EXPECT_EQ(std::string(look.caption), c.caption);
        EXPECT_EQ(look.background, c.pressed ? qm::pages::kFilterButtonOnBackground : qm::pages::kStandardButtonBackground);
    }
    // Without a working image there is nothing to show: the result is null and the button is not
    // pressed, even though a selection is still in force from the last case.
    RealTimeFilterButtonLook look;
    EXPECT_EQ(qm::pages::MakeDisplayedImage(nullptr, Ko::Dicom::Dataset(), "", look), nullptr);
    EXPECT_FALSE(look.pressed);
}

TEST_F(SingleImageFilterTest, TheSubListCommandsChangeTheProgramWideSelection)
{
    // A command and the complete state expected after it, so a command that also changes something
    // it should leave alone is caught.
    struct Step {
        UINT command;
        uint64_t key;
        int onColour;
        int onLarge;
    };
    const uint64_t rules = CIADLLManager::kRulesKey;
    // The steps build on one another and cannot be reordered. Choosing 125 or 339 replaces the
    // selected key, and choosing the selected one again returns it to 0; 329 and 330 flip their
    // own switch and leave the key alone.
    const Step steps[] = {
        {125, inverter, 0, 0},  // the first plug-in's button
        {125, 0, 0, 0},         // chosen again: off
        {339, rules, 0, 0},
        {125, inverter, 0, 0},
        {339, rules, 0, 0},
        {339, 0, 0, 0},
        {329, 0, 1, 0},
        {330, 0, 1, 1},
        {329, 0, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        ASSERT_TRUE(qm::pages::IsRealTimeFilterCommand(s.command));
        // The returned true tells the caller that the shown image has to be made again; each of
        // these steps changes a setting the filtering depends on.
        EXPECT_TRUE(qm::pages::RunRealTimeFilterCommand(s.command, nullptr));
        EXPECT_EQ(Key(), s.key);
        EXPECT_EQ(theConfiguration.m_realTimeFiltersOnColor, s.onColour);
        EXPECT_EQ(theConfiguration.m_realTimeFiltersOnLarge, s.onLarge);
    }
    // Several of these lie right beside ids that are accepted, such as 124 below 125 and 338 below
    // 339, so a range that is one too wide is noticed.
    for (UINT other : {124u, 205u, 338u, 341u, 32928u, 32959u})
        EXPECT_FALSE(qm::pages::IsRealTimeFilterCommand(other)) << other;
    // The plug-in's options: the inverter has some; the shown image is made
    // again only when they belong to the selected filter.
    Select(0);
    EXPECT_FALSE(qm::pages::RunRealTimeFilterCommand(32929, nullptr));
    Select(inverter);
    EXPECT_TRUE(qm::pages::RunRealTimeFilterCommand(32929, nullptr));
}

// Gives the caption of the first entry with the id, or a placeholder text when there is none, so a
// missing entry shows up as a readable mismatch.
CString Caption(const COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (const auto& entry : list.entries)
        if (entry->id == id)
            return entry->caption;
    return "<none>";
}

// Separators are left out and sub-lists are not entered, so the result names just the commands and
// groups of this one level.
std::vector<UINT> Ids(const COCTRLPGraphicButtonListCtrl& list)
{
    std::vector<UINT> ids;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetIdAt(i) != COCTRLPGraphicButtonListCtrl::kSeparatorId)
            ids.push_back(list.GetIdAt(i));
    return ids;
}

TEST_F(SingleImageFilterTest, TheSubListHoldsTheFiltersAndTheirOptionsAndShowsTheSelection)
{
    COCTRLPGraphicButtonListCtrl list;
    qm::pages::FillImageFiltersList(list);
    qm::pages::FillImageFiltersList(list);
    EXPECT_EQ(Ids(list), (std::vector<UINT>{329, 330, 339, 125, qm::pages::kImageFiltersOptionsList}))
        << "filled twice, every entry once";
    // The options are a list of their own under the main one, and filling twice must not double
    // its entries either.
    COCTRLPGraphicButtonListCtrl* options = list.GetSubList(qm::pages::kImageFiltersOptionsList);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(Ids(*options), (std::vector<UINT>{340, 32929}));
    EXPECT_EQ(std::string(Caption(list, 125)), "OFF - Inverter TestInverter");

    // Passing the list lets the command update the captions in place, without the list being
    // filled again.
    EXPECT_TRUE(qm::pages::RunRealTimeFilterCommand(125, nullptr, &list));
    EXPECT_EQ(std::string(Caption(list, 125)), "ON - Inverter TestInverter");
    EXPECT_TRUE(qm::pages::RunRealTimeFilterCommand(329, nullptr, &list));
    EXPECT_EQ(std::string(Caption(list, 329)), "ON - Allow Real Time Filters On Color Images");
    EXPECT_TRUE(qm::pages::RunRealTimeFilterCommand(339, nullptr, &list));
    // The plug-in and the rules share one selection, so switching the rules on has to turn the
    // plug-in's caption back to OFF as well.
    EXPECT_EQ(std::string(Caption(list, 125)), "OFF - Inverter TestInverter");
    EXPECT_EQ(std::string(Caption(list, 339)), "ON - Real-Time Filter Rules");
}

}  // namespace
}  // namespace qm::test
