// Plotwright's main window by clicks and typing over a private data root:
// layouts made in the layout and tile dialogs are saved at once into "Bin"
// under names safe for files and read back by the Python reader; the list,
// the preview, duplicate, edit and delete with its question.
#include <fstream>

#include "plotwright_test_support.h"
#include "testsupport/window_pixels.h"

namespace plotwright_dlg_test {

using namespace plotwright_test;
using plotwright::CImageTileDlg;
using plotwright::CPlotwrightDlg;
using plotwright::CPrintLayoutDlg;
using plotwright::CTextTileDlg;
using qm::test::ClearAndType;
using qm::test::ClickButton;
using qm::test::ClickListRow;
using qm::test::DoubleClickListRow;
using qm::test::InDialog;

// A layout of one PX tile 100 x 80 with a text tile under it referencing it.
const char* const kTwoTiles =
    R"({"name": "%s", "description": "%s", "tiles": [)"
    R"({"type": "image", "rect": [0, 0, 100, 80], "id": 11, "modalities": ["PX"]},)"
    R"({"type": "text", "rect": [0, 80, 100, 100], "id": 12, "reference": 11, "template": "<IMAGEUID>"}]})";

// Puts the name and description into the JSON as they are, without escaping, so they must not
// contain quotes or backslashes.
std::string TwoTiles(const char* name, const char* description)
{
    CString json;
    json.Format(kTwoTiles, name, description);
    return json.GetString();
}

// Reads in binary mode so that the comparison sees the exact bytes. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The tests drive the real main window over the fixture's own folder. A test writes its layout
// files first, works in the window through Run, and looks at the files again once Run has closed
// it.
class PlotwrightWindow : public PlotwrightTest {
protected:
    // Runs the steps in the running main window, then closes it by its Close button.
    void Run(const std::function<void(CPlotwrightDlg&)>& steps)
    {
        CPlotwrightDlg dialog;
        // Starts as a value that Close does not give, so the check below passes only if DoModal
        // really returned IDCANCEL.
        INT_PTR result = -1;
        InDialog<CPlotwrightDlg>([&] { result = dialog.DoModal(); }, [&](CPlotwrightDlg& running) {
            // A failed ASSERT inside the steps returns from the steps alone; the Close click after
            // them still happens, so the modal loop ends and the test does not hang.
            steps(running);
            ClickGraphicButton(running.GetButtons(), IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
    // What the window must look like with no row picked: the prompt in place of a name, an empty
    // current layout, and the three commands that need a layout disabled while Create stays
    // available. Used after opening, saving, deleting and clicking beside the rows.
    static void ExpectNothingSelected(CPlotwrightDlg& dialog)
    {
        EXPECT_EQ(dialog.GetList().GetSelectedCount(), 0u);
        EXPECT_EQ(std::string(StaticText(dialog.GetNameText())), CPlotwrightDlg::kPickText);
        EXPECT_EQ(std::string(StaticText(dialog.GetDescriptionText())), "");
        EXPECT_EQ(dialog.GetCurrent().m_tiles.GetSize(), 0);
        for (UINT id : {CPlotwrightDlg::ID_DUPLICATE, CPlotwrightDlg::ID_EDIT, CPlotwrightDlg::ID_DELETE})
            EXPECT_FALSE(IsGraphicButtonEnabled(dialog.GetButtons(), id)) << id;
        EXPECT_TRUE(IsGraphicButtonEnabled(dialog.GetButtons(), CPlotwrightDlg::ID_CREATE));
    }
    // In the image tile dialog the command opens: the modality picked by its
    // list index, the instance typed, then OK.
    static void MakeImageTile(const std::function<void()>& command, int modality, const char* instance)
    {
        // The command is run by InDialog and opens the tile dialog, which is why it is passed as a
        // function and not called beforehand. With a null instance the field keeps what the dialog
        // proposes, later read back as 1.
        InDialog<CImageTileDlg>(command, [&](CImageTileDlg& tile) {
            PickComboItem(tile.GetModalityList(), modality);
            if (instance)
                ClearAndType(tile.GetInstanceEdit(), instance);
            ClickButton(tile.GetOkButton());
        });
    }
    // The new layout "a/b:c" of the brief: two image tiles (PX and DX) and a
    // standalone text tile with its default template, made by clicks.
    void MakeThreeTileLayout(CPlotwrightDlg& running, const char* picture = nullptr)
    {
        // The dialogs nest: the Create click does not return until the layout dialog has ended,
        // and each tile dialog runs inside the layout dialog's steps.
        InDialog<CPrintLayoutDlg>([&] { ClickGraphicButton(running.GetButtons(), CPlotwrightDlg::ID_CREATE); },
                                  [&](CPrintLayoutDlg& layout) {
            // Neither "/" nor ":" may appear in a Windows file name, so the layout's name and its
            // file name have to differ.
            ClearAndType(layout.GetNameEdit(), "a/b:c");
            // The spaces at both ends must be gone in the list and in the file.
            ClearAndType(layout.GetDescriptionEdit(), "  Two views and a date  ");
            COCTRLPGraphicButtonListCtrl& buttons = layout.GetButtons();
            // Index 5 of the modality list is "PX", 3 "DX".
            MakeImageTile([&] { ClickGraphicButton(buttons, CPrintLayoutDlg::ID_ADD_IMAGE_TILE); }, 5, "2");
            MakeImageTile([&] { ClickGraphicButton(buttons, CPrintLayoutDlg::ID_ADD_IMAGE_TILE); }, 3, nullptr);
            // OK is clicked with nothing typed, so the tile keeps its default template and refers
            // to no image tile.
            InDialog<CTextTileDlg>([&] { ClickGraphicButton(buttons, CPrintLayoutDlg::ID_ADD_TEXT_TILE); },
                                   [&](CTextTileDlg& text) { ClickButton(text.GetOkButton()); });
            ASSERT_EQ(layout.m_layout.m_tiles.GetSize(), 3);
            // The picture is taken when a file name was passed and the environment names a folder
            // for it. The first tile is clicked beforehand so that the picture shows a selected
            // one.
            if (picture && std::getenv("QM_UI_DOC_DIR")) {
                ClickTile(layout.GetLayoutControl(), 0);
                EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&layout, ScreenshotPath(picture)));
            }
            ClickButton(layout.GetOkButton());
        });
    }
};

TEST_F(PlotwrightWindow, ALayoutNamedWithSlashAndColonIsSavedTwiceUnderSafeFileNames)
{
    Run([&](CPlotwrightDlg& running) {
        EXPECT_EQ(running.GetList().GetItemCount(), 0) << "an empty folder";
        ExpectNothingSelected(running);
        MakeThreeTileLayout(running, "plotwright-layout.png");
        // The same name a second time: the save must find a free file name instead of replacing
        // the first layout.
        MakeThreeTileLayout(running);
        EXPECT_TRUE(boxes.empty()) << LastBox("text");
        CListCtrl& list = running.GetList();
        ASSERT_EQ(list.GetItemCount(), 2);
        // Creating a layout refreshes the list but does not select the new row.
        ExpectNothingSelected(running);
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnName)), "a/b:c");
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnDescription)), "Two views and a date");
        // The total comes first, then the count of each kind: 2 image tiles + 1 text tile = 3.
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnTiles)), "3 (2 image tiles) (1 text tiles)");
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnModalities)), "PX; DX");
        // "None" is how the list shows the background that the file holds as 0xFFFFFFFF, checked
        // further down.
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnBackground)), "None");
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnOrientation)), "Landscape");
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnTextLines)), "Yes");
        std::vector<std::string> listed;
        // Both rows carry the same name, so their order is not relied on: the file names are
        // collected and sorted before they are compared.
        for (int row = 0; row < 2; ++row) {
            listed.push_back(fs::path(list.GetItemText(row, CPlotwrightDlg::ColumnFile).GetString()).filename());
            // Each row shows the layout picture (a navy-edged page) before its name.
            EXPECT_GT(qm::test::RowPictureCount(list, row, qRgb(0, 0, 128), 16), 0) << row;
        }
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (std::vector<std::string>{"a_b_c.PIL", "a_b_c_2.PIL"}));
        // Picked, the layout shows its name and description and the preview draws its tiles.
        ClickListRow(list, 0);
        EXPECT_EQ(std::string(StaticText(running.GetNameText())), "a/b:c");
        EXPECT_EQ(std::string(StaticText(running.GetDescriptionText())), "Two views and a date");
        EXPECT_EQ(running.GetCurrent().m_tiles.GetSize(), 3);
        // Compares addresses: the preview draws the window's own current layout, not a copy, so a
        // change of the current layout is a change of what the preview shows.
        EXPECT_EQ(running.GetPreview().GetLayout(), &running.GetCurrent());
        // The drawn rectangles checked next are a result of painting, so the preview has to be
        // painted first.
        PaintLayout(running.GetPreview());
        for (int tile = 0; tile < 3; ++tile)
            EXPECT_FALSE(running.GetCurrent().m_tiles[tile]->m_drawnRect.IsRectEmpty()) << tile;
        for (UINT id : {CPlotwrightDlg::ID_DUPLICATE, CPlotwrightDlg::ID_EDIT, CPlotwrightDlg::ID_DELETE})
            EXPECT_TRUE(IsGraphicButtonEnabled(running.GetButtons(), id)) << id;
        if (std::getenv("QM_UI_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&running, ScreenshotPath("plotwright.png")));
        }
    });
    // Checked after Run has returned, so the files are seen as they stand with the window closed.
    ASSERT_EQ(LayoutFiles(), (std::vector<std::string>{"a_b_c.PIL", "a_b_c_2.PIL"}));
    for (const char* file : {"a_b_c.PIL", "a_b_c_2.PIL"}) {
        SCOPED_TRACE(file);
        // A separate reader, so an error shared by the program's own saving and loading would
        // still show. Looking up a key the reader did not print gives an empty string, which fails
        // the comparison.
        std::map<std::string, std::string> read = DumpWithPython(Bin() / file);
        EXPECT_EQ(read["name"], "a/b:c");
        EXPECT_EQ(read["description"], "Two views and a date");
        EXPECT_EQ(read["background"], "0xFFFFFFFF");
        // 1 is what the list showed as "Landscape"; the next value, 1 as well, is its "Yes" for
        // text lines.
        EXPECT_EQ(read["orientation"], "1");
        EXPECT_EQ(read["lines"], "1");
        ASSERT_EQ(read["tiles"], "3");
        // As many different ids as tiles: references go by id, so two tiles sharing one would make
        // them ambiguous.
        EXPECT_EQ(read["distinct_ids"], "3");
        // Placed side by side, 25 units each, the first at the origin.
        EXPECT_EQ(read["tile_0"], "image 0 0 25 25");
        EXPECT_EQ(read["modalities_0"], "PX");
        EXPECT_EQ(read["instance_0"], "2");
        EXPECT_EQ(read["group_0"], "1");
        // Only the kind of tile is compared here and for the third tile; their positions are left
        // open.
        EXPECT_EQ(read["tile_1"].substr(0, 6), "image ");
        EXPECT_EQ(read["modalities_1"], "DX");
        EXPECT_EQ(read["instance_1"], "1");
        EXPECT_EQ(read["tile_2"].substr(0, 5), "text ");
        // -1 means that the text tile stands alone, without an image tile to take its values from.
        EXPECT_EQ(read["reference_2"], "-1");
        EXPECT_EQ(read["template_2"], "Date: <DATELONG>");
    }
}

