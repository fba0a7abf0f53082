// The text tile dialog by clicks and typing: the default templates, the two
// groups of alignment boxes, what OK writes back and Cancel leaves, the
// empty template refused, and the help picture opening the list of text
// variables.
#include "plotwright/text_tile_dlg.h"

#include <regex>
#include <set>

#include "platform/ui/system_metrics.h"
#include "plotwright/topic_help_dlg.h"
#include "plotwright_test_support.h"

namespace text_tile_dlg_test {

using namespace plotwright_test;
using plotwright::CTextTileDlg;
using plotwright::CTopicHelpDlg;
using qm::test::ClearAndType;
using qm::test::ClickButton;
using qm::test::InDialog;

// The alignment boxes in the dialog's order.
constexpr UINT kBoxes[] = {CTextTileDlg::IDC_LEFT, CTextTileDlg::IDC_CENTERED,  CTextTileDlg::IDC_RIGHT,
                           CTextTileDlg::IDC_TOP,  CTextTileDlg::IDC_VCENTERED, CTextTileDlg::IDC_BOTTOM};

// Fixture that runs the dialog modally on a tile owned by the test. The step lambdas drive the
// open dialog, and the tile is inspected after Edit has returned, when OK or Cancel has taken
// effect.
class TextTileDialog : public PlotwrightTest {
protected:
    // The steps run while EditTile is still on the stack, so each test's steps finish by clicking
    // OK or Cancel to let it return. The references captured by the lambdas stay valid because
    // nothing outlives this call.
    BOOL Edit(COPPPrintImageLayoutTextTile& tile, const COPPPrintImageLayoutImageTile* referenced,
              const std::function<void(CTextTileDlg&)>& steps)
    {
        // Starts as FALSE, so a run in which EditTile returned nothing reads as a cancelled dialog
        // and fails the tests that expect TRUE.
        BOOL result = FALSE;
        InDialog<CTextTileDlg>([&] { result = CTextTileDlg::EditTile(tile, referenced, nullptr); }, steps);
        return result;
    }
    // The checked boxes as "101001": one digit a box, in the dialog's order.
    static std::string Checks(CTextTileDlg& dialog)
    {
        std::string out;
        // Digits one to three are left, centred and right, and four to six are top, vertically
        // centred and bottom. "100100" therefore means left and top.
        for (UINT id : kBoxes)
            out += dialog.GetAlignmentBox(id).GetCheck() ? '1' : '0';
        return out;
    }
    // Goes through a real click instead of setting the check state, so the dialog's own handling
    // of the rest of the group is exercised.
    static void ClickBox(CTextTileDlg& dialog, UINT id) { ClickButton(dialog.GetAlignmentBox(id)); }
    static std::string Template(CTextTileDlg& dialog)
    {
        // The edit control separates lines with "\r\n"; folding them to "\n" lets the expected
        // templates be written as plain C++ strings. The stored template is compared separately,
        // with its carriage returns.
        return std::regex_replace(TextOf(dialog.GetTemplateEdit()), std::regex("\r\n"), "\n");
    }
};

TEST_F(TextTileDialog, ANewStandaloneTileStartsWithTodaysDateInATagThePrinterFills)
{
    // A fresh tile has an empty template and a zero reference. The empty template is what makes
    // the dialog offer a default text.
    COPPPrintImageLayoutTextTile tile;
    std::string shownTemplate;
    // A set, so a variable listed twice counts once and the size is the number of distinct tags.
    std::set<std::string> variables;
    EXPECT_TRUE(Edit(tile, nullptr, [&](CTextTileDlg& dialog) {
        EXPECT_EQ(TextOf(dialog), "Text Tile");
        CString banner;
        dialog.GetBanner().GetText(banner);
        EXPECT_STREQ(banner, "Standalone Text Box");
        shownTemplate = Template(dialog);
        // The help's list of variables, which the printing side replaces.
        InDialog<CTopicHelpDlg>([&] { qm::test::Click(dialog.GetHelpPicture(), CPoint(5, 5)); },
                                [&](CTopicHelpDlg& help) {
                                    for (int i = 0; i < help.GetNotes().GetEntryCount(); ++i) {
                                        const std::string text = help.GetNotes().GetEntry(i).text.GetString();
                                        // Keeps just the tag of a variable's line: "<STUDYUID>
                                        // - Study UID" gives "<STUDYUID>". Headings and prose do
                                        // not start with '<' and are passed over.
                                        if (!text.empty() && text[0] == '<')
                                            variables.insert(text.substr(0, text.find('>') + 1));
                                    }
                                    // The help is modal over the tile dialog, so it has to close
                                    // before the nested InDialog returns and the outer OK can be
                                    // clicked.
                                    ClickButton(help.GetOkButton());
                                });
        ClickButton(dialog.GetOkButton());
    }));
    EXPECT_EQ(shownTemplate, "Date: <DATELONG>");
    EXPECT_STREQ(tile.m_template, "Date: <DATELONG>");
    ASSERT_EQ(variables.size(), 41u);
    // Ties the default template to the help list: its tag must be spelled exactly as one of the
    // listed variables. The similar <LONGDATE> is not one of them.
    EXPECT_EQ(variables.count("<DATELONG>"), 1u);
    EXPECT_EQ(variables.count("<LONGDATE>"), 0u);
}

TEST_F(TextTileDialog, ANewReferencedTileDescribesItsImage)
{
    // The image's teeth decide the closing lines of the default. With 0x3 two teeth are set and
    // the text ends with teeth and instance number; with no teeth it names the body part instead.
    const struct {
        uint64_t teeth;
        const char* expected;
    } cases[] = {
        {0x3, "<IMAGEUID>\nTaken: <TAKENDATE>\nTeeth: <TEETH>\nInstance No: <INSTANCENUMBER>"},
        {0, "<IMAGEUID>\nTaken: <TAKENDATE>\nBody Part: <BODYPART>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.teeth);
        COPPPrintImageLayoutImageTile image;
        image.m_teeth.adultTeeth = c.teeth;
        COPPPrintImageLayoutTextTile tile;
        // The link is given twice: as the id stored in the tile and as the image pointer handed to
        // Edit, from which the default text is chosen.
        tile.m_reference = image.m_id;
        EXPECT_TRUE(Edit(tile, &image, [&](CTextTileDlg& dialog) {
            CString banner;
            dialog.GetBanner().GetText(banner);
            EXPECT_STREQ(banner, "Image Referenced Text Box");
            EXPECT_EQ(Template(dialog), c.expected);
            ClickButton(dialog.GetOkButton());
        }));
        // Stored with the carriage returns and line feeds of the printed text.
        EXPECT_EQ(std::string(tile.m_template.GetString()),
                  std::regex_replace(std::string(c.expected), std::regex("\n"), "\r\n"));
        EXPECT_EQ(tile.m_reference, image.m_id);
    }
}

TEST_F(TextTileDialog, TheAlignmentBoxesActAsTwoGroupsOfRadioButtonsThatMayBeEmpty)
{
    // The low four bits hold the alignment: 1 centred, 2 right, 4 vertically centred, 8 bottom,
    // and none of a pair means left or top. Higher bits must survive OK unchanged, which is why
    // some rows start from 0x80A or 0x10 instead of 0x810.
    const struct {
        UINT format;           // of the tile
        const char* shown;     // the boxes as it opens
        // Clicked in this order, which matters in the last row: the first click moves the check
        // from left to centred, the second clears it, and the empty group stores right. With
        // vertically centred that gives 0x10 + 2 + 4 = 0x16.
        std::vector<UINT> clicks;
        const char* afterClicks;
        UINT stored;           // format flags after OK
    } cases[] = {
        {0x810, "100100", {}, "100100", 0x810},
        {0x815, "010010", {CTextTileDlg::IDC_RIGHT, CTextTileDlg::IDC_BOTTOM}, "001001", 0x81A},
        {0x80A, "001001", {CTextTileDlg::IDC_LEFT, CTextTileDlg::IDC_TOP}, "100100", 0x800},
        // Centred wins over right, vertically centred over bottom.
        {0x80F, "010010", {}, "010010", 0x805},
        // A box clicked again is unchecked: its group is empty, which stores
        // right and bottom.
        {0x810, "100100", {CTextTileDlg::IDC_LEFT, CTextTileDlg::IDC_TOP}, "000000", 0x81A},
        {0x10, "100100", {CTextTileDlg::IDC_CENTERED, CTextTileDlg::IDC_CENTERED, CTextTileDlg::IDC_VCENTERED},
         "000010", 0x16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        COPPPrintImageLayoutTextTile tile;
        // Any non-empty text will do; it keeps the default template out of these cases.
        tile.m_template = "x";
        tile.m_format = c.format;
        EXPECT_TRUE(Edit(tile, nullptr, [&](CTextTileDlg& dialog) {
            EXPECT_EQ(Checks(dialog), c.shown);
            for (UINT id : c.clicks)
                ClickBox(dialog, id);
            EXPECT_EQ(Checks(dialog), c.afterClicks);
            ClickButton(dialog.GetOkButton());
        }));
        // OK rebuilds the alignment bits from the boxes even when nothing was clicked, so the
        // conflicting 0x80F comes back as 0x805.
        EXPECT_EQ(tile.m_format, c.stored);
    }
}

TEST_F(TextTileDialog, OkWritesTheTextColourFontAndSizeAndCancelNothing)
{
    COPPPrintImageLayoutTextTile tile;
    tile.m_template = "Patient: <PATIENTNAME>";
    tile.m_color = RGB(128, 128, 128);
    // Deliberately in lower case: the picker has to match the face regardless of case and show its
    // proper spelling.
    tile.m_face = "dejavu sans";
    // Sizes are stored in tenths of a point, so 240 appears as "24 pnt".
    tile.m_maxSize = 240;
    const ULONGLONG id = tile.m_id;
    std::string nextFace;
    // Cancel has to come first. Both passes share one tile and expect the same opening values,
    // which holds only if the cancelled pass changed nothing.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        const BOOL result = Edit(tile, nullptr, [&](CTextTileDlg& dialog) {
            EXPECT_EQ(Template(dialog), "Patient: <PATIENTNAME>");
            EXPECT_EQ(dialog.GetColorList().GetCount(), 5);
            // The list runs from white at 0 to black at 4, with this middle grey at 2.
            EXPECT_EQ(dialog.GetColorList().GetCurSel(), 2);
            EXPECT_STREQ(dialog.GetFontPicker().GetSelectedFace(), "DejaVu Sans");
            CComboBox& sizes = dialog.GetSizeList();
            // The list goes in steps of two points: (120 - 6) / 2 + 1 = 58 entries, so the last
            // index is 57.
            ASSERT_EQ(sizes.GetCount(), 58);  // 6 to 120 points
            CString text;
            sizes.GetLBText(sizes.GetCurSel(), text);
            EXPECT_STREQ(text, "24 pnt");
            sizes.GetLBText(0, text);
            EXPECT_STREQ(text, "6 pnt");
            sizes.GetLBText(57, text);
            EXPECT_STREQ(text, "120 pnt");
            if (ok)
                Screenshot(dialog, "plotwright-text-tile.png");

            ClearAndType(dialog.GetTemplateEdit(), "Study: <STUDYDATE>");
            PickComboItem(dialog.GetColorList(), 0);
            // Three entries on from 24 points is 30 points, stored as 300.
            PickComboItem(sizes, sizes.GetCurSel() + 3);
            ClickBox(dialog, CTextTileDlg::IDC_RIGHT);
            // The next face by the picker's own key.
            dialog.GetFontPicker().GetWidget()->setFocus();
            qm::test::PressKey(dialog.GetFontPicker(), VK_DOWN);
            // Read back from the picker because the face that follows depends on the fonts
            // installed. Each pass overwrites it, so the checks after the loop use the value of
            // the OK pass.
            nextFace = dialog.GetFontPicker().GetSelectedFace().GetString();
            ClickButton(ok ? dialog.GetOkButton() : dialog.GetCancelButton());
        });
        EXPECT_EQ(result, ok ? TRUE : FALSE);
        if (!ok) {
            EXPECT_STREQ(tile.m_template, "Patient: <PATIENTNAME>");
            EXPECT_EQ(tile.m_color, RGB(128, 128, 128));
            EXPECT_STREQ(tile.m_face, "dejavu sans");
            EXPECT_EQ(tile.m_maxSize, 240u);
            // Still the default format, although the right box was clicked before Cancel.
            EXPECT_EQ(tile.m_format, 0x810u);
        }
    }
    // Proves that the key really moved the selection; otherwise the comparison of the stored face
    // below would show little.
    EXPECT_NE(nextFace, "DejaVu Sans");
    EXPECT_FALSE(nextFace.empty());
    EXPECT_STREQ(tile.m_template, "Study: <STUDYDATE>");
    EXPECT_EQ(tile.m_color, RGB(255, 255, 255));
    EXPECT_STREQ(tile.m_face, nextFace.c_str());
    EXPECT_EQ(tile.m_maxSize, 300u);
    // The default 0x810 with the bit for right added; the vertical group was not touched and stays
    // at top.
    EXPECT_EQ(tile.m_format, 0x812u);
    EXPECT_EQ(tile.m_id, id);
    // Neither pass may have raised a message box.
    EXPECT_TRUE(boxes.empty());
}

