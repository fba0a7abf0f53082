// CAutoMatchEdit: a patient ID or name field that offers the matching
// patients of the local patient database while the operator types. Once the
// text has the configured number of characters the page's shared pop-up
// (auto_match_dlg.h) opens under the field after a short pause and follows
// every change; Up and Down move through it, Enter or a click chooses a line
// (message 1061 to the owner), Escape, an empty text, no match or the focus
// leaving close it. Enter with nothing chosen posts 1063 to the owner.
#pragma once

#include "controls/cue_edit.h"
#include "utility_ui/window_timer.h"

class CAutoMatchDlg;
class CAutoMatchResults;

class CAutoMatchEdit : public COCTRLPEdit {
public:
    // Field kinds: each has its own enable setting; 1 and 17 are ID fields,
    // every other kind a name field.
    static constexpr int kQueryId = 1;
    static constexpr int kQueryLastName = 2;
    static constexpr int kQueryFirstName = 4;
    static constexpr int kWorklistId = 17;
    static constexpr int kWorklistLastName = 18;
    static constexpr int kWorklistFirstName = 20;
    static constexpr UINT kPopupDelay = 250;

    CAutoMatchEdit();
    ~CAutoMatchEdit() override;

    // The field kind, the page that receives the messages, and its pop-up,
    // which must outlive the edit's window.
    // The results are the program's list unless another is given.
    void SetAutoMatch(int fieldKind, CWnd* owner, CAutoMatchDlg* popup, CAutoMatchResults* results = nullptr);

    void OpenPopup();
    void FillPopup();
    void PositionPopup();
    void HidePopup();

    BOOL IsIdField() const { return fieldKind == kQueryId || fieldKind == kWorklistId; }
    // FALSE when the field kind's setting turns auto-match off.
    BOOL IsKindEnabled() const;
    const COSPTimer& GetTimer() const { return m_timer; }

    int fieldKind = 0;
    CWnd* owner = nullptr;
    CAutoMatchDlg* popup = nullptr;
    // Cleared: the edit behaves as a plain edit (a page filling it in).
    BOOL active = TRUE;
    BOOL columnsBuilt = FALSE;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Enter and Esc are the edit's own keys while it matches: it asks for
    // every key (WM_GETDLGCODE) and takes them before the field page, a
    // child dialog, which would otherwise keep them from it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    void OnTextChanged();
    void BuildColumns();
    void RestoreFocus();
    CAutoMatchResults& Results() const;

    CAutoMatchResults* m_results = nullptr;
    COSPTimer m_timer;
};
