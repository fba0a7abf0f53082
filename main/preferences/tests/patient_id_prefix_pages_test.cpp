// The patient ID prefix page judges the format and the prefix as they are
// typed and refuses OK for an invalid one or a prefix that does not match
// its format, keeping the former prefix and format; the barcode page tests a
// scan 1.5 s after its last character against the test barcode plug-ins.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "capture/bcdll_manager.h"
#include "page_files_fixture.h"
#include "shell/topic_help_dlg.h"
#include "preferences/pages/pref_page_data_entry_patient_id_prefix.h"
#include "preferences/pages/pref_page_data_entry_scanning.h"
#include "testsupport/window_pixels.h"
#include "preferences/scanned_barcode_text.h"
#include "utility/id_masker.h"

namespace patient_id_prefix_pages_test {
namespace {

// Takes raw bytes and their count, as a fuzzing entry point does. C linkage lets the name be found
// although it is declared inside these namespaces. The last test here replays stored inputs
// through it.
extern "C" int FuzzScannedBarcode(const uint8_t* data, size_t size);

using namespace qm::test;
using Prefix = CPrefPageDataEntry_PatientIDPrefix;
using Scan = CPrefPageDataEntry_Scanning;

// The number given to Show; both the prefix page and the scanning page are reached in this
// category.
constexpr UINT kDataEntryCategory = 1050;

// The same mismatch has two texts: this one stands in the label while the user types, the next one
// is the message box when OK is refused.
const char* const kDoesNotMatchLabel = "Invalid Patient ID Prefix String:\nDOES NOT MATCH FORMAT";
const char* const kDoesNotMatchBox = "Invalid Patient ID Prefix String And/Or Format Specified: The specified Patient ID "
                                     "Prefix String does NOT match the specified format!  Please check the definitions.";

// Reads through the colour label's own GetText. The cast is unchecked, so the window passed must
// be a COCTRLPColorStatic.
std::string LabelText(CWnd& label)
{
    CString text;
    static_cast<COCTRLPColorStatic&>(label).GetText(text);
    return text.GetString();
}

// Types the format into the combo's edit, as a user does.
void TypeFormat(CWnd& combo, const std::string& format)
{
    // The cast gives null for a widget that is not a combo box, and lineEdit gives null for a
    // combo that cannot be edited. A failed ASSERT leaves this helper alone: the calling test goes
    // on.
    auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    box->lineEdit()->setFocus();
    // Select all and delete, so that the format replaces the text shown at first instead of being
    // added to it.
    PressKey(box->lineEdit(), Qt::Key_A, QString(), Qt::ControlModifier);
    PressKey(box->lineEdit(), Qt::Key_Delete);
    TypeText(box->lineEdit(), format);
    // The list completes a typed beginning of one of its items; the rest
    // is selected, and the user deletes it.
    if (box->lineEdit()->hasSelectedText())
        PressKey(box->lineEdit(), Qt::Key_Delete);
    // Confirms that no completed ending is left over. Otherwise the labels would judge a longer
    // format than the case names.
    ASSERT_EQ(box->lineEdit()->text().toStdString(), format);
}

// The case names tell the placeholders: %? takes a letter or digit, %A a capital and %n a digit,
// while other characters stand for themselves. So %?%?%?%?%?- accepts ABC12-, refuses ABC12 for
// the missing hyphen and refuses ABC12-X for the extra characters. The match covers the whole
// prefix, not just its beginning.
TEST_F(PageFilesTest, PatientIDPrefixJudgesWhileTypingAndRefusesWhatCannotBeUsed)
{
    // Three findings that warn without refusing. The format %n%n%n%n and the prefix 1234 both get
    // this text, and OK still saves them.
    const std::string unrecommended =
        "Unrecommended Patient ID Prefix String:\nContains only digits\nIs too short\nDoes not end with punctuation";
    // A case types a format and a prefix, then compares both labels and the outcome of OK. The
    // label texts and the box are separate, because a label can complain while OK accepts, as with
    // the digits.
    struct Case {
        const char* name;
        const char* format;
        const char* prefix;
        std::string formatLabel;
        std::string prefixLabel;
        const char* box;  // null: accepted
    } cases[] = {
        {"no format, no prefix", "<None>", "", "", "", nullptr},
        {"no format, a prefix", "<None>", "AB12-", "", kDoesNotMatchLabel, kDoesNotMatchBox},
        {"five of letters or digits and a hyphen", "%?%?%?%?%?-", "ABC12-", "", "", nullptr},
        {"too short for the format", "%?%?%?%?%?-", "ABC12", "", kDoesNotMatchLabel, kDoesNotMatchBox},
        {"longer than the format", "%?%?%?%?%?-", "ABC12-X", "", kDoesNotMatchLabel, kDoesNotMatchBox},
        {"four capitals and a hyphen", "%A%A%A%A-", "ABCD-", "", "", nullptr},
        {"digits only: not recommended, saved", "%n%n%n%n", "1234", unrecommended, unrecommended, nullptr},
        {"starts with a space", "<None>", " AB12-", "", kDoesNotMatchLabel,
         "Invalid Patient ID Prefix String Specified: An invalid Patient ID Prefix String was specified.  The "
         "following problems were found:\n\nStarts with a space"},
        {"two hyphens", "--", "--", "Invalid Patient ID Prefix String:\nAll spaces and punctuation",
         "Invalid Patient ID Prefix String:\nAll spaces and punctuation",
         "Invalid Patient ID Prefix String Format Specified: An invalid Patient ID Prefix String Format was "
         "specified.  The following problems were found:\n\nAll spaces and punctuation"},
        // A "%" with nothing after it escapes nothing: no text matches.
        {"format ending in a lone percent", "AB12%", "AB12%", "", kDoesNotMatchLabel, kDoesNotMatchBox},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Declared outside the dialog's lambda because the checks after RunDialog need the
        // outcome, when the dialog has already gone.
        bool refused = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            CWnd& combo = Item(shown, Prefix::IDD, Prefix::IDC_FORMAT);
            // The format goes in before the prefix, and the labels are read after both. The prefix
            // label depends on the pair, so a reading in between would judge the new format
            // against the old prefix.
            TypeFormat(combo, c.format);
            Retype(Item(shown, Prefix::IDD, Prefix::IDC_PREFIX), c.prefix);
            CWnd& formatLabel = Item(shown, Prefix::IDD, Prefix::IDC_FORMAT_ASSESSMENT);
            CWnd& prefixLabel = Item(shown, Prefix::IDD, Prefix::IDC_PREFIX_ASSESSMENT);
            EXPECT_EQ(LabelText(formatLabel), c.formatLabel);
            EXPECT_EQ(LabelText(prefixLabel), c.prefixLabel);
            // Finding the word at position 0 tells a refusal from a warning. A refusal is yellow
            // on dark red, a warning dark blue on yellow, and an empty label has no colour check.
            if (c.prefixLabel.rfind("Invalid", 0) == 0) {
                auto& label = static_cast<COCTRLPColorStatic&>(prefixLabel);
                EXPECT_EQ(label.textColor, RGB(255, 255, 0));
                EXPECT_EQ(label.background.m_color, RGB(128, 0, 0));
                // The colour members could be right while nothing is drawn, so the dark red is
                // also looked for in the painted label, once pending paint events are done.
                QCoreApplication::processEvents();
                EXPECT_GT(PixelsOfColour(prefixLabel, qRgb(128, 0, 0)), 0);
            } else if (!c.prefixLabel.empty()) {
                auto& label = static_cast<COCTRLPColorStatic&>(prefixLabel);
                EXPECT_EQ(label.textColor, RGB(0, 0, 128));
                EXPECT_EQ(label.background.m_color, RGB(255, 255, 0));
            }
            // This tick gives every case one setting that does not depend on the prefix. In the
            // accepted cases it must appear beside the prefix and format, in the refused ones it
            // is the sole value stored.
            TickBox(Item(shown, Prefix::IDD, Prefix::IDC_ON_CAPTURE));
            ClickButton(shown.GetOkButton());
            // A refusal leaves the dialog running. It must then be ended by Cancel, or RunDialog
            // would not return and the loop would stop here.
            refused = !shown.HasEnded();
            if (refused)
                ClickButton(shown.GetCancelButton());
        });
        if (c.box) {
            EXPECT_TRUE(refused);
            // Comparing with a list of one also fails when a second box follows the first, for
            // example one for the format and another for the prefix.
            EXPECT_EQ(root.boxes, std::vector<std::string>{c.box});
            // The prefix and format kept their values; the check box was stored first.
            EXPECT_TRUE(theConfiguration.m_patientIdPrefix.IsEmpty());
            EXPECT_TRUE(theConfiguration.m_patientIdPrefixFormat.IsEmpty());
            EXPECT_EQ(theConfiguration.m_prefixWhenCapturing, 1);
        } else {
            // The box text streamed on the next line is read on failure alone, that is, when the
            // list has an element, so the index is in range.
            EXPECT_FALSE(refused);
            EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
            // Builds the expected changes from the case. The tick gives 174, a non-empty prefix
            // 173 and a format other than <None> 178. With <None> and no prefix, both keep their
            // empty value and just 174 is left; ABC12- with its format gives three entries.
            std::set<std::string> changes{"shared 174=1"};
            if (*c.prefix)
                changes.insert(std::string("shared 173=") + c.prefix);
            if (std::string(c.format) != "<None>")
                changes.insert(std::string("shared 178=") + c.format);
            EXPECT_EQ(Changes(), changes);
        }
    }
}

