// The filter option dialogs driven by typing and clicks, offscreen: what each
// shows for its filter, which values OK stores, and which it refuses with the
// dialog left open and the filter unchanged. QM_CAPTURE_DOC_DIR=docs writes
// docs/filter-options-levels.png, -mask.png and -trim.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/enhancement_filters.h"
#include "capture/filter_options_dlg.h"
#include "capture/image_filters.h"
#include "enhancement_host_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialog_driving.h"

namespace {

using qm::test::ClearAndType;
using qm::test::ClickButton;
using qm::test::InDialog;

// Writes no picture unless QM_CAPTURE_DOC_DIR is set, so an ordinary run leaves the docs folder
// alone. The dialog must be open when this is called, because the picture is drawn from the live
// window. A failed write is recorded as a test failure, but the dialog goes on being driven.
void Screenshot(CWnd& dialog, const char* name)
{
    if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/" + name));
    }
}

// Keeps the second string that Describe fills in and drops the filter's name. The refusal checks
// take this text before and after the dialog, so "unchanged" there means that Describe prints the
// same parameters.
CString Parameters(const CFilterBaseObject& filter)
{
    CString name, parameters;
    filter.Describe(name, parameters);
    return parameters;
}

// Copies the text into a std::string, so that the expectations compare contents with literals and
// print both sides on a failure.
std::string WindowText(const CWnd& window)
{
    CString text;
    window.GetWindowText(text);
    return text.GetString();
}

// Shared ground for the option dialog tests. m_root is built with the fixture and collects the
// message boxes in `boxes`, where the tests read warnings without anyone having to answer them.
// SetUp makes sure the application object exists before a dialog is built.
class FilterOptions : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    // The last warning's text, empty when none was shown since `before`.
    std::string WarningSince(size_t before) const
    {
        // Callers pass the number of boxes counted before the dialog opened. With 2 boxes before
        // and 3 now, the third one's text comes back; with 2 and 2 the result is empty, and an
        // empty list is never asked for its last element.
        return m_root.boxes.size() > before ? m_root.boxes.back().text : std::string();
    }
    qm::test::PluginRoot m_root;
};

// One row of the table for the levels dialog. `shown` and `typed` must hold three strings, as the
// test indexes them from 0 to 2. `refusal` picks the branch taken after OK: a row with a null
// refusal must supply `stored`, since calling an empty std::function throws, while a refused row
// may leave it null.
struct LevelsCase {
    const char* name;
    int type;
    std::function<void(CFilterBaseObject*)> prepare;  // the filter's values before
    std::vector<std::string> shown;                   // rows 1..3; "" = hidden
    std::vector<std::string> typed;                   // rows 1..3; "" = left alone
    const char* refusal;                              // null: accepted
    std::function<bool(CFilterBaseObject*)> stored;   // after an accepted OK
};

