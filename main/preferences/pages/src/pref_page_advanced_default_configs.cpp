#include "preferences/pages/pref_page_advanced_default_configs.h"

#include "configuration/default_records.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_units.h"
#include "controls/scrollable_options_list.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
constexpr UINT kDefaultsPicture = 13072;
constexpr COLORREF kPictureTransparent = 0xC0C0C0;
}  // namespace

CPrefPageAdvanced_DefaultConfigs::CPrefPageAdvanced_DefaultConfigs() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageAdvanced_DefaultConfigs";
}

CPrefPageAdvanced_DefaultConfigs::~CPrefPageAdvanced_DefaultConfigs() = default;

void CPrefPageAdvanced_DefaultConfigs::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 68);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_setAsDefault.Create("Set This Configuration As Default", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                          units(7, 4, 215, 28), this, IDC_SET_AS_DEFAULT);
    m_useDefault.Create("Use Default Settings", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(7, 36, 215, 28), this,
                        IDC_USE_DEFAULT);
}

BOOL CPrefPageAdvanced_DefaultConfigs::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_setAsDefault.SetBitmap(kDefaultsPicture, kPictureTransparent);
    m_setAsDefault.SetHelpText(OSPTranslate("Sets this application's configuration as the default for new users."));
    m_useDefault.SetBitmap(kDefaultsPicture, kPictureTransparent);
    m_useDefault.SetHelpText(OSPTranslate("Assigns this application the default configuration settings."));
    m_useDefault.EnableWindow(DefaultConfigurationExists());
    return TRUE;
}

void CPrefPageAdvanced_DefaultConfigs::OnSetAsDefault()
{
    if (!OSPMessageBoxYesNo(OSPTranslate("Set As Default Configuration"), "%s",
                            OSPTranslate("Are you sure that you want to set this configuration as the default?  Any "
                                         "changes you just made to the preferences will be applied before the "
                                         "configuration defaults are set.")
                                .GetString()))
        return;
    // Every page saves as on OK; the refusing one has shown its own message.
    COCTRLPScrollableOptionsList* list = GetList();
    if (list && !list->SaveAll())
        return;
    theConfiguration.Save();
    SetDefaultConfiguration();
    m_useDefault.EnableWindow(DefaultConfigurationExists());
}

void CPrefPageAdvanced_DefaultConfigs::OnUseDefaultSettings()
{
    if (!DefaultConfigurationExists())
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Assign The Default Configuration?"), "%s",
                            OSPTranslate("Are you sure that you want to use the default configuration?").GetString()))
        return;
    if (!AssignDefaultConfiguration())
        return;
    // Closed as Cancel closes it, so that no page writes its old values over the defaults.
    if (CWnd* host = GetHostWindow())
        host->PostMessage(WM_COMMAND, IDCANCEL, 0);
}

BOOL CPrefPageAdvanced_DefaultConfigs::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SET_AS_DEFAULT) {
        OnSetAsDefault();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_USE_DEFAULT) {
        OnUseDefaultSettings();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageAdvanced_DefaultConfigs::SaveOptions() { return TRUE; }

void CPrefPageAdvanced_DefaultConfigs::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Default Configurations"), "");
}
