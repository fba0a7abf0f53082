#include "controls/on_the_fly_dialog_controls.h"

#include "platform/ui/dialog.h"
#include "platform/ui/gdi.h"
#include "utility_ui/combo_helpers.h"
#include "utility_ui/folder_picker.h"

namespace {

// Push buttons, check boxes, edits, date pickers, labels and the information
// box show the default GUI font; list and combo boxes keep the dialog's.
void UseGuiFont(CWnd* window)
{
    if (window && window->GetSafeHwnd())
        window->SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
}

// A labelled row: the label from 5 pixels to a third of the width, the
// entry from just past that third to 5 pixels short of the end.
void SplitRow(const CRect& row, CRect& label, CRect& entry)
{
    const int third = row.Width() / 3;
    label = CRect(row.left + 5, row.top, row.left + third - 1, row.bottom);
    entry = CRect(row.left + third + 1, row.top, row.right - 5, row.bottom);
}

std::unique_ptr<COCTRLPColorStatic> MakeLabel(CDialog* dialog, const CRect& rect, const CString& prompt)
{
    auto label = std::make_unique<COCTRLPColorStatic>();
    if (!label->Create(prompt, WS_CHILD | WS_VISIBLE, rect, dialog, kOnTheFlyLabelId))
        return nullptr;
    label->SetVerticalCenter(TRUE);
    UseGuiFont(label.get());
    return label;
}

}  // namespace

COCTRLPOnTheFlyDialogControl_Button::COCTRLPOnTheFlyDialogControl_Button(const CRect& rect, int id, LPCTSTR caption)
    : COCTRLPOnTheFlyDialogControlBASE(rect, id), caption(caption ? caption : "")
{
}

BOOL COCTRLPOnTheFlyDialogControl_Button::Create(CDialog* dialog)
{
    auto button = std::make_unique<CButton>();
    if (!button->Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, dialog, static_cast<UINT>(id)))
        return FALSE;
    UseGuiFont(button.get());
    window = std::move(button);
    return TRUE;
}

COCTRLPOnTheFlyDialogControl_BitmapButton::COCTRLPOnTheFlyDialogControl_BitmapButton(const CRect& rect, int id,
                                                                                     LPCTSTR caption, UINT bitmapId,
                                                                                     COLORREF transparentColor)
    : COCTRLPOnTheFlyDialogControlBASE(rect, id),
      caption(caption ? caption : ""),
      bitmapId(bitmapId),
      transparentColor(transparentColor)
{
}

BOOL COCTRLPOnTheFlyDialogControl_BitmapButton::Create(CDialog* dialog)
{
    auto button = std::make_unique<COCTRLPBitmapButton>();
    if (!button->Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, dialog, static_cast<UINT>(id)))
        return FALSE;
    if (bitmapId != 0)
        button->SetBitmap(bitmapId, transparentColor);
    UseGuiFont(button.get());
    window = std::move(button);
    return TRUE;
}

COCTRLPOnTheFlyDialogControl_CheckBox::COCTRLPOnTheFlyDialogControl_CheckBox(const CRect& rect, int id,
                                                                             LPCTSTR caption, int state)
    : COCTRLPOnTheFlyDialogControlBASE(rect, id), caption(caption ? caption : ""), state(state)
{
}

BOOL COCTRLPOnTheFlyDialogControl_CheckBox::Create(CDialog* dialog)
{
    auto box = std::make_unique<CButton>();
    if (!box->Create(caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, rect, dialog,
                     static_cast<UINT>(id)))
        return FALSE;
    box->SetCheck(state);
    UseGuiFont(box.get());
    window = std::move(box);
    return TRUE;
}

void COCTRLPOnTheFlyDialogControl_CheckBox::StoreValue()
{
    if (window && window->GetSafeHwnd())
        state = window->GetCheck();
}

COCTRLPOnTheFlyDialogControl_InfoBox::COCTRLPOnTheFlyDialogControl_InfoBox(const CRect& rect, int id, LPCTSTR title,
                                                                           LPCTSTR text, UINT bitmapId,
                                                                           LPCTSTR bitmapName,
                                                                           COLORREF transparentColor)
    : COCTRLPOnTheFlyDialogControlBASE(rect, id),
      caption(title ? title : ""),
      text(text ? text : ""),
      bitmapId(bitmapId),
      bitmapName(bitmapName ? bitmapName : ""),
      transparentColor(transparentColor)
{
}

BOOL COCTRLPOnTheFlyDialogControl_InfoBox::Create(CDialog* dialog)
{
    auto box = std::make_unique<COCTRLPInformationBox>();
    if (!box->Create(caption, WS_CHILD | WS_VISIBLE, rect, dialog, static_cast<UINT>(id)))
        return FALSE;
    box->background.SetGradient(0x400000, 0x8E2323, 3);
    box->SetColors(0xFFFFFF, 0xE0E0E0, 0xC0C0C0);
    box->SetFontSizes(140, 80);
    if (bitmapId != 0)
        box->SetIcon(bitmapId, transparentColor);
    else if (!bitmapName.IsEmpty())
        box->SetIcon(static_cast<LPCTSTR>(bitmapName), transparentColor);
    box->SetTexts(caption, text);
    UseGuiFont(box.get());
    window = std::move(box);
    return TRUE;
}

COCTRLPOnTheFlyDialogControl_EditBox::COCTRLPOnTheFlyDialogControl_EditBox(const CRect& rect, int id, LPCTSTR prompt,
                                                                           LPCTSTR cueText, CString* result,
                                                                           BOOL multiLine, BOOL password)
    : COCTRLPOnTheFlyDialogControlBASE(rect, id),
      prompt(prompt ? prompt : ""),
      cueText(cueText ? cueText : ""),
      result(result),
      multiLine(multiLine),
      password(password)
{
}