TEST_F(PlotwrightWindow, TheListShowsReadableLayoutsByNameWithTheirParticulars)
{
    // A fatal failure inside the helper ends only the helper; this wrapper makes it end the test
    // too, before the window opens on a half-prepared folder.
    ASSERT_NO_FATAL_FAILURE(WriteLayout("beta.PIL", TwoTiles("Beta", "Panoramic")));
    ASSERT_NO_FATAL_FAILURE(WriteLayout("alpha.PIL", TwoTiles("alpha", "")));
    {
        // The braces close the stream, so the bytes are on disk before the window reads the
        // folder.
        std::ofstream damaged(Bin() / "damaged.PIL", std::ios::binary);
        damaged << "not a layout";
    }
    // Another extension is not a layout file.
    ASSERT_NO_FATAL_FAILURE(WriteLayout("other.BAK", TwoTiles("Other", "")));
    Run([&](CPlotwrightDlg& running) {
        CListCtrl& list = running.GetList();
        ASSERT_EQ(list.GetItemCount(), 2) << "the damaged file and the other extension are left out";
        // Sorted by the name's characters: capitals first.
        EXPECT_EQ(std::string(list.GetItemText(0, 0)), "Beta");
        // "B" is 66 and "a" is 97, so "Beta" comes before "alpha"; an order that ignores case
        // would swap them.
        EXPECT_EQ(std::string(list.GetItemText(1, 0)), "alpha");
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnDescription)), "Panoramic");
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnTiles)), "2 (1 image tiles) (1 text tiles)");
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnModalities)), "PX");
        // The writer's background is white, which the colour names know.
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnBackground)), "White");
        // The column holds the full path, not just the file name.
        EXPECT_EQ(std::string(list.GetItemText(0, CPlotwrightDlg::ColumnFile)), (Bin() / "beta.PIL").string());
        for (int column = 0; column < CPlotwrightDlg::ColumnCount; ++column)
            EXPECT_GE(list.GetColumnWidth(column), 30) << column;

        ClickListRow(list, 1);
        EXPECT_EQ(std::string(StaticText(running.GetNameText())), "alpha");
        // The path ties the current layout to the row that was clicked, which the name alone would
        // not prove.
        EXPECT_EQ(std::string(running.GetCurrent().m_path), (Bin() / "alpha.PIL").string());
        // A click below the rows leaves nothing selected and nothing current.
        ClickListRow(list, -1);
        ExpectNothingSelected(running);
    });
}

