/*
 * Chooses what the capture drop-down list contains and which IXDLLs it is limited to, and opens
 * the capture script editor from a button. The first list shows four fixed kinds of content, kept
 * as a bit mask. The second is filled from the IXDLL manager, and its rows remember manager
 * indexes, which SaveOptions turns into file titles for the configuration. The fill and the save
 * therefore need the manager to keep the same order while the page is open.
 */
#include "preferences/pages/pref_page_interface_modality_progression_drop_list.h"

#include "capture/capture_scripts_dlg.h"
#include "capture/ixdll_manager.h"
#include "capture/ixdll_object.h"
#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "preferences/checked_rows.h"
#include "utility_ui/list_control.h"
#include "utility/string_array.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

using qm::capture::GetIXDLLManager;

namespace {

// A kind of content: the untranslated row text and the bit that stands for it in the stored mask.
struct Content {
    const char* row;
    uint32_t bit;
};

// Rows appear in this order, but only the bits are stored, so a bit must not be changed or used
// twice. A mask of 0x5 checks Modalities and IXDLLs.
constexpr Content kContents[] = {
    {"Modalities", 0x1},
    {"Progressions", 0x2},
    {"IXDLLs", 0x4},
    {"Capture Scripts", 0x8},
};

constexpr UINT kScriptsPicture = 665;
constexpr COLORREF kPictureTransparent = 0xC0C0C0;

}  // namespace

CPrefPageInterface_ModalityProgressionDropList::CPrefPageInterface_ModalityProgressionDropList()
    : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageInterface_ModalityProgressionDropList";
}

CPrefPageInterface_ModalityProgressionDropList::~CPrefPageInterface_ModalityProgressionDropList() = default;

void CPrefPageInterface_ModalityProgressionDropList::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 126);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL;
    m_contentsLabel.Create("Include In Drop-Down Lists:", WS_CHILD | WS_VISIBLE, units(7, 4, 150, 10), this,
                           IDC_CONTENTS_LABEL);
    m_contents.Create(list, units(7, 16, 150, 70), this, IDC_CONTENTS);
    m_limitLabel.Create("Limit IXDLLs To:", WS_CHILD | WS_VISIBLE, units(170, 4, 150, 10), this, IDC_LIMIT_LABEL);
    m_limit.Create(list, units(170, 16, 153, 70), this, IDC_LIMIT);
    m_editScripts.Create("Edit Capture Scripts", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(7, 92, 150, 28), this,
                         IDC_EDIT_SCRIPTS);
}

BOOL CPrefPageInterface_ModalityProgressionDropList::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleBoldStatic(&m_contentsLabel, FALSE, TRUE);
    StyleBoldStatic(&m_limitLabel, FALSE, TRUE);
    // The picture and the help text are set after the window has been translated; the help text is
    // translated by its own call.
    m_editScripts.SetBitmap(kScriptsPicture, kPictureTransparent);
    m_editScripts.SetHelpText(OSPTranslate("Allows editing, deletion and creation of the defined capture scripts."));
    OSPListSetCheckBoxes(&m_contents);
    m_contents.InsertColumn(0, OSPTranslate("Include"));
    const int32_t contents = theConfiguration.m_captureDropListContents;
    for (const Content& content : kContents) {
        const int row = m_contents.InsertItem(m_contents.GetItemCount(), OSPTranslate(content.row));
        m_contents.SetItemData(row, content.bit);
        // The stored mask is signed, so it is cast to match the unsigned bit before the test.
        m_contents.SetCheck(row, (static_cast<uint32_t>(contents) & content.bit) != 0);
    }
    OSPListAutoSizeColumns(&m_contents, 50, 0);
    FillExtensionList();
    return TRUE;
}

// Offers the plug-ins that are switched on and have a descriptive name, and checks those found in
// the stored limit. The list is emptied first, so the method can be run again.
void CPrefPageInterface_ModalityProgressionDropList::FillExtensionList()
{
    OSPListDeleteAll(&m_limit);
    OSPListSetCheckBoxes(&m_limit);
    m_limit.InsertColumn(0, OSPTranslate("Include"));
    qm::capture::CIXDLLManager& manager = GetIXDLLManager();
    const CStringArray& limit = theConfiguration.m_captureExtensionLimit;
    for (int i = 0; i < manager.GetCount(); ++i) {
        qm::capture::CIXDLLObject* extension = manager.GetAt(i);
        // A switched-off plug-in is not offered, and so drops out of the limit on save.
        if (manager.IsSwitchedOff(*extension))
            continue;
        const CString name = extension->GetDescriptiveName();
        // A plug-in without a name would give an empty row. It is skipped, and like a switched-off
        // one it is missing from the limit after a save.
        if (name.IsEmpty())
            continue;
        const int row = m_limit.InsertItem(m_limit.GetItemCount(), name);
        // Skipped plug-ins make row numbers and manager indexes differ, so the index is kept with
        // the row. If plug-in 0 is switched off, row 0 carries 1.
        m_limit.SetItemData(row, static_cast<DWORD_PTR>(i));
        // The user sees the descriptive name, but the stored limit holds file titles, so the
        // comparison uses the title. A result of 0 or more means it was found.
        m_limit.SetCheck(row, OSPFindString(extension->GetFileTitle(), limit, FALSE) >= 0);
    }
    OSPListAutoSizeColumns(&m_limit, 50, 0);
}

BOOL CPrefPageInterface_ModalityProgressionDropList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_EDIT_SCRIPTS && HIWORD(wParam) == BN_CLICKED) {
        // The editor runs modally and the handler waits for it. Neither list names single scripts,
        // so nothing is refilled when it closes.
        qm::capture::CCaptureScriptsDlg dialog(FALSE, nullptr);
        dialog.DoModal();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageInterface_ModalityProgressionDropList::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const auto contents = static_cast<int32_t>(GetCheckedRowsMask(m_contents));
    // Built from nothing on each save, so with no plug-in checked an empty limit is stored.
    CStringArray limit;
    qm::capture::CIXDLLManager& manager = GetIXDLLManager();
    for (int row = 0; row < m_limit.GetItemCount(); ++row) {
        const auto index = static_cast<int>(m_limit.GetItemData(row));
        // The index dates from the time the list was filled, so it is compared with the present
        // count before the manager is asked for the plug-in.
        if (m_limit.GetCheck(row) && index >= 0 && index < manager.GetCount())
            limit.Add(manager.GetAt(index)->GetFileTitle());
    }
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_captureDropListContents = contents;
        // CStringArray cannot be assigned, hence Copy, which replaces the earlier contents.
        fields.m_captureExtensionLimit.Copy(limit);
    });
    return TRUE;
}

void CPrefPageInterface_ModalityProgressionDropList::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Modality/Progression Capture Drop-down List"), "");
}
