// The seven pages of "Printing": each control goes to exactly its field of
// the configuration files (read back by the layouts' python reader), the
// arrows step the indents and the coverage within their bounds, signatures
// are added and deleted through their dialogs, the fonts through the font
// dialog, and the printed-information rows toggle on a click of their text.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-printing.png.
#include <gtest/gtest.h>

#include <QFontDialog>
#include <QToolButton>

#include <cstdlib>

#include <QImage>

#include "controls/on_the_fly_dialog.h"
#include "imaging/image.h"
#include "Ko/DicomDataset.h"
#include "platform/ui/dc.h"
#include "platform/ui/printer_settings.h"
#include "printing/patient_printout.h"
#include "printing/print_image.h"
#include "printing/replaceable_strings.h"
#include "testsupport/peer.h"
#include "utility/folders_names.h"
#include "image_pages_support.h"
#include "platform/ui/font_dialog.h"
#include "platform/ui/list_box.h"
#include "preferences/pages/pref_page_print.h"
#include "preferences/pages/pref_page_print_ex.h"
#include "preferences/pages/pref_page_print_ex_multiple_image.h"
#include "preferences/pages/pref_page_print_header_footer.h"
#include "preferences/pages/pref_page_print_include_info.h"
#include "preferences/pages/pref_page_print_indents.h"
#include "preferences/pages/pref_page_print_signature.h"

namespace printing_pages_test {
namespace {

using namespace qm::test;
using P = CPrefPagePrint;
using I = CPrefPagePrint_Indents;
using S = CPrefPagePrint_Signature;
using H = CPrefPagePrint_HeaderFooter;
using N = CPrefPagePrint_IncludeInfo;
using X = CPrefPagePrintEx;
using M = CPrefPagePrintEx_MultipleImage;

// The category id handed to Show before controls are driven, so that these pages are the ones on
// screen when clicks and keys arrive.
constexpr UINT kPrintingCategory = 1031;

// A real click on the arrow control's upper or lower arrow.
void ClickArrow(CWnd& arrows, bool up)
{
    // The two arrows are the tool buttons inside the control. The code counts on the upper one
    // being found first, which is the order in which Qt lists children as they were added.
    const auto buttons = arrows.GetWidget()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    QToolButton* arrow = buttons[up ? 0 : 1];
    const QPointF centre = QRectF(arrow->rect()).center();
    // A press and a release at the same point make one click. sendEvent delivers both at once, so
    // the edit already shows the new value when this function returns. On release no button is
    // held any more, hence NoButton.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, arrow->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(arrow, &event);
    }
}

// A click on the text of the list row with that label (not on its tick box).
void ClickRowText(CWnd& list, const char* label)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const auto found = tree->findItems(label, Qt::MatchExactly);
    // Exactly one row may carry the label; with two, the click could land on the wrong one. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(found.size(), 1) << label;
    const QRect rect = tree->visualItemRect(found.first());
    // The tick box sits at the left end, so the point is taken at three quarters of the width: in
    // a row 200 wide starting at 0, x is 150.
    const QPoint at(rect.left() + rect.width() * 3 / 4, rect.center().y());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(at), tree->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Item views receive mouse events through their viewport, and visualItemRect is given in
        // the viewport's coordinates, so the point needs no conversion.
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
}

// Clicks the list box's row of that text.
void ClickListBoxRow(CListBox& list, const char* text)
{
    // Starting from -1 searches the whole list. A text that is not there gives a negative index,
    // which the ASSERT catches before the index is used.
    const int row = list.FindStringExact(-1, text);
    ASSERT_GE(row, 0) << text;
    auto* view = list.GetWidget()->findChild<QAbstractItemView*>();
    // The list box's widget may contain the item view or be the view itself, so both are tried.
    QAbstractItemView* items = view ? view : qobject_cast<QAbstractItemView*>(list.GetWidget());
    ASSERT_NE(items, nullptr);
    const QRect rect = items->visualRect(items->model()->index(row, 0));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(rect.center()), items->viewport()->mapToGlobal(QPointF(rect.center())),
                          Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(items->viewport(), &event);
    }
}

