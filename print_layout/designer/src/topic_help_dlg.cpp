/*
 * Shows a modal help window that lists the text variables usable in text labels.
 * ShowTextFormatHelp builds the dialog on the stack and runs it; the constructor sets caption and
 * style, CreateControls lays out title, notes and OK button, and OnInitDialog sets the fonts and
 * fills the notes from the fixed table of variables. Each text passes through OSPTranslate on its
 * way into the title or notes. PlaceWindow centres the window on the desktop's work area.
 */
#include "plotwright/topic_help_dlg.h"

#include <cstring>

#include "platform/ui/system_metrics.h"
#include "controls/designer_dialog_helpers.h"
#include "utility/translator.h"

namespace plotwright {

using namespace qm::controls;

namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128);

// The variables the main program replaces in a text tile's template, each
// with what it becomes, padded so that the descriptions line up in the
// fixed-pitch font.
const char* const kVariables[] = {
    "<DATE>            - Date in the long format (month_name day, year)",
    "<DATELONG>        - Date in the long format (month_name day, year)",
    "<DATESHORT>       - Short Formatted Date (year/month/date)",
    "<TIME>            - Time (24-hour)",
    "<TIME12>          - Time (12-hour)",
    "<TIME24>          - Time (24-hour)",
    "<COMPUTERNAME>    - Current computer name",
    "<USER>            - Current user name",
    "<INSTANCENO>      - Image instance number",
    "<INSTANCENUMBER>  - Image instance number",
    "<TAKENDATE>       - Taken date in the long format (month_name day, year)",
    "<TAKENDATESHORT>  - Taken date in the short format (year/month/date)",
    "<TAKENDATELONG>   - Taken date in the long format (month_name day, year)",
    "<TAKENTIME>       - Taken time (24-hour)",
    "<TAKENTIME12>     - Taken time (12-hour)",
    "<TAKENTIME24>     - Taken time (24-hour)",
    "<IMAGETYPE>       - Image type",
    "<BODYPART>        - Body time",
    "<TEETH>           - Teeth",
    "<IMAGECOMMENTS>   - Image comments",
    "<SERIESUID>       - Series UID",
    "<IMAGEUID>        - Image UID",
    "<PATIENTNAME>     - Patient name",
    "<PATIENTDOB>      - Patient DOB  (month_name day, year)",
    "<PATIENTSEX>      - Patient sex",
    "<PATIENTGENDER>   - Patient gender",
    "<PATIENTID>       - Patient ID",
    "<PATIENTIDUNMASKED> - Patient ID (masked)",
    "<SPECIES>         - Patient species",
    "<BREED>           - Patient breed",
    "<STUDYDATE>       - Study date (month_name day, year)",
    "<STUDYDATESHORT>  - Study date (year/month/date)",
    "<STUDYDATELONG>   - Study date (month_name day, year)",
    "<STUDYTIME>       - Study time (24-hour)",
    "<STUDYTIME12>     - Study time (12-hour)",
    "<STUDYTIME24>     - Study time (24-hour)",
    "<MODALITY>        - Image modality",
    "<STUDYID>         - Study ID",
    "<STUDYDESCRIPTION> - Study description",
    "<REFERRINGDOCTOR>  - Referring doctor",
    "<STUDYUID>         - Study UID",
};
// Stops the build when an entry is added or removed without this count being changed with it.
static_assert(std::size(kVariables) == 41);

// A notes font: the size travels in tenths of a point in the width field.
LOGFONT NotesFont(const char* face, int points, int weight)
{
    // Zeroed first, so the fields not set below, the height among them, stay 0 and the face name
    // is already terminated.
    LOGFONT font{};
    // 12 points are stored as 120 and 16 points as 160. A caller passes whole points; passing
    // tenths would give a font ten times too large.
    font.lfWidth = points * 10;
    font.lfWeight = weight;
    font.lfQuality = PROOF_QUALITY;
    // Copies at most one character less than the array holds, so the last byte keeps its zero and
    // a longer face name is cut instead of running on.
    std::strncpy(font.lfFaceName, face, sizeof font.lfFaceName - 1);
    return font;
}

}  // namespace

CTopicHelpDlg::CTopicHelpDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    // Caption and style belong to the template, so they are set here, before DoModal creates the
    // window from it. WS_VISIBLE is left out of the style because the modal run does the showing.
    SetTemplateCaption("Topic Help");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    eraseBackground = TRUE;
}

