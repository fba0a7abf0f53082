// What the two Windows print dialogs share: the patient banner, the printer
// (remembered per dialog kind) with its set-up, the digital signature, the
// free message and Print and Cancel; the printer context made for the
// chosen printer with the settings its set-up chose.
#pragma once

#include <cstdint>

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/cue_edit.h"
#include "controls/dialog_base.h"
#include "controls/information_box.h"
#include "controls/object_combo_box.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dc.h"

namespace Ko::Dicom {
class Dataset;
}

class CPrintDialogBase : public COCTRLPDialog {
public:
    static constexpr UINT IDC_BANNER = 1571;
    static constexpr UINT IDC_PRINTER_TITLE = 1222;
    static constexpr UINT IDC_PRINTER = 1225;
    static constexpr UINT IDC_SETUP_PRINTER = 1228;
    static constexpr UINT IDC_SIGNATURE_TITLE = 1180;
    static constexpr UINT IDC_SIGNATURE = 1353;
    static constexpr UINT IDC_MESSAGE_TITLE = 1230;
    static constexpr UINT IDC_MESSAGE = 1232;
    // The print job's name in the spooler.
    static constexpr const char* kDocumentName = "QuillmossKRM";

    CPrintDialogBase(UINT templateId, CWnd* parent, BOOL multiple);

    void OnPrinterChanged();
    void OnSetupPrinter();
    void FillSignatures();
    void StoreSignatureChoice();
    // The remembered printer of this dialog's kind.
    CString GetPrinterName() const;
    // FALSE with the "Print Error" warning shown when no context can be made.
    BOOL CreatePrinterContext(CDC& dc);
    CString GetMessageText() const;
    // Which part of an image printed at real size stays visible when it does
    // not fit: its right side, vertically centred, for a cephalometric image
    // when the operator chose to right justify cephalometric printouts, else
    // its middle.
    static uint32_t ImageAlignment(const Ko::Dicom::Dataset* record);
    static constexpr uint32_t kRightAligned = 0x22;
    static constexpr uint32_t kCentred = 0x24;

    COCTRLPInformationBox m_banner;
    COCTRLPColorStatic m_printerTitle, m_signatureTitle, m_messageTitle;
    CComboBox m_printer;
    COCTRLPButtonWithHelp m_setupPrinter, m_print, m_cancel;
    COCTRLPComboBox m_signature;
    COCTRLPEdit m_message;

protected:
    // The shared controls at their first places; the derived dialog adds its own.
    void CreateSharedControls(int left, int right);
    void StyleSharedControls();
    // The shared layout: banner on top, Print and Cancel at the lower right,
    // the titles, lists and message right of the left quarter, which is
    // returned (from below the banner to above the buttons).
    CRect LayOutShared(int extraRowsHeight);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    BOOL m_multiple;
};