TEST_F(PageFilesTest, PatientIDPrefixCheckBoxesAndTheListsChoices)
{
    // A check box and the single change it must cause. Comparing complete sets shows that two
    // boxes are not crossed and that the prefix page stores nothing else on OK.
    struct Case {
        UINT id;
        const char* change;
    } cases[] = {{Prefix::IDC_ON_WORKLIST_QUERY, "shared 177=1"},
                 {Prefix::IDC_ON_CAPTURE, "shared 174=1"},
                 {Prefix::IDC_ON_VIEW, "shared 175=1"},
                 {Prefix::IDC_ON_BRIDGED, "shared 176=1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            TickBox(Item(shown, Prefix::IDD, c.id));
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(Changes(), std::set<std::string>{c.change});
    }
    // Choosing from the list judges the chosen item.
    Reset();
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDataEntryCategory);
        auto& combo = static_cast<CComboBox&>(Item(shown, Prefix::IDD, Prefix::IDC_FORMAT));
        EXPECT_EQ(combo.GetCount(), 7);
        // The wanted item is looked up by its text, so the test does not depend on its place in
        // the list. The -1 shows that it was not found.
        int digits = -1;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            if (text == "%n%n%n%n%n-")
                digits = i;
        }
        ASSERT_GE(digits, 0);
        // The prefix is typed before its format is chosen. The label can then become empty only if
        // choosing from the list judges the prefix again.
        Retype(Item(shown, Prefix::IDD, Prefix::IDC_PREFIX), "12345-");
        auto* box = qobject_cast<QComboBox*>(combo.GetWidget());
        box->setFocus();
        // The selection is first put on another item, 1 if the wanted one is 0 and otherwise 0.
        // Choosing by keys is then a real change; an item already current might report none.
        box->setCurrentIndex(digits == 0 ? 1 : 0);
        ChooseByKeysIn(combo, digits);
        EXPECT_EQ(LabelText(Item(shown, Prefix::IDD, Prefix::IDC_PREFIX_ASSESSMENT)), "");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 173=12345-", "shared 178=%n%n%n%n%n-"}));
}

