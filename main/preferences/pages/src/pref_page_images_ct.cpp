#include "preferences/pages/pref_page_images_ct.h"

#include "capture/ixdll_manager.h"
#include "capture/select_ixdll_dlg.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "preferences/pages/pref_page_images_other_apps.h"
#include "shell/select_app_to_launch_dlg.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility/viewer_3d_launcher.h"
#include "utility_ui/window_translation.h"

using qm::capture::CIXDLLObject;
using qm::capture::IXDLLObjectList;

namespace {
constexpr int32_t kInThe3DViewer = 1;
constexpr int32_t kNoModeChoice = 1;
}  // namespace

CPrefPageImagesCT::CPrefPageImagesCT() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageImagesCT";
}

CPrefPageImagesCT::~CPrefPageImagesCT() = default;

void CPrefPageImagesCT::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 132);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kText = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kReadOnly = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY;
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m_note.Create("These settings relate to viewing multiple frame CT images (also known as CT volumes).", kText,
                  units(7, 4, 316, 10), this, IDC_NOTE);
    m_modeLabel.Create("How should CT volumes be displayed?", kText, units(7, 20, 150, 10), this, IDC_MODE_LABEL);
    m_mode.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, units(160, 18, 162, 80), this,
                  IDC_MODE);
    m_applicationLabel.Create("Which external application should be used?", kText, units(7, 38, 150, 10), this,
                              IDC_APPLICATION_LABEL);
    m_application.Create(kReadOnly, units(160, 36, 140, 13), this, IDC_APPLICATION);
    m_chooseApplication.Create("...", kButton, units(302, 36, 20, 13), this, IDC_CHOOSE_APPLICATION);
    m_extensionLabel.Create("Which IXDLL should be used?", kText, units(7, 56, 150, 10), this, IDC_EXTENSION_LABEL);
    m_extension.Create(kReadOnly, units(160, 54, 140, 13), this, IDC_EXTENSION);
    m_chooseExtension.Create("...", kButton, units(302, 54, 20, 13), this, IDC_CHOOSE_EXTENSION);
    m_preventExtraction.Create("Prevent CT image extraction and processing in KRM",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, units(7, 74, 316, 12), this,
                               IDC_PREVENT_EXTRACTION);
    m_preventNote.Create("", kText, units(18, 88, 300, 20), this, IDC_PREVENT_NOTE);
}

BOOL CPrefPageImagesCT::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPColorStatic* label : {&m_modeLabel, &m_applicationLabel, &m_extensionLabel})
        StyleBoldStatic(label, FALSE, TRUE);
    StyleNormalStatic(&m_note, FALSE, FALSE);
    StyleNormalStatic(&m_preventNote, FALSE, FALSE);
    for (const char* item : {"As individual images in this application", "In the Lumbrite 3D volume viewer",
                             "In another, bridged application", "By a specific IXDLL"})
        m_mode.AddString(OSPTranslate(item));
    const CProgramConfigurationFields& store = theConfiguration;
    // A value out of range shows no choice.
    m_mode.SetCurSel(store.m_ctImageOption >= 0 && store.m_ctImageOption <= 3 ? store.m_ctImageOption : -1);
    m_application.SetWindowText(store.m_ctExternalApplication);
    m_extension.SetWindowText(store.m_ctCapturePlugin);
    m_preventExtraction.SetCheck(store.m_preventCtProcessing ? 1 : 0);
    m_preventNote.SetTextNow(
        OSPTranslate("This option should be enabled to prevent additional extraction and memory usage for CT images"));
    UpdateEnabling();
    return TRUE;
}

void CPrefPageImagesCT::UpdateEnabling()
{
    const BOOL elsewhere = m_mode.GetCurSel() != 0;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_applicationLabel, &m_application, &m_chooseApplication,
                                                      &m_extensionLabel, &m_extension, &m_chooseExtension,
                                                      &m_preventExtraction, &m_preventNote})
        control->EnableWindow(elsewhere);
}

void CPrefPageImagesCT::OnChooseApplication()
{
    auto* page = dynamic_cast<CPrefPageImagesOtherApps*>(FindPage(CPrefPageImagesOtherApps::IDD));
    if (!page) {
        OSPMessageBoxWarning(OSPTranslate("Select Other Application"), "%s",
                             OSPTranslate("The application definitions could not be accessed.").GetString());
        return;
    }
    COSPOtherApplicationList* list = page->GetWorkingList();
    if (list->GetCount() == 0) {
        OSPMessageBoxWarning(OSPTranslate("Select Other Application"), "%s",
                             OSPTranslate("There are currently no application definitions.  Please specify at least "
                                          "one application definition and then retry the operation.")
                                 .GetString());
        return;
    }
    if (const COSPOtherApplicationEntry* chosen = SelectOtherApplication(list, this))
        m_application.SetWindowText(chosen->m_name);
}

void CPrefPageImagesCT::OnChooseExtension()
{
    IXDLLObjectList extensions;
    qm::capture::GetIXDLLManager().GetEmbeddedFileExtensionsForModality("CT", extensions, FALSE);
    if (extensions.empty()) {
        OSPMessageBoxWarning(OSPTranslate("No IXDLL Exist That Can Process CTs"), "%s",
                             OSPTranslate("Error!  There were no IXDLLs that support the CT modality that can also "
                                          "process CT volumes")
                                 .GetString());
        return;
    }
    if (CIXDLLObject* chosen = qm::capture::ChooseIXDLL(&extensions, this))
        m_extension.SetWindowText(chosen->GetFileTitle());
}

BOOL CPrefPageImagesCT::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (HIWORD(wParam) == CBN_SELCHANGE && id == IDC_MODE) {
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        UpdateEnabling();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == IDC_CHOOSE_APPLICATION) {
        OnChooseApplication();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == IDC_CHOOSE_EXTENSION) {
        OnChooseExtension();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageImagesCT::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int choice = m_mode.GetCurSel();
    const int32_t mode = choice < 0 ? kNoModeChoice : choice;
    CString application, extension;
    m_application.GetWindowText(application);
    m_extension.GetWindowText(extension);
    const int32_t prevent = m_preventExtraction.GetCheck() ? 1 : 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_ctImageOption = mode;
        fields.m_ctExternalApplication = application;
        fields.m_ctCapturePlugin = extension;
        fields.m_preventCtProcessing = prevent;
    });
    if (mode != kInThe3DViewer || OSPIsLumbriteInstalled())
        return TRUE;
    return OSPMessageBoxYesNo(OSPTranslate("3D Volume Viewer Not Available"), "%s",
                              OSPTranslate("The Lumbrite 3D volume viewer is not available on this computer.  Do you "
                                           "want to set the 3D volume viewer anyway?")
                                  .GetString());
}

void CPrefPageImagesCT::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("CT Volume Viewing Options"), "");
}
