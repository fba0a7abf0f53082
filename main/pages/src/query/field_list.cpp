/*
 * Builds the list of patient and study entry pages for the query screen and the worklist screen,
 * and reads and writes their values. Configuration is read into a snapshot whose field mask and
 * flags decide which pages are made and in what order. The snapshot of the last build is kept per
 * screen, so a refresh rebuilds only when the settings differ. Getters and setters store nothing
 * themselves: they find a page by template id or field key and go to its controls, and a page that
 * is not in the list reads as empty.
 */
#include "pages/field_list.h"

#include <algorithm>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/scrollable_options_list.h"
#include "pages/field_page_base.h"
#include "pages/field_page_coded_values.h"
#include "pages/field_page_modalities.h"
#include "pages/field_page_patient_demographics.h"
#include "pages/field_page_servers_to_query.h"
#include "pages/field_page_text_and_dates.h"
#include "utility_ui/background_set.h"

namespace {

// Each field is one bit, so a mask of 0x43 asks for other patient IDs (0x40), study date (0x2) and
// accession (0x1). Both screens use the same bits, but image UID, teeth and download restrictions
// are tested only by the query build, and scheduled station only by the worklist build.
constexpr int64_t kAccessionField = 0x1;
constexpr int64_t kStudyDateField = 0x2;
constexpr int64_t kReferringDoctorField = 0x4;
constexpr int64_t kStudyIdField = 0x8;
constexpr int64_t kStudyInstanceUidField = 0x10;
constexpr int64_t kStudyDescriptionField = 0x20;
constexpr int64_t kOtherPatientIdsField = 0x40;
constexpr int64_t kImageUidField = 0x80;
constexpr int64_t kModalityField = 0x100;  // the capture choice on the worklist
constexpr int64_t kServerListField = 0x200;
constexpr int64_t kTeethField = 0x400;
constexpr int64_t kScheduledStationField = 0x800;
constexpr int64_t kResponsiblePersonField = 0x1000;
constexpr int64_t kDownloadRestrictionsField = 0x2000;
// Default focus values run from 0 to 5: patient ID, last name, first name, birth date, sex,
// accession number. The switch in FieldListSetFocusOrder relies on this numbering.
constexpr int32_t kAccessionFocus = 5;
constexpr double kSixteenth = 1.0 / 16.0;
constexpr int64_t kGroup = 1;

// One record for each screen, alive for the whole run and written at the end of a build. It
// belongs to the screen kind, not to a list object, so two lists of the same kind would share it.
FieldListSnapshot& Snapshot(BOOL isQuery)
{
    static FieldListSnapshot query, worklist;
    return isQuery ? query : worklist;
}

BOOL IsVeterinary(int32_t discipline) { return discipline == 2 || discipline == 3; }

// Null when no page has the template id, and also when the page found is of another class, so
// callers need only one test.
template <class Page>
Page* FindPageOf(COCTRLPScrollableOptionsList* list, UINT templateId)
{
    return dynamic_cast<Page*>(FieldListFindPage(list, templateId));
}

CFieldPage_PatientDemographics* Demographics(COCTRLPScrollableOptionsList* list)
{
    return FindPageOf<CFieldPage_PatientDemographics>(list, kPatientDemographicsPage);
}

// Several text pages of the same class can be in one list, so neither class nor template id tells
// them apart; the field key does.
CFieldPage_String* TextPage(COCTRLPScrollableOptionsList* list, int32_t key)
{
    if (!list)
        return nullptr;
    std::vector<COCTRLPScrollableOptionsDialog*> all;
    list->GetAllPages(all);
    for (COCTRLPScrollableOptionsDialog* page : all)
        if (auto* text = dynamic_cast<CFieldPage_String*>(page); text && text->GetFieldKey() == key)
            return text;
    return nullptr;
}

// Matched by field key as in TextPage, so that a second date page could be added without confusing
// the lookup.
CFieldPage_DateRange* DatePage(COCTRLPScrollableOptionsList* list, int32_t key)
{
    if (!list)
        return nullptr;
    std::vector<COCTRLPScrollableOptionsDialog*> all;
    list->GetAllPages(all);
    for (COCTRLPScrollableOptionsDialog* page : all)
        if (auto* dates = dynamic_cast<CFieldPage_DateRange*>(page); dates && dates->GetFieldKey() == key)
            return dates;
    return nullptr;
}

// The page is handed to the list and not deleted here. A spacing of -1 means not given: with both
// left out the list keeps its own spacing, while giving just one makes the other 0.0.
template <class Page>
void Add(COCTRLPScrollableOptionsList* list, Page* page, double above = -1, double below = -1)
{
    const UINT id = Page::IDD;
    list->AddPage(kGroup, page);
    if (above >= 0 || below >= 0)
        list->SetPageSpacing(id, above < 0 ? 0.0 : above, below < 0 ? 0.0 : below);
}

FieldCaptionLook Look(const char* caption, const char* cue = "")
{
    FieldCaptionLook look;
    look.caption = caption;
    look.cue = cue;
    return look;
}

// A null list gives an empty vector, which lets callers loop without a test of their own. Pages
// that do not derive from CFieldPage_BASE are left out.
std::vector<CFieldPage_BASE*> Pages(COCTRLPScrollableOptionsList* list)
{
    std::vector<CFieldPage_BASE*> pages;
    if (!list)
        return pages;
    std::vector<COCTRLPScrollableOptionsDialog*> all;
    list->GetAllPages(all);
    for (COCTRLPScrollableOptionsDialog* page : all)
        if (auto* field = dynamic_cast<CFieldPage_BASE*>(page))
            pages.push_back(field);
    return pages;
}

// One-time look of the list: a single group without text or header, so the pages read as one
// continuous form. The builds do not repeat the margin, gap and background.
void InitList(COCTRLPScrollableOptionsList* list)
{
    if (!list)
        return;
    list->SetGroupText(kGroup, "", "", -1, 0);
    list->SetHideHeader(TRUE);
    list->SetMargin(0.05);
    list->SetPageGap(0.0);
    // Without a matching entry in the background set the list keeps the background it has.
    if (const COSPBackground* background = OSPGetBackgroundSet().Find(3, 0))
        list->background.CopyFrom(background);
}

// The group text is set again because the groups have just been deleted; the values must stay the
// same as in InitList.
void RemoveAll(COCTRLPScrollableOptionsList* list)
{
    list->DeleteAllGroups();
    list->SetGroupText(kGroup, "", "", -1, 0);
}

}  // namespace

