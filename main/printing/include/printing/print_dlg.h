// COPPPrintDlg: the modal "Select Printer" dialog. The operator picks a
// printer and may open its set-up; the chosen printer is remembered for the
// rest of the run (one name shared by every instance) and preselected next
// time. After IDOK the name is in m_printerName.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

class COPPPrintDlg : public CDialog {
public:
    static constexpr UINT IDD = 2000;
    static constexpr UINT IDC_PRINT_TO = 2001;
    static constexpr UINT IDC_PRINTERS = 2002;
    static constexpr UINT IDC_SETUP = 2003;

    explicit COPPPrintDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The run's current printer (empty at start).
    static CString& CurrentPrinter();

    CString m_printerName;

    CComboBox& GetPrinters() { return m_printers; }
    CButton& GetSetupButton() { return m_setup; }
    CButton& GetPrintButton() { return m_print; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void OnPrinterChanged();
    void OnSetup();

    CStatic m_printTo;
    CComboBox m_printers;
    CButton m_setup, m_print, m_cancel;
};
