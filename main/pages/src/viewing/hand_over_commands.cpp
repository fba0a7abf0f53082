/*
 * Hands images over to capture plug-ins or to other applications from entries of a graphic button
 * list. AddHandOverGroups fills the list, and the two Run functions later turn a command number
 * back into a plug-in or application through the data stored with its button. Both check the
 * export permission, write an audit record and then start the target. The page variant first
 * replaces reduced images by full ones, while the single image variant passes on the wrapper as it
 * was given.
 */
#include "pages/hand_over_commands.h"

#include "capture/istdll_manager.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/graphic_button_list.h"
#include "databases/audit_trail_interface.h"
#include "databases/permissions.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/full_images.h"
#include "pages/page_view_images.h"
#include "platform/ui/cursor.h"
#include "shell/other_applications.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr DWORD kHandOverCommandsAuditGeneralMessage = 0;

using qm::capture::CISTDLLObject;

BOOL IsExtensionCommand(UINT id) { return id >= kFirstExtensionCommand && id <= kLastExtensionCommand; }
BOOL IsApplicationCommand(UINT id) { return id >= kFirstApplicationCommand && id <= kLastApplicationCommand; }

BOOL HasEntry(const COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetIdAt(i) == id)
            return TRUE;
    return FALSE;
}

// The plug-in of an entry of the "Burn/Export/Send Study" sub-list; its
// data is the plug-in's position, counted from 1.
CISTDLLObject* ExtensionOfCommand(UINT id, COCTRLPGraphicButtonListCtrl* operations)
{
    COCTRLPGraphicButtonListCtrl* group = operations ? operations->GetSubList(kFirstExtensionCommand) : nullptr;
    // Membership is tested first, because the command range may be wider than the entries present
    // and the button data means something only for an entry of this list.
    if (!group || !HasEntry(*group, id))
        return nullptr;
    const int position = static_cast<int>(group->GetButtonData(id));
    qm::capture::CISTDLLManager& manager = qm::capture::GetISTDLLManager();
    // The position is checked against the manager's present count before it is turned into an
    // index from 0, so position 1 gives GetAt(0) and position 0 gives null.
    return position >= 1 && position <= manager.GetCount() ? manager.GetAt(position - 1) : nullptr;
}

// The definition index of an entry of the "Launch Application" sub-list, -1 when not there.
int ApplicationOfCommand(UINT id, COCTRLPGraphicButtonListCtrl* operations)
{
    COCTRLPGraphicButtonListCtrl* group = operations ? operations->GetSubList(kFirstApplicationCommand) : nullptr;
    // Index 0 is a valid application, so a missing entry has to be reported as -1 and cannot be
    // told from a zero in the button data.
    if (!group || !HasEntry(*group, id))
        return -1;
    return static_cast<int>(group->GetButtonData(id));
}

BOOL HandOverCommandsMayExport() { return CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE); }

CString DescriptiveName(CISTDLLObject* extension)
{
    CString name = extension->GetDescriptiveName();
    return name.IsEmpty() ? CString("<Unknown>") : name;
}

void LaunchFailed()
{
    // The translated sentence is passed as an argument to "%s", so a percent sign in a translation
    // is not read as a format code.
    OSPMessageBoxWarning(OSPTranslate("Unable To Invoke Application"), "%s",
                         OSPTranslate("The selected application could not be invoked.  Please check the definition "
                                      "and then retry the operation.")
                             .GetString());
}

}  // namespace

void AddHandOverGroups(COCTRLPGraphicButtonListCtrl* operations)
{
    if (!operations)
        return;
    qm::capture::CISTDLLManager& extensions = qm::capture::GetISTDLLManager();
    // The plug-ins have to be loaded before the menu is built from them.
    extensions.LoadExtensions();
    extensions.BuildMenu(*operations, TRUE);
    theOtherApplications.AddLaunchButtons(*operations);
}

