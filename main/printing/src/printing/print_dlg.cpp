/*
 * Lets the user choose a printer and remembers the choice for the next dialog. The choice lives in
 * one static string shared by all instances: selecting in the list writes it, setup acts on it,
 * and OnOK copies it to m_printerName.
 */
#include "printing/print_dlg.h"

#include <QFont>
#include <QWidget>

#include "printing/printer_list.h"
#include "printing/printer_setup_manager.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

COPPPrintDlg::COPPPrintDlg(CWnd* parent) : CDialog(IDD, parent) { SetTemplateCaption("Select Printer"); }

// As OnPrinterChanged writes here at once, a new selection is kept even when the dialog is then
// cancelled.
CString& COPPPrintDlg::CurrentPrinter()
{
    static CString name;
    return name;
}

void COPPPrintDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    m_printTo.Create("Print to:", WS_CHILD | WS_VISIBLE, r, this, IDC_PRINT_TO);
    m_printers.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, r, this, IDC_PRINTERS);
    m_setup.Create("Setup Printer ...", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, IDC_SETUP);
    m_print.Create("Print", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_printTo, 0, 0);
    layout.Add(&m_printers, 0, 1);
    layout.AddButtonRow(1, {&m_setup, &m_print, &m_cancel});
    MapControl(CBN_SELCHANGE, IDC_PRINTERS, [this] { OnPrinterChanged(); });
    MapCommand(IDC_SETUP, [this] { OnSetup(); });
}

BOOL COPPPrintDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    if (QWidget* label = m_printTo.GetWidget()) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        label->setStyleSheet("color: rgb(0, 0, 128);");
    }
    OPPPrinterList().FillComboBox(&m_printers, CurrentPrinter().GetString());
    // Without an earlier choice, take the printer the list now shows, so that Print works without
    // touching the list.
    if (CurrentPrinter().IsEmpty())
        OnPrinterChanged();
    return TRUE;
}

void COPPPrintDlg::OnPrinterChanged()
{
    const int item = m_printers.GetCurSel();
    if (item < 0)
        return;
    // The item data holds the index in the printer list, which need not equal the row in the combo
    // box.
    CurrentPrinter() = OPPPrinterList().GetPrinterName(static_cast<int>(m_printers.GetItemData(item)));
}

void COPPPrintDlg::OnSetup()
{
    if (!CurrentPrinter().IsEmpty())
        OPPPrinterSetupManager().SetupPrinter(CurrentPrinter().GetString(), this);
}

void COPPPrintDlg::OnOK()
{
    // Returning without EndDialog keeps the dialog open, so IDOK implies a printer name that is
    // not empty.
    if (CurrentPrinter().IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("No Printer Selected").GetString(), "%s",
                             OSPTranslate("You must select a printer before continuing.").GetString());
        return;
    }
    m_printerName = CurrentPrinter();
    EndDialog(IDOK);
}
