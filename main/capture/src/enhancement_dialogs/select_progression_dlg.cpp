/*
 * Shows the available tooth progressions in a scrolling grid, two to a row and four at a time, and
 * returns the path of the one clicked. Loading reads the progression files, moves recently used
 * ones to the front and sets the scroll range in rows. Drawing and choosing both turn a chart
 * number k into the list index 2 * row + k, so the two must stay in step. The charts are handed
 * raw pointers to progressions owned by m_progressions and have to be pointed elsewhere before
 * that list is cleared.
 */
#include "capture/select_progression_dlg.h"

#include <algorithm>
#include <cstdlib>

#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "platform/known_folders.h"
#include "platform/ui/cursor.h"
#include "platform/ui/window_map.h"
#include "shell/program_globals.h"
#include "utility/folders_names.h"
#include "utility/folders_scan.h"
#include "utility_ui/message_box.h"
#include "utility/shell_open.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr COLORREF kCaptionColour = RGB(0, 0, 0);
constexpr COLORREF kTipColour = RGB(0x40, 0x40, 0x40);
constexpr COLORREF kTransparent = RGB(0xC0, 0xC0, 0xC0);

// Rounds up, so a last row with one progression still counts: 4 give 2 rows and 5 give 3.
int Rows(int count) { return (count + 1) / 2; }

}  // namespace

void CProgressionPreviewChart::OnLButtonUp(UINT flags, CPoint point)
{
    COCTRLPToothControl_HumanProgression::OnLButtonUp(flags, point);
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKELONG(GetDlgCtrlID(), BN_CLICKED), 0);
}

// Builds the summary shown under a preview, one fact to a line, with an empty string for a
// progression without entries. Two entries with actions 1 and 3 and only adult teeth give four
// lines: the count, the prompted line, the continuous line and the adult line.
CString DescribeProgressionContents(const COSPToothProgression& progression)
{
    if (progression.entries.empty())
        return CString();
    BOOL prompted = FALSE, continuous = FALSE, adult = FALSE, deciduous = FALSE;
    for (const _OSPToothProgressionEntry& entry : progression.entries) {
        // Actions 1 and 4 count as prompted, and 2, 3 and 5 as continuous. Any other value adds to
        // neither flag.
        prompted |= entry.action == 1 || entry.action == 4;
        continuous |= entry.action == 2 || entry.action == 3 || entry.action == 5;
        adult |= entry.teethSelection.adultTeeth != 0;
        deciduous |= entry.teethSelection.deciduousTeeth != 0;
    }
    CString text;
    text.Format(OSPTranslate("Progression contains %lu entries").GetString(),
                static_cast<unsigned long>(progression.entries.size()));
    if (prompted)
        text += "\n" + OSPTranslate("Progression contains prompted entries");
    if (continuous)
        text += "\n" + OSPTranslate("Progression contains continuous capture entries");
    // If no entry selects a tooth of either kind, no dentition line is added.
    if (adult && deciduous)
        text += "\n" + OSPTranslate("Mixed dentition");
    else if (adult)
        text += "\n" + OSPTranslate("Adult dentition specification only");
    else if (deciduous)
        text += "\n" + OSPTranslate("Deciduous dentition specification only");
    return text;
}

CSelectProgressionDlg::CSelectProgressionDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Select Progression");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    // Program tests choose a progression by the name its preview shows.
    using qm::platform::ui::WindowMapEntry;
    // The callback captures this and may be asked before the controls exist, since it is
    // registered in the constructor. That is why it tests the window handle first and skips charts
    // that are hidden.
    qm::platform::ui::RegisterWindowMapSource(this, "progressions", [this](std::vector<WindowMapEntry>& out) {
        for (int k = 0; k < 4; ++k) {
            if (!m_charts[k].GetSafeHwnd() || !m_charts[k].IsWindowVisible())
                continue;
            CRect rect;
            m_charts[k].GetWindowRect(&rect);
            ScreenToClient(&rect);
            CString name;
            m_titles[k].GetWindowText(name);
            out.push_back({name, rect, m_charts[k].IsWindowEnabled() != FALSE, false});
        }
    });
}