// TRUE when the whole of the window shows in the client area of `outer`.
bool Within(CWnd& window, CWnd& outer)
{
    // Both rectangles are brought to screen coordinates before they are compared. The common part
    // equals the window's rectangle only when nothing is cut off: a button from 10 to 50 in a
    // client area from 0 to 40 leaves 10 to 40, so the answer is false.
    CRect rect, client;
    window.GetWindowRect(rect);
    outer.GetClientRect(client);
    outer.ClientToScreen(client);
    CRect common;
    common.IntersectRect(rect, client);
    return common == rect;
}

// Sends one wheel event to the middle of the window. Qt counts 120 for one notch, and a negative
// delta scrolls towards the end. sendEvent delivers before it returns, so the caller can measure
// the new position at once.
void TurnWheel(CWnd& window, int delta)
{
    const QPointF at(window.GetWidget()->width() / 2.0, window.GetWidget()->height() / 2.0);
    QWheelEvent wheel(at, window.GetWidget()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(window.GetWidget(), &wheel);
}

// The Definitions button lies inside its page and, scrolled to, inside the
// list; a click opens the string formats' help as a modal window of its own
// (the preferences take no clicks meanwhile), which OK closes.
TEST_F(PageFilesTest, PatientIDPrefixDefinitionsShowTheStringFormats)
{
    // Copies of what the help showed. They are checked after the dialogs have closed, when the
    // help object can no longer be asked.
    CString title;
    std::vector<std::string> lines;
    bool ownWindow = false;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDataEntryCategory);
        CWnd& button = Item(shown, Prefix::IDD, Prefix::IDC_DEFINITIONS);
        COCTRLPScrollableOptionsList& list = shown.GetOptionsList();
        // The page sits below the category's first page: the wheel brings the button into view.
        for (int turns = 0; turns < 40 && !Within(button, list); ++turns)
            TurnWheel(list, -120);
        // The wheel loop also gives up after 40 turns, so this check tells whether the button was
        // reached at all.
        EXPECT_TRUE(Within(button, list));
        EXPECT_TRUE(Within(button, *list.FindPage(Prefix::IDD)));
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-patient-id-prefix.png");
        }
        // The first lambda opens the help and the second one works in it. The click does not
        // return while the modal help is open, so the help's OK has to be pressed from within the
        // second lambda.
        InDialog<CTopicHelpDlg>([&] { ClickButton(button); }, [&](CTopicHelpDlg& help) {
            title = help.m_title;
            ownWindow = help.GetWidget()->isWindow();
            COCTRLPWhitePageNotes& notes = help.GetNotes();
            for (int i = 0; i < notes.GetEntryCount(); ++i)
                if (notes.GetEntry(i).kind == COCTRLPWhitePageNotesEntry::kText)
                    lines.emplace_back(notes.GetEntry(i).text.GetString());
            ClickButton(help.GetOkButton());
        });
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_STREQ(title, "String Formatting Definitions");
    EXPECT_TRUE(ownWindow);
    // One introduction, one heading, nine definitions, one heading and six examples make 18 text
    // lines. The second heading therefore stands at index 1 + 1 + 9 = 11.
    ASSERT_EQ(lines.size(), 1u + 1u + 9u + 1u + 6u);
    EXPECT_EQ(lines[0], "The following character definitions can be used when defining string formats.");
    EXPECT_EQ(lines[1], "String Formats:");
    EXPECT_EQ(lines[11], "Examples:");
    EXPECT_EQ(lines.back(), "'XYZ%?%?%?%?%?-' = 'XYZ12345-', 'XYZ00012-', 'XYZABCDE-', 'XYZABC12-', 'XYZabcde-', 'XYZabc12-'");
    EXPECT_TRUE(root.boxes.empty());
}

