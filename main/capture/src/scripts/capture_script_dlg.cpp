/*
 * Lets the user edit a capture script's name, description and ordered steps on a private copy, so
 * the caller's script is not touched. Each change to the steps goes into m_script first, and
 * FillList then rebuilds the rows and the button states from it. A row's item data holds its step
 * index, which links the selection and the context menu to the script. Dragging is recognised by
 * an event filter on the list, which drives BeginDrag, DragOver and EndDrag. OnOK closes the
 * dialog only when the name is present and the script validates.
 */
#include "capture/capture_script_dlg.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>

#include "capture/capture_script_step_dlg.h"
#include "controls/dialog_styling.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

// The pop-up menu opens once the click that asked for it is over, so that
// the list's own handling of the release does not undo the selection the
// menu's command makes.
constexpr UINT kShowMenuMessage = WM_APP + 0x51;
// Index 0 is a real step, so "nothing selected" needs a value that no row carries.
constexpr DWORD_PTR kNoStep = static_cast<DWORD_PTR>(-1);
constexpr COLORREF kTransparent = 0xFF00FF;
constexpr COLORREF kButtonFace = RGB(0xC0, 0xC0, 0xC0);
constexpr SIZE kButtonSize{196, 48};
constexpr UINT kRowPicture = 674;

// Turns the list's mouse events into the dialog's drag: a press on a row
// and a move past the drag distance start it, moves pick the row under the
// pointer, the release drops. The rows are not reselected while dragging.
class StepDragFilter : public QObject {
public:
    // The viewport is the parent, so Qt deletes the filter together with the list it watches.
    StepDragFilter(CCaptureScriptDlg& dialog, QTreeWidget* tree) : QObject(tree->viewport()), m_dialog(dialog), m_tree(tree)
    {
    }

protected:
    // Returning true swallows the event and false lets the list handle it as usual. Presses always
    // go through, so normal selection keeps working; moves and the release are kept back only
    // while a drag is running.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Other buttons and presses on the empty area record -1, which keeps a later move from
            // starting a drag.
            m_pressRow = mouse->button() == Qt::LeftButton ? RowAt(mouse->position().toPoint()) : -1;
            m_pressAt = mouse->position().toPoint();
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & Qt::LeftButton))
                return false;
            const QPoint at = mouse->position().toPoint();
            if (!m_dialog.IsDragging()) {
                // The distance is the sum of the horizontal and vertical offsets. With a drag
                // distance of 10, a move of 6 across and 3 down is still a click, while 6 and 4
                // starts the drag.
                if (m_pressRow < 0 || (at - m_pressAt).manhattanLength() < QApplication::startDragDistance())
                    return false;
                // The row that was pressed is dragged, not the one the pointer has reached by now.
                m_dialog.BeginDrag(m_pressRow, Screen(mouse));
            }
            m_dialog.DragOver(RowAt(at), Screen(mouse));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // Cleared on every release, so the next drag needs a new press on a row.
            m_pressRow = -1;
            if (!m_dialog.IsDragging())
                return false;
            // A release below the last row passes -1, which MoveStepTo takes as a move to the end.
            m_dialog.EndDrag(RowAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The drag picture is moved in screen coordinates, while RowAt needs positions inside the
    // viewport.
    static CPoint Screen(const QMouseEvent* mouse)
    {
        const QPoint global = mouse->globalPosition().toPoint();
        return CPoint(global.x(), global.y());
    }
    int RowAt(QPoint at) const
    {
        QTreeWidgetItem* item = m_tree->itemAt(at);
        return item ? m_tree->indexOfTopLevelItem(item) : -1;
    }

    CCaptureScriptDlg& m_dialog;
    QTreeWidget* m_tree;
    int m_pressRow = -1;
    QPoint m_pressAt;
};

void StyleButton(COCTRLPButtonWithHelp& button, UINT picture, const char* help)
{
    StyleHelpButton(&button, picture, kButtonFace, nullptr, FALSE, kTransparent);
    button.SetHelpText(OSPTranslate(help));
    // Room for the 40-pixel picture beside the caption.
    button.GetWidget()->setMinimumSize(kButtonSize.cx, kButtonSize.cy);
}

}  // namespace

