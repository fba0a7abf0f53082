// The designer's layout dialog by clicks on its tiles, buttons and lists:
// what it refuses at OK, the lists that set the colours, orientation and
// lines at once, the commands that follow the selection, and the tiles it
// adds from the selected ones and edits by a double click.
#include "plotwright_test_support.h"

namespace print_layout_dlg_test {

using namespace plotwright_test;
using plotwright::CImageTileDlg;
using plotwright::CPrintLayoutDlg;
using plotwright::CTextTileDlg;
using qm::test::ClearAndType;
using qm::test::ClickButton;
using qm::test::InDialog;

// Image tiles 0 (IO, teeth 8 and 9, 40 x 30, group 2) and 1 (PX, no teeth,
// 30 x 20, group 1, instance 3), then a text tile 2 referencing tile 0.
void ThreeTiles(COPPPrintImageLayout& layout)
{
    auto* withTeeth = new COPPPrintImageLayoutImageTile;
    withTeeth->m_rect = CRect(0, 0, 40, 30);
    withTeeth->SetModalities("IO", "DX");
    // Tooth n sits in bit n - 1, so teeth 8 and 9 set bits 7 and 8, a mask of 0x180.
    withTeeth->m_teeth.adultTeeth = (1ull << 7) | (1ull << 8);
    withTeeth->m_group = 2;
    auto* plain = new COPPPrintImageLayoutImageTile;
    // The right edge at 80 is the rightmost of the three tiles. The tests that add a tile count on
    // it, because a new tile starts at x = 80.
    plain->m_rect = CRect(50, 0, 80, 20);
    plain->SetModalities("PX", "");
    // The group is left as constructed. The instance of 3 is what makes a tile added from this one
    // come out as 4.
    plain->m_instance = 3;
    auto* text = new COPPPrintImageLayoutTextTile;
    text->m_rect = CRect(0, 35, 40, 45);
    // The reference is the image tile's identifier, not its index or pointer. The identifier is
    // already there before the tile joins the layout.
    text->m_reference = withTeeth->m_id;
    text->m_template = "<TEETH>";
    // The order of the three calls fixes the indices 0, 1 and 2 by which the tests click and read
    // the tiles. The array holds the pointers themselves, so these objects become the layout's
    // tiles.
    layout.m_tiles.Add(withTeeth);
    layout.m_tiles.Add(plain);
    layout.m_tiles.Add(text);
    layout.m_name = "Three";
}

// Each call of Run is one lifetime of the dialog: the layout is filled before the window exists,
// the steps drive it while DoModal is running, and the result is read once it has closed. The
// steps have to end with a click that closes the dialog, OK or Cancel, for DoModal to return.
class DesignerLayoutDialog : public PlotwrightTest {
protected:
    // Runs the steps in the running layout dialog over the layout made by
    // `fill`; the dialog's result and its layout afterwards come back.
    INT_PTR Run(const std::function<void(COPPPrintImageLayout&)>& fill,
                const std::function<void(CPrintLayoutDlg&)>& steps, COPPPrintImageLayout* after = nullptr)
    {
        CPrintLayoutDlg dialog;
        // Filling comes before DoModal so that the lists and edits start from this layout.
        fill(dialog.m_layout);
        // The start value of -1 is neither IDOK nor IDCANCEL, so it can't pass for an answer of
        // the dialog.
        INT_PTR result = -1;
        InDialog<CPrintLayoutDlg>([&] { result = dialog.DoModal(); }, steps);
        // The copy is taken here because the dialog and its layout end with this function. It is
        // made whatever the result, so after a cancel it would hold the working layout too.
        if (after)
            after->CopyFrom(dialog.m_layout);
        return result;
    }
    static bool Enabled(CPrintLayoutDlg& dialog, UINT id) { return IsGraphicButtonEnabled(dialog.GetButtons(), id); }
    static std::string TextTileCaption(CPrintLayoutDlg& dialog)
    {
        return qm::test::GraphicButtonCaption(dialog.GetButtons(), CPrintLayoutDlg::ID_ADD_TEXT_TILE).GetString();
    }
};

// Three clicks on OK in one run: the first stops at the name, the second gets past the name and
// stops at the tiles, the third closes the dialog. Both refusals leave the dialog open with what
// was typed.
TEST_F(DesignerLayoutDialog, OkWantsANameAndATileAndTrimsWhatWasTyped)
{
    COPPPrintImageLayout after;
    const INT_PTR result = Run([](COPPPrintImageLayout&) {}, [&](CPrintLayoutDlg& dialog) {
        // The layout is not filled, so these are the selections for a newly constructed one.
        EXPECT_EQ(dialog.GetBackgroundList().GetCurSel(), 0) << "no background";
        EXPECT_EQ(dialog.GetOrientationList().GetCurSel(), 1) << "landscape";
        EXPECT_EQ(dialog.GetLinesList().GetCurSel(), 2) << "lines on in light grey";
        // Three blanks are trimmed to nothing and count as no name.
        ClearAndType(dialog.GetNameEdit(), "   ");
        ClickButton(dialog.GetOkButton());
        // LastBox without an argument gives the title of the box, with "text" its message.
        EXPECT_EQ(LastBox(), "Invalid Specification");
        EXPECT_EQ(LastBox("text"), "You must specify a name for this print layout.");
        ClearAndType(dialog.GetNameEdit(), "  Bite wings ");
        ClearAndType(dialog.GetDescriptionEdit(), " four films  ");
        ClickButton(dialog.GetOkButton());
        EXPECT_EQ(LastBox("text"), "You must have at least one shot specified for this print layout.");
        // One box for each refusal so far. The same count is checked after the dialog has closed,
        // which shows that the third OK raised none.
        ASSERT_EQ(boxes.size(), 2u);
        InDialog<CImageTileDlg>([&] { ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_ADD_IMAGE_TILE); },
                                [&](CImageTileDlg& tile) { ClickButton(tile.GetOkButton()); });
        ClickButton(dialog.GetOkButton());
    }, &after);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(boxes.size(), 2u);
    // Blanks go from both ends, while the one inside the name stays.
    EXPECT_EQ(std::string(after.m_name), "Bite wings");
    EXPECT_EQ(std::string(after.m_description), "four films");
    ASSERT_EQ(after.m_tiles.GetSize(), 1);
    // With no tile to copy a size from or to stand beside, the new tile is 25 x 25 at the origin.
    EXPECT_EQ(after.m_tiles[0]->m_rect, CRect(0, 0, 25, 25));
}

