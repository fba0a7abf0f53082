/*
 * Shows the picture once for each stored auto enhancement, with the calculation time, and lets the
 * user pick, add, edit or delete enhancements. The grid reports clicks as window messages, which
 * set m_selected; the edit and delete commands and OK work on that pointer. m_cellChains links
 * each grid entry to its enhancement through a number, without owning it: the enhancements belong
 * to the shared list, which is saved after each change. SetImage has to be called before the
 * dialog opens, since the previews are made during initialisation.
 */
#include "capture/auto_enhancement_select_dlg.h"

#include <QWidget>

#include <chrono>

#include "capture/auto_enhancements.h"
#include "capture/grid_size_choice.h"
#include "capture/image_filters_dlg.h"
#include "configuration/program_configuration.h"
#include "imaging/image.h"
#include "imaging/reduced_copy.h"
#include "platform/ui/cursor.h"
#include "utility/duration_text.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility_ui/status_window_display.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The size asked for when the thumbnail is made, also given to the grid.
constexpr int kPreviewSide = 512;
constexpr COLORREF kAutoEnhancementSelectDlgCaptionColour = RGB(0, 0, 0);
constexpr COLORREF kAutoEnhancementSelectDlgTipColour = RGB(0x40, 0x40, 0x40);
constexpr COLORREF kAutoEnhancementSelectDlgTransparent = RGB(0xC0, 0xC0, 0xC0);

BOOL UsingThumbnails() { return theConfiguration.m_autoEnhanceThumbnails != 0; }

}  // namespace

CAutoEnhancementDlg::CAutoEnhancementDlg(CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_grid(1, 4, 2, TRUE, kPreviewSide)
{
    SetTemplateCaption("Auto Image Enhancement");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

CAutoEnhancementDlg::~CAutoEnhancementDlg()
{
    // The picture is deleted only if SetImage was told that the dialog owns it.
    if (m_ownsImage)
        delete m_image;
}

void CAutoEnhancementDlg::SetImage(const COIPImage* image, BOOL owned)
{
    // Handing over the same picture again must not delete it, so the pointers are compared first;
    // the ownership flag is then taken from the new call.
    if (m_ownsImage && m_image != image)
        delete m_image;
    m_image = image;
    m_ownsImage = owned;
    // The reduced copy is tried first and the shrink function is used when it gives nothing. If
    // both fail, AddPreview falls back to the full picture.
    m_thumbnail.reset(image ? OIPCreateReducedCopy(image, kPreviewSide) : nullptr);
    if (image && !m_thumbnail)
        m_thumbnail.reset(OIPShrinkToSize(image, kPreviewSide, nullptr));
}

void CAutoEnhancementDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_buttons.Create(child, CRect(10, 10, 260, 520), this, IDC_BUTTONS);
    m_grid.Create(child | WS_BORDER, CRect(270, 10, 1090, 520), this, IDC_GRID);
    m_status.Create("", child, CRect(10, 530, 860, 560), this, IDC_STATUS);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(870, 530, 975, 560), this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, CRect(985, 530, 1090, 560), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 1100, 570, SWP_NOMOVE | SWP_NOZORDER);
}

void CAutoEnhancementDlg::BuildButtons()
{
    m_buttons.RemoveAllButtons();
    auto add = [this](UINT id, UINT bitmap, const char* caption, const char* tip) {
        m_buttons.AddButton(id, bitmap, OSPTranslate(caption), OSPTranslate(tip), 0, TRUE, kAutoEnhancementSelectDlgCaptionColour, kAutoEnhancementSelectDlgTipColour,
                            nullptr, nullptr, kAutoEnhancementSelectDlgTransparent);
    };
    // The grid size picker is the viewing windows': without it installed
    // there is nothing to pick a size with.
    if (qm::capture::IsGridSizeChoiceInstalled()) {
        add(ID_THUMBNAILS, 154, "Thumbnails",
            "Sets the number of rows and columns of thumbnails that should be displayed simultaneously.");
        m_buttons.AddSeparator(8, 0);
    }
    // Created without texts, because they depend on the current mode; UpdateButtons fills them in
    // and so has to run after the buttons are built.
    add(ID_THUMBNAIL_MODE, 13035, "", "");
    m_buttons.AddSeparator(8, 0);
    add(ID_ADD, 24019, "Add New Enhancement", "Enables you to create your own enhancement.");
    add(ID_EDIT, 13081, "Edit Selected Enhancement", "Enables you to edit the selected enhancement.");
    m_buttons.AddSeparator(8, 0);
    add(ID_DELETE, 13089, "Delete Selected Enhancement", "Delete the selected filter from the enhancements list.");
    m_buttons.AddSeparator(8, 0);
    add(ID_ADD_DEFAULTS, 24021, "Add Default Enhancements",
        "Adds the default enhancements to the list.  Note that this option will not replace or remove any "
        "enhancements you may have added or modified.");
}

