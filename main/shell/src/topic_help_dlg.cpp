/*
 * Shows one of two help topics, the replaceable strings or the string format codes, as a page of
 * formatted notes. The texts sit in constant tables, and BuildTopic writes the chosen ones into
 * the notes control in reading order. Show runs the whole sequence: create the dialog, build the
 * topic, centre the window, make it modal and run its loop. BuildTopic writes into live controls,
 * so it must come after Create.
 */
#include "shell/topic_help_dlg.h"

#include <QWidget>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "platform/ui/gdi.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The title's style sheet in OnInitDialog spells out the same colour as rgb(0,0,128); change both
// together.
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr UINT kTopicPicture = 736;

struct Line {
    const char* string;
    const char* description;
};
// An initializer_list only refers to its elements. Here they live as long as the namespace-scope
// table; a Section filled from a list that ends sooner would point at dead storage.
struct Section {
    const char* heading;
    std::initializer_list<Line> lines;
};

// The strings are padded to 20 characters when shown. The longest, PATIENTIDUNMASKED, has 17
// letters and two brackets, 19 in all; one of more than 20 would push its description out of the
// column.
const Section kReplaceableStrings[] = {
    {"Time and Date:",
     {{"<DATE>", "Current Descriptive date"}, {"<DATELONG>", "Current Descriptive date"},
      {"<DATESHORT>", "Current Slashed date format"}, {"<TIME>", "Current 24-hour time"},
      {"<TIME12>", "Current 12-hour time"}, {"<TIME24>", "Current 24-hour time"}}},
    {"Computer and User:", {{"<COMPUTERNAME>", "Computer name"}, {"<USER>", "User name"}}},
    {"Patient:",
     {{"<PATIENTNAME>", "Patient name"}, {"<PATIENTDOB>", "Patient DOB"}, {"<PATIENTSEX>", "Patient sex"},
      {"<PATIENTGENDER>", "Patient sex"}, {"<PATIENTID>", "Patient ID (masked)"},
      {"<PATIENTIDUNMASKED>", "Patient ID (unmasked)"}, {"<SPECIES>", "Patient species"},
      {"<BREED>", "Patient breed"}}},
    {"Image's Parent Study:",
     {{"<STUDYDATE>", "Study descriptive date"}, {"<STUDYDATESHORT>", "Study slashed date format"},
      {"<STUDYDATELONG>", "Study descriptive date"}, {"<STUDYTIME>", "Study 24-hour time"},
      {"<STUDYTIME12>", "Study 12-hour time"}, {"<STUDYTIME24>", "Study 24-hour time"},
      {"<MODALITY>", "Modality"}, {"<STUDYID>", "Study ID"}, {"<STUDYDESCRIPTION>", "Study description"},
      {"<REFERRINGDOCTOR>", "Referring doctor"}, {"<STUDYUID>", "Study UID"}}},
    {"Image:",
     {{"<INSTANCENO>", "Image instance number"}, {"<INSTANCENUMBER>", "Image instance number"},
      {"<TAKENDATE>", "Image descriptive taken date"}, {"<TAKENDATESHORT>", "Image slashed taken date"},
      {"<TAKENDATELONG>", "Image descriptive taken date"}, {"<TAKENTIME>", "Image 24-hour taken time"},
      {"<TAKENTIME12>", "Image 12-hour taken time"}, {"<TAKENTIME24>", "Image 24-hour taken time"},
      {"<IMAGETYPE>", "Image type"}, {"<BODYPART>", "Image body part"}, {"<TEETH>", "Image teeth"},
      {"<IMAGECOMMENTS>", "Image comments"}, {"<SERIESUID>", "Series UID"}, {"<IMAGEUID>", "Image UID"}}},
};

// BuildTopic passes these on without Format, so a percent sign is written once here, and '%%' goes
// to the notes as two characters.
const char* const kFormatLines[] = {
    "%a = Any lowercase alphabetic character",
    "%A = Any uppercase alphabetic character",
    "%c, %C = any upper or lower alphabetic character",
    "%n. %N = any numeric character",
    "%x, %X = any hexidecimal character",
    "%? = any alphabetic (any case) or numeric",
    "%% = percent character ('%')",
    "punctuation = punctuation",
    ("anything not starting with a '%' will match itself (e.g. 'a%a' will match any lower case string starting with "
     "an 'a')"),
};
const char* const kExampleLines[] = {
    "'%?%?%?%?%?-' = '12345-', '00012-', 'ABCDE-', 'ABC12-', 'abcde-', 'abc12-'",
    "'%n%n%n%n%n-' = '12345-', '00012-'",
    "'%A%A%A%A%A-' = 'ABCDE-'",
    "'%a%a%a%a%a-' = 'abcde-'",
    "'(%?%?%?%?%?)' = '(12345)', '(00012)', '(ABCDE)', '(ABC12)', '(abcde)', '(abc12)'",
    "'XYZ%?%?%?%?%?-' = 'XYZ12345-', 'XYZ00012-', 'XYZABCDE-', 'XYZABC12-', 'XYZabcde-', 'XYZabc12-'",
};

// The size is in tenths: 100 gives 10 and 120 gives 12.
LOGFONT Font(const char* face, int tenths, int weight)
{
    LOGFONT font{};
    font.lfWidth = tenths;  // the notes' font records carry the size here
    font.lfWeight = weight;
    font.lfQuality = CLEARTYPE_QUALITY;
    // The record starts zeroed and the copy stops one byte short of the field, so a long face name
    // is cut but stays terminated.
    std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
    return font;
}

}  // namespace