TEST_F(PlotwrightWindow, DuplicateWritesASecondFileAndLeavesTheFirstAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(WriteLayout("Beta.PIL", TwoTiles("Beta", "Panoramic")));
    // Taken before the window opens, to compare the original byte for byte at the end.
    const std::string before = ReadBytes(Bin() / "Beta.PIL");
    Run([&](CPlotwrightDlg& running) {
        // Duplicate is disabled without a selection, so a row is picked first. It has to be picked
        // again before the second try below.
        ClickListRow(running.GetList(), 0);
        InDialog<CPrintLayoutDlg>([&] { ClickGraphicButton(running.GetButtons(), CPlotwrightDlg::ID_DUPLICATE); },
                                  [&](CPrintLayoutDlg& layout) {
            // The layout dialog opens already filled from the picked layout, tiles included.
            EXPECT_EQ(std::string(layout.m_layout.m_name), "Beta");
            EXPECT_EQ(layout.m_layout.m_tiles.GetSize(), 2);
            ClickButton(layout.GetOkButton());
        });
        EXPECT_EQ(running.GetList().GetItemCount(), 2);
        // Cancel writes nothing.
        ClickListRow(running.GetList(), 0);
        InDialog<CPrintLayoutDlg>([&] { ClickGraphicButton(running.GetButtons(), CPlotwrightDlg::ID_DUPLICATE); },
                                  [&](CPrintLayoutDlg& layout) {
            // A changed name makes a wrong save visible: it would add a third file to the two
            // expected below.
            ClearAndType(layout.GetNameEdit(), "Never");
            ClickButton(layout.GetCancelButton());
        });
    });
    EXPECT_TRUE(boxes.empty()) << LastBox("text");
    // The copy keeps the name "Beta", whose file is taken, and so goes to the name with "_2".
    EXPECT_EQ(LayoutFiles(), (std::vector<std::string>{"Beta.PIL", "Beta_2.PIL"}));
    EXPECT_EQ(ReadBytes(Bin() / "Beta.PIL"), before);
    std::map<std::string, std::string> copy = DumpWithPython(Bin() / "Beta_2.PIL");
    EXPECT_EQ(copy["name"], "Beta");
    EXPECT_EQ(copy["description"], "Panoramic");
    EXPECT_EQ(copy["tiles"], "2");
    // The reader gives the reference as the position of the image tile, 0 for the first, not as
    // the id 11 from the JSON. If the copy's tiles got new ids without the reference following,
    // this would fail.
    EXPECT_EQ(copy["reference_1"], "0") << "the copy's text tile still references its image tile";
    EXPECT_EQ(copy["modalities_0"], "PX");
}