// Opening and confirming without any edit is enough to replace values that the lists cannot show.
TEST_F(TextTileDialog, ColoursAndSizesOutsideTheListsBecomeTheListsOwn)
{
    const struct {
        COLORREF color;
        // Index of the selected colour. Red is not in the list, so the first entry, white, is
        // selected and OK stores white over it.
        int shown;
        COLORREF stored;
    } cases[] = {{RGB(0, 0, 0), 4, RGB(0, 0, 0)},          {RGB(64, 64, 64), 3, RGB(64, 64, 64)},
                 {RGB(192, 192, 192), 1, RGB(192, 192, 192)}, {RGB(255, 255, 255), 0, RGB(255, 255, 255)},
                 {RGB(255, 0, 0), 0, RGB(255, 255, 255)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        COPPPrintImageLayoutTextTile tile;
        tile.m_template = "x";
        tile.m_color = c.color;
        // 250 would be 25 points, which falls between the entries for 24 and 26.
        tile.m_maxSize = 250;  // not offered: nothing is selected, OK stores the largest
        tile.m_face = "No Such Face";
        EXPECT_TRUE(Edit(tile, nullptr, [&](CTextTileDlg& dialog) {
            EXPECT_EQ(dialog.GetColorList().GetCurSel(), c.shown);
            EXPECT_EQ(dialog.GetSizeList().GetCurSel(), -1);
            ClickButton(dialog.GetOkButton());
        }));
        EXPECT_EQ(tile.m_color, c.stored);
        // The last entry of the size list, 120 points, in tenths.
        EXPECT_EQ(tile.m_maxSize, 1200u);
        // A face the picker does not know is not kept: OK stores an empty name.
        EXPECT_STREQ(tile.m_face, "");
    }
}

TEST_F(TextTileDialog, AnEmptyTextIsRefusedAndTheDialogStaysOpen)
{
    COPPPrintImageLayoutTextTile tile;
    // The tile already has a text, so the emptiness comes from the user's edit. An empty template
    // at opening would be filled with a default instead.
    tile.m_template = "Old";
    EXPECT_TRUE(Edit(tile, nullptr, [&](CTextTileDlg& dialog) {
        ClearAndType(dialog.GetTemplateEdit(), "");
        ClickButton(dialog.GetOkButton());
        // The refused OK must leave the dialog running, or the second attempt below would have
        // nothing to type into.
        EXPECT_FALSE(dialog.HasEnded());
        EXPECT_EQ(LastBox(), "Invalid Specification");
        EXPECT_EQ(LastBox("text"), "You must provide formatting text for this text tile.");
        ClearAndType(dialog.GetTemplateEdit(), "New");
        ClickButton(dialog.GetOkButton());
    }));
    // One box for the refused attempt and none for the accepted one.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_STREQ(tile.m_template, "New");
}

TEST_F(TextTileDialog, TheHelpPictureOpensTheTextVariablesOnTop)
{
    COPPPrintImageLayoutTextTile tile;
    tile.m_template = "x";
    EXPECT_FALSE(Edit(tile, nullptr, [&](CTextTileDlg& dialog) {
        // Set from inside the help's steps. Without it, a help that never opened would skip every
        // check in there unnoticed.
        bool shown = false;
        InDialog<CTopicHelpDlg>([&] { qm::test::Click(dialog.GetHelpPicture(), CPoint(5, 5)); },
                                [&](CTopicHelpDlg& help) {
                                    shown = true;
                                    EXPECT_EQ(TextOf(help), "Topic Help");
                                    EXPECT_STREQ(help.m_topic, "Text Format Definitions");
                                    CString title;
                                    help.GetTitle().GetText(title);
                                    EXPECT_STREQ(title, "Text Format Definitions");
                                    EXPECT_TRUE(help.GetExStyle() & WS_EX_TOPMOST);
                                    // Centred on the desktop, not on the tile dialog.
                                    RECT work{};
                                    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
                                    CRect window;
                                    help.GetWindowRect(window);
                                    // One pixel of tolerance absorbs the integer halving of odd
                                    // sizes.
                                    EXPECT_NEAR(window.CenterPoint().x, (work.left + work.right) / 2, 1);
                                    EXPECT_NEAR(window.CenterPoint().y, (work.top + work.bottom) / 2, 1);
                                    COCTRLPWhitePageNotes& notes = help.GetNotes();
                                    // Checked before indexing, since the entries below are read by
                                    // position.
                                    ASSERT_GE(notes.GetEntryCount(), 4);
                                    EXPECT_STREQ(notes.GetEntry(0).text,
                                                 "The following text variables can be added to the text labels.  "
                                                 "Each of these variables will be replaced with their respective "
                                                 "information if available.");
                                    EXPECT_STREQ(notes.GetEntry(0).font.lfFaceName, "Arial");
                                    EXPECT_EQ(notes.GetEntry(0).font.lfWidth, 120);
                                    const COCTRLPWhitePageNotesEntry& last = notes.GetEntry(notes.GetEntryCount() - 1);
                                    EXPECT_STREQ(last.text, "<STUDYUID>         - Study UID");
                                    // A fixed-pitch face, on which the spaces padding the tags
                                    // rely to line up the descriptions.
                                    EXPECT_STREQ(last.font.lfFaceName, "Courier New");
                                    EXPECT_EQ(last.font.lfQuality, PROOF_QUALITY);
                                    // Searched by text, so the introduction above the heading may
                                    // change length. It stays -1 when the heading is absent, and
                                    // the assertion then stops before it is used as an index.
                                    int heading = -1;
                                    for (int i = 0; i < notes.GetEntryCount(); ++i)
                                        if (notes.GetEntry(i).text == "THE FORMATTING VARIABLES ARE:")
                                            heading = i;
                                    ASSERT_GE(heading, 0);
                                    EXPECT_EQ(notes.GetEntry(heading).font.lfWeight, 800);
                                    EXPECT_EQ(notes.GetEntry(heading).font.lfWidth, 160);
                                    // The heading is followed by a ruled line and then by the
                                    // first variable, hence the offsets 1 and 2.
                                    EXPECT_EQ(notes.GetEntry(heading + 1).kind,
                                              UINT(COCTRLPWhitePageNotesEntry::kLine));
                                    EXPECT_STREQ(notes.GetEntry(heading + 2).text,
                                                 "<DATE>            - Date in the long format (month_name day, year)");
                                    Screenshot(help, "plotwright-topic-help.png");
                                    ClickButton(help.GetOkButton());
                                });
        EXPECT_TRUE(shown);
        EXPECT_FALSE(dialog.HasEnded()) << "the tile dialog stays open under its help";
        // Cancel is what makes Edit return the FALSE expected above.
        ClickButton(dialog.GetCancelButton());
    }));
}

}  // namespace text_tile_dlg_test
