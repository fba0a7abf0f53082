#include "preferences/pages/pref_page_advanced_operations.h"

#include "controls/dialog_units.h"
#include "shell/shortcut_setup.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {
constexpr UINT kShortcutsPicture = 195;
}  // namespace

CPrefPageAdvanced_Operations::CPrefPageAdvanced_Operations() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageAdvanced_Operations";
}

CPrefPageAdvanced_Operations::~CPrefPageAdvanced_Operations() = default;

void CPrefPageAdvanced_Operations::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 36);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_createShortcuts.Create("Create Local Shortcuts", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(7, 4, 200, 28), this,
                             IDC_CREATE_SHORTCUTS);
}

BOOL CPrefPageAdvanced_Operations::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_createShortcuts.SetBitmap(kShortcutsPicture, 0xC0C0C0);
    m_createShortcuts.SetHelpText(
        OSPTranslate("Sets up a local set of shortcuts for the various components of this application."));
    return TRUE;
}

void CPrefPageAdvanced_Operations::OnCreateLocalShortcuts()
{
    // The creation reports its own failures.
    CreateShortcuts();
}

BOOL CPrefPageAdvanced_Operations::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_CREATE_SHORTCUTS) {
        OnCreateLocalShortcuts();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageAdvanced_Operations::SaveOptions() { return TRUE; }

void CPrefPageAdvanced_Operations::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Advanced Operations"), "");
}