CCaptureScriptDlg::CCaptureScriptDlg(const CCaptureScript& script, CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    // Edits go to this copy; the caller reads m_script after IDOK and simply drops it after a
    // cancel.
    m_script.CopyFrom(script);
    SetTemplateCaption("Capture Script");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

void CCaptureScriptDlg::CreateControls()
{
    // The size has no meaning, since the layout below places the controls.
    const CRect any(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_nameLabel.Create("Name:", child, any, this, IDC_NAME_LABEL);
    m_name.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, any, this, IDC_NAME);
    m_descriptionLabel.Create("Description:", child, any, this, IDC_DESCRIPTION_LABEL);
    m_description.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, any, this, IDC_DESCRIPTION);
    m_list.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, any, this,
                  IDC_STEPS);
    m_note.Create("Steps will be executed in the order they appear in the List.  You can create a "
                  "derivative/copy of a step by first selecting it and then clicking the \xE2\x80\x98New "
                  "Rule\xE2\x80\x99 button.",
                  child, any, this, IDC_NOTE);
    m_new.Create("New Step", child | WS_TABSTOP, any, this, IDC_NEW);
    m_edit.Create("Edit Step", child | WS_TABSTOP, any, this, IDC_EDIT);
    m_delete.Create("Delete Step", child | WS_TABSTOP, any, this, IDC_DELETE);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, any, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, any, this, IDCANCEL);
    // The list takes the room a larger dialog gives.
    CDialogLayout layout(this);
    layout.Add(&m_nameLabel, 0, 0);
    layout.Add(&m_name, 0, 1);
    layout.Add(&m_descriptionLabel, 1, 0);
    layout.Add(&m_description, 1, 1);
    layout.SetColumnStretch(1, 1);
    layout.Add(&m_list, 2, 0, 1, 2);
    layout.SetRowStretch(2, 1);
    layout.Add(&m_note, 3, 0, 1, 2);
    layout.AddButtonRow(4, {&m_new, &m_edit, &m_delete, &m_ok, &m_cancel});
    // Mouse events of a Qt item view arrive at its viewport, so the filter has to sit there and
    // not on the tree itself. If the widget is of another class the cast gives null and the list
    // works without dragging.
    if (auto* tree = qobject_cast<QTreeWidget*>(m_list.GetWidget()))
        tree->viewport()->installEventFilter(new StepDragFilter(*this, tree));
}

