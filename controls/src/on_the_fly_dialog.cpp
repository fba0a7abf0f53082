#include "controls/on_the_fly_dialog.h"

#include "platform/ui/window_list.h"

COCTRLPOnTheFlyDialog::COCTRLPOnTheFlyDialog(CWnd* parent) : COCTRLPDialog(0, parent) {}

COCTRLPOnTheFlyDialog::~COCTRLPOnTheFlyDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
    RemoveAllControls();
}

BOOL COCTRLPOnTheFlyDialog::CreateFromRect(int left, int top, int right, int bottom, LPCTSTR title, CWnd* parent)
{
    return CreateFromRect(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, left, top, right, bottom,
                          title, parent);
}

BOOL COCTRLPOnTheFlyDialog::CreateFromRect(DWORD style, DWORD exStyle, int left, int top, int right, int bottom,
                                           LPCTSTR title, CWnd* parent)
{
    if (GetSafeHwnd())
        return FALSE;
    m_templateRect = CRect(left, top, right, bottom);
    SetTemplateStyle(style);
    if (!Create(0, parent))
        return FALSE;
    if (exStyle)
        ModifyStyleEx(0, exStyle);
    if (title && *title)
        SetWindowText(title);
    return TRUE;
}

void COCTRLPOnTheFlyDialog::CreateControls()
{
    // The template's place and size, in dialog units of the dialog's font.
    CRect place = m_templateRect;
    MapDialogRect(place);
    SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL COCTRLPOnTheFlyDialog::OnInitDialog()
{
    for (auto& control : controls)
        if (!control->GetWindow())
            control->Create(this);
    if (!COCTRLPDialog::OnInitDialog())
        return FALSE;
    ApplyAnchors();
    return TRUE;
}

template <class T>
T* COCTRLPOnTheFlyDialog::Append(std::unique_ptr<T> description)
{
    T* raw = description.get();
    controls.push_back(std::move(description));
    // A control that cannot be made stays without a window.
    if (GetSafeHwnd())
        raw->Create(this);
    return raw;
}

COCTRLPOnTheFlyDialogControl_Button* COCTRLPOnTheFlyDialog::AddButton(int id, LPCTSTR caption, const CRect& rect)
{
    return Append(std::make_unique<COCTRLPOnTheFlyDialogControl_Button>(rect, id, caption));
}

COCTRLPOnTheFlyDialogControl_BitmapButton* COCTRLPOnTheFlyDialog::AddButtonWithBitmap(int id, LPCTSTR caption,
                                                                                      UINT bitmapId,
                                                                                      COLORREF transparentColor,
                                                                                      const CRect& rect)
{
    return Append(
        std::make_unique<COCTRLPOnTheFlyDialogControl_BitmapButton>(rect, id, caption, bitmapId, transparentColor));
}

COCTRLPOnTheFlyDialogControl_CheckBox* COCTRLPOnTheFlyDialog::AddCheckBox(int id, LPCTSTR caption, const CRect& rect,
                                                                          BOOL checked)
{
    return Append(std::make_unique<COCTRLPOnTheFlyDialogControl_CheckBox>(rect, id, caption, checked ? 1 : 0));
}

COCTRLPOnTheFlyDialogControl_EditBox* COCTRLPOnTheFlyDialog::AddEditBox(int id, LPCTSTR prompt, LPCTSTR cueText,
                                                                        const CRect& rect, CString* result,
                                                                        BOOL multiLine, BOOL password)
{
    return Append(std::make_unique<COCTRLPOnTheFlyDialogControl_EditBox>(rect, id, prompt, cueText, result, multiLine,
                                                                         password));
}

COCTRLPOnTheFlyDialogControl_ListBox* COCTRLPOnTheFlyDialog::AddListBox(int id, const CRect& rect,
                                                                        const CStringArray* items)
{
    return Append(std::make_unique<COCTRLPOnTheFlyDialogControl_ListBox>(rect, id, items));
}

COCTRLPOnTheFlyDialogControl_ComboBox* COCTRLPOnTheFlyDialog::AddComboBox(int id, const CRect& rect,
                                                                          const CStringArray* items,
                                                                          CString* selection, BOOL editable)
{
    return Append(std::make_unique<COCTRLPOnTheFlyDialogControl_ComboBox>(rect, id, items, selection, editable));
}

COCTRLPOnTheFlyDialogControl_InfoBox* COCTRLPOnTheFlyDialog::AddInfoBoxControl(int id, LPCTSTR title, LPCTSTR text,
                                                                               UINT bitmapId,
                                                                               COLORREF transparentColor,
                                                                               const CRect& rect)
{
    return Append(std::make_unique<COCTRLPOnTheFlyDialogControl_InfoBox>(rect, id, title, text, bitmapId, nullptr,
                                                                         transparentColor));
}

COCTRLPOnTheFlyDialogControl_DatePicker* COCTRLPOnTheFlyDialog::AddDatePicker(int id, LPCTSTR prompt,
                                                                              const CRect& rect, COleDateTime* date)
{
    return Append(std::make_unique<COCTRLPOnTheFlyDialogControl_DatePicker>(rect, id, prompt, date));
}

COCTRLPOnTheFlyDialogControl_BrowseButton* COCTRLPOnTheFlyDialog::AddBrowseButton(
    int id, COCTRLPOnTheFlyDialogControl_EditBox* edit, UINT bitmapId, COLORREF transparentColor, const CRect& rect)
{
    return Append(
        std::make_unique<COCTRLPOnTheFlyDialogControl_BrowseButton>(rect, id, edit, bitmapId, transparentColor));
}

COCTRLPOnTheFlyDialogControl_InfoBox* COCTRLPOnTheFlyDialog::AddInfoBox(int id, LPCTSTR title, LPCTSTR text,
                                                                        UINT bitmapId, COLORREF transparentColor,
                                                                        int height)
{
    if (!GetSafeHwnd())
        return nullptr;
    auto* box = AddInfoBoxControl(id, title, text, bitmapId, transparentColor, CRect(0, 0, 10, height));
    if (box->GetWindow())
        positionManager.Add(box->GetWindow(), OWPCPM_LEFT | OWPCPM_RIGHT | OWPCPM_TOP, 5);
    return box;
}

BOOL COCTRLPOnTheFlyDialog::AddOkCancel(int width, int height, LPCTSTR okCaption, LPCTSTR cancelCaption)
{
    if (!GetSafeHwnd())
        return FALSE;
    auto* cancel = AddButton(IDCANCEL, cancelCaption, CRect(0, 0, width, height));
    auto* ok = AddButton(IDOK, okCaption, CRect(0, 0, width, height));
    if (!cancel->GetWindow() || !ok->GetWindow())
        return FALSE;
    positionManager.Add(cancel->GetWindow(), OWPCPM_RIGHT | OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, 5);
    positionManager.Add(ok->GetWindow(), OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, 5);
    positionManager.Add(ok->GetWindow(), OWPCPM_RIGHT_TO_REF_LEFT | OWPCPM_KEEP_SIZE, 5, cancel->GetWindow());
    return TRUE;
}

COCTRLPOnTheFlyDialogControlBASE* COCTRLPOnTheFlyDialog::FindControl(int id) const
{
    for (const auto& control : controls)
        if (control->id == id)
            return control.get();
    return nullptr;
}

void COCTRLPOnTheFlyDialog::SetTabOrder(const std::vector<CWnd*>& windows)
{
    CWnd* previous = nullptr;
    for (CWnd* window : windows) {
        if (!window || !window->GetSafeHwnd())
            continue;
        if (previous)
            ::SetWindowPos(window->GetSafeHwnd(), previous->GetSafeHwnd(), 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        else
            ::SetWindowPos(window->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = window;
    }
    for (CWnd* window : windows)
        if (window && window->GetSafeHwnd()) {
            window->SetFocus();
            break;
        }
}

void COCTRLPOnTheFlyDialog::ApplyAnchors()
{
    positionManager.Apply(this, true, true);
}

INT_PTR COCTRLPOnTheFlyDialog::DoModal()
{
    if (!GetSafeHwnd())
        return -1;
    ApplyAnchors();
    const HWND self = GetSafeHwnd();
    const int result = RunModalLoop(TRUE);
    if (result == IDOK && IsWindow(self))
        StoreValues();
    return result;
}

void COCTRLPOnTheFlyDialog::OnOK()
{
    resultId = IDOK;
    EndDialog(IDOK);
}

void COCTRLPOnTheFlyDialog::OnCancel()
{
    resultId = IDCANCEL;
    EndDialog(IDCANCEL);
}

void COCTRLPOnTheFlyDialog::RemoveAllControls()
{
    positionManager.RemoveAll();
    controls.clear();
}

void COCTRLPOnTheFlyDialog::StoreValues()
{
    for (auto& control : controls)
        control->StoreValue();
}

BOOL COCTRLPOnTheFlyDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Only clicks (and menu commands) count: an edit's notification carries
    // the id of the browse button beside it.
    if (HIWORD(wParam) == BN_CLICKED && id >= 100 && id <= 1000) {
        const HWND self = GetSafeHwnd();
        for (const auto& control : controls) {
            const bool button = dynamic_cast<COCTRLPOnTheFlyDialogControl_Button*>(control.get()) ||
                                dynamic_cast<COCTRLPOnTheFlyDialogControl_BitmapButton*>(control.get());
            if (button && control->id == id) {
                resultId = id;
                CDialog::OnOK();
                return TRUE;
            }
        }
        for (const auto& control : controls)
            if (dynamic_cast<COCTRLPOnTheFlyDialogControl_BrowseButton*>(control.get()) && control->id == id) {
                const int answer = control->OnCommand();
                if (!IsWindow(self))
                    return TRUE;
                if (answer == -1)
                    EndDialog(IDCANCEL);
                else if (answer == 1)
                    EndDialog(IDOK);
                return TRUE;
            }
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

void COCTRLPOnTheFlyDialog::OnSize(UINT type, int cx, int cy)
{
    if (!type && !cx && !cy)
        return;
    COCTRLPDialog::OnSize(type, cx, cy);
    ApplyAnchors();
}