// Reads the settings as they are now, without touching the stored record. Whatever a build uses to
// choose or order its pages has to go through here, or a change to it would not be noticed by
// FieldListRebuildIfChanged.
FieldListSnapshot CurrentFieldListSnapshot(BOOL isQuery)
{
    FieldListSnapshot snapshot;
    snapshot.fields = isQuery ? theConfiguration.m_queryEntryFields : theConfiguration.m_fieldPageMask;
    snapshot.veterinary = IsVeterinary(theConfiguration.m_discipline);
    snapshot.focus = isQuery ? theConfiguration.m_queryDefaultFocus : theConfiguration.m_worklistDefaultFocus;
    // Fixed to FALSE for the query screen, which has no such page, so that switching this setting
    // never counts as a change there.
    snapshot.branchOfService = isQuery ? FALSE : theConfiguration.m_enableBranchOfService != 0;
    return snapshot;
}

// The reference points at the stored record and shows new values after the next build; copy it to
// compare before and after.
const FieldListSnapshot& LastFieldListSnapshot(BOOL isQuery) { return Snapshot(isQuery); }

void FieldListInitQuery(COCTRLPScrollableOptionsList* list)
{
    InitList(list);
    FieldListBuildQuery(list);
}

void FieldListInitWorklist(COCTRLPScrollableOptionsList* list)
{
    InitList(list);
    FieldListBuildWorklist(list);
}

