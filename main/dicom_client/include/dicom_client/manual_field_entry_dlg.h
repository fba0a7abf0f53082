// The field editors: small dialogs that each write one element of a dataset,
// with a control chosen by the element's kind (date, time, date and time,
// numbers, text). The opener sets the title, the note, the element and the
// screen position of the editor's top-left corner; OK means the element was
// written. A value the element refuses keeps the editor open with a message.
#pragma once

#include "Ko/DicomDataset.h"
#include "controls/dialog_base.h"
#include "platform/ui/button.h"
#include "platform/ui/date_time_ctrl.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

class CManualFieldEntryDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDC_TITLE = 1021;
    static constexpr UINT IDC_NOTE = 1020;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_title;
    CString m_note;
    Ko::Dicom::Element m_element;
    CPoint m_position;

    CButton m_ok, m_cancel;

protected:
    CManualFieldEntryDlg(UINT templateId, CWnd* parent);
    void CreateControls() override;
    void PlaceWindow() override;
    // The editor's own controls in the layout's row.
    virtual void CreateEditor(CDialogLayout& layout, int row) = 0;
    virtual void Load() = 0;
    virtual BOOL Store() = 0;
    virtual const char* FailureText() const = 0;

private:
    CStatic m_heading, m_noteText;
};

class CManualFieldEntry_DateDlg : public CManualFieldEntryDlg {
public:
    static constexpr UINT IDD = 13004;
    explicit CManualFieldEntry_DateDlg(CWnd* parent = nullptr);
    CDateTimeCtrl m_date;

protected:
    void CreateEditor(CDialogLayout& layout, int row) override;
    void Load() override;
    BOOL Store() override;
    const char* FailureText() const override;
};

class CManualFieldEntry_TimeDlg : public CManualFieldEntryDlg {
public:
    static constexpr UINT IDD = 13005;
    explicit CManualFieldEntry_TimeDlg(CWnd* parent = nullptr);
    CDateTimeCtrl m_time;

protected:
    void CreateEditor(CDialogLayout& layout, int row) override;
    void Load() override;
    BOOL Store() override;
    const char* FailureText() const override;
};

class CManualFieldEntry_DateTimeDlg : public CManualFieldEntryDlg {
public:
    static constexpr UINT IDD = 13006;
    explicit CManualFieldEntry_DateTimeDlg(CWnd* parent = nullptr);
    CDateTimeCtrl m_date, m_time;

protected:
    void CreateEditor(CDialogLayout& layout, int row) override;
    void Load() override;
    BOOL Store() override;
    const char* FailureText() const override;
};

class CManualFieldEntry_NumberDlg : public CManualFieldEntryDlg {
public:
    static constexpr UINT IDD = 13007;
    explicit CManualFieldEntry_NumberDlg(CWnd* parent = nullptr);
    CEdit m_edit;

protected:
    void CreateEditor(CDialogLayout& layout, int row) override;
    void Load() override;
    BOOL Store() override;
    const char* FailureText() const override;
};

class CManualFieldEntry_TextDlg : public CManualFieldEntryDlg {
public:
    static constexpr UINT IDD = 169;
    explicit CManualFieldEntry_TextDlg(CWnd* parent = nullptr);
    CEdit m_edit;

protected:
    void CreateEditor(CDialogLayout& layout, int row) override;
    void Load() override;
    BOOL Store() override;
    const char* FailureText() const override;
};
