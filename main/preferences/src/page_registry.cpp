/*
 * Ties the class name of each preferences page to a function that makes the page, and hands these
 * pairs to the page registry in databases/pref_page.h. The dialog can then ask for a page by name
 * through CreatePrefPage and needs no page header of its own. One static table holds the pairs;
 * registration walks it and the class count reads its size. Registration has to come before the
 * dialog creates its pages, since a name that is not registered yet yields no page. The note page
 * has its own registration because it is built from arguments the table's makers cannot carry.
 */
#include "preferences/page_registry.h"

#include <vector>

#include "databases/pref_page.h"
#include "preferences/pages/pref_page_advanced_about.h"
#include "preferences/pages/pref_page_advanced_default_configs.h"
#include "preferences/pages/pref_page_advanced_misc.h"
#include "preferences/pages/pref_page_advanced_multi_homed.h"
#include "preferences/pages/pref_page_advanced_operations.h"
#include "preferences/pages/pref_page_audit_trail.h"
#include "preferences/pages/pref_page_data_correction.h"
#include "preferences/pages/pref_page_database.h"
#include "preferences/pages/pref_page_database_clearing.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "preferences/pages/pref_page_database_engine_orvane.h"
#include "preferences/pages/pref_page_database_engine_sql.h"
#include "preferences/pages/pref_page_database_fallbin.h"
#include "preferences/pages/pref_page_database_wildcarding.h"
#include "preferences/pages/pref_page_multiple_database.h"
#include "preferences/pages/pref_page_multiple_database_easy_creation.h"
#include "preferences/pages/pref_page_dicom.h"
#include "preferences/pages/pref_page_dicom_auto_discover.h"
#include "preferences/pages/pref_page_dicom_external_uid_generation.h"
#include "preferences/pages/pref_page_dicom_operations.h"
#include "preferences/pages/pref_page_dicom_proxy.h"
#include "preferences/pages/pref_page_img_forwarding.h"
#include "preferences/pages/pref_page_img_forwarding_ghosted.h"
#include "preferences/pages/pref_page_img_forwarding_operations.h"
#include "preferences/pages/pref_page_img_forwarding_to_store.h"
#include "preferences/pages/pref_page_data_entry.h"
#include "preferences/pages/pref_page_data_entry_auto_match.h"
#include "preferences/pages/pref_page_data_entry_auto_view_images.h"
#include "preferences/pages/pref_page_data_entry_command_line.h"
#include "preferences/pages/pref_page_data_entry_doctor_list.h"
#include "preferences/pages/pref_page_data_entry_patient_data_checking.h"
#include "preferences/pages/pref_page_data_entry_patient_id_prefix.h"
#include "preferences/pages/pref_page_data_entry_scanning.h"
#include "preferences/pages/pref_page_image_calibrations.h"
#include "preferences/pages/pref_page_image_clipboard.h"
#include "preferences/pages/pref_page_image_compression.h"
#include "preferences/pages/pref_page_image_deletion.h"
#include "preferences/pages/pref_page_image_document_templates.h"
#include "preferences/pages/pref_page_image_retake_reasons.h"
#include "preferences/pages/pref_page_image_rtfs.h"
#include "preferences/pages/pref_page_images_ct.h"
#include "preferences/pages/pref_page_images_general.h"
#include "preferences/pages/pref_page_images_other_apps.h"
#include "preferences/pages/pref_page_imaging_ext.h"
#include "preferences/pages/pref_page_imaging_ext_ix_list.h"
#include "preferences/pages/pref_page_imaging_ext_enable_disable.h"
#include "preferences/pages/pref_page_interface.h"
#include "preferences/pages/pref_page_interface_advanced_user_tools.h"
#include "preferences/pages/pref_page_interface_anatomy_and_discipline.h"
#include "preferences/pages/pref_page_interface_branch_of_service.h"
#include "preferences/pages/pref_page_interface_displayed_files.h"
#include "preferences/pages/pref_page_interface_html_start_screen.h"
#include "preferences/pages/pref_page_interface_info_hidding.h"
#include "preferences/pages/pref_page_interface_misc.h"
#include "preferences/pages/pref_page_interface_modality_progression_drop_list.h"
#include "preferences/pages/pref_page_interface_multiple_image_display.h"
#include "preferences/pages/pref_page_interface_server_selections.h"
#include "preferences/pages/pref_page_interface_tooltip_info_popups.h"
#include "preferences/pages/pref_page_interface_viewing_and_capturing.h"
#include "preferences/pages/pref_page_interface_worklist_img_data_clearing.h"
#include "preferences/pages/pref_page_interface_worklist_img_query.h"
#include "preferences/pages/pref_page_language.h"
#include "preferences/pages/pref_page_other_extension.h"
#include "preferences/pages/pref_page_other_extension_eple.h"
#include "preferences/pages/pref_page_other_extension_ewe.h"
#include "preferences/pages/pref_page_note.h"
#include "preferences/pages/pref_page_password_policies.h"
#include "preferences/pages/pref_page_permissions.h"
#include "preferences/pages/pref_page_permissions_other.h"
#include "preferences/pages/pref_page_requires_permissions.h"
#include "preferences/pages/pref_page_tooth_control.h"
#include "preferences/pages/pref_page_worklist.h"
#include "preferences/pages/pref_page_worklist_modality_restrictions.h"
#include "preferences/pages/pref_page_worklist_misc.h"
#include "preferences/pages/pref_page_query_modality_restriction.h"
#include "preferences/pages/pref_page_query_misc.h"
#include "preferences/pages/pref_page_print.h"
#include "preferences/pages/pref_page_print_indents.h"
#include "preferences/pages/pref_page_print_signature.h"
#include "preferences/pages/pref_page_print_header_footer.h"
#include "preferences/pages/pref_page_print_include_info.h"
#include "preferences/pages/pref_page_print_ex.h"
#include "preferences/pages/pref_page_print_ex_multiple_image.h"