TEST_F(PlotwrightWindow, EditWritesOverTheLayoutsOwnFileEvenUnderANewName)
{
    ASSERT_NO_FATAL_FAILURE(WriteLayout("Beta.PIL", TwoTiles("Beta", "Panoramic")));
    Run([&](CPlotwrightDlg& running) {
        // A double click on the row edits it.
        InDialog<CPrintLayoutDlg>([&] { DoubleClickListRow(running.GetList(), 0); }, [&](CPrintLayoutDlg& layout) {
            // The name changes but the file must not: the layout is written back to the file it
            // came from, and no "Gamma.PIL" may appear.
            ClearAndType(layout.GetNameEdit(), "Gamma");
            // Entry 3 is the gray that the list shows as "Gray" and the file holds as 0x00808080.
            // Entry 0 of the next two lists gives "Portrait" and "No".
            PickComboItem(layout.GetBackgroundList(), 3);
            PickComboItem(layout.GetOrientationList(), 0);
            PickComboItem(layout.GetLinesList(), 0);
            // The image tile picked and deleted takes its text tile with it.
            ClickTile(layout.GetLayoutControl(), 0);
            // Queued before the click, because the question is asked and answered while the click
            // is being handled.
            answers.push_back(IDYES);
            ClickGraphicButton(layout.GetButtons(), CPrintLayoutDlg::ID_DELETE_TILES);
            EXPECT_EQ(LastBox(), "Delete Selected Tiles?");
            EXPECT_EQ(LastBox("text"), "Are you sure that you want to delete currently selected tiles?");
            // One tile was clicked but both are gone: the text tile referred to the image tile by
            // id 11 and would otherwise point at nothing.
            EXPECT_EQ(layout.m_layout.m_tiles.GetSize(), 0);
            // Index 4 of the modality list is "IO", which wants teeth: refused, then cancelled.
            InDialog<CImageTileDlg>(
                [&] { ClickGraphicButton(layout.GetButtons(), CPrintLayoutDlg::ID_ADD_IMAGE_TILE); },
                [&](CImageTileDlg& tile) {
                    PickComboItem(tile.GetModalityList(), 4);
                    ClickButton(tile.GetOkButton());
                    EXPECT_EQ(LastBox(), "Invalid Specification");
                    EXPECT_EQ(LastBox("text"), "You must select one or more teeth for IO modality tiles.");
                    // The refusal left the tile dialog open, so it has to be cancelled before the
                    // steps in the layout dialog can go on.
                    ClickButton(tile.GetCancelButton());
                });
            ASSERT_EQ(layout.m_layout.m_tiles.GetSize(), 0) << "an IO tile without teeth is refused";
            MakeImageTile([&] { ClickGraphicButton(layout.GetButtons(), CPrintLayoutDlg::ID_ADD_IMAGE_TILE); }, 2,
                          "0");
            // Just the new tile. It also shows that a layout emptied of its tiles can take new
            // ones and be saved.
            ASSERT_EQ(layout.m_layout.m_tiles.GetSize(), 1);
            ClickButton(layout.GetOkButton());
        });
        // Still one row: editing replaces the entry where duplicating adds one.
        ASSERT_EQ(running.GetList().GetItemCount(), 1);
        EXPECT_EQ(std::string(running.GetList().GetItemText(0, 0)), "Gamma");
        EXPECT_EQ(std::string(running.GetList().GetItemText(0, CPlotwrightDlg::ColumnBackground)), "Gray");
        EXPECT_EQ(std::string(running.GetList().GetItemText(0, CPlotwrightDlg::ColumnOrientation)), "Portrait");
        EXPECT_EQ(std::string(running.GetList().GetItemText(0, CPlotwrightDlg::ColumnTextLines)), "No");
    });
    EXPECT_EQ(LayoutFiles(), (std::vector<std::string>{"Beta.PIL"}));
    std::map<std::string, std::string> read = DumpWithPython(Bin() / "Beta.PIL");
    EXPECT_EQ(read["name"], "Gamma");
    EXPECT_EQ(read["background"], "0x00808080");
    EXPECT_EQ(read["orientation"], "0");
    EXPECT_EQ(read["lines"], "0");
    // Asserted, because the values of the first tile below mean nothing if the count is wrong.
    ASSERT_EQ(read["tiles"], "1");
    // Index 2 is "CR"; an instance of 0 is stored as 1.
    EXPECT_EQ(read["modalities_0"], "CR");
    EXPECT_EQ(read["instance_0"], "1");
}