// Brings the buttons in line with m_selected and the thumbnail setting. It has to be called after
// either of them changes.
void CAutoEnhancementDlg::UpdateButtons()
{
    const BOOL selected = m_selected != nullptr;
    m_buttons.EnableButton(ID_DELETE, selected);
    m_buttons.EnableButton(ID_EDIT, selected);
    if (UsingThumbnails()) {
        m_buttons.SetButtonText(ID_THUMBNAIL_MODE, OSPTranslate("Currently Using Thumbnails"));
        m_buttons.SetButtonSubText(
            ID_THUMBNAIL_MODE,
            OSPTranslate("Note that to speed up display of the various images a thumbnail of the original image is "
                         "currently being used.  The displayed images may not look exactly like the real result.\n\n"
                         "To change to use the original image instead of the thumbnail click on this option.  Note "
                         "that it will take significantly longer to display the various images."));
    } else {
        m_buttons.SetButtonText(ID_THUMBNAIL_MODE, OSPTranslate("Currently Using Full Sized Image"));
        m_buttons.SetButtonSubText(
            ID_THUMBNAIL_MODE,
            OSPTranslate("Note that the original images is being used to display the various enhancements.  \n\n"
                         "To change to use a thumbnail of the image instead of the image itself click on this "
                         "option.  Note that it will take significantly shorter period of time to display the "
                         "various images however the displayed images may not look exactly like the real result."));
    }
}

// Goes from grid position to entry key to enhancement. Positions change when an entry is removed
// but keys do not, which is why the map uses keys. Returns null for a position outside the entries
// or a key not in the map.
CImageFilters* CAutoEnhancementDlg::GetCellChain(int cell)
{
    if (cell < 0 || cell >= m_grid.GetEntryCount())
        return nullptr;
    int32_t key1 = 0, key2 = 0;
    m_grid.GetEntryKeys(cell, 0, 0, &key1, &key2);
    const auto found = m_cellChains.find(key1);
    return found == m_cellChains.end() ? nullptr : found->second;
}

// Runs the enhancement on the preview source, measures the time and adds one entry to the grid.
// With no picture at all the entry still appears, with its caption only.
void CAutoEnhancementDlg::AddPreview(CImageFilters* chain)
{
    if (!chain)
        return;
    COSPStatusIndicator status(OSPTranslate("Generating"));
    const COIPImage* source = UsingThumbnails() && m_thumbnail ? m_thumbnail.get() : m_image;
    // A steady clock, so a change of the system time cannot distort the duration.
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<COIPImage> result(
        source ? chain->ApplyToCopy(source, "", "", COSPStatus::GetPositionCallback(status.GetLevel())) : nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The duration text counts whole seconds: a shorter run would read as nothing.
    CString time;
    // Adding 0.5 rounds to the nearest second: 2.6 is shown as 3 seconds, while 0.25 takes the
    // other branch and reads 0.250 seconds.
    if (seconds >= 1.0)
        time = OSPFormatDuration(static_cast<uint64_t>(seconds + 0.5), FALSE);
    else
        time.Format(OSPTranslate("%0.3lf seconds").GetString(), seconds);
    CString caption;
    caption.Format(OSPTranslate("%s\nCalcTime: %s").GetString(), chain->m_name.GetString(), time.GetString());
    int index = -1;
    COIPThumbnailCtrlEntry* entry = m_grid.AddEntry(&index);
    if (!entry)
        return;
    // The counter goes on rising when the previews are refreshed, so a new entry does not take the
    // key of an earlier one.
    const int32_t key = m_nextCellKey++;
    m_cellChains[key] = chain;
    // The grid keeps a copy of its own; an enhancement that fails leaves the cell empty.
    if (result)
        entry->SetImage(result.get(), caption, key, 0, TRUE, FALSE);
    else
        entry->SetText(caption, key, 0);
    m_grid.AssignEntriesToCells();
    m_grid.Invalidate();
}

void CAutoEnhancementDlg::ChooseGridSize()
{
    int columns = 0, rows = 0;
    if (!qm::capture::RunGridSizeChoice(this, columns, rows))
        return;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        // Value1 holds the rows and Value2 the columns; RefreshPreviews reads them the same way.
        fields.m_autoEnhancementValue1 = rows;
        fields.m_autoEnhancementValue2 = columns;
    });
    RefreshPreviews();
}

