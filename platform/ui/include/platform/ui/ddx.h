// Dialog data exchange: DoDataExchange moves values between a dialog's
// members and its controls in the direction m_bSaveAndValidate says.
#pragma once

#include "platform/ui/wnd.h"

class CDataExchange {
public:
    // Thrown by Fail: UpdateData catches it and reports FALSE.
    struct Failure {};

    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    // The control with that id; a missing control fails the exchange.
    CWnd* PrepareCtrl(int id);
    // Gives the last prepared control the focus and ends the exchange.
    [[noreturn]] void Fail();

    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
    int m_idLastControl = 0;
};

// Binds a member control: the member must be the dialog's control with that
// id (controls are made in code with their ids, not taken from a template).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Window text as text or number; a text that is not a number fails on save.
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
// Check box state (BST_UNCHECKED/CHECKED/INDETERMINATE).
void DDX_Check(CDataExchange* dx, int id, int& value);
// Index of the checked button in the radio group starting at id (-1 none).
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
// Validation on save: out of range or too long fails the exchange.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);