CTopicHelpDlg::CTopicHelpDlg(CWnd* parent)
    : CDialog(IDD, parent),
      m_fontA(Font("MS Shell Dlg", 100, FW_EXTRABOLD)),
      m_fontB(Font("MS Shell Dlg", 120, FW_EXTRABOLD)),
      m_fontC(Font("Consolas", 100, FW_NORMAL))
{
    SetTemplateCaption("Topic Help");
}

void CTopicHelpDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    m_titleText.Create("", WS_CHILD | WS_VISIBLE | SS_CENTER, r, this, IDC_TITLE);
    m_notes.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 540, 320), this, IDC_NOTES);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    CDialogLayout layout(this);
    layout.Add(&m_titleText, 0, 0);
    layout.Add(&m_notes, 1, 0);
    // Extra height goes to the notes; the title and the buttons keep theirs.
    layout.SetRowStretch(1, 1);
    layout.AddButtonRow(2, {&m_ok});
}

BOOL CTopicHelpDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_titleText.GetWidget()->setStyleSheet(
        "color: rgb(0,0,128); background: rgb(200,200,222); font-size: 12pt; font-weight: bold;");
    // In Show this runs during Create, ahead of BuildTopic, which sets m_title and writes it to
    // the control again.
    m_titleText.SetWindowText(m_title);
    SetWindowText(OSPTranslate("Topic Help"));
    SetWindowPos(nullptr, 0, 0, 600, 460, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Rebuilds the page from nothing, so it can be called again for another topic. There is no return
// between Freeze and Unfreeze; one added there would leave the notes frozen.
void CTopicHelpDlg::BuildTopic(Topic topic)
{
    m_title = OSPTranslate(topic == ReplaceableStrings ? "Replaceable String Definitions"
                                                       : "String Formatting Definitions");
    m_titleText.SetWindowText(m_title);
    m_notes.Freeze(TRUE);
    m_notes.RemoveAll();
    m_notes.InsertSpace(-1, 10);
    // When the resource does not load, the page goes on without a picture and the unique_ptr
    // destroys the bitmap. On success release gives the pointer up as it goes to InsertBitmap.
    auto picture = std::make_unique<CBitmap>();
    if (picture->LoadBitmap(kTopicPicture))
        m_notes.InsertBitmap(-1, picture.release(), COCTRLPWhitePageNotesEntry::kCentred, 0, TRUE);
    m_notes.InsertSpace(-1, 10);
    m_notes.InsertLine(-1, 2, RGB(0, 0, 255), 5);
    m_notes.InsertText(-1,
                       OSPTranslate(topic == ReplaceableStrings
                                        ? "The following auto-complete definitions can be used when defining text."
                                        : "The following character definitions can be used when defining string "
                                          "formats."),
                       COCTRLPWhitePageNotesEntry::kLeft, kNavy, &m_fontA, 10);
    auto heading = [this](const char* text) {
        m_notes.InsertSpace(-1, 10);
        m_notes.InsertText(-1, OSPTranslate(text), COCTRLPWhitePageNotesEntry::kLeft, kNavy, &m_fontB, 10);
    };
    // The fixed-width m_fontC is what keeps the padded columns aligned.
    auto line = [this](const CString& text) {
        m_notes.InsertText(-1, text, COCTRLPWhitePageNotesEntry::kLeft, kNavy, &m_fontC, 20);
    };
    if (topic == ReplaceableStrings) {
        for (const Section& section : kReplaceableStrings) {
            heading(section.heading);
            for (const Line& entry : section.lines) {
                // The pattern is translated whole; the string goes in as text.
                CString pattern = OSPTranslate(CString("%-20s  - ") + entry.description);
                CString text;
                // For USER the pattern is '%-20s  - User name': the 6 characters with their
                // brackets get 14 spaces of padding, then come two more, the dash and the text. A
                // translation must keep the one %s, since one argument is supplied.
                text.Format(pattern, entry.string);
                line(text);
            }
        }
    } else {
        heading("String Formats:");
        for (const char* text : kFormatLines)
            line(text);
        heading("Examples:");
        for (const char* text : kExampleLines)
            line(text);
    }
    m_notes.Unfreeze();
}

// A failed Create gives IDCANCEL, so the caller does not see it apart from a cancelled dialog.
INT_PTR CTopicHelpDlg::Show(Topic topic, CWnd* parent)
{
    CTopicHelpDlg dialog(parent);
    if (!dialog.Create(IDD, parent))
        return IDCANCEL;
    dialog.BuildTopic(topic);
    dialog.CenterWindow();
    // Modal for the whole program: the window it was opened from takes no
    // clicks (its OK or a second Definitions) while the help is read. Qt
    // takes a window's modality only while it is hidden.
    dialog.ShowWindow(SW_HIDE);
    dialog.GetWidget()->setWindowModality(Qt::ApplicationModal);
    ::SetWindowPos(dialog.GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    return dialog.RunModalLoop(0);
}

INT_PTR CTopicHelpDlg::ShowReplaceableStrings(CWnd* parent) { return Show(ReplaceableStrings, parent); }
INT_PTR CTopicHelpDlg::ShowStringFormats(CWnd* parent) { return Show(StringFormats, parent); }