// Runs the scanning page against two real plug-in files in a folder of the test's own. The
// plug-ins are steered by environment variables, and their log tells how often they were called.
class BarcodeScanningPageTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        PageFilesTest::SetUp();
        // The plug-ins are copied first and then loaded from that folder, so the manager finds
        // exactly these two. The count below stops the test if one did not load.
        const fs::path readers = root.Root() / "Readers";
        fs::create_directories(readers);
        // "ID:" texts are read by Reader A, "CARD" texts by Reader C.
        for (const char* plugin : {"BarcodeA.BCDLL", "BarcodeC.BCDLL"})
            fs::copy_file(fs::path(QM_BARCODE_PLUGIN_DIR) / plugin, readers / plugin);
        qm::capture::GetBCDLLManager().LoadExtensionsFrom(readers.c_str());
        ASSERT_EQ(qm::capture::GetBCDLLManager().GetCount(), 2);
        log = (root.Root() / "plugins.log").string();
        // Tells the plug-ins where to log. The path is kept in a member too, because the tests
        // count the lines of the same file.
        setenv("CAPTURE_TEST_LOG", log.c_str(), 1);
    }
    void TearDown() override
    {
        // The loaded plug-ins and the environment outlive the fixture object, so both are undone
        // here. A status left set would change the answers in a later test.
        qm::capture::GetBCDLLManager().UnloadAll();
        for (const char* name : {"CAPTURE_TEST_LOG", "CAPTURE_TEST_STATUS", "CAPTURE_TEST_NO_BIRTH_DATE"})
            unsetenv(name);
    }
    int LogLines() const
    {
        // Opened anew at each call, so it sees what was added since the last one. A missing file
        // yields no lines and thus 0, which is what is expected before a plug-in has been asked.
        std::ifstream file(log);
        int lines = 0;
        for (std::string line; std::getline(file, line);)
            ++lines;
        return lines;
    }
    std::string log;
};