// The dialog works on its own copy, so the layout it was copied from must keep its name and tiles.
// DoModal is called directly here, without Run, because the original has to live outside the
// dialog.
TEST_F(DesignerLayoutDialog, CancelChangesNothingOfTheLayoutHandedIn)
{
    COPPPrintImageLayout original;
    ThreeTiles(original);
    CPrintLayoutDlg dialog;
    dialog.m_layout.CopyFrom(original);
    InDialog<CPrintLayoutDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); }, [&](CPrintLayoutDlg& running) {
        ClearAndType(running.GetNameEdit(), "Other");
        ClickButton(running.GetCancelButton());
    });
    EXPECT_EQ(std::string(original.m_name), "Three");
    EXPECT_EQ(original.m_tiles.GetSize(), 3);
}

// The first four fields go into the layout, the three indices are the list rows expected for them.
// Both colour lists run from white at row 1 to black at row 5, with row 0 for no background or no
// lines; orientation 0 is portrait and 1 landscape. So background 0x404040 expects row 4 and line
// colour 0x808080 row 3.
struct ColourCase {
    COLORREF background;
    UINT lines;
    COLORREF lineColour;
    UINT orientation;
    int backgroundIndex, linesIndex, orientationIndex;
};

TEST_F(DesignerLayoutDialog, TheListsShowTheLayoutsColoursAndOrientation)
{
    const ColourCase cases[] = {
        {0xFFFFFF, 1, 0x000000, 0, 1, 5, 0},
        {0x404040, 1, 0x808080, 1, 4, 3, 1},
        {0x123456, 1, 0x123456, 1, 0, 0, 1},  // colours not offered show "None"
        {OSP_NO_COLOR, 0, 0x404040, 0, 0, 0, 0},  // lines off whatever their colour
    };
    // A new dialog is run for each case, since the rows are checked as they stand right after
    // opening. The trace names the background of the case that failed.
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(c.background);
        Run([&](COPPPrintImageLayout& layout) {
            layout.m_background = c.background;
            layout.m_associationLines = c.lines;
            layout.m_associationColor = c.lineColour;
            layout.m_orientation = c.orientation;
        }, [&](CPrintLayoutDlg& dialog) {
            EXPECT_EQ(dialog.GetBackgroundList().GetCurSel(), c.backgroundIndex);
            EXPECT_EQ(dialog.GetLinesList().GetCurSel(), c.linesIndex);
            EXPECT_EQ(dialog.GetOrientationList().GetCurSel(), c.orientationIndex);
            CString item;
            dialog.GetOrientationList().GetLBText(0, item);
            EXPECT_EQ(std::string(item), "Portait");
            ClickButton(dialog.GetCancelButton());
        });
    }
}

