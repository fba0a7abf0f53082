// The ten canned dialogs: each builds one run-time dialog from the caller's
// rectangle and texts, runs it modally and tears it down before returning.
#include <algorithm>

#include "controls/on_the_fly_dialog.h"
#include "platform/ui/gdi.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/text_measure.h"
#include "utility/translator.h"

namespace {

constexpr COLORREF kButtonBackground = 0xE0E0E0;
constexpr int kBitmapButtonWidth = 125;
constexpr int kBitmapButtonHeight = 50;

CFont* ParentFont(CWnd* parent)
{
    CFont* font = parent && parent->GetSafeHwnd() ? parent->GetFont() : nullptr;
    return font ? font : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// One row of an edit or date picker: the height of "W" in the parent's font
// and three edges.
int RowHeight(CWnd* parent)
{
    return OSPMeasureTextExtentOnScreen(ParentFont(parent), "W").cy + 3 * GetSystemMetrics(SM_CYEDGE);
}

int EntryWidth(const CRect& rect)
{
    return rect.Width() - 4 * GetSystemMetrics(SM_CYEDGE);
}

// Built from the caller's rectangle and title, centred on the parent, with
// the information box across the top.
bool Begin(COCTRLPOnTheFlyDialog& dialog, CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
           COLORREF transparentColor, const CRect& rect, int infoHeight)
{
    if (!dialog.CreateFromRect(rect.left, rect.top, rect.right, rect.bottom, title, parent))
        return false;
    if (parent)
        dialog.CenterWindow(parent);
    dialog.AddInfoBox(kOnTheFlyInfoBoxId, title, text, bitmapId, transparentColor, infoHeight);
    return true;
}

void StyleChoiceButton(COCTRLPOnTheFlyDialogControl_BitmapButton* button)
{
    if (!button || !button->window)
        return;
    button->window->centerContent = FALSE;
    button->window->background.SetColor(kButtonBackground);
    button->window->background.SetSolid();
    button->window->Invalidate(TRUE);
}

// OK (1) and Cancel (2) as bitmap buttons 125 by 50: Cancel in the
// bottom-right corner, OK 5 pixels left of it.
void AddBitmapOkCancel(COCTRLPOnTheFlyDialog& dialog, const COCTRLPOnTheFlyDialog::OkCancelBitmaps& bitmaps,
                       LPCTSTR okCaption, LPCTSTR cancelCaption, CWnd** ok, CWnd** cancel)
{
    const CRect size(0, 0, kBitmapButtonWidth, kBitmapButtonHeight);
    auto* cancelButton =
        dialog.AddButtonWithBitmap(IDCANCEL, cancelCaption, bitmaps.cancelBitmap, bitmaps.cancelTransparent, size);
    auto* okButton = dialog.AddButtonWithBitmap(IDOK, okCaption, bitmaps.okBitmap, bitmaps.okTransparent, size);
    StyleChoiceButton(cancelButton);
    StyleChoiceButton(okButton);
    *ok = okButton->GetWindow();
    *cancel = cancelButton->GetWindow();
    if (*cancel)
        dialog.positionManager.Add(*cancel, OWPCPM_RIGHT | OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, 5);
    if (*ok) {
        dialog.positionManager.Add(*ok, OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, 5);
        dialog.positionManager.Add(*ok, OWPCPM_RIGHT_TO_REF_LEFT | OWPCPM_KEEP_SIZE, 5, *cancel);
    }
}

// The caller's selection where the list has it, else the first item, so the
// combo never opens empty.
void SelectOrFirst(CComboBox& combo, const CString* selection)
{
    const bool chosen = selection && !selection->IsEmpty() && combo.SelectString(-1, *selection) != CB_ERR;
    if (!chosen)
        combo.SetCurSel(0);
}

// Rows of entries from 20 pixels below the information box, 5 apart; each
// row gets its controls from addRow. Returns how far down the rows reach,
// for RunRows to size the dialog by.
template <typename Entry, typename AddRow>
int AddRows(CWnd* parent, const CRect& rect, int infoHeight, const std::vector<Entry>& entries, AddRow addRow)
{
    const int rowHeight = RowHeight(parent);
    const int width = EntryWidth(rect);
    int top = infoHeight + 20;
    int running = infoHeight + 10;
    for (const Entry& entry : entries) {
        addRow(entry, CRect(0, top, width, top + rowHeight));
        top += rowHeight + 5;
        running += rowHeight + 5;
    }
    return running;
}

// The dialogs with rows of entries take the rectangle's width in pixels and
// grow to the rows; tabbing goes through the rows, then OK and Cancel.
BOOL RunRows(COCTRLPOnTheFlyDialog& dialog, const CRect& rect, int runningY, std::vector<CWnd*> order, CWnd* ok,
             CWnd* cancel)
{
    const int height =
        runningY + GetSystemMetrics(SM_CYSMCAPTION) + 2 * GetSystemMetrics(SM_CYEDGE) + 105;
    dialog.SetWindowPos(nullptr, 0, 0, rect.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.SetMinimumSize(rect.Width(), height);
    order.push_back(ok);
    order.push_back(cancel);
    dialog.SetTabOrder(order);
    return dialog.DoModal() == IDOK;
}

}  // namespace

BOOL COCTRLPOnTheFlyDialog::ShowCheckBoxList(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                             COLORREF transparentColor,
                                             std::vector<tagOCTRLPOnTheFlyDialogOptionListEntry>& entries,
                                             const CRect& rect, int infoHeight)
{
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return FALSE;
    dialog.AddOkCancel(100, 25, "OK", "Cancel");
    CRect client;
    dialog.GetClientRect(client);
    const int rowHeight = std::max(GetSystemMetrics(SM_CYMENUCHECK),
                                   static_cast<int>(OSPMeasureTextExtentOnScreen(ParentFont(parent), "WWW").cy));
    std::vector<COCTRLPOnTheFlyDialogControl_CheckBox*> boxes;
    int y = infoHeight + 10;
    for (size_t i = 0; i < entries.size(); ++i) {
        boxes.push_back(dialog.AddCheckBox(kOnTheFlyFirstCheckBoxId + static_cast<int>(i), entries[i].text,
                                           CRect(10, y, client.right - 5, y + rowHeight), entries[i].state == 1));
        y += rowHeight + 5;
    }
    if (dialog.DoModal() != IDOK)
        return FALSE;
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].state = boxes[i]->state;
    return TRUE;
}

int COCTRLPOnTheFlyDialog::ShowButtonChoice(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                            COLORREF transparentColor, const CRect& rect, int infoHeight,
                                            const std::vector<ButtonEntry>& buttons)
{
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return 0;
    const int width = rect.Width() - 20;
    int running = infoHeight + 10;
    int top = infoHeight + 5;
    for (const ButtonEntry& entry : buttons) {
        const int left = (rect.Width() - width) / 2;
        StyleChoiceButton(dialog.AddButtonWithBitmap(entry.id, entry.caption, entry.bitmapId, entry.transparentColor,
                                                     CRect(left, top, left + width, top + 50)));
        top += 55;
        running += 55;
    }
    const int height = GetSystemMetrics(SM_CYSMCAPTION) + 2 * GetSystemMetrics(SM_CYEDGE) + running;
    dialog.SetWindowPos(nullptr, 0, 0, rect.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.SetMinimumSize(rect.Width(), height);
    if (dialog.DoModal() != IDOK)
        return 0;
    return dialog.resultId == IDOK ? 0 : dialog.resultId;
}

BOOL COCTRLPOnTheFlyDialog::ShowEditBoxes(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                          COLORREF transparentColor, const CRect& rect, int infoHeight,
                                          const OkCancelBitmaps& bitmaps, const std::vector<EditEntry>& edits)
{
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return FALSE;
    CWnd *ok = nullptr, *cancel = nullptr;
    AddBitmapOkCancel(dialog, bitmaps, "OK", "Cancel", &ok, &cancel);
    std::vector<CWnd*> order;
    const int running = AddRows(parent, rect, infoHeight, edits, [&](const EditEntry& entry, const CRect& row) {
        order.push_back(dialog.AddEditBox(entry.id, entry.prompt, entry.cueText, row, entry.result, FALSE, FALSE)
                            ->GetWindow());
    });
    return RunRows(dialog, rect, running, order, ok, cancel);
}

BOOL COCTRLPOnTheFlyDialog::ShowEditBoxArray(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                             COLORREF transparentColor, const CRect& rect, int infoHeight,
                                             const OkCancelBitmaps& bitmaps, LPCTSTR prompt, int id, LPCTSTR cueText,
                                             CString* result, int lines)
{
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return FALSE;
    CWnd *ok = nullptr, *cancel = nullptr;
    AddBitmapOkCancel(dialog, bitmaps, "OK", "Cancel", &ok, &cancel);
    const int rowsHeight = std::max(1, lines) * RowHeight(parent);
    const int top = infoHeight + 20;
    auto* edit =
        dialog.AddEditBox(id, prompt, cueText, CRect(0, top, EntryWidth(rect), top + rowsHeight), result, TRUE, FALSE);
    const int height = GetSystemMetrics(SM_CYSMCAPTION) + 2 * GetSystemMetrics(SM_CYEDGE) + infoHeight + rowsHeight +
                       120;
    dialog.SetWindowPos(nullptr, 0, 0, rect.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.SetMinimumSize(rect.Width(), height);
    dialog.SetTabOrder({edit->GetWindow(), ok, cancel});
    return dialog.DoModal() == IDOK;
}

namespace {

// The list of a list choice: 5 pixels from the sides, 20 below the
// information box and 10 above OK.
COCTRLPOnTheFlyDialogControl_ListBox* AddChoiceList(COCTRLPOnTheFlyDialog& dialog, const CStringArray& items,
                                                   int infoHeight, CWnd* ok)
{
    auto* list = dialog.AddListBox(kOnTheFlyListId, CRect(0, infoHeight + 20, 10, infoHeight + 40), &items);
    if (CWnd* window = list->GetWindow()) {
        dialog.positionManager.Add(window, OWPCPM_LEFT | OWPCPM_RIGHT, 5);
        if (ok)
            dialog.positionManager.Add(window, OWPCPM_BOTTOM_TO_REF_TOP, 10, ok);
    }
    return list;
}

}  // namespace

BOOL COCTRLPOnTheFlyDialog::ShowListChoice(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                           COLORREF transparentColor, const CRect& rect, int infoHeight,
                                           const OkCancelBitmaps& bitmaps, const CStringArray& items,
                                           LPCTSTR okCaption, LPCTSTR cancelCaption)
{
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return FALSE;
    CWnd *ok = nullptr, *cancel = nullptr;
    AddBitmapOkCancel(dialog, bitmaps, okCaption, cancelCaption, &ok, &cancel);
    AddChoiceList(dialog, items, infoHeight, ok);
    return dialog.DoModal() == IDOK;
}

BOOL COCTRLPOnTheFlyDialog::ShowListChoiceWithCheckBox(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                                       COLORREF transparentColor, const CRect& rect, int infoHeight,
                                                       const OkCancelBitmaps& bitmaps, const CStringArray& items,
                                                       LPCTSTR checkCaption, int* checkState, LPCTSTR okCaption,
                                                       LPCTSTR cancelCaption)
{
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return FALSE;
    CWnd *ok = nullptr, *cancel = nullptr;
    AddBitmapOkCancel(dialog, bitmaps, okCaption, cancelCaption, &ok, &cancel);
    AddChoiceList(dialog, items, infoHeight, ok);
    const int checkHeight = GetSystemMetrics(SM_CYMENUCHECK);
    auto* box = dialog.AddCheckBox(kOnTheFlyFirstCheckBoxId, checkCaption, CRect(0, 0, 10, checkHeight),
                                   checkState && *checkState == 1);
    if (CWnd* window = box->GetWindow()) {
        dialog.positionManager.Add(window, OWPCPM_LEFT, 5);
        dialog.positionManager.Add(window, OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, 5);
        if (ok)
            dialog.positionManager.Add(window, OWPCPM_RIGHT_TO_REF_LEFT, 2, ok);
    }
    const BOOL chosen = dialog.DoModal() == IDOK;
    // The check box counts whichever way the dialog ended.
    if (checkState && box->window && box->window->GetSafeHwnd())
        *checkState = box->window->GetCheck();
    return chosen;
}

BOOL COCTRLPOnTheFlyDialog::ShowComboChoice(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                            COLORREF transparentColor, const CRect& rect, int infoHeight,
                                            const OkCancelBitmaps& bitmaps, const CStringArray& items,
                                            CString* selection, BOOL editable, LPCTSTR okCaption,
                                            LPCTSTR cancelCaption)
{
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return FALSE;
    CWnd *ok = nullptr, *cancel = nullptr;
    AddBitmapOkCancel(dialog, bitmaps, okCaption, cancelCaption, &ok, &cancel);
    auto* combo =
        dialog.AddComboBox(kOnTheFlyListId, CRect(0, infoHeight + 20, 10, infoHeight + 45), &items, selection, editable);
    if (combo->window && combo->window->GetSafeHwnd()) {
        dialog.positionManager.Add(combo->window.get(), OWPCPM_LEFT | OWPCPM_RIGHT, 5);
        SelectOrFirst(*combo->window, selection);
    }
    dialog.SetTabOrder({combo->GetWindow(), ok, cancel});
    return dialog.DoModal() == IDOK;
}

BOOL COCTRLPOnTheFlyDialog::ShowDatePickers(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                            COLORREF transparentColor, const CRect& rect, int infoHeight,
                                            const OkCancelBitmaps& bitmaps, const std::vector<DateEntry>& dates)
{
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return FALSE;
    CWnd *ok = nullptr, *cancel = nullptr;
    AddBitmapOkCancel(dialog, bitmaps, "OK", "Cancel", &ok, &cancel);
    std::vector<CWnd*> order;
    const int running = AddRows(parent, rect, infoHeight, dates, [&](const DateEntry& entry, const CRect& row) {
        order.push_back(dialog.AddDatePicker(entry.id, entry.prompt, row, entry.date)->GetWindow());
    });
    return RunRows(dialog, rect, running, order, ok, cancel);
}

BOOL COCTRLPOnTheFlyDialog::ShowFolderEdits(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                            COLORREF transparentColor, const CRect& rect, int infoHeight,
                                            const OkCancelBitmaps& bitmaps, UINT browseBitmap,
                                            COLORREF browseTransparent, const std::vector<FolderEntry>& folders)
{
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return FALSE;
    CWnd *ok = nullptr, *cancel = nullptr;
    AddBitmapOkCancel(dialog, bitmaps, "OK", "Cancel", &ok, &cancel);
    const CString cue = OSPTranslate("Enter or select the directory");
    std::vector<CWnd*> order;
    const int running = AddRows(parent, rect, infoHeight, folders, [&](const FolderEntry& entry, const CRect& row) {
        auto* edit = dialog.AddEditBox(entry.id, entry.prompt, cue, row, entry.result, FALSE, FALSE);
        // A square button at the row's right end; the edit stops 2 pixels short of it.
        auto* browse = dialog.AddBrowseButton(entry.id, edit, browseBitmap, browseTransparent,
                                              CRect(0, row.top, row.Height(), row.bottom));
        if (browse->GetWindow()) {
            dialog.positionManager.Add(browse->GetWindow(), OWPCPM_RIGHT | OWPCPM_KEEP_SIZE, 5);
            if (edit->GetWindow())
                dialog.positionManager.Add(edit->GetWindow(), OWPCPM_RIGHT_TO_REF_LEFT, 2, browse->GetWindow());
        }
        order.push_back(edit->GetWindow());
        order.push_back(browse->GetWindow());
    });
    return RunRows(dialog, rect, running, order, ok, cancel);
}

BOOL COCTRLPOnTheFlyDialog::ShowEditBoxesWithCombo(CWnd* parent, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                                   COLORREF transparentColor, const CRect& rect, int infoHeight,
                                                   const OkCancelBitmaps& bitmaps, const CStringArray& items,
                                                   CString* selection, BOOL editable,
                                                   const std::vector<EditEntry>& edits)
{
    if (edits.empty())
        return FALSE;
    COCTRLPOnTheFlyDialog dialog(parent);
    if (!Begin(dialog, parent, title, text, bitmapId, transparentColor, rect, infoHeight))
        return FALSE;
    CWnd *ok = nullptr, *cancel = nullptr;
    AddBitmapOkCancel(dialog, bitmaps, "OK", "Cancel", &ok, &cancel);
    std::vector<CWnd*> order;
    COCTRLPOnTheFlyDialogControl_EditBox* last = nullptr;
    const int running = AddRows(parent, rect, infoHeight, edits, [&](const EditEntry& entry, const CRect& row) {
        last = dialog.AddEditBox(entry.id, entry.prompt, entry.cueText, row, entry.result, FALSE, FALSE);
        order.push_back(last->GetWindow());
    });
    // Under the last edit, from its left edge to 5 pixels short of the right.
    CRect lastEdit = last->GetRect();
    if (last->GetWindow()) {
        last->GetWindow()->GetWindowRect(lastEdit);
        dialog.ScreenToClient(lastEdit);
    }
    auto* combo = dialog.AddComboBox(kOnTheFlyListId,
                                     CRect(lastEdit.left, lastEdit.bottom + 5, lastEdit.right, lastEdit.bottom + 30),
                                     &items, selection, editable);
    if (combo->window && combo->window->GetSafeHwnd()) {
        dialog.positionManager.Add(combo->window.get(), OWPCPM_RIGHT, 5);
        SelectOrFirst(*combo->window, selection);
        order.push_back(combo->window.get());
    }
    return RunRows(dialog, rect, running, order, ok, cancel);
}