// Ticking toggles: scanning starts enabled, so the first row expects 0, while the other four
// options start off and expect 1. The key also tells whether an option belongs to the computer or
// is shared.
TEST_F(BarcodeScanningPageTest, EachOptionChangesExactlyItsField)
{
    struct Case {
        UINT id;
        const char* change;
    } cases[] = {{Scan::IDC_ENABLE, "computer 46=0"},
                 {Scan::IDC_PROCEED_IMMEDIATELY, "computer 47=1"},
                 {Scan::IDC_IDS_ONLY, "computer 117=1"},
                 {Scan::IDC_OTHER_ID_AS_PRIMARY, "shared 124=1"},
                 {Scan::IDC_UNUSED_ID_AS_OTHER, "shared 193=1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Reset();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            TickBox(Item(shown, Scan::IDD, c.id));
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(Changes(), std::set<std::string>{c.change});
    }
}

TEST_F(BarcodeScanningPageTest, AScanIsTestedOnceAfterItsLastCharacter)
{
    // The expected texts are built with the same masker as the page uses, so they hold whatever
    // form the masking takes. The check below makes sure that it changes the ID at all.
    const COSPIDMasker& masker = OSPGetIDMasker();
    // The fixture hides IDs.
    ASSERT_STRNE(masker.MaskID("123456789"), "123456789");
    // The log count follows the order of asking. An ID: text is 2, Reader A asked and decoding; a
    // CARD text is 3, A asked, C asked and C decoding; an unknown text is 2, both asked and none
    // decoding. A failed decoding counts as well, so it is 2.
    struct Case {
        const char* name;
        const char* scan;
        const char* status;  // the plug-in's answer to the decoding, null: 1
        bool birthDate;
        std::string result;
        int logLines;  // each plug-in asked, and the one that decodes
    } cases[] = {
        {"recognised, no birth date", "ID:123456789/987654321/Smith/Jane", nullptr, false,
         std::string("Reader A\nName(Smith^Jane), PrimaryID(") + masker.MaskID("123456789").GetString() +
             "), OtherID(" + masker.MaskID("987654321").GetString() + "), Gender(F), DOB()", 2},
        {"recognised with a birth date", "CARD7/8/Doe/John", nullptr, true,
         std::string("Reader C\nName(Doe^John), PrimaryID(") + masker.MaskID("7").GetString() + "), OtherID(" +
             masker.MaskID("8").GetString() + "), Gender(F), DOB(1982/02/18)", 3},
        {"unknown", "XYZ123", nullptr, false, "<Unknown>", 2},
        {"decoding failed", "ID:1/2/A/B", "0", false, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed per case, so that the counts below start at 0 and not at the total of the case
        // before.
        fs::remove(log);
        // The environment lasts through the whole loop. A case without a status must remove the
        // variable, or it would inherit the 0 of another case.
        if (c.status)
            setenv("CAPTURE_TEST_STATUS", c.status, 1);
        else
            unsetenv("CAPTURE_TEST_STATUS");
        // The variable asks for no birth date, so the sense is reversed: it is removed when the
        // case wants a date.
        if (c.birthDate)
            unsetenv("CAPTURE_TEST_NO_BIRTH_DATE");
        else
            setenv("CAPTURE_TEST_NO_BIRTH_DATE", "1", 1);
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDataEntryCategory);
            // The cast gives access to the page's scan timer and yields null if another kind of
            // page is found under that ID.
            auto* page = dynamic_cast<Scan*>(shown.GetOptionsList().FindPage(Scan::IDD));
            ASSERT_NE(page, nullptr);
            CWnd& field = Item(shown, Scan::IDD, Scan::IDC_TEST_FIELD);
            CWnd& result = Item(shown, Scan::IDD, Scan::IDC_TEST_RESULT);
            EXPECT_EQ(LabelText(result), "Scan a barcode to test if it is a recognized format");
            field.GetWidget()->setFocus();
            // Each character restarts the 1.5 s pause; nothing is asked meanwhile.
            for (const char* ch = c.scan; *ch; ++ch) {
                // One character at a time, as a scanner delivers them. The timer must run again
                // after each, and the result label must be empty, so an old answer does not stand
                // beside a new scan.
                TypeText(field.GetWidget(), std::string(1, *ch));
                EXPECT_TRUE(page->GetScanTimer().IsRunning());
                EXPECT_EQ(page->GetScanTimer().GetInterval(), 1500u);
                EXPECT_EQ(LabelText(result), "");
            }
            EXPECT_EQ(LogLines(), 0);
            // The timer message is sent by hand instead of waiting 1.5 s, which keeps the test
            // quick and free of the clock. It carries the scan timer's own ID, since the page
            // compares it.
            page->SendMessage(WM_TIMER, page->GetScanTimer().GetTimerID(), 0);
            // The timer must stop after one tick, or the same text would be tested again every 1.5
            // s.
            EXPECT_FALSE(page->GetScanTimer().IsRunning());
            EXPECT_EQ(LabelText(result), c.result);
            // Another window's timer is not the scan's.
            page->SendMessage(WM_TIMER, page->GetScanTimer().GetTimerID() + 1000, 0);
            EXPECT_EQ(LabelText(result), c.result);
            // After a recognised scan the whole text is selected, so that the next scan types over
            // it instead of being added to it. The unknown and failed cases are left out of this
            // check.
            if (!c.result.empty() && c.result != "<Unknown>") {
                auto* edit = qobject_cast<QLineEdit*>(field.GetWidget());
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->selectedText().toStdString(), c.scan);
            }
            ClickButton(shown.GetCancelButton());
        });
        // One scan, one test: the plug-ins asked in turn, once.
        EXPECT_EQ(LogLines(), c.logLines);
    }
}

