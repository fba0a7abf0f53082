// CEdit: single-line or (ES_MULTILINE) multi-line text. Every change of the
// text, by the user or by SetWindowText, sends EN_CHANGE to the parent;
// gaining and losing the focus send EN_SETFOCUS and EN_KILLFOCUS.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

class CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetLimitText(UINT maxChars);
    UINT GetLimitText() const;
    void LimitText(int maxChars = 0) { SetLimitText(static_cast<UINT>(maxChars)); }
    // Character positions (UTF-8 text counted in characters, as Qt does).
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
    void Clear();
    // EM_SETREADONLY as SetReadOnly.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
};