// Types the text into the signature dialog once it shows, then OK or Cancel.
void AnswerSignature(const std::string& text, bool ok)
{
    // The click that opens the dialog does not return until the dialog closes, so this answer must
    // be arranged before that click. The lambda runs after this function has returned, which is
    // why text and ok are captured by value.
    WhenShown<COCTRLPOnTheFlyDialog>([text, ok](COCTRLPOnTheFlyDialog& dialog) {
        CWnd* edit = dialog.GetDlgItem(S::IDC_SIGNATURE_EDIT);
        ASSERT_NE(edit, nullptr);
        // Clears whatever the edit holds when it opens; otherwise the new text could be added to
        // the old signature during an update.
        Retype(*edit, "");
        bool first = true;
        std::string line;
        auto typeLine = [&] {
            // Return is pressed before each line except the first, so it separates lines and never
            // ends the text. For "A\nB" the keys are A, Return, B.
            if (!first)
                PressKey(edit->GetWidget(), Qt::Key_Return, "\r");
            TypeText(edit->GetWidget(), line);
            first = false;
            line.clear();
        };
        for (char c : text) {
            if (c == '\n')
                typeLine();
            else
                line += c;
        }
        // Types the last line, which has no line break after it. For an empty text this is the
        // only call and it types nothing.
        typeLine();
        ClickButton(*dialog.GetDlgItem(ok ? IDOK : IDCANCEL));
    });
}

// Picks the face and size in the font dialog, then OK; or Cancel.
void AnswerFont(int points, bool ok)
{
    // The hook stays in place until it is replaced or TearDown removes it, and it must be set
    // before the font button is clicked. Only the point size is altered; the rest of the font
    // stays as the dialog offered it.
    qm::platform::ui::SetFontDialogHook([points, ok](QFontDialog& dialog) {
        if (ok) {
            QFont font = dialog.currentFont();
            font.setPointSize(points);
            dialog.setCurrentFont(font);
            dialog.accept();
        } else {
            dialog.reject();
        }
    });
}

class PrintingPages : public PageFilesTest {
protected:
    // The hook is shared by the whole process; left in place, it would answer the font dialogs of
    // later tests.
    void TearDown() override { qm::platform::ui::SetFontDialogHook(nullptr); }
    // The shared file's header font record read with python's struct: the
    // height and the width (the size in tenths of a point).
    std::string HeaderFontHeightAndWidth()
    {
        // The store keeps its file locked against other openers, and the python reader is another
        // process.
        theConfiguration.UnlockComputerFile();
        // Takes field 152 as hex text and unpacks the first 20 bytes of the record as five
        // little-endian 32-bit integers. Height, width and weight are printed, so "0 110 400"
        // means height 0, 11 points in tenths, and weight 400.
        const std::string script =
            "import struct, sys\n"
            "sys.path.insert(0, sys.argv[1])\n"
            "import configuration_files\n"
            "values, _ = configuration_files.read('shared', open(sys.argv[2], 'rb').read())\n"
            "record = bytes.fromhex(values[152])\n"
            "height, width, esc, orient, weight = struct.unpack_from('<5i', record)\n"
            "print('%d %d %d' % (height, width, weight))\n";
        const auto result = RunCommand({"python3", "-c", script, QM_CONFIGURATION_LAYOUTS_DIR, root.sharedFile});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output.substr(0, result.output.find('\n'));
    }
};