// Runs each row on a fresh filter: prepare it, open the dialog, compare the three edits, type,
// press OK, then look at the result code and the filter. The first callable given to InDialog
// opens the modal dialog, and the second drives it while the first is still waiting for it to end.
TEST_F(FilterOptions, LevelsDialogShowsStoresAndRefusesByType)
{
    // The casts in these two helpers are unchecked, so a row may use `gamma` with type 13 and
    // `levels` with type 15 and with no other number.
    auto gamma = [](CFilterBaseObject* f) { return static_cast<CFilter_Gamma*>(f); };
    auto levels = [](CFilterBaseObject* f) { return static_cast<CFilter_Level*>(f); };
    // Gamma and resize are edited as whole percents of a factor: 1.0 shows as 100, and 50 is
    // stored as 0.5. A factor of 2.579 shows as 257, so pressing OK without typing still stores
    // 2.57. In the refused levels rows one rule is broken at a time: 10, 5, 200 has the minimum
    // above the pivot, 10, 100, 50 has the pivot above the maximum, and 0, 128, 256 is in order
    // but leaves the range. A new row should keep that separation, or the expected message depends
    // on which check runs first.
    const LevelsCase cases[] = {
        {"gamma 1.0 shows 100, 150 stores 1.5", 13, nullptr, {"", "100", ""}, {"", "150", ""}, nullptr,
         [&](CFilterBaseObject* f) { return gamma(f)->m_factor == 1.5; }},
        {"gamma 0", 13, nullptr, {"", "100", ""}, {"", "0", ""}, "The level must be between the range 1 to 300",
         nullptr},
        {"gamma 301", 13, nullptr, {"", "100", ""}, {"", "301", ""}, "The level must be between the range 1 to 300",
         nullptr},
        {"gamma shows its factor truncated", 13, [&](CFilterBaseObject* f) { gamma(f)->m_factor = 2.579; },
         {"", "257", ""}, {"", "", ""}, nullptr, [&](CFilterBaseObject* f) { return gamma(f)->m_factor == 2.57; }},
        {"levels minimum above pivot", 15, nullptr, {"0", "128", "255"}, {"10", "5", "200"},
         "The minimum level must be less than the pivot and max values", nullptr},
        {"levels pivot above maximum", 15, nullptr, {"0", "128", "255"}, {"10", "100", "50"},
         "The pivot level must be less than the max value", nullptr},
        {"levels out of range", 15, nullptr, {"0", "128", "255"}, {"0", "128", "256"},
         "The level must be between the range 0 to 255", nullptr},
        {"levels equal values", 15, nullptr, {"0", "128", "255"}, {"50", "50", "50"}, nullptr,
         [&](CFilterBaseObject* f) {
             // Three equal values are accepted although the warnings speak of "less than": what
             // gets refused is a value above the one that follows it.
             return levels(f)->m_minimum == 50 && levels(f)->m_pivot == 50 && levels(f)->m_maximum == 50;
         }},
        {"brightness -101", 16, nullptr, {"", "0", ""}, {"", "-101", ""},
         "The level must be between the range -100 to 100", nullptr},
        {"brightness -100", 16, nullptr, {"", "0", ""}, {"", "-100", ""}, nullptr,
         [](CFilterBaseObject* f) { return static_cast<CFilter_Brightness*>(f)->m_level == -100; }},
        {"contrast 100", 17, nullptr, {"", "0", ""}, {"", "100", ""}, nullptr,
         [](CFilterBaseObject* f) { return static_cast<CFilter_Contrast*>(f)->m_level == 100; }},
        {"dynamic lighten 0", 18, nullptr, {"", "5", ""}, {"", "0", ""},
         "The level must be between the range 1 to 100", nullptr},
        {"dynamic darken 100", 19, nullptr, {"", "5", ""}, {"", "100", ""}, nullptr,
         [](CFilterBaseObject* f) { return static_cast<CFilter_DynamicDarken*>(f)->m_level == 100; }},
        {"resize 50 is a half", 21, nullptr, {"", "100", ""}, {"", "50", ""}, nullptr,
         [](CFilterBaseObject* f) { return static_cast<CFilter_Resize*>(f)->m_factor == 0.5; }},
        {"resize 1001", 21, nullptr, {"", "100", ""}, {"", "1001", ""},
         "The level must be between the range 1 to 1000", nullptr},
        {"adaptive normalize low and high", 7, nullptr, {"2", "", "2"}, {"3", "", "97"}, nullptr,
         [](CFilterBaseObject* f) {
             // This kind uses the outer two rows and hides the middle one, so row 1 feeds the low
             // percent and row 3 the high percent.
             auto* n = static_cast<CFilter_NormalizeAdaptive*>(f);
             return n->m_lowPercent == 3 && n->m_highPercent == 97;
         }},
        {"adaptive normalize 101", 7, nullptr, {"2", "", "2"}, {"", "", "101"},
         "The level must be between the range 0 to 100", nullptr},
    };
    for (const LevelsCase& c : cases) {
        // The cases share the expectations below, so the row's name is attached to any failure
        // among them.
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFilterBaseObject> filter(CreateEnhancementFilter(c.type));
        ASSERT_NE(filter, nullptr);
        if (c.prepare)
            c.prepare(filter.get());
        // Taken after `prepare`, so that the comparison at the end is with the values the dialog
        // was opened on.
        const CString before = Parameters(*filter);
        // Boxes pile up over the whole loop. Counting them here keeps a warning from an earlier
        // row from being taken for this row's.
        const size_t boxes = m_root.boxes.size();
        // Zero is neither IDOK nor IDCANCEL, so a dialog that never ran cannot pass the result
        // checks below.
        INT_PTR result = 0;
        InDialog<CFilterOptions_LevelsDlg>([&] { result = RunFilterOptionsDialog(filter.get(), nullptr); },
                                           [&](CFilterOptions_LevelsDlg& dialog) {
            CString name, parameters;
            filter->Describe(name, parameters);
            // The heading is built from the filter's own name, asked from Describe here, so the
            // table need not repeat it.
            EXPECT_EQ(WindowText(dialog.GetHeader()),
                      std::string("Please enter the parameters for the ") + name.GetString() + " filter.");
            for (int row = 0; row < 3; ++row) {
                // IsWindowVisible returns a BOOL; comparing it with FALSE first turns it into a
                // bool that can be matched against "this row has a text".
                EXPECT_EQ(dialog.GetEdit(row).IsWindowVisible() != FALSE, !c.shown[row].empty()) << "row " << row;
                if (!c.shown[row].empty()) {
                    EXPECT_EQ(WindowText(dialog.GetEdit(row)), c.shown[row]) << "row " << row;
                }
                // An empty string leaves the edit as it opened. In the "adaptive normalize 101"
                // row the low value therefore stays at 2 and the high value alone is out of range.
                if (!c.typed[row].empty())
                    ClearAndType(dialog.GetEdit(row), c.typed[row]);
            }
            ClickButton(dialog.GetOkButton());
            // A refused OK leaves the modal loop running, so the test has to press Cancel itself.
            // Without that the call that opened the dialog would not return.
            if (c.refusal) {
                EXPECT_EQ(WarningSince(boxes), c.refusal);
                EXPECT_EQ(m_root.boxes.back().caption, "Invalid Level Specified");
                EXPECT_FALSE(dialog.HasEnded()) << "a refused value keeps the dialog open";
                ClickButton(dialog.GetCancelButton());
            }
        });
        // For a refused row the result comes from the Cancel pressed above, not from the OK.
        if (c.refusal) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(Parameters(*filter), before) << "the filter is unchanged";
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_EQ(WarningSince(boxes), "");
            // Asked after the dialog has closed, so it sees what OK wrote into the filter itself
            // and not what the edits held.
            EXPECT_TRUE(c.stored(filter.get()));
        }
    }
}

