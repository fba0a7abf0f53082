/*
 * Offers the barcode settings as check boxes and a field for trying out a scanner. A scan arrives
 * as typed characters: OnCommand restarts a timer at each change, and OnTimer runs RunScanTest
 * once the input has paused for kScanPause. The test looks for a reader that recognises the text
 * and shows its description of the data. DestroyWindow stops the timer, so a pending test does not
 * outlive the window.
 */
#include "preferences/pages/pref_page_data_entry_scanning.h"

#include "capture/bcdll_manager.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "preferences/scanned_barcode_text.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

// The \x escapes are the UTF-8 bytes of curly quotation marks. A hex escape takes in every hex
// digit that follows, so "\x9COther" works because O is not one; a word starting with A to F would
// need the literal split after the escape.
CPrefPageDataEntry_Scanning::CPrefPageDataEntry_Scanning()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageDataEntry_Scanning", "Barcode Scanning",
          {
              {IDC_ENABLE, "Enable bar code scanned data processing", &F::m_enableBarcodeScanning},
              {IDC_PROCEED_IMMEDIATELY, "Immediately proceed with scanned data", &F::m_proceedImmediatelyWithScan},
              {IDC_IDS_ONLY, "Only use ID numbers from scanned data", &F::m_onlyScannedIdNumbers},
              {IDC_OTHER_ID_AS_PRIMARY,
               "Use \xE2\x80\x9COther ID\xE2\x80\x9D number instead of \xE2\x80\x9CPrimary ID\xE2\x80\x9D number as "
               "the Primary ID in scanned data (e.g. DOD badges)",
               &F::m_useOtherIdFromScan, TRUE, TRUE},
              {IDC_UNUSED_ID_AS_OTHER, "Use the unused ID number as the patient's Other ID", &F::m_scannedOtherId,
               TRUE},
          })
{
}

CPrefPageDataEntry_Scanning::~CPrefPageDataEntry_Scanning() = default;

void CPrefPageDataEntry_Scanning::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    const int top = CheckBoxesHeight() + 2;
    m_testHeading.Create("Barcode Scanning Test", WS_CHILD | WS_VISIBLE, Units(7, top, 316, 10), this,
                         IDC_TEST_HEADING);
    m_testField.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, Units(7, top + 12, 316, 13),
                       this, IDC_TEST_FIELD);
    m_testResult.Create("Scan a barcode to test if it is a recognized format", WS_CHILD | WS_VISIBLE,
                        Units(7, top + 28, 316, 30), this, IDC_TEST_RESULT);
}

BOOL CPrefPageDataEntry_Scanning::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleBoldStatic(&m_testHeading, FALSE, TRUE);
    StyleNormalStatic(&m_testResult, FALSE, FALSE);
    m_testResult.SetTextNow(OSPTranslate("Scan a barcode to test if it is a recognized format"));
    return TRUE;
}

BOOL CPrefPageDataEntry_Scanning::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_TEST_FIELD && HIWORD(wParam) == EN_CHANGE) {
        // Each character starts the pause again; the test runs once per scan.
        m_scanTimer.Stop();
        m_scanTimer.Start(this, kScanPause);
        // The previous verdict is removed at once, so it is not taken for the result of the scan
        // still coming in.
        m_testResult.SetTextNow("");
        return TRUE;
    }
    return CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
}

void CPrefPageDataEntry_Scanning::OnTimer(UINT_PTR id)
{
    if (m_scanTimer.IsTimerID(id)) {
        // Stopping first makes this a single run for each pause, even if the test takes longer
        // than the timer's interval.
        m_scanTimer.Stop();
        RunScanTest();
    }
    CPreferenceCheckBoxPage::OnTimer(id);
}

void CPrefPageDataEntry_Scanning::RunScanTest()
{
    CString text;
    m_testField.GetWindowText(text);
    CString result;
    qm::capture::CBCDLLObject* reader = qm::capture::GetBCDLLManager().FindScannerForData(text);
    // No reader gives "<Unknown>". A reader that is found but cannot extract the data leaves the
    // result empty, so the label goes blank.
    if (!reader) {
        result = OSPTranslate("<Unknown>");
    } else {
        BCDLLScannedData record{};
        if (reader->GetData(text, record)) {
            result = qm::preferences::DescribeScannedBarcode(reader->GetDescription(), record);
            // The next scan replaces this one.
            m_testField.SetSel(0, -1);
        }
    }
    m_testResult.SetTextNow(result);
    m_testResult.Invalidate();
}

BOOL CPrefPageDataEntry_Scanning::DestroyWindow()
{
    // The timer was started on this window, so it is stopped while the window still exists.
    m_scanTimer.Stop();
    return CPreferenceCheckBoxPage::DestroyWindow();
}