BOOL CCaptureScriptDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    StyleButton(m_ok, 146, "Accepts the changes.");
    StyleButton(m_cancel, 147, "Discards the changes.");
    StyleButton(m_new, 24019, "Creates a new capture step.");
    StyleButton(m_edit, 13081, "Edits the selected capture step.");
    StyleButton(m_delete, 13089, "Deletes the selected capture step.");
    m_list.InsertColumn(0, OSPTranslate("Step"));
    m_list.InsertColumn(1, OSPTranslate("Description"));
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    if (OSPCreateImageList(&m_rowImages, kRowPicture, 16, 0, kTransparent))
        m_list.SetImageList(&m_rowImages, LVSIL_SMALL);
    // The posted message carries the step index in its first parameter, taken from the item data
    // of the row that was clicked.
    MapMessage(kShowMenuMessage, [this](WPARAM step, LPARAM) -> LRESULT {
        ShowStepMenu(static_cast<int>(step));
        return 0;
    });
    m_name.SetWindowText(m_script.m_name);
    m_description.SetWindowText(m_script.m_description);
    FillList();
    SetWindowPos(nullptr, 0, 0, 1040, 420, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Rebuilds the rows from m_script, so it has to follow every change to the steps. A select value
// outside the rows, such as -1, leaves nothing selected.
void CCaptureScriptDlg::FillList(int select)
{
    m_list.DeleteAllItems();
    const CString format = OSPTranslate("Step #%lu");
    for (int i = 0; i < m_script.GetStepCount(); ++i) {
        CString text;
        text.Format(format.GetString(), static_cast<unsigned long>(i + 1));
        const int row = m_list.InsertItem(m_list.GetItemCount(), text, 0);
        // The label counts from 1 but the data holds the index from 0, so "Step #3" carries 2.
        m_list.SetItemData(row, static_cast<DWORD_PTR>(i));
        m_list.SetItemText(row, 1, m_script.GetStep(i)->Describe());
    }
    OSPListAutoSizeColumns(&m_list, 40, 24);
    if (select >= 0 && select < m_list.GetItemCount()) {
        m_list.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(select, FALSE);
    }
    // Deleting and refilling the rows can change the selection, so the buttons are brought in line
    // at the end.
    UpdateButtons();
}

// Gives the script index of the selected row, or -1. Callers may pass -1 straight to GetStep,
// which answers it with null.
int CCaptureScriptDlg::SelectedStep() const
{
    const DWORD_PTR data = OSPListGetSelectedData(const_cast<CListCtrl*>(&m_list), kNoStep);
    return data == kNoStep ? -1 : static_cast<int>(data);
}

void CCaptureScriptDlg::UpdateButtons()
{
    const BOOL selected = SelectedStep() >= 0;
    m_edit.EnableWindow(selected);
    m_delete.EnableWindow(selected);
}

void CCaptureScriptDlg::OnNewStep()
{
    // A selected step is the template of the new one.
    CCaptureScriptEntry start;
    // With nothing selected GetStep returns null and the new step starts out blank.
    if (const CCaptureScriptEntry* selected = m_script.GetStep(SelectedStep()))
        start.CopyFrom(*selected);
    CCaptureScriptStepDlg dialog(start, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog's step ends with the dialog, so the script gets its own clone and owns it. Using
    // the count as the index appends it.
    m_script.InsertStep(m_script.GetStepCount(), dialog.m_step.Clone());
    // The new step is the last one, so its row becomes the selection.
    FillList(m_script.GetStepCount() - 1);
}

void CCaptureScriptDlg::OnEditStep()
{
    const int selected = SelectedStep();
    CCaptureScriptEntry* step = m_script.GetStep(selected);
    if (!step)
        return;
    CCaptureScriptStepDlg dialog(*step, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The step is overwritten in place and keeps its position; after a cancel this line is not
    // reached and the step stays as it was.
    step->CopyFrom(dialog.m_step);
    FillList(selected);
}

void CCaptureScriptDlg::OnDeleteStep(int step)
{
    // The index is checked first, so no question is asked when there is no such step.
    if (!m_script.GetStep(step) ||
        !OSPMessageBoxYesNo(OSPTranslate("Delete Step?"), "%s",
                            OSPTranslate("Are you sure that you want to delete the selected step?").GetString()))
        return;
    m_script.RemoveStep(step);
    FillList();
}

// Moves a step in front of the one at target, or to the end when target is outside the list. With
// steps A B C D, moving 0 to 3 lowers the target to 2 and gives B C A D; moving 3 to 1 needs no
// correction and gives A D B C.
void CCaptureScriptDlg::MoveStepTo(int from, int target)
{
    if (from < 0 || from >= m_script.GetStepCount() || from == target)
        return;
    if (target < 0 || target >= m_script.GetStepCount())
        target = m_script.GetStepCount();
    else if (from < target)
        --target;  // the step is taken out first
    CCaptureScriptEntry* step = m_script.DetachStep(from);
    // Ownership returns to the script here. When the target is the old count, the list is one
    // shorter by now, so InsertStep appends.
    m_script.InsertStep(target, step);
    // For a move to the end the target equals the count: with four steps it is 4, and the last
    // row, 3, is selected.
    FillList(std::min(target, m_script.GetStepCount() - 1));
}

void CCaptureScriptDlg::BeginDrag(int step, CPoint screen)
{
    // An invalid step leaves the dialog out of drag mode, so the DragOver and EndDrag calls that
    // follow return at once.
    m_dragging = step >= 0 && step < m_script.GetStepCount();
    m_dragIndex = m_dragging ? step : -1;
    m_dropIndex = m_dragIndex;
    if (!m_dragging)
        return;
    // The row's picture, held where the press took it.
    CPoint at = screen;
    // The image helper is given the press position in list coordinates, whereas DragEnter takes
    // the screen position.
    m_list.ScreenToClient(&at);
    CPoint hotSpot(0, 0);
    if (OSPListCreateDragImage(&m_list, step, &m_dragImage, at, &hotSpot) && m_dragImage.BeginDrag(0, hotSpot))
        COSPImageList::DragEnter(nullptr, screen);
}

void CCaptureScriptDlg::DragOver(int row, CPoint screen)
{
    if (!m_dragging)
        return;
    m_dropIndex = row;
    COSPImageList::DragMove(screen);
}

void CCaptureScriptDlg::EndDrag(int row)
{
    if (!m_dragging)
        return;
    // The drag state and picture are cleared before the move, because MoveStepTo rebuilds the
    // rows.
    m_dragging = false;
    COSPImageList::DragLeave(nullptr);
    COSPImageList::EndDrag();
    // Saved before the members are reset on the next line.
    const int from = m_dragIndex;
    m_dragIndex = m_dropIndex = -1;
    MoveStepTo(from, row);
}

void CCaptureScriptDlg::ShowStepMenu(int step)
{
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_EDIT_STEP, OSPTranslate("&Edit Step"));
    menu.AppendMenu(MF_STRING, ID_DELETE_STEP, OSPTranslate("&Delete Step"));
    menu.AppendMenu(MF_STRING, ID_DELETE_ALL, OSPTranslate("&Delete All Steps"));
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, ID_MOVE_UP, OSPTranslate("Move &Up"));
    menu.AppendMenu(MF_STRING, ID_MOVE_DOWN, OSPTranslate("Move &Down"));
    CPoint point;
    GetCursorPos(&point);
    // TPM_RETURNCMD makes the call return the chosen command instead of sending it, so it is
    // handled right here. Closing the menu without a choice returns 0 and ends in the default
    // case.
    switch (menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, point.x, point.y, this)) {
    case ID_EDIT_STEP:
        OnEditStep();
        break;
    case ID_DELETE_STEP:
        OnDeleteStep(step);
        break;
    case ID_DELETE_ALL:
        if (OSPMessageBoxYesNo(OSPTranslate("Delete All Step?"), "%s",
                               OSPTranslate("Are you sure that you want to delete all of the steps?").GetString())) {
            m_script.RemoveAllSteps();
            FillList();
        }
        break;
    case ID_MOVE_UP:
        // The move returns the step's new index, so the selection follows the step and the command
        // can be repeated. At the top the index is unchanged and the rows are merely refilled.
        FillList(m_script.MoveStepUp(step));
        break;
    case ID_MOVE_DOWN:
        FillList(m_script.MoveStepDown(step));
        break;
    default:
        break;
    }
}