// Uses type 15 because it shows all three rows, each with its own label but with the same range of
// 0 to 255, both on the spin control and in the text beside it.
TEST_F(FilterOptions, LevelsDialogLabelsAndRangesFollowTheType)
{
    std::unique_ptr<CFilterBaseObject> filter(CreateEnhancementFilter(15));
    InDialog<CFilterOptions_LevelsDlg>([&] { RunFilterOptionsDialog(filter.get(), nullptr); },
                                       [&](CFilterOptions_LevelsDlg& dialog) {
        CString label;
        const char* labels[3] = {"Minimum Level", "Pivot", "High Level"};
        for (int row = 0; row < 3; ++row) {
            dialog.GetLabel(row).GetText(label);
            EXPECT_EQ(std::string(label.GetString()), labels[row]);
            int lower = 0, upper = 0;
            dialog.GetSpin(row).GetRange32(lower, upper);
            EXPECT_EQ(lower, 0);
            EXPECT_EQ(upper, 255);
            dialog.GetRangeText(row).GetText(label);
            EXPECT_EQ(std::string(label.GetString()), "Level ranges from 0 to 255");
        }
        // Drawn before Cancel, while the dialog is still on screen and holds its opening values.
        Screenshot(dialog, "filter-options-levels.png");
        ClickButton(dialog.GetCancelButton());
    });
}