TEST_F(PlotwrightWindow, DeleteAsksAndRemovesTheFileOnlyOnYes)
{
    ASSERT_NO_FATAL_FAILURE(WriteLayout("beta.PIL", TwoTiles("Beta", "")));
    ASSERT_NO_FATAL_FAILURE(WriteLayout("alpha.PIL", TwoTiles("alpha", "")));
    Run([&](CPlotwrightDlg& running) {
        CListCtrl& list = running.GetList();
        // Finds the row by its text, so the test does not depend on the order of the list.
        ClickListRow(list, RowWithText(list, 0, "Beta"));
        answers.push_back(IDNO);
        ClickGraphicButton(running.GetButtons(), CPlotwrightDlg::ID_DELETE);
        EXPECT_EQ(LastBox(), "Delete Print Layout?");
        EXPECT_EQ(LastBox("text"), "Are you sure that you want to delete the 'Beta' print layout?");
        EXPECT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(list.GetSelectedCount(), 1u) << "No leaves the selection";
        // No new click on the list is needed, since the selection was kept after No. The same
        // command, now answered with Yes, removes the row.
        answers.push_back(IDYES);
        ClickGraphicButton(running.GetButtons(), CPlotwrightDlg::ID_DELETE);
        ASSERT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(std::string(list.GetItemText(0, 0)), "alpha");
        ExpectNothingSelected(running);
    });
    // One question for each click on Delete, and no further message after the file was removed.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(LayoutFiles(), (std::vector<std::string>{"alpha.PIL"}));
}