TEST_F(DesignerLayoutDialog, PickingInTheListsChangesTheWorkingLayoutAtOnce)
{
    Run([](COPPPrintImageLayout&) {}, [&](CPrintLayoutDlg& dialog) {
        // A reference to the dialog's own layout, so the checks below see each pick before any OK.
        COPPPrintImageLayout& layout = dialog.m_layout;
        // The position in the array is the row in the list. The loop visits the rows out of order,
        // so that each pick differs from the row selected before it.
        const COLORREF backgrounds[] = {OSP_NO_COLOR, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        for (int index : {5, 3, 1, 4, 2, 0}) {
            PickComboItem(dialog.GetBackgroundList(), index);
            EXPECT_EQ(layout.m_background, backgrounds[index]) << index;
        }
        // Row 0 turns the lines off and also sets the colour to light grey: it is picked straight
        // after black at row 5, and the expected colour is 0xC0C0C0, not 0x000000.
        const COLORREF lineColours[] = {0xC0C0C0, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        for (int index : {5, 0, 1, 3, 4, 2}) {
            PickComboItem(dialog.GetLinesList(), index);
            EXPECT_EQ(layout.m_associationLines, index != 0 ? 1u : 0u) << index;
            EXPECT_EQ(layout.m_associationColor, lineColours[index]) << index;
        }
        // Landscape is the row selected at the start, so portrait is picked first to make a real
        // change.
        PickComboItem(dialog.GetOrientationList(), 0);
        EXPECT_EQ(layout.m_orientation, 0u);
        PickComboItem(dialog.GetOrientationList(), 1);
        EXPECT_EQ(layout.m_orientation, 1u);
        ClickButton(dialog.GetCancelButton());
    });
}

TEST_F(DesignerLayoutDialog, TheCommandsFollowTheTilesPickedWithTheMouse)
{
    Run(ThreeTiles, [&](CPrintLayoutDlg& dialog) {
        COCTRLPPrintImageLayout& control = dialog.GetLayoutControl();
        // Nothing is selected when the dialog opens, even though the layout has tiles.
        EXPECT_FALSE(Enabled(dialog, CPrintLayoutDlg::ID_EDIT_TILE));
        EXPECT_FALSE(Enabled(dialog, CPrintLayoutDlg::ID_DELETE_TILES));
        EXPECT_EQ(TextTileCaption(dialog), "Add New Standalone Text Tile");
        ClickTile(control, 1);
        EXPECT_TRUE(Enabled(dialog, CPrintLayoutDlg::ID_EDIT_TILE));
        EXPECT_TRUE(Enabled(dialog, CPrintLayoutDlg::ID_DELETE_TILES));
        EXPECT_EQ(TextTileCaption(dialog), "Add New Image Referenced Text Tile");
        // Control adds to the selection, giving tiles 1 and 2. Editing needs exactly one tile,
        // deleting at least one.
        ClickTile(control, 2, Qt::ControlModifier);
        EXPECT_EQ(dialog.m_layout.CountSelected(), 2);
        EXPECT_FALSE(Enabled(dialog, CPrintLayoutDlg::ID_EDIT_TILE)) << "two tiles";
        EXPECT_TRUE(Enabled(dialog, CPrintLayoutDlg::ID_DELETE_TILES));
        // A plain click replaces the selection, so tile 1 drops out and the text tile alone is
        // left.
        ClickTile(control, 2);
        EXPECT_EQ(TextTileCaption(dialog), "Add New Standalone Text Tile") << "only a text tile";
        EXPECT_TRUE(Enabled(dialog, CPrintLayoutDlg::ID_EDIT_TILE));
        // No on the question keeps the tile.
        answers.push_back(IDNO);
        // The answer has to be in the queue before this click, because the question is asked and
        // answered while the click is handled.
        ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_DELETE_TILES);
        EXPECT_EQ(LastBox(), "Delete Selected Tiles?");
        EXPECT_EQ(dialog.m_layout.m_tiles.GetSize(), 3);
        ClickButton(dialog.GetCancelButton());
    });
}

TEST_F(DesignerLayoutDialog, ANewImageTileTakesTheSelectedOnesPropertiesAndItsOwnIdentifier)
{
    COPPPrintImageLayout after;
    Run(ThreeTiles, [&](CPrintLayoutDlg& dialog) {
        COPPPrintImageLayout& layout = dialog.m_layout;
        COCTRLPPrintImageLayout& control = dialog.GetLayoutControl();
        // From the tile with teeth: instance 1, its size, right of every tile.
        ClickTile(control, 0);
        InDialog<CImageTileDlg>([&] { ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_ADD_IMAGE_TILE); },
                                [&](CImageTileDlg& tile) {
            EXPECT_EQ(std::string(tile.m_tile.GetModalitiesText()), "IO; DX");
            // The new tile has its own identifier while its dialog is still open. Sharing tile 0's
            // would make the text tile's reference ambiguous.
            EXPECT_NE(tile.m_tile.m_id, layout.m_tiles[0]->m_id);
            ClickButton(tile.GetOkButton());
        });
        // Stops the steps here if the tile was not added, as the next line reads index 3.
        ASSERT_EQ(layout.m_tiles.GetSize(), 4);
        auto* copy = static_cast<COPPPrintImageLayoutImageTile*>(layout.m_tiles[3]);
        // The left edge is the rightmost edge so far, 80 from tile 1, and the size is tile 0's 40
        // x 30, which gives 80 to 120 across and 0 to 30 down.
        EXPECT_EQ(copy->m_rect, CRect(80, 0, 120, 30));
        EXPECT_EQ(copy->m_instance, 1u);
        EXPECT_EQ(copy->m_group, 2u);
        EXPECT_EQ(copy->m_teeth.adultTeeth, (1ull << 7) | (1ull << 8));
        EXPECT_NE(copy->m_id, layout.m_tiles[0]->m_id);
        // From the PX tile without teeth: the next instance of PX in its group.
        ClickTile(control, 1);
        InDialog<CImageTileDlg>([&] { ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_ADD_IMAGE_TILE); },
                                [&](CImageTileDlg& tile) { ClickButton(tile.GetOkButton()); });
        ASSERT_EQ(layout.m_tiles.GetSize(), 5);
        auto* next = static_cast<COPPPrintImageLayoutImageTile*>(layout.m_tiles[4]);
        // Tile 1 has instance 3, so the next is 4. The two tiles with teeth are IO and don't enter
        // into the count.
        EXPECT_EQ(next->m_instance, 4u);
        // The copy added before now reaches to 120, and 30 x 20 is tile 1's size: 120 + 30 = 150.
        EXPECT_EQ(next->m_rect, CRect(120, 0, 150, 20));
        EXPECT_EQ(std::string(next->GetModalitiesText()), "PX");
        // Cancel adds nothing.
        InDialog<CImageTileDlg>([&] { ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_ADD_IMAGE_TILE); },
                                [&](CImageTileDlg& tile) { ClickButton(tile.GetCancelButton()); });
        EXPECT_EQ(layout.m_tiles.GetSize(), 5);
        // This OK is accepted without typing, since the filled layout already has a name and
        // tiles.
        ClickButton(dialog.GetOkButton());
    }, &after);
    EXPECT_EQ(after.m_tiles.GetSize(), 5);
}