TEST_F(PrintingPages, EachControlChangesExactlyItsField)
{
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        // The complete set of expected differences, each written as file, field number and value;
        // one field too many fails as surely as one missing. The mask cases start from the default
        // 1039 (0x40F): ticking Server adds 0x100000 and gives 1049615, while unticking the name
        // clears the lowest bit and gives 1038.
        std::set<std::string> changes;
    } cases[] = {
        {"DICOM printers", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, P::IDD, P::IDC_PRINTER_TYPES), 1); },
         {"shared 27=2"}},
        {"both kinds of printer", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, P::IDD, P::IDC_PRINTER_TYPES), 2); },
         {"shared 27=3"}},
        {"masked IDs", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_MASK_IDS)); }, {"computer 33=1"}},
        {"information on its own page", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_SEPARATE_PAGE)); },
         {"computer 34=1"}},
        {"font not fitted", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_FIT_FONT)); }, {"computer 35=0"}},
        {"centre marks", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_CENTER_MARKS)); }, {"shared 40=1"}},
        {"barcodes", [](CPreferencesDlg& d) { TickBox(Item(d, P::IDD, P::IDC_PRINT_BARCODES)); }, {"computer 60=1"}},
        {"1D barcode vertically", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, P::IDD, P::IDC_BARCODE_KIND), 1); },
         {"computer 61=0"}},
        {"1D barcode horizontally",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, P::IDD, P::IDC_BARCODE_KIND), 2); },
         {"computer 61=0", "computer 62=0"}},
        {"left/right indent a quarter up", [](CPreferencesDlg& d) { ClickArrow(Item(d, I::IDD, I::IDC_LEFT_RIGHT_SPIN), true); },
         {"computer 37=0.25"}},
        {"negative top indent typed is kept",
         [](CPreferencesDlg& d) { Retype(Item(d, I::IDD, I::IDC_TOP), "-1.5"); }, {"computer 38=-1.5"}},
        {"bottom indent arrows stop at zero",
         [](CPreferencesDlg& d) {
             // A quarter down from 0.1 would be -0.15, so the arrow has to stop at 0.00. Two
             // quarters up then give 0.5; without the stop the result would be 0.35. A typed
             // negative indent is kept, as the case before shows, so the bound belongs to the
             // arrows.
             Retype(Item(d, I::IDD, I::IDC_BOTTOM), "0.1");
             ClickArrow(Item(d, I::IDD, I::IDC_BOTTOM_SPIN), false);
             // The edit is read between the clicks, because the saved value shows only where the
             // steps ended.
             CString text;
             Item(d, I::IDD, I::IDC_BOTTOM).GetWindowText(text);
             EXPECT_STREQ(text.GetString(), "0.00");
             ClickArrow(Item(d, I::IDD, I::IDC_BOTTOM_SPIN), true);
             ClickArrow(Item(d, I::IDD, I::IDC_BOTTOM_SPIN), true);
         },
         {"computer 39=0.5"}},
        {"a signature of two lines added",
         [](CPreferencesDlg& d) {
             // The line break typed with Return is stored as a carriage return and a line feed, as
             // the expected value shows.
             AnswerSignature("Dr. Jane Smith\nDDS", true);
             ClickButton(Item(d, S::IDD, S::IDC_ADD));
         },
         {"shared 136=['Dr. Jane Smith\\r\\nDDS']"}},
        {"signatures sorted case-sensitively",
         [](CPreferencesDlg& d) {
             // Each answer is arranged just before the click that needs it. "Zed" is added second
             // but stored first, because capital Z comes before small d by character code; an
             // order that ignored case would put "dr. lower" first.
             AnswerSignature("dr. lower", true);
             ClickButton(Item(d, S::IDD, S::IDC_ADD));
             AnswerSignature("Zed", true);
             ClickButton(Item(d, S::IDD, S::IDC_ADD));
         },
         {"shared 136=['Zed', 'dr. lower']"}},
        {"an empty signature is not added",
         [](CPreferencesDlg& d) {
             // The dialog is closed with OK here, not Cancel, so it is the empty text itself that
             // keeps the signature from being added.
             AnswerSignature("", true);
             ClickButton(Item(d, S::IDD, S::IDC_ADD));
         },
         {}},
        {"a header typed with a tag",
         [](CPreferencesDlg& d) { Retype(Item(d, H::IDD, H::IDC_HEADER_LEFT), "Clinic <COMPUTERNAME>"); },
         {"shared 138=Clinic <COMPUTERNAME>"}},
        {"a layout footer tag picked from the list",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, H::IDD, H::IDC_LAYOUT_MIDDLE), 12); },
         {"shared 150=<LAYOUTNAME>"}},
        {"a contact sheet footer emptied",
         [](CPreferencesDlg& d) { Retype(Item(d, H::IDD, H::IDC_CONTACT_RIGHT), ""); }, {"shared 148="}},
        {"the server row ticked by a click on its text",
         [](CPreferencesDlg& d) { ClickRowText(Item(d, N::IDD, N::IDC_FIELDS), "Server"); },
         {"computer 32=1049615"}},
        {"the name row unticked", [](CPreferencesDlg& d) { ClickRowText(Item(d, N::IDD, N::IDC_FIELDS), "Patient's name"); },
         {"computer 32=1038"}},
        {"real size", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, X::IDD, X::IDC_SIZE), 1); }, {"computer 41=1"}},
        {"coverage 87 up to 90",
         [](CPreferencesDlg& d) {
             // The arrows move to the neighbouring step rather than by a fixed amount: from 87, up
             // leads to 90 and down, in the next case, leads to 70.
             Retype(Item(d, X::IDD, X::IDC_COVERAGE), "87");
             ClickArrow(Item(d, X::IDD, X::IDC_COVERAGE_SPIN), true);
         },
         {"computer 40=90"}},
        {"coverage 87 down to 70",
         [](CPreferencesDlg& d) {
             Retype(Item(d, X::IDD, X::IDC_COVERAGE), "87");
             ClickArrow(Item(d, X::IDD, X::IDC_COVERAGE_SPIN), false);
         },
         {"computer 40=70"}},
        {"coverage 25 down stays 25",
         [](CPreferencesDlg& d) {
             // 25 is the lowest step, so the arrow leaves it alone. Typed values are brought into
             // range by the time they are saved: 95 becomes 90 and 10 becomes 25, but -5 becomes
             // 90 and not 25.
             Retype(Item(d, X::IDD, X::IDC_COVERAGE), "25");
             ClickArrow(Item(d, X::IDD, X::IDC_COVERAGE_SPIN), false);
         },
         {"computer 40=25"}},
        {"coverage 95 typed saved as 90", [](CPreferencesDlg& d) { Retype(Item(d, X::IDD, X::IDC_COVERAGE), "95"); },
         {"computer 40=90"}},
        {"coverage 10 typed saved as 25", [](CPreferencesDlg& d) { Retype(Item(d, X::IDD, X::IDC_COVERAGE), "10"); },
         {"computer 40=25"}},
        {"negative coverage saved as 90", [](CPreferencesDlg& d) { Retype(Item(d, X::IDD, X::IDC_COVERAGE), "-5"); },
         {"computer 40=90"}},
        {"cephalometric printouts right justified",
         [](CPreferencesDlg& d) { TickBox(Item(d, X::IDD, X::IDC_RIGHT_JUSTIFY)); }, {"shared 30=1"}},
        {"two images per page", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, M::IDD, M::IDC_FORMAT), 1); },
         {"computer 70=1", "computer 71=2"}},
        {"four images per page", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, M::IDD, M::IDC_FORMAT), 3); },
         {"computer 70=1", "computer 71=4"}},
        {"contact sheet keeps the count", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, M::IDD, M::IDC_FORMAT), 4); },
         {"computer 70=3"}},
        {"each image on its own page", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, M::IDD, M::IDC_FORMAT), 0); },
         {"computer 70=0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the configuration back to its starting state, so that Changes reports this case
        // alone and the cases do not depend on their order.
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPrintingCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        // Message boxes are answered by the hook without stopping the run, so an unexpected one
        // would go unnoticed if it were not checked here.
        EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(PrintingPages, CancelChangesNothing)
{
    RunDialog([](CPreferencesDlg& shown) {
        Show(shown, kPrintingCategory);
        // The picture is taken only when the variable is set, and before the first edit, so it
        // shows the pages with their starting values. Pending events run first so that the dialog
        // is laid out and painted.
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-printing.png");
        }
        // From here to Cancel, controls of several pages are changed in one run, each in a way
        // that a case of the test above shows to be saved on OK.
        ChooseByKeys(Item(shown, P::IDD, P::IDC_PRINTER_TYPES), 2);
        ClickArrow(Item(shown, I::IDD, I::IDC_TOP_SPIN), true);
        AnswerSignature("Kept out", true);
        ClickButton(Item(shown, S::IDD, S::IDC_ADD));
        Retype(Item(shown, H::IDD, H::IDC_HEADER_RIGHT), "nothing");
        ClickRowText(Item(shown, N::IDD, N::IDC_FIELDS), "Server");
        ChooseByKeys(Item(shown, M::IDD, M::IDC_FORMAT), 4);
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(Changes(), (std::set<std::string>{}));
    // Changes looks at the files; this looks at the store in memory, where a signature added
    // before Cancel would show if the page had not kept it to itself.
    EXPECT_EQ(theConfiguration.m_printSignatures.GetSize(), 0);
}

TEST_F(PrintingPages, StoredValuesWithoutAChoiceOrARowAreNormalisedOnSave)
{
    struct Case {
        const char* name;
        // Sets values that the controls cannot offer. They go into the store before the dialog
        // opens, so the pages have to cope with them while loading.
        std::function<void(CProgramConfigurationFields&)> stored;
        UINT page, control;
        // The text expected in the control before OK. Null means that only the saved result is
        // checked, and page and control are then not used.
        const char* shown;
        std::set<std::string> changes;
    } cases[] = {
        // The bits without a row and the high half are cleared.
        {"printed information without rows",
         [](CProgramConfigurationFields& f) { f.m_printInformationMask = 0x40F | 0x200000 | 0x400000 | (int64_t{1} << 40); },
         0, 0, nullptr, {}},
        {"format 1 with 5 images",
         [](CProgramConfigurationFields& f) {
             // Format 1 with 5 images matches no entry of the box, so it falls back to separate
             // images. Saving then writes format 0, but the count of 5 is left as it was.
             f.m_multipleImagePrintFormat = 1;
             f.m_imagesPerPage = 5;
         },
         M::IDD, M::IDC_FORMAT, "Print each as separate image", {"computer 70=0", "computer 71=5"}},
        {"a 2D barcode keeps the vertical flag off",
         [](CProgramConfigurationFields& f) { f.m_printPageOption = 0; }, P::IDD, P::IDC_BARCODE_KIND,
         "Print 2D barcode", {"computer 62=0"}},
        {"an unknown printer kind", [](CProgramConfigurationFields& f) { f.m_supportedPrinterTypes = 6; }, P::IDD,
         P::IDC_PRINTER_TYPES, "Window's Printers", {}},
        {"a header that is no entry", [](CProgramConfigurationFields& f) { f.m_headerLeft = "Clinic of the Bay <DATE>"; },
         H::IDD, H::IDC_HEADER_LEFT, "Clinic of the Bay <DATE>", {"shared 138=Clinic of the Bay <DATE>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // An entry in changes can therefore be a stored value that survived, such as the typed
        // header. An empty set means that the odd value was turned back into the default: the mask
        // loses its extra bits and ends as 0x40F, and printer kind 6 is saved as the default kind.
        theConfiguration.Change(c.stored);
        RunDialog([&](CPreferencesDlg& shown) {
            if (c.shown) {
                // Read without switching to the Printing category first; the pages and their
                // controls exist from the moment the dialog opens.
                CString text;
                Item(shown, c.page, c.control).GetWindowText(text);
                EXPECT_STREQ(text.GetString(), c.shown);
            }
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(PrintingPages, DeletingASignatureAsksWithItsFirstLine)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_printSignatures.RemoveAll();
        f.m_printSignatures.Add("Dr. Jane Smith\r\nDDS");
        f.m_printSignatures.Add("Ann");
    });
    // No comes first, since it must leave both signatures for the second round. There is no Reset
    // between the rounds, so after Yes in the first one the row would no longer be found.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        root.boxes.clear();
        // The message box hook returns this value, so it decides how the question about deleting
        // is answered.
        root.answer = answer;
        // Starts as true so that the check after the dialog fails if the lambda never got as far
        // as reading the button.
        bool updateEnabledBefore = true;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPrintingCategory);
            // Read before a row is selected: Update has to be disabled while there is no signature
            // to replace.
            updateEnabledBefore = Item(shown, S::IDD, S::IDC_UPDATE).IsWindowEnabled();
            auto& list = dynamic_cast<CListBox&>(Item(shown, S::IDD, S::IDC_SIGNATURES));
            // The list shows a signature on one line, with the carriage return and the line feed
            // each turned into a space, hence the two spaces before DDS.
            ClickListBoxRow(list, "Dr. Jane Smith  DDS");
            EXPECT_TRUE(Item(shown, S::IDD, S::IDC_DELETE).IsWindowEnabled());
            ClickButton(Item(shown, S::IDD, S::IDC_DELETE));
            ClickButton(shown.GetOkButton());
        });
        EXPECT_FALSE(updateEnabledBefore);
        ASSERT_EQ(root.boxes.size(), 1u);
        // The question quotes the first line only and adds " ..." for the rest, unlike the list
        // row with its joined lines.
        EXPECT_EQ(root.boxes[0], "Delete Signature: Are you sure that you want to delete the 'Dr. Jane Smith ...' "
                                 "signature?");
        // Counted after OK, so the page's own list has been stored by then: two signatures after
        // No, one after Yes.
        EXPECT_EQ(theConfiguration.m_printSignatures.GetSize(), answer == IDYES ? 1 : 2);
    }
}

TEST_F(PrintingPages, UpdatingASignatureReplacesIt)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_printSignatures.RemoveAll();
        f.m_printSignatures.Add("Ann");
    });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kPrintingCategory);
        // Update is disabled until a row is selected, so this click has to come before the one on
        // the button.
        ClickListBoxRow(dynamic_cast<CListBox&>(Item(shown, S::IDD, S::IDC_SIGNATURES)), "Ann");
        AnswerSignature("Anne Lee", true);
        ClickButton(Item(shown, S::IDD, S::IDC_UPDATE));
        ClickButton(shown.GetOkButton());
    });
    // A single entry shows that the new text took the place of "Ann"; had it been added instead,
    // both names would be listed.
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 136=['Anne Lee']"}));
}

