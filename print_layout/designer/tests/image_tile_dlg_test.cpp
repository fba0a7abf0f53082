// The image tile dialog by clicks and typing: what it shows of a tile, what
// OK writes back and Cancel leaves, the refusal of an "IO" tile without
// teeth, and the tooth chart's options menu.
#include "plotwright/image_tile_dlg.h"

#include "controls/teeth_selection_functions.h"
#include "platform/ui/menu.h"
#include "plotwright_test_support.h"

namespace image_tile_dlg_test {

using namespace plotwright_test;
using plotwright::CImageTileDlg;
using qm::test::ClearAndType;
using qm::test::ClickButton;
using qm::test::InDialog;

// Each test fills a tile, passes it to Edit with the steps a user would take, and then checks the
// tile itself. The steps run while EditTile is still waiting for the dialog to end, so checks on
// the dialog belong inside them and checks on the stored result after Edit.
class ImageTileDialog : public PlotwrightTest {
protected:
    // Edits the tile as the layout dialog does, running the steps inside.
    BOOL Edit(COPPPrintImageLayoutImageTile& tile, const std::function<void(CImageTileDlg&)>& steps)
    {
        BOOL result = FALSE;
        InDialog<CImageTileDlg>([&] { result = CImageTileDlg::EditTile(tile, nullptr); }, steps);
        return result;
    }
    static std::vector<std::string> Modalities(const COPPPrintImageLayoutImageTile& tile)
    {
        // Turned into plain strings so that a whole list can be compared, order included, in one
        // expectation.
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < tile.m_modalities.GetSize(); ++i)
            out.emplace_back(tile.m_modalities[i].GetString());
        return out;
    }
    // The item of exactly that text, -1 when none.
    static int IndexOf(CComboBox& list, const char* text)
    {
        // The comparison respects letter case, so "px" does not find "PX". With repeated texts,
        // such as the separators, the first one wins.
        for (int i = 0; i < list.GetCount(); ++i) {
            CString item;
            list.GetLBText(i, item);
            if (item == text)
                return i;
        }
        return -1;
    }
};