// A plug-in that fills every field to its end without a terminator and
// gives no calendar date: each field is read within its room.
TEST(ScannedBarcodeText, UnterminatedFieldsAreReadWithinTheirRoomAndABadDateIsNone)
{
    // This test has no fixture, so it sees to the application object itself.
    qm::platform::ui::EnsureApplication();
    // The record starts as zeros, then each text field is filled to its last byte with a letter of
    // its own. Reading past the end of a field would bring in a neighbour's letter.
    BCDLLScannedData record{};
    std::memset(record.otherId, 'O', sizeof(record.otherId));
    std::memset(record.primaryId, 'P', sizeof(record.primaryId));
    std::memset(record.firstName, 'F', sizeof(record.firstName));
    std::memset(record.lastName, 'L', sizeof(record.lastName));
    std::memset(record.reserved, 'R', sizeof(record.reserved));
    // Not a number, so no calendar date can be made from it; the line must show an empty DOB().
    record.birthDate = std::nan("");
    std::memset(record.sex, 'S', sizeof(record.sex));
    const CString line = qm::preferences::DescribeScannedBarcode("Reader", record);
    // The search starts at 7 to pass over the six letters of the reader's own name and the line
    // break after them. An R found later could come from the reserved field, which must not be
    // shown.
    EXPECT_EQ(line.Find('R', 7), -1);
    // The full 256 letters of both names must appear, joined by the caret. This shows that the
    // last byte of a field is used although no terminator follows it.
    EXPECT_NE(line.Find(CString('L', 256) + "^" + CString('F', 256)), -1);
    // The brackets on both sides fix the length at exactly 32 letters, neither cut short nor run
    // on.
    EXPECT_NE(line.Find("Gender(" + CString('S', 32) + "), DOB()"), -1);
    int seeds = 0;
    // Replays the stored fuzzing inputs in an ordinary test run. The files are read as binary,
    // since their bytes need not be text.
    for (const auto& entry : fs::directory_iterator(fs::path(QM_FUZZ_CORPUS_DIR) / "fuzz_scanned_barcode")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(FuzzScannedBarcode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++seeds;
    }
    // Without a lower limit, an emptied corpus folder would let the loop pass without testing
    // anything.
    EXPECT_GE(seeds, 3);
}

}  // namespace
}  // namespace patient_id_prefix_pages_test