CTopicHelpDlg::~CTopicHelpDlg() = default;

// The numbers are dialog units in a client area of 400 by 322 with margins of 5. The title and
// notes end at 5 + 390 = 395, as does the button at 260 + 135. Downwards the notes end at 272, the
// button starts at 277 and ends at 317. Changing one height means moving what lies below it and
// the client size too.
void CTopicHelpDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_title.Create("", child, DialogUnits(*this, 5, 5, 390, 14), this, IDC_TITLE);
    m_notes.CreateEx(0, "", "", child, DialogUnits(*this, 5, 22, 390, 250), this, IDC_NOTES);
    m_ok.Create("OK", child | WS_TABSTOP, DialogUnits(*this, 260, 277, 135, 40), this, IDOK);
    SizeClientInUnits(*this, 400, 322);
}

BOOL CTopicHelpDlg::OnInitDialog()
{
    // The base class goes first; the lines after it already work on the title, notes and button.
    COCTRLPDialog::OnInitDialog();
    SetUpDesignerButton(m_ok, 146, "Accept the current settings.");
    // A negative height asks for the character height in pixels: 12 points at 96 dots per inch are
    // 12 * 96 / 72 = 16.
    m_titleFont.CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Shell Dlg");  // 12 points
    m_title.CopyFont(&m_titleFont);
    TakeProgramBackground(m_title.background);
    m_title.SetColorAndWeight(kNavy, TRUE);
    m_title.SetCenter(TRUE);
    m_title.SetVerticalCenter(TRUE);
    m_notes.SetBackgroundColor(kNotesBackground);

    m_topic = OSPTranslate("Text Format Definitions");
    m_title.SetTextNow(m_topic);
    // The three fonts are handed over by address, so they are locals that last until every insert
    // below is done.
    const LOGFONT paragraph = NotesFont("Arial", 12, FW_NORMAL);
    const LOGFONT heading = NotesFont("Arial", 16, FW_EXTRABOLD);
    const LOGFONT variable = NotesFont("Courier New", 12, FW_NORMAL);
    // The notes are emptied and filled between Freeze and Unfreeze. No return may come in between,
    // or the control would be left frozen.
    m_notes.Freeze(TRUE);
    m_notes.RemoveAll();
    m_notes.InsertText(-1,
                       OSPTranslate("The following text variables can be added to the text labels.  Each of these "
                                    "variables will be replaced with their respective information if available."),
                       COCTRLPWhitePageNotesEntry::kLeft, kNavy, &paragraph, 10);
    m_notes.InsertSpace(-1, 10);
    m_notes.InsertText(-1, OSPTranslate("THE FORMATTING VARIABLES ARE:"), COCTRLPWhitePageNotesEntry::kLeft, kNavy,
                       &heading, 10);
    m_notes.InsertLine(-1, 2, kNavy, 10);
    // The whole line, padding included, is the key given to OSPTranslate, so realigning an entry
    // in the table also changes the text that is looked up.
    for (const char* line : kVariables)
        m_notes.InsertText(-1, OSPTranslate(line), COCTRLPWhitePageNotesEntry::kLeft, kNavy, &variable, 10);
    m_notes.Unfreeze();

    // Above every other window, so that it stays in sight beside the text
    // tile being written; the modal run shows it (shown here, it would run
    // modeless).
    ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return TRUE;
}

void CTopicHelpDlg::PlaceWindow()
{
    // The work area is the primary screen without the taskbar. If the query fails or gives an
    // empty rectangle, the window stays where it is.
    RECT work{};
    if (!SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) || work.right <= work.left || work.bottom <= work.top)
        return;
    CRect window;
    GetWindowRect(window);
    // Half of the space left over goes on either side: a window 800 wide in a work area from 0 to
    // 1920 starts at 560. With a window larger than the area the offset turns negative and it
    // overhangs evenly. The flags make the call ignore the zero size and the null window, so size
    // and topmost order stay as they are.
    SetWindowPos(nullptr, work.left + (work.right - work.left - window.Width()) / 2,
                 work.top + (work.bottom - work.top - window.Height()) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Returns after the user has closed the window, with the code DoModal gives; the caller's thread
// stays in here until then.
INT_PTR CTopicHelpDlg::ShowTextFormatHelp(CWnd* parent)
{
    CTopicHelpDlg dialog(parent);
    return dialog.DoModal();
}

}  // namespace plotwright
