// The control descriptions of the run-time dialogs: one small object per
// control, which makes the control's windows in a dialog, owns them, and
// after OK copies the control's value to the caller's variable.
#pragma once

#include <memory>

#include "controls/bitmap_button.h"
#include "controls/color_static.h"
#include "controls/cue_edit.h"
#include "controls/information_box.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/list_box.h"

class CDialog;

// The element of the check-box list: state 1 is checked.
struct tagOCTRLPOnTheFlyDialogOptionListEntry {
    int state = 0;
    CString text;
};

// The id of the labels of edits and date pickers.
inline constexpr UINT kOnTheFlyLabelId = 1004;

class COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControlBASE(const CRect& rect, int id) : rect(rect), id(id) {}
    virtual ~COCTRLPOnTheFlyDialogControlBASE() = default;
    COCTRLPOnTheFlyDialogControlBASE(const COCTRLPOnTheFlyDialogControlBASE&) = delete;
    COCTRLPOnTheFlyDialogControlBASE& operator=(const COCTRLPOnTheFlyDialogControlBASE&) = delete;

    virtual CRect GetRect() const { return rect; }
    // Makes the windows in the dialog; FALSE when one cannot be made.
    virtual BOOL Create(CDialog* dialog) = 0;
    // A command with the description's id: -1 ends the dialog with Cancel,
    // 1 with OK, 0 does nothing.
    virtual int OnCommand() { return 0; }
    // Copies the control's value to the caller's variable (after OK).
    virtual void StoreValue() {}
    // The control window (the entry of a labelled row); null before Create.
    virtual CWnd* GetWindow() const = 0;

    CRect rect;  // client coordinates of the dialog
    int id;
};

class COCTRLPOnTheFlyDialogControl_Button : public COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControl_Button(const CRect& rect, int id, LPCTSTR caption);
    BOOL Create(CDialog* dialog) override;
    CWnd* GetWindow() const override { return window.get(); }
    CString caption;
    std::unique_ptr<CButton> window;
};

class COCTRLPOnTheFlyDialogControl_BitmapButton : public COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControl_BitmapButton(const CRect& rect, int id, LPCTSTR caption, UINT bitmapId,
                                              COLORREF transparentColor);
    BOOL Create(CDialog* dialog) override;
    CWnd* GetWindow() const override { return window.get(); }
    CString caption;
    std::unique_ptr<COCTRLPBitmapButton> window;
    UINT bitmapId = 0;
    COLORREF transparentColor = OSP_NO_COLOR;
};

class COCTRLPOnTheFlyDialogControl_CheckBox : public COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControl_CheckBox(const CRect& rect, int id, LPCTSTR caption, int state);
    BOOL Create(CDialog* dialog) override;
    void StoreValue() override;
    CWnd* GetWindow() const override { return window.get(); }
    CString caption;
    std::unique_ptr<CButton> window;
    int state = 0;
};

class COCTRLPOnTheFlyDialogControl_InfoBox : public COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControl_InfoBox(const CRect& rect, int id, LPCTSTR title, LPCTSTR text, UINT bitmapId,
                                         LPCTSTR bitmapName, COLORREF transparentColor);
    BOOL Create(CDialog* dialog) override;
    CWnd* GetWindow() const override { return window.get(); }
    CString caption;  // the title
    std::unique_ptr<COCTRLPInformationBox> window;
    CString text;
    UINT bitmapId = 0;
    CString bitmapName;
    COLORREF transparentColor = OSP_NO_COLOR;
};

class COCTRLPOnTheFlyDialogControl_EditBox : public COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControl_EditBox(const CRect& rect, int id, LPCTSTR prompt, LPCTSTR cueText, CString* result,
                                         BOOL multiLine, BOOL password);
    BOOL Create(CDialog* dialog) override;
    void StoreValue() override;
    CWnd* GetWindow() const override { return window.get(); }
    CString prompt;
    CString cueText;
    std::unique_ptr<COCTRLPEdit> window;
    std::unique_ptr<COCTRLPColorStatic> label;
    CString* result = nullptr;
    BOOL multiLine = FALSE;
    BOOL password = FALSE;
};

class COCTRLPOnTheFlyDialogControl_ListBox : public COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControl_ListBox(const CRect& rect, int id, const CStringArray* items);
    BOOL Create(CDialog* dialog) override;
    CWnd* GetWindow() const override { return window.get(); }
    std::unique_ptr<CListBox> window;
    const CStringArray* items = nullptr;  // borrowed
};

class COCTRLPOnTheFlyDialogControl_ComboBox : public COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControl_ComboBox(const CRect& rect, int id, const CStringArray* items, CString* selection,
                                          BOOL editable);
    BOOL Create(CDialog* dialog) override;
    void StoreValue() override;
    CWnd* GetWindow() const override { return window.get(); }
    std::unique_ptr<CComboBox> window;
    const CStringArray* items = nullptr;  // borrowed
    CString* selection = nullptr;
    BOOL editable = FALSE;
};

class COCTRLPOnTheFlyDialogControl_DatePicker : public COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControl_DatePicker(const CRect& rect, int id, LPCTSTR prompt, COleDateTime* date);
    BOOL Create(CDialog* dialog) override;
    void StoreValue() override;
    CWnd* GetWindow() const override { return window.get(); }
    CString prompt;
    std::unique_ptr<CDateTimeCtrl> window;
    std::unique_ptr<COCTRLPColorStatic> label;
    COleDateTime* date = nullptr;
};

class COCTRLPOnTheFlyDialogControl_BrowseButton : public COCTRLPOnTheFlyDialogControlBASE {
public:
    COCTRLPOnTheFlyDialogControl_BrowseButton(const CRect& rect, int id, COCTRLPOnTheFlyDialogControl_EditBox* edit,
                                              UINT bitmapId, COLORREF transparentColor);
    BOOL Create(CDialog* dialog) override;
    // Lets the user pick a folder starting at the edit's text; a chosen
    // folder replaces the text, a cancelled pick leaves it. Always 0.
    int OnCommand() override;
    CWnd* GetWindow() const override { return window.get(); }
    std::unique_ptr<COCTRLPBitmapButton> window;
    COCTRLPOnTheFlyDialogControl_EditBox* edit = nullptr;  // not owned
    UINT bitmapId = 0;
    COLORREF transparentColor = OSP_NO_COLOR;
};