TEST_F(DesignerLayoutDialog, ANewTextTileReferencesTheFirstSelectedImageTile)
{
    Run(ThreeTiles, [&](CPrintLayoutDlg& dialog) {
        COPPPrintImageLayout& layout = dialog.m_layout;
        COCTRLPPrintImageLayout& control = dialog.GetLayoutControl();
        // Both image tiles picked, the later one first: the reference is the first in the layout's order.
        ClickTile(control, 1);
        ClickTile(control, 0, Qt::ControlModifier);
        InDialog<CTextTileDlg>([&] { ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_ADD_TEXT_TILE); },
                               [&](CTextTileDlg& text) {
            EXPECT_EQ(text.m_referencedImageTile, layout.m_tiles[0]);
            // The tile has teeth: the four-line template.
            CString shown;
            text.GetTemplateEdit().GetWindowText(shown);
            EXPECT_NE(std::string(shown).find("<TEETH>"), std::string::npos) << shown.GetString();
            ClickButton(text.GetOkButton());
        });
        ASSERT_EQ(layout.m_tiles.GetSize(), 4);
        auto* added = static_cast<COPPPrintImageLayoutTextTile*>(layout.m_tiles[3]);
        EXPECT_EQ(added->m_reference, layout.m_tiles[0]->m_id);
        // The left edge follows the same rule as for image tiles, right of 80, but the size is a
        // fixed 25 x 25 and not the 40 x 30 of the referenced tile.
        EXPECT_EQ(added->m_rect, CRect(80, 0, 105, 25));
        // The stored identifier leads back to the same tile object.
        EXPECT_EQ(layout.FindImageTileForTextTile(added), layout.m_tiles[0]);
        // Deleting the image tile takes both text tiles that reference it.
        ClickTile(control, 0);
        answers.push_back(IDYES);
        ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_DELETE_TILES);
        // Of the four tiles, the image tile 0 goes along with text tiles 2 and 3, which carry its
        // identifier. The PX tile moves up to index 0.
        ASSERT_EQ(layout.m_tiles.GetSize(), 1);
        EXPECT_EQ(layout.m_tiles[0]->m_type, COPPPrintImageLayoutTileBase::TypeImage);
        // Nothing selected: a standalone text tile with today's date.
        PaintLayout(control);
        InDialog<CTextTileDlg>([&] { ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_ADD_TEXT_TILE); },
                               [&](CTextTileDlg& text) {
            EXPECT_EQ(text.m_referencedImageTile, nullptr);
            ClickButton(text.GetOkButton());
        });
        ASSERT_EQ(layout.m_tiles.GetSize(), 2);
        auto* standalone = static_cast<COPPPrintImageLayoutTextTile*>(layout.m_tiles[1]);
        // A reference of 0 stands for no image tile.
        EXPECT_EQ(standalone->m_reference, 0u);
        // The template is stored with its tag as written, so the date itself is not in the layout.
        EXPECT_EQ(std::string(standalone->m_template), "Date: <DATELONG>");
        ClickButton(dialog.GetCancelButton());
    });
}