// Returns TRUE when the number belongs to one of the two command ranges, even if nothing was
// started because the entry, the image or the permission was missing. FALSE tells the caller to
// look for another handler.
BOOL RunImagesPageHandOver(CPageViewImages& page, UINT id)
{
    if (!IsExtensionCommand(id) && !IsApplicationCommand(id))
        return FALSE;
    COCTRLPGraphicButtonListCtrl* operations = page.GetCommands().GetSubList(kCommandImageOperations);
    CKoDicomImageWrapperList& images = page.GetImages();
    if (IsExtensionCommand(id)) {
        CISTDLLObject* extension = ExtensionOfCommand(id, operations);
        if (!extension || !HandOverCommandsMayExport())
            return TRUE;
        {
            // The block ends the wait object before the plug-in is called. If the full images
            // cannot be had, the command stops here, before anything is audited or handed over.
            CPageViewImages::FullImageWait wait(page);
            BOOL replaced = FALSE;
            if (!GetFullImagesForStamps(nullptr, &images, TRUE, TRUE, FALSE, TRUE, replaced))
                return TRUE;
            if (replaced)
                page.RefreshLayoutImages(nullptr, nullptr);
        }
        CString text;
        text.Format(OSPTranslateFormat("Access extension from images display: %s").GetString(),
                    DescriptiveName(extension).GetString());
        theAuditTrail.RecordImageListEvent(kHandOverCommandsAuditGeneralMessage, &images, text);
        // Views stay suspended for the whole plug-in call, and the teeth selection is saved before
        // it. Any early return added between here and ResumeViews would leave them suspended.
        page.SuspendViews();
        theTeethSelection.SaveIfChanged();
        extension->ProcessImages(&images);
        page.ResumeViews();
        return TRUE;
    }
    const int index = ApplicationOfCommand(id, operations);
    CKoDicomImageWrapper* first = images.GetFirstSelectedWrapper();
    // The permission is tested last, so it is not asked for when there is no target or no selected
    // image.
    if (index < 0 || !first || !HandOverCommandsMayExport())
        return TRUE;
    {
        CPageViewImages::FullImageWait wait(page);
        BOOL replaced = FALSE;
        if (!ReplaceStampWithFullImage(nullptr, first, TRUE, replaced, TRUE))
            return TRUE;
        if (replaced)
            page.RefreshLayoutImages(first, nullptr);
    }
    // Recorded before the launch, so an attempt that fails is in the audit trail too.
    theAuditTrail.RecordImageListEvent(kHandOverCommandsAuditGeneralMessage, &images, OSPTranslate("Launch Other Application"));
    CWaitCursor wait;
    if (!theOtherApplications.LaunchByIndex(index, first))
        LaunchFailed();
    return TRUE;
}

BOOL RunSingleImageHandOver(UINT id, COCTRLPGraphicButtonListCtrl* operations, CKoDicomImageWrapper* wrapper)
{
    if (!IsExtensionCommand(id) && !IsApplicationCommand(id))
        return FALSE;
    if (IsExtensionCommand(id)) {
        CISTDLLObject* extension = ExtensionOfCommand(id, operations);
        // A null wrapper ends the command quietly and still counts as handled. Unlike the page
        // variant, nothing here suspends views or fetches full images, so that is left to the
        // caller.
        if (!extension || !wrapper || !HandOverCommandsMayExport())
            return TRUE;
        CString text;
        text.Format(OSPTranslateFormat("Access extension: %s").GetString(), DescriptiveName(extension).GetString());
        theAuditTrail.RecordDatasetEvent(kHandOverCommandsAuditGeneralMessage, *wrapper, text);
        theTeethSelection.SaveIfChanged();
        extension->ProcessImage(wrapper);
        return TRUE;
    }
    const int index = ApplicationOfCommand(id, operations);
    if (index < 0 || !wrapper || !HandOverCommandsMayExport())
        return TRUE;
    CString text;
    text.Format(OSPTranslateFormat("Launch other app: %s").GetString(), theOtherApplications.GetName(index).GetString());
    theAuditTrail.RecordDatasetEvent(kHandOverCommandsAuditGeneralMessage, *wrapper, text);
    CWaitCursor wait;
    if (!theOtherApplications.LaunchByIndex(index, wrapper))
        LaunchFailed();
    return TRUE;
}

}  // namespace qm::pages
