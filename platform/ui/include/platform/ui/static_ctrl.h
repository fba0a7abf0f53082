// CStatic: a text label.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

class CStatic : public CWnd {
public:
    BOOL Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
protected:
    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
};