// Replaces all pages of the list with new ones, in the order of the statements below. Text typed
// into the old pages is not carried over, and page pointers taken before the call must not be used
// after it.
void FieldListBuildQuery(COCTRLPScrollableOptionsList* list)
{
    if (!list)
        return;
    RemoveAll(list);
    const FieldListSnapshot snapshot = CurrentFieldListSnapshot(TRUE);
    const int64_t fields = snapshot.fields;
    const BOOL otherIds = (fields & kOtherPatientIdsField) != 0;
    // The demographics page is present whatever the mask says. Its lower space drops to 0.0 when
    // the other IDs follow, so that both read as one block.
    Add(list,
        new CFieldPage_PatientDemographics(list, CFieldPage_PatientDemographics::QuerySet,
                                           CFieldPage_PatientDemographics::QueryHost),
        kSixteenth, otherIds ? 0.0 : kSixteenth);
    if (otherIds)
        Add(list, new CFieldPage_String(list, kFieldKeyOtherPatientIds, Look("Other Patient IDs:")), 0.0, kSixteenth);
    if (fields & kResponsiblePersonField)
        Add(list, new CFieldPage_ResponsiblePerson(list), 0.0, kSixteenth);
    if (snapshot.veterinary)
        Add(list, new CFieldPage_SpeciesBreed(list, FALSE), 0.0, kSixteenth);
    if (fields & kModalityField)
        Add(list, new CFieldPage_Modality(list), 0.0, kSixteenth);
    if (fields & kDownloadRestrictionsField)
        Add(list, new CFieldPage_ModalityDownloadRestrictions(list), 0.0, kSixteenth);
    if (fields & kStudyDateField)
        Add(list, new CFieldPage_DateRange(list, kFieldKeyStudyDate, Look("Study Date:", "YYYY/MM/DD")));
    // The query screen takes the accession number in a plain text page, the worklist in a
    // CFieldPage_Accession; FieldListGetAccession copes with both.
    if (fields & kAccessionField)
        Add(list, new CFieldPage_String(list, kFieldKeyAccession, Look("Accession #:")));
    if (fields & kReferringDoctorField)
        Add(list, new CFieldPage_ReferringDoctor(list));
    if (fields & kStudyIdField)
        Add(list, new CFieldPage_String(list, kFieldKeyStudyId, Look("Study ID:")));
    if (fields & kStudyDescriptionField)
        Add(list, new CFieldPage_StudyDesc(list, FALSE));
    if (fields & kStudyInstanceUidField)
        Add(list, new CFieldPage_String(list, kFieldKeyStudyInstanceUid, Look("Study Instance UID:")));
    if (fields & kImageUidField)
        Add(list, new CFieldPage_String(list, kFieldKeyImageUid, Look("Image UID:")));
    if (fields & kTeethField)
        Add(list, new CFieldPage_Teeth(list));
    if (fields & kServerListField)
        Add(list, new CFieldPage_ServersToQuery(list), kSixteenth, 0.0);
    list->RecalcLayout();
    // Recorded from the same snapshot the pages were made from, not from a second read of the
    // configuration, so the record describes what is really in the list.
    Snapshot(TRUE) = snapshot;
    FieldListSetFocusOrder(list, TRUE);
}

