#include "preferences/pages/pref_page_advanced_about.h"

#include "controls/dialog_units.h"
#include "utility/string_functions_build.h"
#include "utility/translator.h"
#include "utility/version_info.h"
#include "utility_ui/window_translation.h"

CPrefPageAdvanced_About::CPrefPageAdvanced_About() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageAdvanced_About";
}

CPrefPageAdvanced_About::~CPrefPageAdvanced_About() = default;

void CPrefPageAdvanced_About::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 356);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    // As wide as the other pages, so that the list needs no sideways scrolling.
    m_information.Create("", WS_CHILD | WS_VISIBLE, units(4, 3, 322, 350), this, IDC_INFORMATION);
}

CString CPrefPageAdvanced_About::BuildInformation()
{
    CString text;
    OSPAppendFormatWithSeparator(text, "\n\n", "QuillmossKRM %s", OSPGetApplicationVersionText().GetString());
    // The product blocks this program has no text for (maker, device
    // identifier, notices) are left out rather than shown empty.
    // The translated heading is filled by replacement, never used as a
    // format: a phrase file is no place to take conversions from.
    CString warnings = OSPTranslate("Warnings\n%s");
    warnings.Replace("%s", OSPTranslate("Warnings: This software is strictly prohibited for use with mammography or "
                                        "digital breast tomography imaging"));
    OSPAppendFormatWithSeparator(text, "\n\n", "%s", warnings.GetString());
    return text;
}

BOOL CPrefPageAdvanced_About::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_information.SetTextAndFont(BuildInformation(), 0x000000, FALSE);
    return TRUE;
}

BOOL CPrefPageAdvanced_About::SaveOptions() { return TRUE; }

void CPrefPageAdvanced_About::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("About This Program"), "");
}
