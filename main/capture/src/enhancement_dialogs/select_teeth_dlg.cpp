/*
 * Lets the user pick teeth on a chart and closes as soon as a click leaves at least one tooth
 * selected. The caller's teeth and species are merged into m_working, which the chart edits in
 * place, and OnSelectionDone copies the result back to the members the caller reads. A mouse
 * release travels through two window messages on the way, so that the record is read after the
 * chart has updated it.
 */
#include "capture/select_teeth_dlg.h"

#include <QWidget>

#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "shell/program_globals.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_translation.h"

CSelectTeethDlg::CSelectTeethDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Select Teeth");
}

void CSelectTeethDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_chart.Create(nullptr, "", child, CRect(5, 5, 525, 235), this, IDC_CHART);
    m_options.Create("Tooth Control Options", child | WS_TABSTOP, CRect(5, 240, 200, 270), this, IDC_OPTIONS);
    m_clear.Create("Clear Selection", child | WS_TABSTOP, CRect(330, 240, 525, 270), this, IDC_CLEAR);
    SetWindowPos(nullptr, 0, 0, 530, 275, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CSelectTeethDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_clear.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Clears the current teeth selection.").GetString()));
    m_options.GetWidget()->setToolTip(
        QString::fromUtf8(OSPTranslate("Changes the characteristics of the tooth control.").GetString()));
    // Takes the shared selection for its numbering formats, then replaces its teeth and species
    // with the caller's.
    m_working = theTeethSelection.m_selection;
    m_working.adultTeeth = m_adultTeeth;
    m_working.deciduousTeeth = m_deciduousTeeth;
    m_working.species = m_speciesGroup;
    m_definition = theTeethDefinition();
    m_chart.owner = this;
    m_chart.clickSelects = TRUE;
    m_chart.showAdult = TRUE;
    for (auto& notification : m_chart.notify)
        notification.message = 0;
    // Must follow the loop that silences the notifications, or this one would be cleared with the
    // rest.
    m_chart.notify[COCTRLPToothSelectionControl::kNotifyButtonUp] = {WM_USER, 1};
    m_chart.SetTeethDefinition(&m_definition);
    m_chart.SetSelection(&m_working, true);
    // A position of 0, 0 means that none was given, and the rectangle saved by DestroyWindow is
    // used instead.
    if (m_position.x != 0 || m_position.y != 0)
        SetWindowPos(nullptr, m_position.x, m_position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else
        OSPRestoreWindowRect(GetSafeHwnd(),
                             theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_teethSelectionRect; }));
    return TRUE;
}

BOOL CSelectTeethDlg::DestroyWindow()
{
    // The rectangle has to be read while the window still exists. A minimized window is skipped,
    // so its last saved placement is kept.
    if (GetSafeHwnd() && GetWidget() && !GetWidget()->isMinimized()) {
        CRect rect;
        GetWindowRect(&rect);
        const RECT kept = rect;
        theConfiguration.Change([&kept](CProgramConfigurationFields& f) { f.m_teethSelectionRect = kept; });
    }
    return CDialog::DestroyWindow();
}

// Returns only the teeth of the dentition on view, unless that leaves nothing; then both masks are
// returned. With the adult view showing, no adult teeth and a deciduous mask of 3, the first step
// yields 0 and 0, and the fallback returns the 3.
void CSelectTeethDlg::OnSelectionDone()
{
    const BOOL deciduousView = m_working.species == 0 && !m_chart.showAdult;
    m_adultTeeth = deciduousView ? 0 : m_working.adultTeeth;
    m_deciduousTeeth = deciduousView ? m_working.deciduousTeeth : 0;
    if (m_adultTeeth == 0 && m_deciduousTeeth == 0) {
        m_adultTeeth = m_working.adultTeeth;
        m_deciduousTeeth = m_working.deciduousTeeth;
    }
    m_speciesGroup = m_chart.species;
    // With no tooth selected the dialog stays open for another click.
    if (m_adultTeeth != 0 || m_deciduousTeeth != 0)
        EndDialog(IDOK);
}

BOOL CSelectTeethDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Clearing closes with IDOK and both masks at zero, so the caller must accept an empty
    // selection as a valid answer.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CLEAR) {
        m_adultTeeth = 0;
        m_deciduousTeeth = 0;
        EndDialog(IDOK);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_OPTIONS) {
        CRect rect;
        GetWindowRect(&rect);
        m_chart.ShowContextMenu(rect.right, rect.top, false, false, false, false);
        // The chart's options hold for every later chart.
        theTeethSelection.m_selection.species = m_working.species;
        theTeethSelection.m_selection.adultFormat = m_working.adultFormat;
        theTeethSelection.m_selection.deciduousFormat = m_working.deciduousFormat;
        m_chart.Invalidate();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CSelectTeethDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The chart tells of the release before it applies the click to the
    // record: the record is read once that is done.
    if (message == WM_USER && wParam == 1) {
        // Posting puts the second message behind the click handling that is still in progress.
        PostMessage(WM_USER, 2, 0);
        return 0;
    }
    if (message == WM_USER && wParam == 2) {
        OnSelectionDone();
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
