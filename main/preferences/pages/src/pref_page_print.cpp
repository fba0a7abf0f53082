/*
 * Extends a table-driven check box page with two drop-down lists for printer types and barcode
 * layout. The check boxes are bound to configuration fields through the constructor's table, while
 * the lists are created, filled and stored by hand here. Setup turns the stored values into list
 * positions and saving turns positions back into values, so both directions must agree on the
 * order of the entries.
 */
#include "preferences/pages/pref_page_print.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

namespace {
// Bit values: they are combined with OR, so 3 stands for both kinds.
constexpr int32_t kWindowsPrinters = 1;
constexpr int32_t kDicomPrinters = 2;
}  // namespace

CPrefPagePrint::CPrefPagePrint()
    : CPreferenceCheckBoxPage(IDD, "CPrefPagePrint", "Printing Options",
                              {
                                  {IDC_MASK_IDS, "Mask patient ID numbers", &F::m_printMaskPatientIds},
                                  {IDC_SEPARATE_PAGE, "Print image information on a separate page",
                                   &F::m_printInformationOnSeparatePage},
                                  {IDC_FIT_FONT, "Adjust text font size to fit on page", &F::m_printAdjustFontToFit},
                                  {IDC_CENTER_MARKS, "Print page center marks", &F::m_printCentreMarks, TRUE},
                                  {IDC_PRINT_BARCODES, "Print barcodes", &F::m_printBarcodes},
                              })
{
}

void CPrefPagePrint::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    // Vertical offset for the added controls; the label and second list sit 20 and 18 units below
    // it.
    const int top = CheckBoxesHeight();
    constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    m_barcodeKind.Create(kList, Units(18, top, 160, 80), this, IDC_BARCODE_KIND);
    m_printerTypesLabel.Create("Support the following printer types:", WS_CHILD | WS_VISIBLE,
                               Units(7, top + 20, 150, 10), this, IDC_PRINTER_TYPES_LABEL);
    m_printerTypes.Create(kList, Units(160, top + 18, 160, 80), this, IDC_PRINTER_TYPES);
}

BOOL CPrefPagePrint::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleBoldStatic(&m_printerTypesLabel, FALSE, TRUE);
    MarkRequiredStatic(&m_printerTypesLabel);
    // Without CBS_SORT the lists keep insertion order, so reordering these strings would change
    // what each saved index means.
    for (const char* item : {"Window's Printers", "DICOM Printers", "Window's and DICOM Printers"})
        m_printerTypes.AddString(OSPTranslate(item));
    for (const char* item : {"Print 2D barcode", "Print 1D barcode vertically", "Print 1D barcode horizontally"})
        m_barcodeKind.AddString(OSPTranslate(item));
    const CProgramConfigurationFields& store = theConfiguration;
    const int32_t types = store.m_supportedPrinterTypes;
    // A stored 3 selects entry 2 and 2 selects entry 1; anything else, including 0, shows entry 0.
    m_printerTypes.SetCurSel(types == (kWindowsPrinters | kDicomPrinters) ? 2 : types == kDicomPrinters ? 1 : 0);
    // The first flag wins: with both flags set, the 2D entry is shown and the direction stays
    // hidden.
    m_barcodeKind.SetCurSel(store.m_printFirstRadioChoice ? 0 : store.m_printPageOption ? 1 : 2);
    return TRUE;
}

BOOL CPrefPagePrint::SaveOptions()
{
    // With no window there are no selections to read, so the stored settings stay untouched and
    // the call still succeeds.
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    const int types = m_printerTypes.GetCurSel();
    const int barcode = m_barcodeKind.GetCurSel();
    theConfiguration.Change([&](F& fields) {
        fields.m_supportedPrinterTypes = types == 2 ? kWindowsPrinters | kDicomPrinters
                                   : types == 1 ? kDicomPrinters
                                                : kWindowsPrinters;
        // The 2D choice leaves the direction of the 1D barcode as it was.
        fields.m_printFirstRadioChoice = barcode == 0 ? 1 : 0;
        if (barcode != 0)
            fields.m_printPageOption = barcode == 1 ? 1 : 0;
    });
    return TRUE;
}