// Must be unregistered here, or the callback would be left with a pointer to a destroyed dialog.
CSelectProgressionDlg::~CSelectProgressionDlg() { qm::platform::ui::UnregisterWindowMapSource(this); }

void CSelectProgressionDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_heading.Create("Select the progression that you wish to use.", child, CRect(5, 5, 955, 30), this, IDC_TITLE);
    m_buttons.Create(child, CRect(5, 35, 205, 595), this, IDC_BUTTONS);
    for (int k = 0; k < 4; ++k) {
        // Columns are 365 apart and rows 285, so k = 3 lands at left 580 and top 320.
        const int left = 215 + (k % 2) * 365, top = 35 + (k / 2) * 285;
        m_charts[k].Create(nullptr, "", child, CRect(left, top, left + 355, top + 180), this, kChartIds[k]);
        m_titles[k].Create("No Progression ", child, CRect(left, top + 182, left + 355, top + 202), this,
                           kTitleIds[k]);
        m_descriptions[k].Create("", child, CRect(left, top + 204, left + 355, top + 278), this,
                                 kDescriptionIds[k]);
    }
    m_scroll.Create(child | SBS_VERT, CRect(940, 35, 955, 595), this, IDC_SCROLL);
    // Kept hidden, as in the template: their commands are the dialog's.
    m_cancel.Create("Cancel", WS_CHILD, CRect(0, 0, 10, 10), this, IDCANCEL);
    m_designer.Create("Stagewright", WS_CHILD, CRect(0, 0, 10, 10), this, ID_DESIGNER);
    SetWindowPos(nullptr, 0, 0, 960, 600, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CSelectProgressionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    // The charts receive the addresses of these members, so the members must stay alive as long as
    // the charts use them.
    m_definition = theTeethDefinition();
    m_selection = theTeethSelection.m_selection;
    for (CProgressionPreviewChart& chart : m_charts) {
        chart.SetTeethDefinition(&m_definition);
        chart.SetSelection(&m_selection, false);
        chart.SetProgression(&m_empty);
        chart.showAdult = TRUE;
        // The chart's own notifications are not wanted: a click is a choice.
        for (auto& notification : chart.notify)
            notification.message = 0;
    }
    // The visible way to cancel. It carries the same IDCANCEL as the hidden button, so both lead
    // to the same command.
    m_buttons.AddButton(IDCANCEL, 147, OSPTranslate("Cancel"),
                        OSPTranslate("Cancels this operation and returns to the capture dialog."), 0, TRUE,
                        kCaptionColour, kTipColour, nullptr, nullptr, kTransparent);
    // Comes last because it fills the charts set up above.
    LoadProgressions();
    return TRUE;
}

CString CSelectProgressionDlg::GetDesignerPath()
{
    CString path;
    path.Format("%s/%s", OSPGetApplicationFolder().GetString(), "Stagewright");
    return path;
}

