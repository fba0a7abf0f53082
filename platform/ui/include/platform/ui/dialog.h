// CDialog: modal and modeless dialogs. There are no dialog templates: a
// dialog makes its controls in code in CreateControls (with the control ids
// a template would have given) and places them with a CDialogLayout.
#pragma once

#include "platform/ui/wnd.h"

class CDataExchange;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog with its own event loop until EndDialog; the result is
    // EndDialog's value, -1 when the dialog could not be made. The owner is
    // disabled meanwhile (application-modal).
    virtual INT_PTR DoModal();
    // Makes a modeless dialog and shows it; FALSE on failure.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Ends a modal run with the result (the window closes when DoModal
    // returns); hides a modeless dialog and ends its RunModalLoop.
    void EndDialog(int result);
    // A modal run of a dialog that already exists as a modeless window (the
    // CWnd modal loop): messages are handled until EndModalLoop, EndDialog or
    // the window's destruction, and the result given there comes back (-1
    // when the window went without one, or when the dialog is already in a
    // run). MLF_SHOWONIDLE shows a hidden dialog when the run starts. Nothing
    // is disabled here: a caller that wants other windows disabled for the
    // run does that itself.
    virtual int RunModalLoop(DWORD flags = 0);
    // Ends RunModalLoop with the result; the window stays as it is.
    virtual void EndModalLoop(int result);
    // TRUE while a modal run of this dialog is going on.
    BOOL ContinueModal() const { return m_loop != nullptr; }
    // TRUE once EndDialog or EndModalLoop gave the current run its result.
    BOOL HasEnded() const { return m_ended; }
    UINT GetTemplateId() const { return m_templateId; }
    BOOL IsModal() const { return m_modal; }

    // WM_INITDIALOG: the default exchanges data into the controls
    // (UpdateData(FALSE)). TRUE lets the first control take the focus.
    virtual BOOL OnInitDialog();
    // IDOK: UpdateData(TRUE), then EndDialog(IDOK) unless validation failed.
    virtual void OnOK();
    // IDCANCEL, Esc and the close box: EndDialog(IDCANCEL).
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    // Runs DoDataExchange; saveAndValidate TRUE reads the controls into the
    // members. FALSE when a DDV check failed (the failing control has the focus).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Dialog units to pixels with the dialog's font (the application font
    // until WM_SETFONT gives another): a horizontal unit is a quarter of the
    // font's average character width, a vertical one an eighth of its height.
    void MapDialogRect(LPRECT rect) const;
    // The font's average character width and height (LOWORD, HIWORD).
    DWORD GetDialogBaseUnits() const;

    // The button Enter presses: IDOK unless set.
    void SetDefID(UINT id) { m_defaultId = id; }
    DWORD GetDefID() const { return m_defaultId; }
    // Caption and frame of the dialog before it is made (templates gave them).
    void SetTemplateCaption(LPCTSTR caption) { m_caption = caption ? caption : ""; }
    void SetTemplateStyle(DWORD style) { m_templateStyle = style; }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    // A child dialog (WS_CHILD without DS_CONTROL, hosted in another window)
    // keeps Enter and Esc to itself: they press no button, neither its own
    // nor its host's, so typing in it closes nothing.
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

protected:
    // Makes the dialog's controls as children of this window; called after
    // the window exists and before OnInitDialog.
    virtual void CreateControls();
    // Places the new window after WM_INITDIALOG: the default centres it on
    // its parent (its owner) when it has one.
    virtual void PlaceWindow();
    // Makes the window, its controls (CreateControls) and runs WM_INITDIALOG.
    BOOL MakeWindow(CWnd* parent, bool modal);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    UINT m_templateId;
    CWnd* m_parentForModal;
    CString m_caption;
    DWORD m_templateStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    UINT m_defaultId = IDOK;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = -1;
    void* m_loop = nullptr;  // the modal run's QEventLoop
};

// Places a dialog's controls on a grid (over Qt layouts) so that they keep
// their places as the dialog resizes. Installed on the window given.
class CDialogLayout {
public:
    explicit CDialogLayout(CWnd* container, int margin = 11, int spacing = 6);
    // A control in a grid cell (spans optional).
    void Add(CWnd* control, int row, int column, int rowSpan = 1, int columnSpan = 1);
    // A row of buttons, right-aligned, across the whole grid.
    void AddButtonRow(int row, std::initializer_list<CWnd*> buttons);
    void SetColumnStretch(int column, int stretch);
    void SetRowStretch(int row, int stretch);

private:
    void* m_grid;  // QGridLayout
};