// The worklist counterpart of FieldListBuildQuery, with the same replacement of pages. Here the
// order also depends on the default focus, not just on the mask.
void FieldListBuildWorklist(COCTRLPScrollableOptionsList* list)
{
    if (!list)
        return;
    RemoveAll(list);
    const FieldListSnapshot snapshot = CurrentFieldListSnapshot(FALSE);
    const int64_t fields = snapshot.fields;
    const BOOL otherIds = (fields & kOtherPatientIdsField) != 0;
    // Accession moves to the top only if it is both the default focus and an enabled field. Focus
    // 5 with mask 0x3 puts it before the demographics; focus 5 with mask 0x2 shows no accession
    // page at all.
    const BOOL accessionFirst = snapshot.focus == kAccessionFocus && (fields & kAccessionField) != 0;
    if (accessionFirst)
        Add(list, new CFieldPage_Accession(list), kSixteenth, kSixteenth);
    // With other IDs shown, the page takes the query match set although its host is still the
    // worklist. The space above is 0.0 after an accession page, which already brings its own space
    // below, so the gap is not doubled.
    Add(list,
        new CFieldPage_PatientDemographics(list,
                                           otherIds ? CFieldPage_PatientDemographics::QuerySet
                                                    : CFieldPage_PatientDemographics::WorklistSet,
                                           CFieldPage_PatientDemographics::WorklistHost),
        accessionFirst ? 0.0 : kSixteenth, otherIds ? 0.0 : kSixteenth);
    if (otherIds)
        Add(list, new CFieldPage_String(list, kFieldKeyOtherPatientIds, Look("Other Patient IDs:")), 0.0, kSixteenth);
    if (fields & kResponsiblePersonField)
        Add(list, new CFieldPage_ResponsiblePerson(list), 0.0, kSixteenth);
    if (snapshot.branchOfService)
        Add(list, new CFieldPage_BranchOfService(list), 0.0, kSixteenth);
    if (snapshot.veterinary)
        Add(list, new CFieldPage_SpeciesBreed(list, TRUE), 0.0, kSixteenth);
    // Skipped when the page was already added at the top; otherwise the list would hold it twice.
    if ((fields & kAccessionField) && !accessionFirst)
        Add(list, new CFieldPage_Accession(list), 0.0, kSixteenth);
    if (fields & kModalityField)
        Add(list, new CFieldPage_ModalityProgressionLayout(list), 0.0, kSixteenth);
    if (fields & kStudyDateField)
        Add(list, new CFieldPage_DateRange(list, kFieldKeyStudyDate, Look("Study Date:", "YYYY/MM/DD")));
    if (fields & kReferringDoctorField)
        Add(list, new CFieldPage_ReferringDoctor(list));
    if (fields & kStudyIdField)
        Add(list, new CFieldPage_String(list, kFieldKeyStudyId, Look("Study ID:")));
    if (fields & kStudyDescriptionField)
        Add(list, new CFieldPage_StudyDesc(list, TRUE));
    if (fields & kStudyInstanceUidField)
        Add(list, new CFieldPage_String(list, kFieldKeyStudyInstanceUid, Look("Study Instance UID:")));
    if (fields & kScheduledStationField)
        Add(list, new CFieldPage_String(list, kFieldKeyScheduledStationAe, Look("Scheduled Station AE:")));
    if (fields & kServerListField) {
        Add(list, new CFieldPage_ServersToQueryWorklist(list), kSixteenth, 0.0);
    }
    list->RecalcLayout();
    Snapshot(FALSE) = snapshot;
    FieldListSetFocusOrder(list, FALSE);
}

// TRUE means the pages were replaced and the entries are blank again. A null list or unchanged
// settings give FALSE and leave everything as it was.
BOOL FieldListRebuildIfChanged(COCTRLPScrollableOptionsList* list, BOOL isQuery)
{
    if (!list || CurrentFieldListSnapshot(isQuery) == Snapshot(isQuery))
        return FALSE;
    if (isQuery)
        FieldListBuildQuery(list);
    else
        FieldListBuildWorklist(list);
    return TRUE;
}

// Rebuilds first, then refreshes, so that the pages collected by Pages are the ones now in the
// list and not those a rebuild has removed. It ends by moving the keyboard focus, even if nothing
// was rebuilt.
void FieldListRefresh(COCTRLPScrollableOptionsList* list, BOOL isQuery)
{
    if (!list)
        return;
    FieldListRebuildIfChanged(list, isQuery);
    for (CFieldPage_BASE* page : Pages(list))
        page->Refresh();
    FieldListSetFocusOrder(list, isQuery);
}

// Both flags go unchanged to the pages, and each page decides how to combine them.
void FieldListEnable(COCTRLPScrollableOptionsList* list, BOOL dataEntryAllowed, BOOL enable)
{
    for (CFieldPage_BASE* page : Pages(list))
        page->EnableFields(dataEntryAllowed, enable);
}

// Empties the pages without removing them, then puts the keyboard focus back on the configured
// first field, ready for the next patient.
void FieldListClear(COCTRLPScrollableOptionsList* list, BOOL isQuery)
{
    if (!list)
        return;
    for (CFieldPage_BASE* page : Pages(list))
        page->ClearFields();
    FieldListSetFocusOrder(list, isQuery);
}