TEST_F(ImageTileDialog, ShowsTheTileAndOkWritesWhatWasChosenAndTyped)
{
    COPPPrintImageLayoutImageTile tile;
    tile.m_rect = CRect(10, 20, 60, 70);
    tile.SetModalities("PX", "DX");
    tile.m_instance = 3;
    tile.m_group = 2;
    // Kept to show at the end that editing leaves the tile's identity alone; text tiles refer to
    // image tiles by id.
    const ULONGLONG id = tile.m_id;
    const BOOL ok = Edit(tile, [&](CImageTileDlg& dialog) {
        EXPECT_EQ(TextOf(dialog), "Image Tile");
        CComboBox& list = dialog.GetModalityList();
        ASSERT_EQ(list.GetCount(), 12);
        // The separators count as entries, which shifts the indexes: "IO" is 4 and "PX" is 5.
        // Other tests pick modalities by these numbers, so a change of order here breaks them too.
        const char* const offered[] = {"General", "-----------------", "CR", "DX", "IO", "PX", "-----------------",
                                       "ES", "XC", "-----------------", "OT", "HC"};
        for (int i = 0; i < 12; ++i) {
            CString text;
            list.GetLBText(i, text);
            EXPECT_STREQ(text, offered[i]) << i;
        }
        EXPECT_EQ(list.GetCurSel(), IndexOf(list, "PX"));
        EXPECT_EQ(TextOf(dialog.GetOthersEdit()), "DX");
        EXPECT_EQ(TextOf(dialog.GetInstanceEdit()), "3");
        EXPECT_EQ(TextOf(dialog.GetGroupEdit()), "2");
        Screenshot(dialog, "plotwright-image-tile.png");

        PickComboItem(list, IndexOf(list, "IO"));
        // The spaces around the entries and the semicolon must not survive: the stored list is the
        // primary "IO" followed by "CR" and "XC".
        ClearAndType(dialog.GetOthersEdit(), " CR; XC ");
        ClearAndType(dialog.GetInstanceEdit(), "7");
        ClearAndType(dialog.GetGroupEdit(), "12");
        // Each tooth is one bit of the mask, numbered from 0. Teeth 0 and 4 give 0x1 + 0x10 =
        // 0x11, and tooth 30, clicked twice, adds nothing.
        ClickTooth(dialog.GetChart(), 0);
        ClickTooth(dialog.GetChart(), 4);
        ClickTooth(dialog.GetChart(), 30);
        ClickTooth(dialog.GetChart(), 30);  // a second click takes it away again
        ClickButton(dialog.GetOkButton());
        EXPECT_TRUE(dialog.HasEnded());
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Modalities(tile), (std::vector<std::string>{"IO", "CR", "XC"}));
    EXPECT_EQ(tile.m_teeth.adultTeeth, 0x11u);
    EXPECT_EQ(tile.m_instance, 7u);
    EXPECT_EQ(tile.m_group, 12u);
    EXPECT_EQ(tile.m_id, id);
    EXPECT_EQ(tile.m_rect, CRect(10, 20, 60, 70));
}

TEST_F(ImageTileDialog, NumbersThatAreNoneOrZeroBecomeOne)
{
    // Text without a leading number counts as 0, and 0 is raised to 1. "5x" keeps the digits
    // before the letter, and 4294967295 is the largest 32-bit unsigned value, which a signed
    // conversion would lose.
    const struct {
        const char* typed;
        UINT stored;
    } cases[] = {{"0", 1}, {"", 1}, {"abc", 1}, {"4294967295", 4294967295u}, {"5x", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        COPPPrintImageLayoutImageTile tile;
        // Starts at 9, a value no case expects, so a field that OK failed to write would show.
        tile.m_instance = 9;
        tile.m_group = 9;
        EXPECT_TRUE(Edit(tile, [&](CImageTileDlg& dialog) {
            ClearAndType(dialog.GetInstanceEdit(), c.typed);
            ClearAndType(dialog.GetGroupEdit(), c.typed);
            ClickButton(dialog.GetOkButton());
        }));
        EXPECT_EQ(tile.m_instance, c.stored);
        EXPECT_EQ(tile.m_group, c.stored);
    }
}

TEST_F(ImageTileDialog, GeneralMeansAnyModalityAndDropsTheOthers)
{
    // An empty stored list stands for any modality. In the first row "CT" stays in the others
    // field untouched and is dropped all the same, because the primary falls back to "General"; in
    // the last row "OT" is offered, so the typed "XC" is kept behind it.
    const struct {
        const char* primary;  // of the tile
        const char* others;
        const char* typedOthers;  // nullptr: left as shown
        std::vector<std::string> stored;
    } cases[] = {
        // Not offered by the list: shown as "General", stored as any modality.
        {"MR", "CT", nullptr, {}},
        {"px", "", nullptr, {}},  // the list compares exactly
        {"", "", "DX; PX", {}},   // others typed with "General" are dropped
        {"OT", "", "XC", {"OT", "XC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.primary);
        COPPPrintImageLayoutImageTile tile;
        tile.SetModalities(c.primary, c.others);
        EXPECT_TRUE(Edit(tile, [&](CImageTileDlg& dialog) {
            // Greater than 0 leaves out both -1, not in the list, and 0, "General" itself. In
            // either case the dialog must select entry 0.
            const bool offered = IndexOf(dialog.GetModalityList(), c.primary) > 0;
            EXPECT_EQ(dialog.GetModalityList().GetCurSel(), offered ? IndexOf(dialog.GetModalityList(), c.primary) : 0);
            if (c.typedOthers)
                ClearAndType(dialog.GetOthersEdit(), c.typedOthers);
            ClickButton(dialog.GetOkButton());
        }));
        EXPECT_EQ(Modalities(tile), c.stored);
    }
}

TEST_F(ImageTileDialog, AnIoTileWithoutTeethIsRefusedUntilTeethAreChosen)
{
    // "IO" as the primary modality or among the others, in any case.
    const struct {
        // The second row has the modality last among the others and in small letters, so the check
        // has to go through the whole list without regard to case.
        const char* primary;
        const char* others;
    } cases[] = {{"IO", ""}, {"PX", "dx; io"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.others);
        // The fixture lives through the whole loop, so the boxes of the previous case would spoil
        // the count of one at the end.
        boxes.clear();
        COPPPrintImageLayoutImageTile tile;
        tile.SetModalities(c.primary, c.others);
        EXPECT_TRUE(Edit(tile, [&](CImageTileDlg& dialog) {
            // No tooth is chosen yet: OK must show the message and leave the dialog open for the
            // steps that follow.
            ClickButton(dialog.GetOkButton());
            EXPECT_FALSE(dialog.HasEnded());
            EXPECT_EQ(LastBox(), "Invalid Specification");
            EXPECT_EQ(LastBox("text"), "You must select one or more teeth for IO modality tiles.");
            // The chart's options menu opens at the options button; its
            // "Select All" chooses every adult tooth.
            std::vector<std::string> items;
            // Set before the click, because the menu opens and is answered while the click is
            // being handled. The hook notes the items and returns the command to choose.
            qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) -> UINT {
                for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                    CString text;
                    menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
                    items.emplace_back(text.GetString());
                }
                return 102;
            });
            ClickButton(dialog.GetOptionsButton());
            // Removed at once: the hook refers to the local list of items, which is gone when
            // these steps end.
            qm::platform::ui::SetMenuChoiceHook(nullptr);
            EXPECT_NE(std::find(items.begin(), items.end(), "&Select All"), items.end());
            ClickButton(dialog.GetOkButton());
            EXPECT_TRUE(dialog.HasEnded());
        }));
        // The first OK gave the one message; the second, with teeth chosen, gave none.
        EXPECT_EQ(boxes.size(), 1u);
        // The lowest 32 bits set, one for each adult tooth.
        EXPECT_EQ(tile.m_teeth.adultTeeth, 0xFFFFFFFFull);
    }
}

TEST_F(ImageTileDialog, CancelLeavesTheTileAsItWas)
{
    COPPPrintImageLayoutImageTile tile;
    tile.SetModalities("IO", "");
    // Bits 1 and 2. The two clicks below clear bit 1 and set bit 8, which makes 0x104 in the
    // dialog; the tile must still hold 0x6 after Cancel.
    tile.m_teeth.adultTeeth = 0x6;
    tile.m_instance = 2;
    const BOOL ok = Edit(tile, [&](CImageTileDlg& dialog) {
        PickComboItem(dialog.GetModalityList(), IndexOf(dialog.GetModalityList(), "PX"));
        ClearAndType(dialog.GetInstanceEdit(), "5");
        ClickTooth(dialog.GetChart(), 1);  // takes tooth 2 away from the dialog's copy
        ClickTooth(dialog.GetChart(), 8);
        ClickButton(dialog.GetCancelButton());
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Modalities(tile), (std::vector<std::string>{"IO"}));
    EXPECT_EQ(tile.m_teeth.adultTeeth, 0x6u);
    EXPECT_EQ(tile.m_instance, 2u);
}

}  // namespace image_tile_dlg_test
