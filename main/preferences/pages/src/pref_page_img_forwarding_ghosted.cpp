#include "preferences/pages/pref_page_img_forwarding_ghosted.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "preferences/pages/pref_page_img_forwarding.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CPrefPageImgForwarding_Ghosted::CPrefPageImgForwarding_Ghosted() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImgForwarding_Ghosted";
}

CPrefPageImgForwarding_Ghosted::~CPrefPageImgForwarding_Ghosted() = default;

void CPrefPageImgForwarding_Ghosted::CreateControls()
{
    const CRect size = qm::controls::DialogUnits(*this, 0, 0, 330, 34);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    const CRect ghosted = qm::controls::DialogUnits(*this, 7, 4, 316, 12);
    const CRect retaken = qm::controls::DialogUnits(*this, 7, 18, 316, 12);
    m_preventGhosted.Create("When forwarding images, prevent Ghosted images from being forwarded*", kCheckBox, ghosted,
                            this, IDC_PREVENT_GHOSTED);
    m_preventRetaken.Create("When forwarding images, prevent Retaken images from being forwarded*", kCheckBox, retaken,
                            this, IDC_PREVENT_RETAKEN);
}

BOOL CPrefPageImgForwarding_Ghosted::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_preventGhosted);
    StyleCheckBox(&m_preventRetaken);
    m_preventGhosted.SetCheck(theConfiguration.m_preventForwardingGhosted ? 1 : 0);
    m_preventRetaken.SetCheck(theConfiguration.m_preventForwardingRetaken ? 1 : 0);
    Refresh();
    return TRUE;
}

BOOL CPrefPageImgForwarding_Ghosted::Refresh()
{
    if (m_preventGhosted.GetSafeHwnd())
        m_preventGhosted.EnableWindow(IsImageForwardingSelected(this));
    return TRUE;
}

BOOL CPrefPageImgForwarding_Ghosted::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_preventForwardingGhosted = m_preventGhosted.GetCheck() ? 1 : 0;
        fields.m_preventForwardingRetaken = m_preventRetaken.GetCheck() ? 1 : 0;
    });
    return TRUE;
}

void CPrefPageImgForwarding_Ghosted::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Image Forwarding Ghosted Images"), "");
}
