/*
 * Carries out the document template commands: one switches labels in documents on or off, the
 * others create a document from a single image or from the images of a list. Before a document is
 * created, permission is checked, small stamps are replaced by full images, and the event is
 * written to the audit trail. Callers learn through imagesReplaced whether they need to refresh
 * what they hold.
 */
#include "pages/document_template_commands.h"

#include "configuration/program_configuration.h"
#include "controls/graphic_button_list.h"
#include "databases/audit_trail_interface.h"
#include "databases/permissions.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/full_images.h"
#include "pages/document_templates.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr DWORD kAuditGeneralMessage = 0;

}  // namespace

void AddDocumentTemplateGroup(COCTRLPGraphicButtonListCtrl* list) { AddDocumentTemplateButtons(list); }

// The result says whether the id belonged here, not whether a document was made: refusals and
// failures also return TRUE, so the caller does not pass the command on. If both a wrapper and a
// list are given, the wrapper is used.
BOOL RunDocumentTemplateCommand(UINT id, COCTRLPGraphicButtonListCtrl& commands, CKoDicomImageWrapperList* list,
                                CKoDicomImageWrapper* wrapper, BOOL* imagesReplaced)
{
    // Cleared first, so the early returns leave a defined value.
    if (imagesReplaced)
        *imagesReplaced = FALSE;
    if (id == kIncludeLabelsInDocumentsId) {
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_includeLabelsInDocumentTemplates = f.m_includeLabelsInDocumentTemplates ? 0 : 1;
        });
        UpdateIncludeLabelsButton(&commands, kIncludeLabelsOnColour);
        return TRUE;
    }
    if (id < kDocumentTemplateGroupId || id > kLastDocumentTemplateId)
        return FALSE;
    // The group shares its id with the first template, but a group only
    // opens its sub-list: every 424 that arrives is the first template's.
    const int index = static_cast<int>(id - kDocumentTemplateGroupId);
    if (!CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE))
        return TRUE;
    BOOL replaced = FALSE;
    if (wrapper) {
        if (!ReplaceStampWithFullImage(nullptr, wrapper, TRUE, replaced, TRUE))
            return TRUE;
    } else if (list) {
        if (!GetFullImagesForStamps(nullptr, list, FALSE, FALSE, FALSE, TRUE, replaced))
            return TRUE;
    } else {
        return TRUE;
    }
    // Reported before the document is created, since the images stay replaced even if that fails.
    if (imagesReplaced)
        *imagesReplaced = replaced;
    const Ko::Dicom::Dataset none(nullptr);
    // The list cannot be null here, because having neither source has already returned. A list
    // with nothing selected may give no wrapper, and the event is then recorded with the empty
    // dataset.
    const CKoDicomImageWrapper* first = wrapper ? wrapper : list->GetFirstSelectedWrapper();
    CString text;
    text.Format(OSPTranslateFormat("Spawn Document: %s").GetString(), GetDocumentTemplateName(index).GetString());
    // Written before the attempt, so documents that fail to open are in the audit trail as well.
    theAuditTrail.RecordDatasetEvent(kAuditGeneralMessage, first ? static_cast<const Ko::Dicom::Dataset&>(*first) : none,
                                     text);
    const BOOL spawned = wrapper ? SpawnDocumentTemplate(index, wrapper) : SpawnDocumentTemplateForList(index, list);
    if (!spawned)
        OSPMessageBoxWarning(OSPTranslate("Unable To Spawn Document"),
                             OSPTranslateFormat("The selected document could not be created.  %s"),
                             OSPLastError.GetString());
    return TRUE;
}

}  // namespace qm::pages