// Rebuilds the whole list from disk, so it serves both the first display and the refresh after the
// designer has run.
void CSelectProgressionDlg::LoadProgressions()
{
    CWaitCursor wait;
    // The charts still refer to the old progressions, which the clear below frees, so they are
    // moved to the blank one first.
    for (CProgressionPreviewChart& chart : m_charts)
        chart.SetProgression(&m_empty);
    m_progressions.clear();
    CStringArray paths;
    OSPFindFiles(theConfiguration.GetBinFolder(), "*.Progression", paths, FALSE, TRUE);
    // Only a warning: loading goes on with an empty list, and the dialog stays open with its four
    // previews hidden.
    if (paths.GetSize() == 0)
        OSPMessageBoxWarning(OSPTranslate("No Progressions Available"), "%s",
                             OSPTranslate("There are currently no progressions available.  Use the progressions "
                                          "editor to create new progressions definitions before continuing.")
                                 .GetString());
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        auto progression = std::make_unique<COSPToothProgression>();
        // A file that cannot be read is left out without a message, so the list may be shorter
        // than the number of files found.
        if (progression->Read(paths[i]))
            m_progressions.push_back(std::move(progression));
    }
    // The recently used first, newest on top, as the manager orders its list.
    const CConfigurationMRUList& recent = theConfiguration.m_toothProgressions;
    // Runs from the oldest entry to the newest, each moved to the front, so the newest ends on
    // top. With P, Q, R, S loaded and R, S recent, S moves first to give S, P, Q, R, and then R
    // gives R, S, P, Q. Names without a loaded progression are skipped.
    for (int i = recent.GetCount() - 1; i >= 0; --i) {
        const auto found = std::find_if(m_progressions.begin(), m_progressions.end(), [&](const auto& p) {
            return p->name.CompareNoCase(recent.GetAt(i)) == 0;
        });
        if (found != m_progressions.end())
            std::rotate(m_progressions.begin(), found, found + 1);
    }
    const int rows = Rows(GetProgressionCount());
    if (rows <= 2) {
        m_scroll.SetScrollRange(0, 0);
        m_scroll.EnableWindow(FALSE);
        m_scroll.ShowWindow(SW_HIDE);
    } else {
        // The position is the top row, and two rows are visible, so the last useful position is
        // rows - 2. Seven progressions make 4 rows and a range of 0 to 2; at 2 the charts cover
        // indexes 4 to 7, and the last stays hidden.
        m_scroll.SetScrollRange(0, rows - 2);
        m_scroll.EnableWindow(TRUE);
        m_scroll.ShowWindow(SW_SHOW);
    }
    // A reload may shorten the list, so an old position could lie past its end.
    m_scroll.SetScrollPos(0);
    ShowPreviews();
}

// Fills the four cells from the scroll position: at row 1 they show indexes 2 to 5. It has to be
// called after each change of the list or the position.
void CSelectProgressionDlg::ShowPreviews()
{
    const int row = m_scroll.GetScrollPos();
    for (int k = 0; k < 4; ++k) {
        const int index = 2 * row + k;
        if (index < 0 || index >= GetProgressionCount()) {
            // Cells past the end of the list get the blank progression and are disabled as well as
            // hidden.
            m_charts[k].SetProgression(&m_empty);
            for (CWnd* control : {static_cast<CWnd*>(&m_charts[k]), static_cast<CWnd*>(&m_titles[k]),
                                  static_cast<CWnd*>(&m_descriptions[k])}) {
                control->EnableWindow(FALSE);
                control->ShowWindow(SW_HIDE);
            }
            continue;
        }
        COSPToothProgression* progression = m_progressions[static_cast<size_t>(index)].get();
        BOOL adult = FALSE, deciduous = FALSE;
        for (const _OSPToothProgressionEntry& entry : progression->entries) {
            adult |= entry.teethSelection.adultTeeth != 0;
            deciduous |= entry.teethSelection.deciduousTeeth != 0;
        }
        // The species is judged by the first entry alone, with 0 taken as human. An empty
        // progression counts as human too.
        const BOOL human = progression->entries.empty() || progression->entries.front().teethSelection.species == 0;
        // The deciduous view is used only for a human progression that selects deciduous teeth and
        // no adult ones. Mixed, empty and non-human progressions get the adult view.
        m_charts[k].showAdult = !(human && !adult && deciduous);
        m_charts[k].SetProgression(progression);
        m_titles[k].SetWindowText(progression->name);
        m_descriptions[k].SetWindowText(progression->description + "\n" + DescribeProgressionContents(*progression));
        for (CWnd* control : {static_cast<CWnd*>(&m_charts[k]), static_cast<CWnd*>(&m_titles[k]),
                              static_cast<CWnd*>(&m_descriptions[k])}) {
            control->EnableWindow(TRUE);
            control->ShowWindow(SW_SHOW);
        }
        m_charts[k].Invalidate();
    }
}