TEST_F(DesignerLayoutDialog, ADoubleClickEditsTheTileAndOnlyOkWritesItBack)
{
    Run(ThreeTiles, [&](CPrintLayoutDlg& dialog) {
        COPPPrintImageLayout& layout = dialog.m_layout;
        COCTRLPPrintImageLayout& control = dialog.GetLayoutControl();
        // The kind of the tile decides which dialog the double click opens, here the one for text.
        InDialog<CTextTileDlg>([&] { DoubleClickTile(control, 2); }, [&](CTextTileDlg& text) {
            ClearAndType(text.GetTemplateEdit(), "<PATIENTNAME>");
            ClickButton(text.GetOkButton());
        });
        auto* text = static_cast<COPPPrintImageLayoutTextTile*>(layout.m_tiles[2]);
        EXPECT_EQ(std::string(text->m_template), "<PATIENTNAME>");
        EXPECT_EQ(text->m_reference, layout.m_tiles[0]->m_id) << "the reference stays";
        // The edit command on the PX tile, cancelled.
        ClickTile(control, 1);
        InDialog<CImageTileDlg>([&] { ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_EDIT_TILE); },
                                [&](CImageTileDlg& tile) {
            ClearAndType(tile.GetInstanceEdit(), "9");
            ClickButton(tile.GetCancelButton());
        });
        // Cancel drops the typed 9, and the instance is still the 3 from the filled layout.
        EXPECT_EQ(static_cast<COPPPrintImageLayoutImageTile*>(layout.m_tiles[1])->m_instance, 3u);
        // Tile 1 is not clicked again: the cancelled edit leaves it selected, so the command is
        // still enabled and opens the same tile.
        InDialog<CImageTileDlg>([&] { ClickGraphicButton(dialog.GetButtons(), CPrintLayoutDlg::ID_EDIT_TILE); },
                                [&](CImageTileDlg& tile) {
            ClearAndType(tile.GetInstanceEdit(), "9");
            ClickButton(tile.GetOkButton());
        });
        // The accepted value is in the working layout at once, before the layout dialog itself is
        // closed.
        EXPECT_EQ(static_cast<COPPPrintImageLayoutImageTile*>(layout.m_tiles[1])->m_instance, 9u);
        ClickButton(dialog.GetCancelButton());
    });
}

}  // namespace print_layout_dlg_test
