// What the two DICOM print dialogs share: the patient banner, the DICOM
// printer chosen from the program's printer list, the dialog's own working
// copy of that printer (which Setup Printer edits and every print of the
// dialog uses; the list itself is never changed here), its configuration
// text, and Print and Cancel.
#pragma once

#include "Ko/DicomDataset.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/information_box.h"
#include "controls/two_string_combo_box.h"
#include "dicom_client/print_server_entry.h"

class CKoDicomLogging;

class CPrintDicomDialogBase : public COCTRLPDialog {
public:
    static constexpr UINT IDC_BANNER = 1571;
    static constexpr UINT IDC_PRINTER_TITLE = 1222;
    static constexpr UINT IDC_PRINTER = 1225;
    static constexpr UINT IDC_SETUP_PRINTER = 1228;
    static constexpr UINT IDC_CONFIGURATION = 1475;
    static constexpr const char* kNoPrintersEntry = "<No Printers Defined>";

    CPrintDicomDialogBase(UINT templateId, CWnd* parent);

    void FillDicomPrinters();
    void OnPrinterChanged();
    void ShowPrinterConfiguration();
    void OnSetupPrinter();
    // The configuration text of a printer definition.
    static CString FormatPrinterConfiguration(const CKoDicomPrintServerEntry& printer);

    COCTRLPInformationBox m_banner;
    COCTRLPColorStatic m_printerTitle, m_configuration;
    COCTRLP2StringComboBox m_printer;
    COCTRLPButtonWithHelp m_setupPrinter, m_print, m_cancel;
    // Inside the program's printer list, or null.
    const CKoDicomPrintServerEntry* m_selectedPrinter = nullptr;
    CKoDicomPrintServerEntry m_workingPrinter;
    // The DICOM communication log; the program's unless a caller sets one.
    CKoDicomLogging* m_log = nullptr;

protected:
    void CreateSharedControls(int left, int right);
    void StyleSharedControls();
    // Banner on top, Print and Cancel at the lower right, the printer and the
    // configuration text right of the left quarter, which is returned (from
    // below the banner to above the buttons). The rows above the printer are
    // the derived dialog's.
    CRect LayOutShared(int extraRowsHeight);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // TRUE, after the no-printer warning, when no printer is chosen; else
    // the printer becomes the remembered one.
    BOOL WarnWithoutPrinter();
    // One film of the dataset with the working copy: 1 on success, 0 when
    // the print job came out empty, else the print service's result with
    // the reason in OSPLastError.
    int PrintDatasetFilm(const Ko::Dicom::Dataset& image);
};