TEST_F(PrintingPages, AFontIsStoredAsItsSizeInTenthsAndCancelKeepsIt)
{
    EXPECT_EQ(HeaderFontHeightAndWidth(), "0 110 400");
    // The cancelled font dialog is tried first. OK is clicked on the preferences dialog in both
    // rounds, so the difference comes from the font dialog alone.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPrintingCategory);
            AnswerFont(12, ok);
            ClickButton(Item(shown, H::IDD, H::IDC_HEADER_FONT));
            ClickButton(shown.GetOkButton());
        });
        // 12 points are stored as a width of 120, while height 0 and weight 400 stay the same.
        // After Cancel the default of 11 points, 110, remains.
        EXPECT_EQ(HeaderFontHeightAndWidth(), ok ? "0 120 400" : "0 110 400");
        const std::set<std::string> changes = Changes();
        EXPECT_EQ(changes.size(), ok ? 1u : 0u);
        if (ok) {
            // The rest of the entry is the whole font record, so only its field number is compared
            // here; the sizes were checked above.
            EXPECT_EQ(changes.begin()->rfind("shared 152=", 0), 0u);
        }
    }
}

// The composer prints with what the pages stored: a page printed into a
// PDF shows the typed header with the computer's name, and its left edge
// starts at the indent.
// The composer prints with what the pages stored: a page printed into a
// PDF shows the typed header with the computer's name, and its left edge
// moves with the indent typed on the page.
TEST_F(PrintingPages, APrintedPageShowsTheHeaderAndTheIndentChosenOnThePages)
{
    QM_REQUIRE_PEER(HavePeer("pdftotext") && HavePeer("pdftoppm") && HavePeer("/usr/bin/python3"),
                    "poppler-utils and pydicom");
    const fs::path folder = root.Root() / "print";
    fs::create_directories(folder);
    // The script writes its DICOM files into this folder; ct.dcm is among them and becomes the
    // record that is printed.
    const auto written = RunCommand({"/usr/bin/python3", std::string(QM_TEST_DATA_DIR) + "/compression_images.py",
                                     folder.string()});
    ASSERT_EQ(written.exitCode, 0) << written.output;
    // Done before anything is printed, so that the <COMPUTERNAME> tag in the header can be
    // replaced by the computer's name.
    RegisterReplaceableStrings();
    const Ko::Dicom::Dataset record(Ko::Path((folder / "ct.dcm").string().c_str()));
    COIPImage image;
    // A wholly black image gives a clear left edge for the scan for dark pixels below.
    ASSERT_TRUE(image.Create(200, 200, 100, 100, 24));
    for (DWORD y = 0; y < 200; ++y)
        for (DWORD x = 0; x < 200; ++x)
            image.SetPixelRGB(x, y, 0, 0, 0);
    // The left edge of what is printed, in dots at 100 dots an inch, and the page's text.
    auto print = [&](const char* indent, std::string& text) {
        // Both runs start from the same state, so the indent is the only setting in which they
        // differ.
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPrintingCategory);
            Retype(Item(shown, I::IDD, I::IDC_LEFT_RIGHT), indent);
            Retype(Item(shown, H::IDD, H::IDC_HEADER_LEFT), "Clinic <COMPUTERNAME>");
            AnswerFont(12, true);
            ClickButton(Item(shown, H::IDD, H::IDC_HEADER_FONT));
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(theConfiguration.m_headerFont.lfWidth, 120);
        // The composer works from these settings and not from the dialog, so they are taken from
        // the configuration after OK has stored it.
        OPPPrintoutSettings() = OPPPrintoutSettingsFromConfiguration();
        const std::string pdf = (folder / (std::string("page") + indent + ".pdf")).string();
        {
            // The inner block ends the life of the device context before the tools below open the
            // PDF.
            OPPDeviceMode mode;
            CDC dc;
            EXPECT_TRUE(dc.CreateDC("WINSPOOL", "Any", pdf.c_str(), &mode));
            COPPPrintImage page;
            EXPECT_TRUE(PrintSingleImagePage(&page, &dc, &record, &image, "", 36));
        }
        // Puts default settings back, because they are shared by the process and would otherwise
        // reach later printing.
        OPPPrintoutSettings() = COPPPrintoutSettings();
        text = RunCommand({"pdftotext", "-layout", pdf, "-"}).output;
        const std::string raster = (folder / (std::string("page") + indent)).string();
        // At 100 dots an inch one pixel is a hundredth of an inch. With -singlefile the tool adds
        // no page number, so the picture is exactly the given name plus ".png".
        EXPECT_EQ(RunCommand({"pdftoppm", "-r", "100", "-png", "-singlefile", pdf, raster}).exitCode, 0);
        QImage page(QString::fromStdString(raster + ".png"));
        EXPECT_FALSE(page.isNull());
        // Starts at the full width and can only shrink: once a dark pixel is found at 150, later
        // rows are searched below 150 only. The result is the smallest x with a gray value under
        // 128, or the page width if nothing dark is there.
        int left = page.width();
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < left; ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    left = x;
        return left;
    };
    std::string narrow, wide;
    const int narrowLeft = print("0.5", narrow);
    const int wideLeft = print("1.5", wide);
    const std::string header = "Clinic " + std::string(OSPGetComputerName(TRUE).GetString());
    EXPECT_NE(narrow.find(header), std::string::npos) << narrow;
    EXPECT_NE(wide.find(header), std::string::npos) << wide;
    // One inch more of indent moves the left edge by 100 dots.
    EXPECT_NEAR(wideLeft - narrowLeft, 100, 3);
}

}  // namespace
}  // namespace printing_pages_test