// Gives pages the chance to stop timers and save their state; the demographics page stores the
// bounds of its pop-up here.
void FieldListDeactivate(COCTRLPScrollableOptionsList* list)
{
    for (CFieldPage_BASE* page : Pages(list))
        page->Deactivate();
}

// Makes the tab order follow the configured first field and puts the keyboard focus there. Windows
// tabs through the controls of a dialog in z-order, so the order is changed by restacking the
// controls.
void FieldListSetFocusOrder(COCTRLPScrollableOptionsList* list, BOOL isQuery)
{
    CFieldPage_PatientDemographics* page = Demographics(list);
    if (!page || !page->GetSafeHwnd())
        return;
    CWnd* id = &page->GetIdEdit();
    CWnd* last = &page->GetLastNameEdit();
    CWnd* first = &page->GetFirstNameEdit();
    CWnd* year = &page->GetYearEdit();
    CWnd* month = &page->GetMonthEdit();
    CWnd* day = &page->GetDayEdit();
    CWnd* sex = &page->GetSexBox();
    // All seven windows are checked before the first one is moved, so a page that is only partly
    // created is left alone instead of being half reordered.
    for (CWnd* control : {id, last, first, year, month, day, sex})
        if (!control->GetSafeHwnd())
            return;
    int32_t focus = isQuery ? theConfiguration.m_queryDefaultFocus : theConfiguration.m_worklistDefaultFocus;
    // Without an accession page a focus on the accession number is the patient ID.
    auto* accessionPage = isQuery ? nullptr : FindPageOf<CFieldPage_Accession>(list, kAccessionPage);
    // Only the worklist can supply this edit. On the query screen the pointer stays null, and a
    // configured focus of 5 becomes 0.
    CWnd* accession = accessionPage && accessionPage->GetEdit().GetSafeHwnd() ? &accessionPage->GetEdit() : nullptr;
    if (focus == kAccessionFocus && !accession)
        focus = 0;
    // An unknown setting changes neither the tab order nor the focus.
    if (focus < 0 || focus > kAccessionFocus)
        return;
    std::vector<CWnd*> order;
    // The chosen field comes first and the rest keep their usual sequence; the three parts of the
    // birth date stay together. Focus 3, for example, gives year, month, day, ID, last name, first
    // name, sex.
    switch (focus) {
    case 1: order = {last, first, id, year, month, day, sex}; break;
    case 2: order = {first, last, id, year, month, day, sex}; break;
    case 3: order = {year, month, day, id, last, first, sex}; break;
    case 4: order = {sex, id, last, first, year, month, day}; break;
    default: order = {id, last, first, year, month, day, sex}; break;
    }
    // The pointer cannot be null here, since focus 5 without an edit was turned into 0 above. The
    // edit sits on another page, so it is raised among its own siblings and is not part of the
    // chain below.
    if (focus == kAccessionFocus) {
        ::SetWindowPos(accession->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        order = {id, last, first, year, month, day, sex};
    }
    // The first control goes to the top and each following one directly behind its predecessor.
    // Controls that are not in the list, such as the calendar button, end up after these seven.
    HWND previous = HWND_TOP;
    for (CWnd* control : order) {
        ::SetWindowPos(control->GetSafeHwnd(), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control->GetSafeHwnd();
    }
    (focus == kAccessionFocus ? accession : order.front())->SetFocus();
}

// Returns the first match. For a template used by several pages, such as the text pages, that need
// not be the wanted one; use the field key there.
CFieldPage_BASE* FieldListFindPage(COCTRLPScrollableOptionsList* list, UINT templateId)
{
    for (CFieldPage_BASE* page : Pages(list))
        if (page->templateId == static_cast<int>(templateId))
            return page;
    return nullptr;
}

// Changes just the height and keeps position and width. The control has to be a child of the given
// parent, because the rectangle is converted to that window's coordinates.
void FitControlHeight(CWnd* parent, COCTRLPScrollableOptionsList* control, int minimum, int maximum)
{
    if (!parent || !control || !control->GetSafeHwnd())
        return;
    CRect rect;
    control->GetWindowRect(rect);
    // GetWindowRect gives screen coordinates, but SetWindowPos places a child relative to its
    // parent; without the conversion the control would jump.
    parent->ScreenToClient(rect);
    const int content = control->GetTotalSize().cy;
    // With limits of 100 and 300, content of 500 gives 300 and content of 40 gives 100. If the
    // limits cross, the minimum wins.
    const int height = std::max(minimum, std::min(maximum, content));
    control->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), std::max(0, height),
                          SWP_NOZORDER | SWP_NOACTIVATE);
}