TEST_F(PlotwrightWindow, AFailedSaveIsToldAndTheListIsRefreshed)
{
    ASSERT_NO_FATAL_FAILURE(WriteLayout("Beta.PIL", TwoTiles("Beta", "")));
    ASSERT_NO_FATAL_FAILURE(WriteLayout("alpha.PIL", TwoTiles("alpha", "")));
    Run([&](CPlotwrightDlg& running) {
        // Edit saves to the file the layout was read from, so picking this row decides which path
        // the save will fail on.
        ClickListRow(running.GetList(), RowWithText(running.GetList(), 0, "Beta"));
        InDialog<CPrintLayoutDlg>([&] { ClickGraphicButton(running.GetButtons(), CPlotwrightDlg::ID_EDIT); },
                                  [&](CPrintLayoutDlg& layout) {
            // While the dialog is open the file becomes a folder with a file in it,
            // which no save can replace.
            fs::remove(Bin() / "Beta.PIL");
            // The file inside matters: an empty folder could be removed or replaced, one with
            // content cannot simply be overwritten by a file.
            fs::create_directories(Bin() / "Beta.PIL");
            // The unnamed stream is destroyed at the end of the statement, which writes and closes
            // the file before OK is clicked.
            std::ofstream(Bin() / "Beta.PIL" / "inside") << "x";
            ClearAndType(layout.GetNameEdit(), "Beta changed");
            ClickButton(layout.GetOkButton());
        });
        // The list is read from the folder again even though the save failed. "Beta.PIL" is no
        // longer a readable layout, so its row is gone and neither the old nor the new name may
        // linger.
        ASSERT_EQ(running.GetList().GetItemCount(), 1);
        EXPECT_EQ(std::string(running.GetList().GetItemText(0, 0)), "alpha");
        ExpectNothingSelected(running);
    });
    // Exactly one message, so the failure is not reported a second time by the refresh.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(LastBox(), "Error Saving File");
    const std::string told = "The new print layout could not be saved: ";
    // A search for the fixed text at position 0 only, which means the message must begin with it.
    EXPECT_EQ(LastBox("text").rfind(told, 0), 0u) << LastBox("text");
    // The wording of the reason depends on the system, so just its presence is checked.
    EXPECT_GT(LastBox("text").size(), told.size()) << "the reason follows";
    // The folder now called "Beta.PIL" is not counted as a layout file.
    EXPECT_EQ(LayoutFiles(), (std::vector<std::string>{"alpha.PIL"}));
}

}  // namespace plotwright_dlg_test