// Discards all entries and calculates every preview again, which can take long with the full
// picture. The selection is lost, so the buttons are updated at the end.
void CAutoEnhancementDlg::RefreshPreviews()
{
    CWaitCursor wait;
    COSPStatusIndicator status(OSPTranslate("Updating Images"));
    m_grid.RemoveAllEntries();
    m_cellChains.clear();
    // Stored values of zero or less fall back to 2 rows and 4 columns. SetGrid takes the columns
    // first.
    const int rows = theConfiguration.m_autoEnhancementValue1 > 0 ? theConfiguration.m_autoEnhancementValue1 : 2;
    const int columns = theConfiguration.m_autoEnhancementValue2 > 0 ? theConfiguration.m_autoEnhancementValue2 : 4;
    m_grid.SetGrid(columns, rows);
    m_selected = nullptr;
    CAutoEnhancements& list = GetAutoEnhancements();
    const INT_PTR count = list.GetCount();
    for (INT_PTR i = 0; i < count; ++i) {
        // The share of previews finished: with 8 enhancements the third one starts at 2 / 8 =
        // 0.25. An empty list does not enter the loop, so there is no division by zero.
        status.SetPosition(static_cast<double>(i) / static_cast<double>(count));
        AddPreview(list.GetAt(i));
    }
    m_grid.Invalidate();
    UpdateButtons();
}

BOOL CAutoEnhancementDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    // Sends progress to this dialog's own status line and remembers the previous host, which
    // OnDestroy puts back. It is done before RefreshPreviews so that the first run already shows
    // its progress here.
    m_previousStatusHost = COSPStatusGenericWndStatusDisplayManager::Global().SetStatusWindow(&m_status);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Perform the action.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Do not proceed.").GetString()));
    BuildButtons();
    // The grid reports to this window as WM_USER, which WindowProc handles. Only single selection
    // is allowed because m_selected holds one enhancement.
    m_grid.SetNotifyWindow(this);
    m_grid.SetNotifyMessage(WM_USER);
    m_grid.SetMultipleSelection(FALSE);
    RefreshPreviews();
    return TRUE;
}

// Removes only the grid entry and its link; the enhancement itself stays in the list.
void CAutoEnhancementDlg::RemoveCellOf(CImageFilters* chain)
{
    for (int cell = 0; cell < m_grid.GetEntryCount(); ++cell)
        if (GetCellChain(cell) == chain) {
            int32_t key1 = 0, key2 = 0;
            m_grid.GetEntryKeys(cell, 0, 0, &key1, &key2);
            // The link goes while the key is still known; after RemoveEntry this position may
            // belong to another entry. For the same reason the loop ends here instead of going on
            // with shifted positions.
            m_cellChains.erase(key1);
            m_grid.RemoveEntry(cell);
            m_grid.AssignEntriesToCells();
            m_grid.Invalidate();
            return;
        }
}

void CAutoEnhancementDlg::OnAdd()
{
    CImageFiltersDlg editor(this);
    // The editor gets the full picture, even when the previews use the thumbnail.
    editor.m_image = m_image;
    if (editor.DoModal() != IDOK)
        return;
    auto* chain = new CImageFilters;
    *chain = editor.m_filters;
    CAutoEnhancements& list = GetAutoEnhancements();
    // The list may turn the enhancement down. IndexOf checks that this very pointer was taken, and
    // only then is it saved and linked to a cell.
    list.AddIfNew(chain, FALSE);
    if (list.IndexOf(chain) < 0)
        return;  // an empty chain is not kept (the editor refuses one)
    list.Save();
    AddPreview(chain);
    UpdateButtons();
}