// Not a pure read: the page may normalise the ID and write the result back into its edit.
CString FieldListGetPatientID(COCTRLPScrollableOptionsList* list)
{
    CFieldPage_PatientDemographics* page = Demographics(list);
    return page ? page->ReadPatientID() : CString();
}

CString FieldListGetLastName(COCTRLPScrollableOptionsList* list)
{
    CFieldPage_PatientDemographics* page = Demographics(list);
    return page ? page->ReadLastName() : CString();
}

CString FieldListGetFirstName(COCTRLPScrollableOptionsList* list)
{
    CFieldPage_PatientDemographics* page = Demographics(list);
    return page ? page->ReadFirstName() : CString();
}

// Gives 0 when there is no page or the date is incomplete, and kInvalidBirthDate when the entry
// was refused. The read can open message boxes, so call it once for each action and keep the
// result.
DATE FieldListGetBirthDate(COCTRLPScrollableOptionsList* list)
{
    CFieldPage_PatientDemographics* page = Demographics(list);
    return page ? page->ReadBirthDate() : 0;
}

CString FieldListGetSex(COCTRLPScrollableOptionsList* list)
{
    CFieldPage_PatientDemographics* page = Demographics(list);
    return page ? page->ReadSex() : CString();
}

// An empty result means either a blank field or a page that is not in the list; the two cannot be
// told apart here.
CString FieldListGetText(COCTRLPScrollableOptionsList* list, int32_t key)
{
    CFieldPage_String* page = TextPage(list, key);
    return page ? page->ReadText() : CString();
}

// FALSE says that the field is not shown and the text was dropped. Callers that fill optional
// fields ignore this.
BOOL FieldListSetText(COCTRLPScrollableOptionsList* list, int32_t key, const char* text)
{
    CFieldPage_String* page = TextPage(list, key);
    if (!page)
        return FALSE;
    page->SetText(text);
    return TRUE;
}

CString FieldListGetOtherPatientIDs(COCTRLPScrollableOptionsList* list)
{
    return FieldListGetText(list, kFieldKeyOtherPatientIds);
}
CString FieldListGetStudyID(COCTRLPScrollableOptionsList* list) { return FieldListGetText(list, kFieldKeyStudyId); }
CString FieldListGetStudyInstanceUID(COCTRLPScrollableOptionsList* list)
{
    return FieldListGetText(list, kFieldKeyStudyInstanceUid);
}
// Only the query build adds this page, so a worklist gives an empty string.
CString FieldListGetImageUID(COCTRLPScrollableOptionsList* list) { return FieldListGetText(list, kFieldKeyImageUid); }
// Only the worklist build adds this page, so a query list gives an empty string.
CString FieldListGetScheduledStationAE(COCTRLPScrollableOptionsList* list)
{
    return FieldListGetText(list, kFieldKeyScheduledStationAe);
}

// The dedicated page of the worklist is tried first, then the text page of the query screen. A
// list built here has at most one of them.
CString FieldListGetAccession(COCTRLPScrollableOptionsList* list)
{
    if (auto* page = FindPageOf<CFieldPage_Accession>(list, kAccessionPage))
        return page->ReadAccession();
    return FieldListGetText(list, kFieldKeyAccession);
}

void FieldListGetDateRange(COCTRLPScrollableOptionsList* list, int32_t key, DATE& from, DATE& to)
{
    // Both ends are set before the lookup, so the caller gets 0 and 0, not leftovers, when the
    // page is missing.
    from = to = 0;
    if (CFieldPage_DateRange* page = DatePage(list, key))
        page->ReadRange(from, to);
}

