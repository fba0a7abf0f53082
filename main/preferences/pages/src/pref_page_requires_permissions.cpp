#include "preferences/pages/pref_page_requires_permissions.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "configuration/program_configuration.h"
#include "platform/ui/control_styles.h"
#include "utility_ui/list_control.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

using F = CProgramConfigurationFields;

struct GuardedOperation {
    const char* text;
    CPrefPageRequiresPermissions::Setting setting;
};

// The rows' item data is the index into this table.
constexpr GuardedOperation kOperations[] = {
    {"Data correction*", &F::m_dataCorrectionNeedsPermission},
    {"Image type changes (primary, ghosted, retake)*", &F::m_imageTypeNeedsPermission},
    {"Report generator*", &F::m_reportGeneratorNeedsPermission},
    {"Image deletion*", &F::m_imageDeletionNeedsPermission},
    {"Calibration management*", &F::m_calibrationNeedsPermission},
    {"Image saving*", &F::m_modifiedSavingNeedsPermission},
    {"Modifying the doctor list*", &F::m_doctorListNeedsPermission},
    {"Importing images*", &F::m_imageImportNeedsPermission},
    {"Exporting/Copying images*", &F::m_imageExportNeedsPermission},
    {"Printing images*", &F::m_imagePrintNeedsPermission},
    {"Allow manual data entry when requiring bridged patient information*", &F::m_manualEntryNeedsPermission},
    {"Viewing/Querying images*", &F::m_viewingNeedsPermission},
    {"Capturing images*", &F::m_capturingNeedsPermission},
};

}  // namespace

CPrefPageRequiresPermissions::CPrefPageRequiresPermissions() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageRequiresPermissions";
}

CPrefPageRequiresPermissions::~CPrefPageRequiresPermissions() = default;

void CPrefPageRequiresPermissions::CreateControls()
{
    CRect size(0, 0, 330, 150);
    MapDialogRect(size);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    CRect list(7, 4, 323, 146);
    MapDialogRect(list);
    m_options.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, list, this,
                     IDC_OPTIONS);
}

BOOL CPrefPageRequiresPermissions::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    OSPListDeleteAll(&m_options);
    OSPListSetCheckBoxes(&m_options);
    m_options.InsertColumn(0, OSPTranslate("Permissions"));
    // The list is sorted ascending by its text, as the user reads it.
    std::vector<std::pair<CString, size_t>> rows;
    for (size_t i = 0; i < std::size(kOperations); ++i)
        rows.emplace_back(OSPTranslate(kOperations[i].text), i);
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.first.GetString(), b.first.GetString()) < 0; });
    const CProgramConfigurationFields& store = theConfiguration;
    for (const auto& [text, index] : rows) {
        const int row = m_options.InsertItem(m_options.GetItemCount(), text);
        m_options.SetItemData(row, index);
        m_options.SetCheck(row, store.*(kOperations[index].setting) != 0);
    }
    OSPListAutoSizeColumns(&m_options, 50, 0);
    return TRUE;
}

BOOL CPrefPageRequiresPermissions::GetOptionState(Setting setting) const
{
    if (GetSafeHwnd()) {
        for (int row = 0; row < m_options.GetItemCount(); ++row)
            if (kOperations[m_options.GetItemData(row)].setting == setting)
                return m_options.GetCheck(row) ? TRUE : FALSE;
    }
    const CProgramConfigurationFields& store = theConfiguration;
    return store.*setting != 0;
}

BOOL CPrefPageRequiresPermissions::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    std::vector<int32_t> states;
    for (const GuardedOperation& operation : kOperations)
        states.push_back(GetOptionState(operation.setting) ? 1 : 0);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        for (size_t i = 0; i < std::size(kOperations); ++i)
            fields.*(kOperations[i].setting) = states[i];
    });
    return TRUE;
}

void CPrefPageRequiresPermissions::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Options That Require Permissions"), "");
}