// Checks the mask list in both directions inside one open dialog, then chooses by keyboard and
// presses OK to see the size reach the filter.
TEST_F(FilterOptions, MaskSizesMapBothWays)
{
    std::unique_ptr<CFilterBaseObject> filter(CreateEnhancementFilter(23));
    InDialog<CFilterOptions_MaskDlg>([&] { RunFilterOptionsDialog(filter.get(), nullptr); },
                                     [&](CFilterOptions_MaskDlg& dialog) {
        EXPECT_EQ(dialog.GetMaskCombo().GetCount(), 7);
        const int sizes[] = {3, 5, 7, 9, 11, 13, 15};
        // Item and size are tied by size = 3 + 2 * item, so size 9 must select item 3, and item 3
        // must read back as 9.
        for (int item = 0; item < 7; ++item) {
            dialog.SelectMaskSize(sizes[item]);
            EXPECT_EQ(dialog.GetMaskCombo().GetCurSel(), item);
            EXPECT_EQ(dialog.GetSelectedMaskSize(), sizes[item]);
        }
        // Sizes that the list does not hold, whether even, too large, zero or negative, fall back
        // to the first item, 3 x 3.
        for (int odd : {0, 4, 17, -3}) {
            dialog.SelectMaskSize(odd);
            EXPECT_EQ(dialog.GetMaskCombo().GetCurSel(), 0) << odd;
        }
        // With nothing selected the combo box reports -1, and the size read must still be a usable
        // one.
        dialog.GetMaskCombo().SetCurSel(-1);
        EXPECT_EQ(dialog.GetSelectedMaskSize(), 3) << "no selection";
        EXPECT_FALSE(dialog.GetLevelEdit().IsWindowVisible()) << "Gaussian blur has no level";
        Screenshot(dialog, "filter-options-mask.png");
        // Puts the selection back on the first item, since it was cleared above and the key
        // presses count from the current item.
        dialog.SelectMaskSize(3);
        // Two steps down the list by keyboard: 7 x 7.
        qm::test::PressKey(dialog.GetMaskCombo().GetWidget(), Qt::Key_Down);
        qm::test::PressKey(dialog.GetMaskCombo().GetWidget(), Qt::Key_Down);
        ClickButton(dialog.GetOkButton());
    });
    // Two steps from item 0 lead to item 2, and 3 + 2 * 2 = 7. It is read from the filter after
    // OK, so the path through the dialog's store is covered too.
    EXPECT_EQ(static_cast<CFilter_GaussianBlur*>(filter.get())->m_maskSize, 7);
}

// One row of the table for the mask dialog. `maskAfter` and `levelAfter` are checked whether OK
// was accepted or refused, so a refused row repeats its values from before.
struct MaskCase {
    const char* name;
    int type;
    int maskBefore;
    int levelBefore;  // -1: the kind has none
    int keyDowns;     // steps down the mask list from the shown item
    // Null leaves the level edit alone, as it must be for the kinds that hide it.
    const char* typedLevel;
    const char* refusal;
    int maskAfter;
    int levelAfter;
};