void CAutoEnhancementDlg::OnEdit()
{
    if (!m_selected)
        return;
    CImageFiltersDlg editor(this);
    editor.m_image = m_image;
    // The editor works on a copy, so cancelling leaves the stored enhancement as it was.
    editor.m_filters = *m_selected;
    if (editor.DoModal() != IDOK)
        return;
    *m_selected = editor.m_filters;
    // The result was assigned into the existing object, so the list's pointer and m_selected both
    // stay valid. Only this one preview is calculated again.
    GetAutoEnhancements().Save();
    RemoveCellOf(m_selected);
    AddPreview(m_selected);
    UpdateButtons();
}

void CAutoEnhancementDlg::OnDelete()
{
    if (!m_selected)
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Delete Enhancement"),
                            OSPTranslate("Are you sure that you want to delete the '%s' enhancement?").GetString(),
                            m_selected->m_name.GetString()))
        return;
    // The selection and the cell are dropped before the list removes the enhancement, so neither
    // is left pointing to an object that is gone. The pointer is kept in a local variable because
    // m_selected is cleared first.
    CImageFilters* chain = m_selected;
    m_selected = nullptr;
    RemoveCellOf(chain);
    GetAutoEnhancements().Remove(chain);
    GetAutoEnhancements().Save();
    UpdateButtons();
}

void CAutoEnhancementDlg::OnAddDefaults()
{
    if (!OSPMessageBoxYesNo(OSPTranslate("Add Default Enhancements"), "%s",
                            OSPTranslate("Are you sure that you want to add the default enhancements to the list?")
                                .GetString()))
        return;
    GetAutoEnhancements().AddDefaults();
    GetAutoEnhancements().Save();
    // The whole grid is rebuilt, since the call does not tell which enhancements were added.
    RefreshPreviews();
}

BOOL CAutoEnhancementDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case ID_THUMBNAILS: ChooseGridSize(); return TRUE;
    case ID_THUMBNAIL_MODE:
        theConfiguration.Change([](CProgramConfigurationFields& fields) {
            fields.m_autoEnhanceThumbnails = fields.m_autoEnhanceThumbnails ? 0 : 1;
        });
        // Changes the mode text before the slow recalculation starts; RefreshPreviews updates the
        // buttons again when it has cleared the selection.
        UpdateButtons();
        RefreshPreviews();
        return TRUE;
    case ID_ADD: OnAdd(); return TRUE;
    case ID_EDIT: OnEdit(); return TRUE;
    case ID_DELETE: OnDelete(); return TRUE;
    case ID_ADD_DEFAULTS: OnAddDefaults(); return TRUE;
    default: return COCTRLPDialog::OnCommand(wParam, lParam);
    }
}

// For the grid's messages wParam is the event and lParam the cell position. A cell without an
// enhancement sets m_selected to null and so disables Edit and Delete.
LRESULT CAutoEnhancementDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER &&
        (wParam == kCellSelected || wParam == kCellSelectedToo || wParam == kCellActivated)) {
        m_selected = GetCellChain(static_cast<int>(lParam));
        UpdateButtons();
        // Activating a cell selects it and accepts the dialog in one step; on an empty cell OnOK
        // shows its warning instead.
        if (wParam == kCellActivated)
            OnOK();
        return 0;
    }
    return COCTRLPDialog::WindowProc(message, wParam, lParam);
}

void CAutoEnhancementDlg::OnOK()
{
    // The dialog cannot be accepted without a selection, so after OK m_selected is not null.
    if (!m_selected) {
        OSPMessageBoxWarning(OSPTranslate("No Filter Selected"), "%s",
                             OSPTranslate("You must select a filter before you may click on the OK button").GetString());
        return;
    }
    COCTRLPDialog::OnOK();
}

void CAutoEnhancementDlg::OnCancel()
{
    // Cleared so that a cancelled dialog leaves no choice behind.
    m_selected = nullptr;
    COCTRLPDialog::OnCancel();
}

void CAutoEnhancementDlg::OnDestroy()
{
    // The previous status host is put back before this window and its status line go away, so
    // later progress is not sent to a destroyed control. m_selected is not touched here and still
    // holds the choice after the window has closed.
    COSPStatusGenericWndStatusDisplayManager::Global().SetStatusWindow(m_previousStatusHost);
    m_grid.RemoveAllEntries();
    m_cellChains.clear();
    COCTRLPDialog::OnDestroy();
}
