// The single-image page's command list and the toolbar buttons that open
// its sub-lists.
#include "annotations/implant_library.h"
#include "capture/auto_enhancement_dlg.h"
#include "capture/custom_rotate_dlg.h"
#include "configuration/program_configuration.h"
#include "pages/document_template_commands.h"
#include "pages/hand_over_commands.h"
#include "pages/retrieved_images_settings.h"
#include "pages/single_image_filter.h"
#include "pages/single_image_page.h"

using namespace qm::pages;

namespace {

// Searches depth first: the direct sub-lists of this list are tried before each of them is
// searched in turn. GetSubList alone is not enough here, because some groups, such as the advanced
// enhancements, sit inside another group.
COCTRLPGraphicButtonListCtrl* FindSubList(COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    if (COCTRLPGraphicButtonListCtrl* sub = list.GetSubList(id))
        return sub;
    for (const auto& sub : list.subLists)
        if (COCTRLPGraphicButtonListCtrl* found = FindSubList(*sub, id))
            return found;
    return nullptr;
}

}  // namespace

SingleImageCommandContext CPageViewImage::MakeCommandContext() const
{
    SingleImageCommandContext context;
    context.manualSave = theConfiguration.m_requireManualImageSave != 0;
    context.savingAvailable = TRUE;
    context.imageFiltersAvailable = TRUE;
    context.labelsAvailable = m_labels != nullptr;
    context.customRotateAvailable = qm::capture::IsCustomRotateDialogInstalled();
    context.implantsAvailable = GetImplantCount() > 0;
    context.autoEnhancementAvailable = qm::capture::IsAutoEnhancementDialogInstalled();
    // The printer kinds the site offers (bit 1 Windows, bit 2 DICOM).
    const int32_t printers = theConfiguration.m_supportedPrinterTypes;
    // Both bits give 2, DICOM alone gives 1, and anything else gives 0, which PrintEntries treats
    // as Windows only. For example, 6 & 3 is 2, so the result is 1; a setting with neither bit
    // still offers Windows printing.
    context.printSetting = (printers & 3) == 3 ? 2 : (printers & 3) == 2 ? 1 : 0;
    context.showDataCorrection = theConfiguration.m_displayDataCorrection != 0;
    return context;
}

void CPageViewImage::BuildCommandList()
{
    // The list is rebuilt from nothing, so this must come first or a second call would add the
    // buttons twice.
    m_commands.RemoveAllButtons();
    FillCommandList(m_commands, BuildSingleImageCommands(MakeCommandContext()));
    // The plug-ins, the other applications and the templates close the "Image Operations" sub-list.
    AddHandOverGroups(m_commands.GetSubList(kSingleImageOperations));
    AddDocumentTemplateGroup(m_commands.GetSubList(kSingleImageOperations));
    // The filter group arrives empty from BuildSingleImageCommands and can be filled only once its
    // sub-list exists.
    if (COCTRLPGraphicButtonListCtrl* filters = GetImageFiltersList())
        qm::pages::FillImageFiltersList(*filters);
    UpdateLabelsButton();
    BuildUndoRedoList();
}

void CPageViewImage::BuildUndoRedoList()
{
    if (!m_commands.GetSafeHwnd())
        return;
    const BOOL toolbarStyle = theConfiguration.m_useToolbarStyleViewing != 0;
    // Comparing the wanted state with the present one makes repeated calls harmless: the group is
    // added or removed only when the setting and the list disagree.
    const BOOL present = m_commands.GetSubList(kSingleUndoRedo) != nullptr;
    if (toolbarStyle && !present)
        FillCommandList(m_commands, {BuildUndoRedoGroup()});
    else if (!toolbarStyle && present)
        m_commands.RemoveButton(kSingleUndoRedo);
    UpdateUndoRedoButtons();
}

void CPageViewImage::ShowSubListBelow(UINT buttonId, UINT subListId)
{
    CWnd* button = GetDlgItem(static_cast<int>(buttonId));
    COCTRLPGraphicButtonListCtrl* sub = FindSubList(m_commands, subListId);
    if (!button || !sub)
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    // The sub-list opens at the button's lower left corner, in screen coordinates as GetWindowRect
    // returns them.
    m_commands.OpenSubList(sub, rect.left, rect.bottom);
}