BOOL COCTRLPOnTheFlyDialogControl_EditBox::Create(CDialog* dialog)
{
    CRect labelRect, entryRect;
    SplitRow(rect, labelRect, entryRect);
    auto newLabel = MakeLabel(dialog, labelRect, prompt);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    if (multiLine)
        style |= ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL;
    else
        style |= ES_AUTOHSCROLL | (password ? ES_PASSWORD : 0);
    auto edit = std::make_unique<COCTRLPEdit>();
    if (!newLabel || !edit->Create(style, entryRect, dialog, static_cast<UINT>(id)))
        return FALSE;  // both go with their owners here
    edit->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    if (result)
        edit->SetWindowText(*result);
    edit->SetCueText(cueText);
    UseGuiFont(edit.get());
    window = std::move(edit);
    label = std::move(newLabel);
    return TRUE;
}

void COCTRLPOnTheFlyDialogControl_EditBox::StoreValue()
{
    if (result && window && window->GetSafeHwnd())
        window->GetWindowText(*result);
}

COCTRLPOnTheFlyDialogControl_ListBox::COCTRLPOnTheFlyDialogControl_ListBox(const CRect& rect, int id,
                                                                           const CStringArray* items)
    : COCTRLPOnTheFlyDialogControlBASE(rect, id), items(items)
{
}

BOOL COCTRLPOnTheFlyDialogControl_ListBox::Create(CDialog* dialog)
{
    auto list = std::make_unique<CListBox>();
    if (!list->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_SORT, rect, dialog,
                      static_cast<UINT>(id)))
        return FALSE;
    list->ModifyStyleEx(0, WS_EX_CLIENTEDGE);
    if (items)
        for (INT_PTR i = 0; i < items->GetSize(); ++i)
            list->AddString(items->GetAt(i));
    window = std::move(list);
    return TRUE;
}

COCTRLPOnTheFlyDialogControl_ComboBox::COCTRLPOnTheFlyDialogControl_ComboBox(const CRect& rect, int id,
                                                                             const CStringArray* items,
                                                                             CString* selection, BOOL editable)
    : COCTRLPOnTheFlyDialogControlBASE(rect, id), items(items), selection(selection), editable(editable)
{
}

BOOL COCTRLPOnTheFlyDialogControl_ComboBox::Create(CDialog* dialog)
{
    auto combo = std::make_unique<CComboBox>();
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | CBS_SORT | CBS_AUTOHSCROLL |
                        (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
    if (!combo->Create(style, rect, dialog, static_cast<UINT>(id)))
        return FALSE;
    if (items)
        for (INT_PTR i = 0; i < items->GetSize(); ++i)
            combo->AddString(items->GetAt(i));
    OSPComboSetDropHeight(combo.get(), 25);
    window = std::move(combo);
    return TRUE;
}

void COCTRLPOnTheFlyDialogControl_ComboBox::StoreValue()
{
    if (selection && window && window->GetSafeHwnd())
        window->GetWindowText(*selection);
}

COCTRLPOnTheFlyDialogControl_DatePicker::COCTRLPOnTheFlyDialogControl_DatePicker(const CRect& rect, int id,
                                                                                 LPCTSTR prompt, COleDateTime* date)
    : COCTRLPOnTheFlyDialogControlBASE(rect, id), prompt(prompt ? prompt : ""), date(date)
{
}

BOOL COCTRLPOnTheFlyDialogControl_DatePicker::Create(CDialog* dialog)
{
    CRect labelRect, entryRect;
    SplitRow(rect, labelRect, entryRect);
    auto newLabel = MakeLabel(dialog, labelRect, prompt);
    auto picker = std::make_unique<CDateTimeCtrl>();
    if (!newLabel || !picker->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, entryRect, dialog, static_cast<UINT>(id)))
        return FALSE;
    if (date)
        picker->SetTime(*date);
    UseGuiFont(picker.get());
    window = std::move(picker);
    label = std::move(newLabel);
    return TRUE;
}

void COCTRLPOnTheFlyDialogControl_DatePicker::StoreValue()
{
    if (date && window && window->GetSafeHwnd())
        window->GetTime(*date);
}

COCTRLPOnTheFlyDialogControl_BrowseButton::COCTRLPOnTheFlyDialogControl_BrowseButton(
    const CRect& rect, int id, COCTRLPOnTheFlyDialogControl_EditBox* edit, UINT bitmapId, COLORREF transparentColor)
    : COCTRLPOnTheFlyDialogControlBASE(rect, id), edit(edit), bitmapId(bitmapId), transparentColor(transparentColor)
{
}

BOOL COCTRLPOnTheFlyDialogControl_BrowseButton::Create(CDialog* dialog)
{
    auto button = std::make_unique<COCTRLPBitmapButton>();
    if (!button->Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, dialog, static_cast<UINT>(id)))
        return FALSE;
    if (bitmapId != 0)
        button->SetBitmap(bitmapId, transparentColor);
    window = std::move(button);
    return TRUE;
}

int COCTRLPOnTheFlyDialogControl_BrowseButton::OnCommand()
{
    if (!edit || !edit->window || !edit->window->GetSafeHwnd())
        return 0;
    CString start;
    edit->window->GetWindowText(start);
    start.Trim();
    COSPFolderPicker picker(nullptr);
    picker.m_folder = start;
    if (picker.DoModal() != IDCANCEL)
        edit->window->SetWindowText(picker.m_folder);
    return 0;
}