void CCaptureScriptDlg::OnOK()
{
    CString name, description;
    m_name.GetWindowText(name);
    m_description.GetWindowText(description);
    name.Trim();
    description.Trim();
    // Stored before the checks, so after a refusal m_script already holds the trimmed texts while
    // the dialog stays open.
    m_script.m_name = name;
    m_script.m_description = description;
    if (name.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Script Name"), "%s",
                             OSPTranslate("You must specify a capture script name before you may continue.")
                                 .GetString());
        return;
    }
    CString message;
    // Validate checks the name and the step count, then each step, including whether the files it
    // names exist. A script can therefore fail here although its steps were accepted earlier.
    if (!m_script.Validate(message)) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Script"),
                             OSPTranslate("The script does not appear to be valid.\n\n%s").GetString(),
                             message.GetString());
        return;
    }
    COCTRLPDialog::OnOK();
}

BOOL CCaptureScriptDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_NEW:
            OnNewStep();
            return TRUE;
        case IDC_EDIT:
            OnEditStep();
            return TRUE;
        case IDC_DELETE:
            OnDeleteStep(SelectedStep());
            return TRUE;
        default:
            break;
        }
    }
    // Commands not handled above, OK and Cancel among them, go to the base class.
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

BOOL CCaptureScriptDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_STEPS) {
        const auto* activate = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        switch (header->code) {
        case NM_CLICK:
        // Selection changes made with the keyboard arrive only as LVN_ITEMCHANGED, so NM_CLICK
        // alone would leave the buttons out of date.
        case LVN_ITEMCHANGED:
            UpdateButtons();
            return TRUE;
        case NM_DBLCLK:
            OnEditStep();
            return TRUE;
        case NM_RCLICK:
            UpdateButtons();
            // A right click on the empty area has the item -1 and opens no menu.
            if (activate->iItem >= 0 && activate->iItem < m_list.GetItemCount())
                PostMessage(kShowMenuMessage, m_list.GetItemData(activate->iItem));
            return TRUE;
        default:
            break;
        }
    }
    return COCTRLPDialog::OnNotify(wParam, lParam, result);
}

}  // namespace qm::capture