// Uses the same index formula as ShowPreviews, so the click picks what the cell displays. An index
// outside the list is ignored and the dialog stays open.
void CSelectProgressionDlg::Choose(int preview)
{
    const int index = 2 * m_scroll.GetScrollPos() + preview;
    if (index < 0 || index >= GetProgressionCount())
        return;
    const COSPToothProgression& progression = *m_progressions[static_cast<size_t>(index)];
    // Taken before EndDialog, because OnDestroy clears the list that holds the progression.
    m_chosenPath = progression.fileName;
    // Puts the name in the recent list, which LoadProgressions uses to bring it forward next time.
    theConfiguration.m_toothProgressions.Add(progression.name);
    EndDialog(IDOK);
}

// The variable is set before the launch because a process receives its environment when it starts.
// The call waits without a time limit for the designer to exit, and the list is then read again to
// pick up new or changed files.
void CSelectProgressionDlg::RunDesigner()
{
    // The designer works in the data root's "Bin" folder, this program's own
    // (a data root given on the command line included): it reads the root
    // from the environment it inherits.
    setenv(qm::platform::kDataRootVariable, qm::platform::DataRoot().c_str(), 1);
    COSPShellExecute shell;
    // A program that cannot be started leaves the list as it was.
    if (shell.OpenAndWait(GetDesignerPath(), nullptr, nullptr, SW_SHOWNORMAL, INFINITE))
        LoadProgressions();
}

BOOL CSelectProgressionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Only the id is compared, so any command carrying a chart's id counts as a choice.
    for (int k = 0; k < 4; ++k)
        if (id == kChartIds[k]) {
            Choose(k);
            return TRUE;
        }
    if (id == ID_DESIGNER) {
        RunDesigner();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

void CSelectProgressionDlg::OnVScroll(UINT code, UINT position, CScrollBar* bar)
{
    if (bar != &m_scroll)
        return COCTRLPDialog::OnVScroll(code, position, bar);
    int lowest = 0, highest = 0;
    m_scroll.GetScrollRange(&lowest, &highest);
    int row = m_scroll.GetScrollPos();
    switch (code) {
    case SB_LINEUP: --row; break;
    case SB_LINEDOWN: ++row; break;
    // A page is two rows, which replaces all four previews.
    case SB_PAGEUP: row -= 2; break;
    case SB_PAGEDOWN: row += 2; break;
    case SB_TOP: row = lowest; break;
    case SB_BOTTOM: row = highest; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: row = static_cast<int>(position); break;
    // Codes such as the end of scrolling change no row, so nothing is redrawn.
    default: return;
    }
    // Lets the steps above overshoot: line up at row 0 gives -1 and returns to 0, and page down
    // from row 1 in a range of 0 to 2 gives 3 and stops at 2.
    row = std::clamp(row, lowest, highest);
    m_scroll.SetScrollPos(row);
    // Greys the arrow that can move no further. In a range of 0 to 2, row 0 disables up, row 2
    // disables down and row 1 leaves both enabled.
    m_scroll.EnableScrollBar(highest <= lowest        ? ESB_DISABLE_BOTH
                             : row <= lowest          ? ESB_DISABLE_UP
                             : row >= highest         ? ESB_DISABLE_DOWN
                                                      : ESB_ENABLE_BOTH);
    ShowPreviews();
}

void CSelectProgressionDlg::OnDestroy()
{
    // The charts let go of their progressions before the list frees them.
    for (CProgressionPreviewChart& chart : m_charts)
        chart.SetProgression(nullptr);
    m_progressions.clear();
    COCTRLPDialog::OnDestroy();
}
