// The query page's operations on the local files of its selected results:
// the storage and transfer plug-ins of the "Image Storage And Transfer"
// pop-up, and the data correction of the files in the edit image
// information dialog (the import and export library's correction run).
#include "capture/istdll_manager.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/graphic_button_list.h"
#include "databases/audit_trail_interface.h"
#include "databases/permissions.h"
#include "import_export_interface/local_file_correction.h"
#include "pages/hand_over_commands.h"
#include "pages/page_view_query.h"
#include "platform/ui/ui_application.h"
#include "shell/quillmoss_dlg.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

constexpr DWORD kAuditGeneralMessage = 0;
constexpr const char* kItemChanged = "<Item Changed>";

void NoLocalImages()
{
    OSPMessageBoxWarning(OSPTranslate("No Local Images Selected"), "%s",
                         OSPTranslate("There were no local images selected that could be used for this operation.  "
                                      "Please check your retrieval settings and then retry the operation.")
                             .GetString());
}

}  // namespace

// The pop-up exists completely or not at all: if its window or its list cannot be made, the
// pointer is reset, and OpenExtensions and RunExtension test that pointer. The plug-ins are loaded
// before the menu is built from the manager.
void CPageViewQuery::CreateExtensionPopup()
{
    m_extensions = std::make_unique<COCTRLPGraphicButtonPopup>();
    if (!m_extensions->Create(this, CRect(0, 0, 100, 1000), WS_CHILD, 0) || !m_extensions->GetList()) {
        m_extensions.reset();
        return;
    }
    m_extensions->ApplySettings();
    qm::capture::CISTDLLManager& manager = qm::capture::GetISTDLLManager();
    manager.LoadExtensions();
    manager.BuildMenu(*m_extensions->GetList(), FALSE);
}

BOOL CPageViewQuery::HasExtensionButton() const
{
    return theConfiguration.m_displayStorageAndTransfer && qm::capture::GetISTDLLManager().GetCount() > 0;
}

void CPageViewQuery::OpenExtensions()
{
    if (!HasExtensionButton() || !m_extensions ||
        !CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE))
        return;
    // FALSE means the user cancelled at the question about remote images, so no message follows.
    // An empty list after TRUE is a different case and is reported.
    if (!CollectSelectedLocalFiles())
        return;
    if (m_localFiles.GetSize() == 0) {
        NoLocalImages();
        return;
    }
    CRect window;
    GetWindowRect(&window);
    m_extensions->ShowAt(window.right, window.top);
}

BOOL CPageViewQuery::RunExtension(UINT id)
{
    // FALSE lets OnCommand pass the command on. Inside the range the result is TRUE even when
    // nothing can run, so a plug-in command goes no further.
    if (id < qm::pages::kFirstExtensionCommand || id > qm::pages::kLastExtensionCommand)
        return FALSE;
    COCTRLPGraphicButtonListCtrl* list = m_extensions ? m_extensions->GetList() : nullptr;
    if (!list || m_localFiles.GetSize() == 0)
        return TRUE;
    // The button's data is the plug-in's position, counted from 1.
    qm::capture::CISTDLLManager& manager = qm::capture::GetISTDLLManager();
    const int position = static_cast<int>(list->GetButtonData(id));
    // The number counts from 1, so 1 leads to GetAt(0); 0 or a number above the count runs
    // nothing.
    if (position < 1 || position > manager.GetCount())
        return TRUE;
    qm::capture::CISTDLLObject* extension = manager.GetAt(position - 1);
    CString text;
    text.Format(OSPTranslateFormat("Access extension from query screen: %s").GetString(),
                extension->GetDescriptiveName().GetString());
    // With no patient known for the files, one general entry still records that the plug-in was
    // used. Otherwise there is one entry for each patient.
    if (m_localFilePatients.GetCount() == 0)
        theAuditTrail.RecordMessage(kAuditGeneralMessage, text);
    for (INT_PTR i = 0; i < m_localFilePatients.GetCount(); ++i) {
        const CKoDicomInfoPatient* patient = m_localFilePatients.GetAt(i);
        theAuditTrail.RecordPatientEvent(kAuditGeneralMessage, patient->name, patient->id, patient->otherIds,
                                         patient->sex, patient->birthDateTime, text);
    }
    theTeethSelection.SaveIfChanged();
    // The plug-in gets the files collected when the pop-up was opened; the tree's selection is not
    // read again here.
    extension->ProcessFiles(m_localFiles);
    return TRUE;
}

void CPageViewQuery::CorrectData()
{
    if (!theConfiguration.m_displayDataCorrection ||
        !CheckPermission(theConfiguration.m_dataCorrectionNeedsPermission, KRM_PERM_DATA_CORRECTION, FALSE))
        return;
    if (!CollectSelectedLocalFiles())
        return;
    if (m_localFiles.GetSize() == 0) {
        NoLocalImages();
        return;
    }
    // Taken before the correction runs, because the same rows are marked afterwards.
    // CollectSelectedLocalFiles has already dropped selected rows that lie under other selected
    // rows.
    const std::vector<HTREEITEM> rows = SelectedRows();
    CWnd* parent = AfxGetMainWnd() ? AfxGetMainWnd() : static_cast<CWnd*>(this);
    // Any outcome other than a written correction leaves the rows, their text and the selection as
    // they were.
    if (qm::import_export::CorrectLocalFiles(parent, m_localFiles, qm::import_export::GetCurrentEditingRights(),
                                            &m_studyMap) != qm::import_export::kCorrectionWritten)
        return;
    // The results are not asked again: the changed rows say so instead.
    for (HTREEITEM row : rows)
        m_results.SetItemText(row, 0, OSPTranslate(kItemChanged));
    // With no row selected, UpdateCommandButtons below turns the View and Burn/Export buttons off
    // until the user selects again.
    m_results.SelectOnly(nullptr);
    m_results.RecalcLayout();
    m_results.GetBodyTree().Invalidate();
    UpdateCommandButtons();
}