void FieldListGetStudyDate(COCTRLPScrollableOptionsList* list, DATE& from, DATE& to)
{
    FieldListGetDateRange(list, kFieldKeyStudyDate, from, to);
}

CString FieldListGetStudyDescription(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_StudyDesc>(list, kStudyDescriptionPage);
    return page ? page->ReadDescription() : CString();
}

// Meant for the query list. The worklist uses the same mask bit for a different page, read by
// FieldListGetCaptureChoice.
CString FieldListGetModality(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_Modality>(list, kModalityPage);
    return page ? page->ReadModality() : CString();
}

void FieldListSetModality(COCTRLPScrollableOptionsList* list, const char* code)
{
    if (auto* page = FindPageOf<CFieldPage_Modality>(list, kModalityPage))
        page->SetModality(code);
}

CString FieldListGetDownloadModalities(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_ModalityDownloadRestrictions>(list, kModalityDownloadRestrictionsPage);
    return page ? page->ReadSetting() : CString();
}

CString FieldListGetCaptureChoice(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_ModalityProgressionLayout>(list, kModalityProgressionLayoutPage);
    return page ? page->ReadChoice() : CString();
}

void FieldListSelectCaptureChoice(COCTRLPScrollableOptionsList* list, const char* text)
{
    if (auto* page = FindPageOf<CFieldPage_ModalityProgressionLayout>(list, kModalityProgressionLayoutPage))
        page->SelectChoice(text);
}

CString FieldListGetReferringDoctor(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_ReferringDoctor>(list, kReferringDoctorPage);
    return page ? page->ReadDoctor() : CString();
}

CString FieldListGetResponsiblePerson(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_ResponsiblePerson>(list, kResponsiblePersonPage);
    return page ? page->ReadName() : CString();
}

CString FieldListGetResponsibleRole(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_ResponsiblePerson>(list, kResponsiblePersonPage);
    return page ? page->ReadRole() : CString();
}

CString FieldListGetBranchOfService(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_BranchOfService>(list, kBranchOfServicePage);
    return page ? page->ReadBranch() : CString();
}

CString FieldListGetSpecies(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_SpeciesBreed>(list, kSpeciesBreedPage);
    return page ? page->ReadSpecies() : CString();
}

CString FieldListGetBreed(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_SpeciesBreed>(list, kSpeciesBreedPage);
    return page ? page->ReadBreed() : CString();
}

// Without a teeth page the result is a value-initialised selection, not an indeterminate one.
tagOSPTeethSelection FieldListGetTeeth(COCTRLPScrollableOptionsList* list)
{
    auto* page = FindPageOf<CFieldPage_Teeth>(list, kTeethPage);
    return page ? page->ReadTeeth() : tagOSPTeethSelection{};
}

// Species and breed are set even if the demographics page is missing. Other patient IDs are left
// as they are; FieldListSetPatientAndOtherIDs replaces those too.
void FieldListSetPatient(COCTRLPScrollableOptionsList* list, const char* firstName, const char* lastName,
                         const char* patientId, DATE birthDate, const char* sex, const char* species,
                         const char* breed)
{
    if (CFieldPage_PatientDemographics* page = Demographics(list))
        page->SetPatient(firstName, lastName, patientId, birthDate, sex);
    FieldListSetSpeciesAndBreed(list, species, breed);
}

void FieldListSetSpeciesAndBreed(COCTRLPScrollableOptionsList* list, const char* species, const char* breed)
{
    if (auto* page = FindPageOf<CFieldPage_SpeciesBreed>(list, kSpeciesBreedPage))
        page->SetSpeciesAndBreed(species, breed);
}

// The parts are applied independently, so a list without the other IDs page still receives the
// patient.
void FieldListSetPatientAndOtherIDs(COCTRLPScrollableOptionsList* list, const char* firstName,
                                    const char* lastName, const char* patientId, DATE birthDate, const char* sex,
                                    const char* species, const char* breed, const char* otherIds)
{
    FieldListSetPatient(list, firstName, lastName, patientId, birthDate, sex, species, breed);
    FieldListSetText(list, kFieldKeyOtherPatientIds, otherIds);
}
