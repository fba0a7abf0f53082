// CComboBoxEx: the extended combo box ("ComboBoxEx32"), a combo box whose
// items other binaries insert by CBEM_INSERTITEMW with UTF-16 texts
// (platform/common_control_messages.h); it answers the CB_ messages of
// CComboBox too. Item images are not drawn.
#pragma once

#include "platform/ui/combo_box.h"

class CComboBoxEx : public CComboBox {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