namespace plotwright_dlg_test {

using namespace plotwright_test;
using plotwright::CPlotwrightDlg;
using plotwright::CPrintLayoutDlg;

// Gives a control's rectangle in the dialog's client coordinates, the same ones GetClientRect
// uses, so that margins are plain differences. GetWindowRect answers in screen coordinates, hence
// the conversion.
CRect PlaceIn(CWnd& dialog, CWnd& control)
{
    CRect rect;
    control.GetWindowRect(rect);
    dialog.ScreenToClient(rect);
    return rect;
}

class DesignerResizing : public PlotwrightTest {};

// Resized, the windows keep their 5-pixel margins: the list, texts and
// preview reach the right edge, the preview and buttons the bottom; in the
// layout dialog Cancel sits in the corner with OK beside it and the layout
// control fills down to above them.
TEST_F(DesignerResizing, TheControlsFollowTheWindowsEdges)
{
    // Both dialogs are created here and run modally; the steps get the running one and must end it
    // with its own button, or DoModal would not return.
    CPlotwrightDlg main;
    qm::test::InDialog<CPlotwrightDlg>([&] { main.DoModal(); }, [&](CPlotwrightDlg& running) {
        // First one size, then a smaller one: the controls must follow a shrinking window as well,
        // where a position that only ever grows would fail.
        for (const CSize size : {CSize(1400, 1000), CSize(1200, 900)}) {
            // The size is that of the whole window with its frame and caption, so the client area
            // is asked for afterwards instead of being worked out from it.
            running.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
            // Lets the pending resize events run, so the rectangles read next are the new ones.
            Pump();
            CRect client;
            running.GetClientRect(client);
            // The casts are needed because the controls are of different classes and a braced list
            // must have one element type.
            for (CWnd* control : {static_cast<CWnd*>(&running.GetList()), static_cast<CWnd*>(&running.GetNameText()),
                                  static_cast<CWnd*>(&running.GetDescriptionText()),
                                  static_cast<CWnd*>(&running.GetPreview())})
                EXPECT_EQ(PlaceIn(running, *control).right, client.right - 5);
            EXPECT_EQ(PlaceIn(running, running.GetPreview()).bottom, client.bottom - 5);
            EXPECT_EQ(PlaceIn(running, running.GetButtons()).bottom, client.bottom - 5);
        }
        ClickGraphicButton(running.GetButtons(), IDCANCEL);
    });
    CPrintLayoutDlg layout;
    qm::test::InDialog<CPrintLayoutDlg>([&] { layout.DoModal(); }, [&](CPrintLayoutDlg& running) {
        // Taken before the resize: the button may move but must not be stretched.
        const CRect okBefore = PlaceIn(running, running.GetOkButton());
        running.SetWindowPos(nullptr, 0, 0, 1500, 1100, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
        CRect client;
        running.GetClientRect(client);
        const CRect cancel = PlaceIn(running, running.GetCancelButton());
        const CRect ok = PlaceIn(running, running.GetOkButton());
        // In a client area of 1480 by 1060 the button's lower right corner would be at (1475,
        // 1055). A CRect's right and bottom lie just past its last pixel, so the difference of 5
        // is the full margin.
        EXPECT_EQ(cancel.BottomRight(), CPoint(client.right - 5, client.bottom - 5));
        // OK is placed from Cancel's left edge, so the gap between them stays 5 whatever the width
        // of the window.
        EXPECT_EQ(ok.right, cancel.left - 5);
        EXPECT_EQ(ok.top, cancel.top);
        EXPECT_EQ(ok.Size(), okBefore.Size());
        EXPECT_EQ(PlaceIn(running, running.GetButtons()).bottom, client.bottom - 5);
        EXPECT_EQ(PlaceIn(running, running.GetDescriptionEdit()).right, client.right - 5);
        const CRect control = PlaceIn(running, running.GetLayoutControl());
        EXPECT_EQ(control.right, client.right - 5);
        // The layout control takes the height that is left, ending 5 above the row of buttons.
        // Measuring from OK and not from the client edge shows that the two do not overlap.
        EXPECT_EQ(control.bottom, ok.top - 5);
        qm::test::ClickButton(running.GetCancelButton());
    });
}

}  // namespace plotwright_dlg_test