// Sets the mask and level directly on a new filter, drives the dialog, and reads the same fields
// again afterwards.
TEST_F(FilterOptions, MaskDialogStoresOrRefuses)
{
    // "smooth" goes from 3 one step down to 5, "unsharp mask level 200" goes six steps from 3 to
    // 15, and "despeckle" one step from 13 to 15. In "sharpen mask 9 level 0" the mask is moved
    // three steps before the level is refused, and the filter must still hold 3: a bad level
    // discards the new mask as well. The level's upper end depends on the kind, 200 for unsharp
    // mask and 100 for the other kinds refused here.
    const MaskCase cases[] = {
        {"noise removal mask 4 opens as 3 x 3", 5, 4, -1, 0, nullptr, nullptr, 3, -1},
        {"sharpen mask 9 level 0", 12, 3, 3, 3, "0", "The level must be between the range 1 to 100", 3, 3},
        {"smooth mask 5 level 100", 14, 3, 50, 1, "100", nullptr, 5, 100},
        {"spacial sharpen level 101", 22, 5, 50, 0, "101", "The level must be between the range 1 to 100", 5, 50},
        {"unsharp mask level 200", 24, 3, 100, 6, "200", nullptr, 15, 200},
        {"unsharp mask level 201", 24, 3, 100, 0, "201", "The level must be between the range 1 to 200", 3, 100},
        {"despeckle mask 15", 25, 13, -1, 1, nullptr, nullptr, 15, -1},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFilterBaseObject> filter(CreateEnhancementFilter(c.type));
        ASSERT_NE(filter, nullptr);
        CString name, text;
        filter->Describe(name, text);
        // Both point into the filter, so they are good as long as it lives, and they show at once
        // what the dialog stores. `level` stays null for types 5 and 25, and the checks below take
        // that null to mean that the kind has no level.
        int32_t* mask = nullptr;
        int32_t* level = nullptr;
        switch (c.type) {
        case 5: mask = &static_cast<CFilter_NoiseRemoval*>(filter.get())->m_maskSize; break;
        case 12:
            mask = &static_cast<CFilter_Sharpen*>(filter.get())->m_maskSize;
            level = &static_cast<CFilter_Sharpen*>(filter.get())->m_level;
            break;
        case 14:
            mask = &static_cast<CFilter_Smooth*>(filter.get())->m_maskSize;
            level = &static_cast<CFilter_Smooth*>(filter.get())->m_level;
            break;
        case 22:
            mask = &static_cast<CFilter_SharpenSpacial*>(filter.get())->m_maskSize;
            level = &static_cast<CFilter_SharpenSpacial*>(filter.get())->m_level;
            break;
        case 24:
            mask = &static_cast<CFilter_UnsharpMask*>(filter.get())->m_maskSize;
            level = &static_cast<CFilter_UnsharpMask*>(filter.get())->m_level;
            break;
        case 25: mask = &static_cast<CFilter_Despeckle*>(filter.get())->m_maskSize; break;
        }
        // A type added to the table without a case in the switch stops here instead of writing
        // through a null pointer.
        ASSERT_NE(mask, nullptr);
        *mask = c.maskBefore;
        if (level)
            *level = c.levelBefore;
        const size_t boxes = m_root.boxes.size();
        InDialog<CFilterOptions_MaskDlg>([&] { RunFilterOptionsDialog(filter.get(), nullptr); },
                                         [&](CFilterOptions_MaskDlg& dialog) {
            EXPECT_EQ(dialog.GetLevelEdit().IsWindowVisible() != FALSE, level != nullptr);
            if (level) {
                EXPECT_EQ(WindowText(dialog.GetLevelEdit()), std::to_string(c.levelBefore));
            }
            for (int i = 0; i < c.keyDowns; ++i)
                qm::test::PressKey(dialog.GetMaskCombo().GetWidget(), Qt::Key_Down);
            if (c.typedLevel)
                ClearAndType(dialog.GetLevelEdit(), c.typedLevel);
            ClickButton(dialog.GetOkButton());
            // The mask may already have been moved when the refusal comes, so Cancel must leave
            // both fields as they were, which the checks after the dialog confirm.
            if (c.refusal) {
                EXPECT_EQ(WarningSince(boxes), c.refusal);
                EXPECT_FALSE(dialog.HasEnded());
                ClickButton(dialog.GetCancelButton());
            }
        });
        EXPECT_EQ(*mask, c.maskAfter);
        if (level) {
            EXPECT_EQ(*level, c.levelAfter);
        }
        if (!c.refusal) {
            EXPECT_EQ(WarningSince(boxes), "");
        }
    }
}