namespace qm::preferences {

namespace {

// One row of the table: the name a page is asked for by, and the function that makes it. Rows are
// built through Maker below, which fills both members at once. The pair is handed to
// RegisterPrefPage member by member, so the registry needs to know nothing of this type.
struct PageMaker {
    // The pointer is stored as it is, with no copy of the characters. The table passes string
    // literals, which live as long as the program, so the static table can keep them; a name built
    // at run time would have to outlive the table in the same way.
    const char* className;
    // Called with the parent window, which the makers in this table ignore. The lambda stored here
    // captures nothing, so it carries no state and can be called again and again, with a separate
    // page as the result of each call.
    PrefPageMaker maker;
};

// Page cannot be deduced from the argument, so each use names it in angle brackets. The class
// needs a constructor that can be called without arguments, and it must derive from
// COCTRLPScrollableOptionsDialog so that the new pointer converts to the return type; a class that
// breaks either rule fails to compile at its row. The name is a separate argument, and the
// compiler does not compare it with Page.
template <class Page>
PageMaker Maker(const char* className)
{
    // The lambda's return type is spelled out because new Page alone would give it the type Page*,
    // which differs from class to class, while all rows share one maker type. Each call allocates
    // a fresh page and gives the caller a raw pointer; nothing here keeps or deletes it. The
    // parent parameter has no name because it is not used.
    return {className, [](CWnd*) -> COCTRLPScrollableOptionsDialog* { return new Page; }};
}

// The page classes this library builds, each made by class name; the pages
// take no parent (the options list they join makes their windows).
const std::vector<PageMaker>& Makers()
{
    // Built on the first call and kept from then on; the language makes the first initialisation
    // of a local static happen once even with several threads. A new page needs its header
    // included above and a row here, and also a row in kPages if the preferences dialog is to show
    // it. The quoted name must equal the className used there, letter for letter as a matter of
    // practice: a misspelt one still compiles, but the dialog then leaves the page out. The order
    // of rows is the order of registration, while the dialog takes its page order from kPages.
    static const std::vector<PageMaker> makers = {
        Maker<CPrefPageInterface>("CPrefPageInterface"),
        Maker<CPrefPageInterface_ModalityProgressionDropList>("CPrefPageInterface_ModalityProgressionDropList"),
        Maker<CPrefPageInterface_MultipleImageDisplay>("CPrefPageInterface_MultipleImageDisplay"),
        Maker<CPrefPageInterface_InfoHidding>("CPrefPageInterface_InfoHidding"),
        Maker<CPrefPageInterface_AdvancedUserTools>("CPrefPageInterface_AdvancedUserTools"),
        Maker<CPrefPageInterface_TooltipInfoPopups>("CPrefPageInterface_TooltipInfoPopups"),
        Maker<CPrefPageInterface_WorklistImgQuery>("CPrefPageInterface_WorklistImgQuery"),
        Maker<CPrefPageInterface_WorklistImgDataClearing>("CPrefPageInterface_WorklistImgDataClearing"),
        Maker<CPrefPageInterface_ServerSelections>("CPrefPageInterface_ServerSelections"),
        Maker<CPrefPageInterface_Misc>("CPrefPageInterface_Misc"),
        Maker<CPrefPageInterface_ViewingAndCapturing>("CPrefPageInterface_ViewingAndCapturing"),
        Maker<CPrefPageInterface_HTMLStartScreen>("CPrefPageInterface_HTMLStartScreen"),
        Maker<CPrefPageInterface_AnatomyAndDiscipline>("CPrefPageInterface_AnatomyAndDiscipline"),
        Maker<CPrefPage_ToothControl>("CPrefPage_ToothControl"),
        Maker<CPrefPageDatabaseEngine>("CPrefPageDatabaseEngine"),
        Maker<CPrefPageDatabaseEngine_Orvane>("CPrefPageDatabaseEngine_Orvane"),
        Maker<CPrefPageDatabaseEngine_SQL>("CPrefPageDatabaseEngine_SQL"),
        Maker<CPrefPageDatabase>("CPrefPageDatabase"),
        Maker<CPrefPageDatabase_Fallbin>("CPrefPageDatabase_Fallbin"),
        Maker<CPrefPageDatabase_Wildcarding>("CPrefPageDatabase_Wildcarding"),
        Maker<CPrefPageMultipleDatabase>("CPrefPageMultipleDatabase"),
        Maker<CPrefPageMultipleDatabase_EasyCreation>("CPrefPageMultipleDatabase_EasyCreation"),
        Maker<CPrefPageDatabase_DatabaseClearing>("CPrefPageDatabase_DatabaseClearing"),
        Maker<CPrefPageDICOM>("CPrefPageDICOM"),
        Maker<CPrefPageDICOM_ExternalUIDGeneration>("CPrefPageDICOM_ExternalUIDGeneration"),
        Maker<CPrefPageDICOM_Proxy>("CPrefPageDICOM_Proxy"),
        Maker<CPrefPageDICOM_Operations>("CPrefPageDICOM_Operations"),
        Maker<CPrefPageDICOM_AutoDiscover>("CPrefPageDICOM_AutoDiscover"),
        Maker<CPrefPageImgForwarding>("CPrefPageImgForwarding"),
        Maker<CPrefPageImgForwarding_ToStore>("CPrefPageImgForwarding_ToStore"),
        Maker<CPrefPageImgForwarding_Ghosted>("CPrefPageImgForwarding_Ghosted"),
        Maker<CPrefPageImgForwarding_Operations>("CPrefPageImgForwarding_Operations"),
        Maker<CPrefPageInterface_BranchOfService>("CPrefPageInterface_BranchOfService"),
        Maker<CPrefPageInterface_DisplayedFiles>("CPrefPageInterface_DisplayedFiles"),
        Maker<CPrefPageLanguage>("CPrefPageLanguage"),
        Maker<CPrefPageWorklist>("CPrefPageWorklist"),
        Maker<CPrefPageWorklist_ModalityRestrictions>("CPrefPageWorklist_ModalityRestrictions"),
        Maker<CPrefPageWorklist_Misc>("CPrefPageWorklist_Misc"),
        Maker<CPrefPageQuery_ModalityRestriction>("CPrefPageQuery_ModalityRestriction"),
        Maker<CPrefPageQuery_Misc>("CPrefPageQuery_Misc"),
        Maker<CPrefPageImagesGeneral>("CPrefPageImagesGeneral"),
        Maker<CPrefPageImageRetakeReasons>("CPrefPageImageRetakeReasons"),
        Maker<CPrefPageImageCompression>("CPrefPageImageCompression"),
        Maker<CPrefPageImageDeletion>("CPrefPageImageDeletion"),
        Maker<CPrefPageImagesOtherApps>("CPrefPageImagesOtherApps"),
        Maker<CPrefPageImagesCT>("CPrefPageImagesCT"),
        Maker<CPrefPageImageDocumentTemplates>("CPrefPageImageDocumentTemplates"),
        Maker<CPrefPageImageRTFs>("CPrefPageImageRTFs"),
        Maker<CPrefPageImageCalibrations>("CPrefPageImageCalibrations"),
        Maker<CPrefPageImageClipboard>("CPrefPageImageClipboard"),
        Maker<CPrefPagePrint>("CPrefPagePrint"),
        Maker<CPrefPagePrint_Indents>("CPrefPagePrint_Indents"),
        Maker<CPrefPagePrint_Signature>("CPrefPagePrint_Signature"),
        Maker<CPrefPagePrint_HeaderFooter>("CPrefPagePrint_HeaderFooter"),
        Maker<CPrefPagePrint_IncludeInfo>("CPrefPagePrint_IncludeInfo"),
        Maker<CPrefPagePrintEx>("CPrefPagePrintEx"),
        Maker<CPrefPagePrintEx_MultipleImage>("CPrefPagePrintEx_MultipleImage"),
        Maker<CPrefPageImagingExt>("CPrefPageImagingExt"),
        Maker<CPrefPageImagingExt_IXList>("CPrefPageImagingExt_IXList"),
        Maker<CPrefPageImagingExt_EnableDisable>("CPrefPageImagingExt_EnableDisable"),
        Maker<CPrefPageOtherExtension>("CPrefPageOtherExtension"),
        Maker<CPrefPageOtherExtension_EPLE>("CPrefPageOtherExtension_EPLE"),
        Maker<CPrefPageOtherExtension_EWE>("CPrefPageOtherExtension_EWE"),
        Maker<CPrefPageAuditTrail>("CPrefPageAuditTrail"),
        Maker<CPrefPageAdvanced_DefaultConfigs>("CPrefPageAdvanced_DefaultConfigs"),
        Maker<CPrefPageAdvanced_MultiHomed>("CPrefPageAdvanced_MultiHomed"),
        Maker<CPrefPageAdvanced_Misc>("CPrefPageAdvanced_Misc"),
        Maker<CPrefPageAdvanced_Operations>("CPrefPageAdvanced_Operations"),
        Maker<CPrefPageAdvanced_About>("CPrefPageAdvanced_About"),
        Maker<CPrefPageDataEntry>("CPrefPageDataEntry"),
        Maker<CPrefPageDataEntry_PatientIDPrefix>("CPrefPageDataEntry_PatientIDPrefix"),
        Maker<CPrefPageDataEntry_PatientDataChecking>("CPrefPageDataEntry_PatientDataChecking"),
        Maker<CPrefPageDataEntry_AutoMatch>("CPrefPageDataEntry_AutoMatch"),
        Maker<CPrefPageDataEntry_DoctorList>("CPrefPageDataEntry_DoctorList"),
        Maker<CPrefPageDataEntry_Scanning>("CPrefPageDataEntry_Scanning"),
        Maker<CPrefPageDataEntry_AutoViewImages>("CPrefPageDataEntry_AutoViewImages"),
        Maker<CPrefPageDataEntry_CommandLine>("CPrefPageDataEntry_CommandLine"),
        Maker<CPrefPageRequiresPermissions>("CPrefPageRequiresPermissions"),
        Maker<CPrefPagePermissionsOther>("CPrefPagePermissionsOther"),
        Maker<CPrefPagePermissions>("CPrefPagePermissions"),
        Maker<CPrefPagePasswordPolicies>("CPrefPagePasswordPolicies"),
        Maker<CPrefPageDataCorrection>("CPrefPageDataCorrection"),
    };
    // The reference is to the static table, so it stays valid after the return and callers walk
    // the rows without copying them. It is const because the count and the registration must see
    // the same rows.
    return makers;
}

}  // namespace

// Call this at start-up, before a CPreferencesDlg is opened, because that dialog creates its pages
// by name while it initialises. No page object is made here, just the functions that can make one,
// so the call needs no window. There is no once-only check: a second call passes every row to the
// registry again.
void RegisterPreferencePages()
{
    // Rows are passed on in table order. RegisterPrefPage receives the name and the maker and not
    // the row itself, so a member added to PageMaker would not reach the registry unless this call
    // passes it too.
    for (const PageMaker& page : Makers())
        RegisterPrefPage(page.className, page.maker);
    // A note page is built from its title, text, colour and font choices, which differ from note
    // to note. The makers in the table take just a parent window, so such a page cannot be a row
    // there and gets a registration function with a wider signature. The parameter list must stay
    // in step with what RegisterPrefPageNote expects.
    RegisterPrefPageNote([](LPCTSTR title, LPCTSTR text, COLORREF colour, BOOL largeText, BOOL bold,
                            CWnd* parent) -> COCTRLPScrollableOptionsDialog* {
        // Unlike the makers in the table, this one passes the parent on to the page. The arguments
        // go to the constructor in the order they arrive; largeText and bold are both BOOL, so
        // swapping them would compile without complaint. The caller gets a raw pointer to a new
        // page each time.
        return new CPrefPageNote(title, text, colour, largeText, bold, parent);
    });
}

// Counts the rows of the table, so the note page is not included, and a class listed twice would
// count twice. The result does not depend on whether RegisterPreferencePages has run: calling this
// first simply builds the table. The cast turns the vector's unsigned size into the int the
// callers get.
int RegisteredPageClassCount() { return static_cast<int>(Makers().size()); }

}  // namespace qm::preferences