// Covers the three colours of the list, a colour outside it, and tolerances beyond the upper end,
// which are brought back to 100 instead of being refused with the dialog left open.
TEST_F(FilterOptions, TrimColoursAndToleranceMapBothWays)
{
    struct Case {
        int colourBefore;
        int shownItem;
        int keyDowns;
        const char* typedTolerance;
        int colourAfter;
        int toleranceAfter;
    };
    // Items 0, 1 and 2 stand for 255, 0 and 128. A colour of 200 matches none of them, opens on
    // item 0, and OK then stores 255. From colour 0, shown as item 1, one step down gives item 2
    // and so 128. The long row of nines does not fit in 32 bits and must still end at 100, not at
    // a wrapped number.
    const Case cases[] = {
        {0, 1, 0, "10", 0, 10},        {128, 2, 0, "0", 128, 0}, {255, 0, 0, "100", 255, 100},
        {200, 0, 0, "150", 255, 100},  {255, 0, 1, "5", 0, 5},   {0, 1, 1, "99999999999", 128, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourBefore);
        std::unique_ptr<CFilterBaseObject> filter(CreateEnhancementFilter(20));
        auto* trim = static_cast<CFilter_TrimColor*>(filter.get());
        trim->m_colour = c.colourBefore;
        // No row expects 7 afterwards, so a tolerance that was not stored is noticed.
        trim->m_tolerance = 7;
        InDialog<CFilterOptions_TrimDlg>([&] { RunFilterOptionsDialog(filter.get(), nullptr); },
                                         [&](CFilterOptions_TrimDlg& dialog) {
            EXPECT_EQ(dialog.GetColorCombo().GetCurSel(), c.shownItem);
            EXPECT_EQ(WindowText(dialog.GetToleranceEdit()), "7");
            // Starts from values that differ from the expected 0 and 100, so a call that fills in
            // nothing fails.
            int lower = 1, upper = 0;
            dialog.GetSpin().GetRange32(lower, upper);
            EXPECT_EQ(lower, 0);
            EXPECT_EQ(upper, 100);
            for (int i = 0; i < c.keyDowns; ++i)
                qm::test::PressKey(dialog.GetColorCombo().GetWidget(), Qt::Key_Down);
            ClearAndType(dialog.GetToleranceEdit(), c.typedTolerance);
            // True for the first row alone, so the picture is written once. It shows the typed
            // tolerance of 10.
            if (c.colourBefore == 0 && c.keyDowns == 0)
                Screenshot(dialog, "filter-options-trim.png");
            ClickButton(dialog.GetOkButton());
        });
        EXPECT_EQ(trim->m_colour, c.colourAfter);
        EXPECT_EQ(trim->m_tolerance, c.toleranceAfter);
    }
}

// Three ways through RunFilterOptionsDialog that store nothing: a cancelled dialog, a kind with
// nothing to ask, and no filter at all.
TEST_F(FilterOptions, CancelLeavesTheFilterAndKindsWithoutOptionsAcceptAtOnce)
{
    std::unique_ptr<CFilterBaseObject> trim(CreateEnhancementFilter(20));
    InDialog<CFilterOptions_TrimDlg>([&] { EXPECT_EQ(RunFilterOptionsDialog(trim.get(), nullptr), IDCANCEL); },
                                     [&](CFilterOptions_TrimDlg& dialog) {
        // Changes both fields first. Had they been stored, the filter would hold 0 and 50 instead
        // of the 255 and 0 checked below.
        qm::test::PressKey(dialog.GetColorCombo().GetWidget(), Qt::Key_Down);
        ClearAndType(dialog.GetToleranceEdit(), "50");
        ClickButton(dialog.GetCancelButton());
    });
    EXPECT_EQ(static_cast<CFilter_TrimColor*>(trim.get())->m_colour, 255);
    EXPECT_EQ(static_cast<CFilter_TrimColor*>(trim.get())->m_tolerance, 0);
    // These calls are made without InDialog, so they have to return by themselves. IDOK tells the
    // caller to go on with the filter as it is.
    for (int type : {1, 2, 3, 4, 6, 8, 9, 10, 11}) {
        std::unique_ptr<CFilterBaseObject> plain(CreateEnhancementFilter(type));
        EXPECT_EQ(RunFilterOptionsDialog(plain.get(), nullptr), IDOK) << type;
    }
    EXPECT_EQ(RunFilterOptionsDialog(nullptr, nullptr), IDCANCEL);
}

// Fills in m_filter by hand and so goes past the choice of dialog that RunFilterOptionsDialog
// makes. Nothing drives these dialogs, so DoModal returns only if each one ends itself. `gamma` is
// declared first and therefore outlives both dialogs that point to it.
TEST_F(FilterOptions, ADialogGivenAKindItDoesNotHandleClosesCancelled)
{
    std::unique_ptr<CFilterBaseObject> gamma(CreateEnhancementFilter(13));
    CFilterOptions_MaskDlg mask;
    mask.m_filter = gamma.get();
    EXPECT_EQ(mask.DoModal(), IDCANCEL);
    CFilterOptions_TrimDlg trim;
    trim.m_filter = gamma.get();
    EXPECT_EQ(trim.DoModal(), IDCANCEL);
    EXPECT_EQ(static_cast<CFilter_Gamma*>(gamma.get())->m_factor, 1.0);
}

}  // namespace
