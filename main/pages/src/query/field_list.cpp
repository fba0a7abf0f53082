#include "pages/field_list.h"

#include <algorithm>
#include <vector>

#include "configuration/program_configuration.h"
#include "controls/scrollable_options_list.h"
#include "pages/field_page_base.h"
#include "pages/field_page_patient_demographics.h"
#include "pages/field_page_servers_to_query.h"
#include "utility/background_set.h"

namespace {

constexpr int64_t kOtherPatientIdsField = 0x40;
constexpr int64_t kServerListField = 0x200;
constexpr int64_t kAccessionField = 0x1;
constexpr int32_t kAccessionFocus = 5;
constexpr double kSixteenth = 1.0 / 16.0;
constexpr int64_t kGroup = 1;

FieldListSnapshot& Snapshot(BOOL isQuery)
{
    static FieldListSnapshot query, worklist;
    return isQuery ? query : worklist;
}

BOOL IsVeterinary(int32_t discipline) { return discipline == 2 || discipline == 3; }

template <class Page>
Page* FindPageOf(COCTRLPScrollableOptionsList* list, UINT templateId)
{
    return dynamic_cast<Page*>(FieldListFindPage(list, templateId));
}

CFieldPage_PatientDemographics* Demographics(COCTRLPScrollableOptionsList* list)
{
    return FindPageOf<CFieldPage_PatientDemographics>(list, kPatientDemographicsPage);
}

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

void InitList(COCTRLPScrollableOptionsList* list)
{
    if (!list)
        return;
    list->SetGroupText(kGroup, "", "", -1, 0);
    list->SetHideHeader(TRUE);
    list->SetMargin(0.05);
    list->SetPageGap(0.0);
    if (const COSPBackground* background = OSPGetBackgroundSet().Find(3, 0))
        list->background.CopyFrom(background);
}

void RemoveAll(COCTRLPScrollableOptionsList* list)
{
    list->DeleteAllGroups();
    list->SetGroupText(kGroup, "", "", -1, 0);
}

}  // namespace

FieldListSnapshot CurrentFieldListSnapshot(BOOL isQuery)
{
    FieldListSnapshot snapshot;
    snapshot.fields = isQuery ? theConfiguration.m_queryEntryFields : theConfiguration.m_fieldPageMask;
    snapshot.veterinary = IsVeterinary(theConfiguration.m_discipline);
    snapshot.focus = isQuery ? theConfiguration.m_queryDefaultFocus : theConfiguration.m_worklistDefaultFocus;
    // The branch of service page comes with the worklist's own pages.
    snapshot.branchOfService = FALSE;
    return snapshot;
}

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

// The pages of the criteria that have no page in this program yet are left
// out; their value functions answer empty.
void FieldListBuildQuery(COCTRLPScrollableOptionsList* list)
{
    if (!list)
        return;
    RemoveAll(list);
    const FieldListSnapshot snapshot = CurrentFieldListSnapshot(TRUE);
    list->AddPage(kGroup, new CFieldPage_PatientDemographics(list, CFieldPage_PatientDemographics::QuerySet));
    list->SetPageSpacing(kPatientDemographicsPage, kSixteenth,
                         (snapshot.fields & kOtherPatientIdsField) ? 0.0 : kSixteenth);
    if (snapshot.fields & kServerListField) {
        list->AddPage(kGroup, new CFieldPage_ServersToQuery(list));
        list->SetPageSpacing(kServersToQueryPage, kSixteenth, 0.0);
    }
    list->RecalcLayout();
    Snapshot(TRUE) = snapshot;
    FieldListSetFocusOrder(list, TRUE);
}

void FieldListBuildWorklist(COCTRLPScrollableOptionsList* list)
{
    if (!list)
        return;
    RemoveAll(list);
    const FieldListSnapshot snapshot = CurrentFieldListSnapshot(FALSE);
    const BOOL otherIds = (snapshot.fields & kOtherPatientIdsField) != 0;
    list->AddPage(kGroup, new CFieldPage_PatientDemographics(list, otherIds ? CFieldPage_PatientDemographics::QuerySet
                                                                            : CFieldPage_PatientDemographics::WorklistSet));
    list->SetPageSpacing(kPatientDemographicsPage, kSixteenth, otherIds ? 0.0 : kSixteenth);
    list->RecalcLayout();
    Snapshot(FALSE) = snapshot;
    FieldListSetFocusOrder(list, FALSE);
}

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

void FieldListRefresh(COCTRLPScrollableOptionsList* list, BOOL isQuery)
{
    if (!list)
        return;
    FieldListRebuildIfChanged(list, isQuery);
    for (CFieldPage_BASE* page : Pages(list))
        page->Refresh();
    FieldListSetFocusOrder(list, isQuery);
}

void FieldListEnable(COCTRLPScrollableOptionsList* list, BOOL dataEntryAllowed, BOOL enable)
{
    for (CFieldPage_BASE* page : Pages(list))
        page->EnableFields(dataEntryAllowed, enable);
}

void FieldListClear(COCTRLPScrollableOptionsList* list, BOOL isQuery)
{
    if (!list)
        return;
    for (CFieldPage_BASE* page : Pages(list))
        page->ClearFields();
    FieldListSetFocusOrder(list, isQuery);
}

void FieldListDeactivate(COCTRLPScrollableOptionsList* list)
{
    for (CFieldPage_BASE* page : Pages(list))
        page->Deactivate();
}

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
    for (CWnd* control : {id, last, first, year, month, day, sex})
        if (!control->GetSafeHwnd())
            return;
    int32_t focus = isQuery ? theConfiguration.m_queryDefaultFocus : theConfiguration.m_worklistDefaultFocus;
    // The accession page comes with the worklist's own pages; without it a
    // focus on the accession number is the patient ID.
    CWnd* accession = nullptr;
    if (focus == kAccessionFocus && !accession)
        focus = 0;
    if (focus < 0 || focus > kAccessionFocus)
        return;
    std::vector<CWnd*> order;
    switch (focus) {
    case 1: order = {last, first, id, year, month, day, sex}; break;
    case 2: order = {first, last, id, year, month, day, sex}; break;
    case 3: order = {year, month, day, id, last, first, sex}; break;
    case 4: order = {sex, id, last, first, year, month, day}; break;
    default: order = {id, last, first, year, month, day, sex}; break;
    }
    HWND previous = HWND_TOP;
    for (CWnd* control : order) {
        ::SetWindowPos(control->GetSafeHwnd(), previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = control->GetSafeHwnd();
    }
    order.front()->SetFocus();
}

CFieldPage_BASE* FieldListFindPage(COCTRLPScrollableOptionsList* list, UINT templateId)
{
    for (CFieldPage_BASE* page : Pages(list))
        if (page->templateId == static_cast<int>(templateId))
            return page;
    return nullptr;
}

void FitControlHeight(CWnd* parent, COCTRLPScrollableOptionsList* control, int minimum, int maximum)
{
    if (!parent || !control || !control->GetSafeHwnd())
        return;
    CRect rect;
    control->GetWindowRect(rect);
    parent->ScreenToClient(rect);
    const int content = control->GetTotalSize().cy;
    const int height = std::max(minimum, std::min(maximum, content));
    control->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), std::max(0, height),
                          SWP_NOZORDER | SWP_NOACTIVATE);
}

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

// The text, date, modality, doctor, responsible person, species, branch and
// teeth pages have not been built in this program yet: their values are empty.
CString FieldListGetText(COCTRLPScrollableOptionsList*, int32_t) { return CString(); }
BOOL FieldListSetText(COCTRLPScrollableOptionsList*, int32_t, const char*) { return FALSE; }
CString FieldListGetOtherPatientIDs(COCTRLPScrollableOptionsList* list)
{
    return FieldListGetText(list, kFieldKeyOtherPatientIds);
}
CString FieldListGetStudyID(COCTRLPScrollableOptionsList* list) { return FieldListGetText(list, kFieldKeyStudyId); }
CString FieldListGetStudyInstanceUID(COCTRLPScrollableOptionsList* list)
{
    return FieldListGetText(list, kFieldKeyStudyInstanceUid);
}
CString FieldListGetImageUID(COCTRLPScrollableOptionsList* list) { return FieldListGetText(list, kFieldKeyImageUid); }
CString FieldListGetScheduledStationAE(COCTRLPScrollableOptionsList* list)
{
    return FieldListGetText(list, kFieldKeyScheduledStationAe);
}
CString FieldListGetAccession(COCTRLPScrollableOptionsList* list) { return FieldListGetText(list, kFieldKeyAccession); }
void FieldListGetDateRange(COCTRLPScrollableOptionsList*, int32_t, DATE& from, DATE& to) { from = to = 0; }
void FieldListGetStudyDate(COCTRLPScrollableOptionsList* list, DATE& from, DATE& to)
{
    FieldListGetDateRange(list, kFieldKeyStudyDate, from, to);
}
CString FieldListGetStudyDescription(COCTRLPScrollableOptionsList*) { return CString(); }
CString FieldListGetModality(COCTRLPScrollableOptionsList*) { return CString(); }
void FieldListSetModality(COCTRLPScrollableOptionsList*, const char*) {}
CString FieldListGetDownloadModalities(COCTRLPScrollableOptionsList*) { return CString(); }
CString FieldListGetCaptureChoice(COCTRLPScrollableOptionsList*) { return CString(); }
void FieldListSelectCaptureChoice(COCTRLPScrollableOptionsList*, const char*) {}
CString FieldListGetReferringDoctor(COCTRLPScrollableOptionsList*) { return CString(); }
CString FieldListGetResponsiblePerson(COCTRLPScrollableOptionsList*) { return CString(); }
CString FieldListGetResponsibleRole(COCTRLPScrollableOptionsList*) { return CString(); }
CString FieldListGetBranchOfService(COCTRLPScrollableOptionsList*) { return CString(); }
CString FieldListGetSpecies(COCTRLPScrollableOptionsList*) { return CString(); }
CString FieldListGetBreed(COCTRLPScrollableOptionsList*) { return CString(); }
tagOSPTeethSelection FieldListGetTeeth(COCTRLPScrollableOptionsList*) { return tagOSPTeethSelection{}; }

void FieldListSetPatient(COCTRLPScrollableOptionsList* list, const char* firstName, const char* lastName,
                         const char* patientId, DATE birthDate, const char* sex, const char*, const char*)
{
    if (CFieldPage_PatientDemographics* page = Demographics(list))
        page->SetPatient(firstName, lastName, patientId, birthDate, sex);
}

void FieldListSetPatientAndOtherIDs(COCTRLPScrollableOptionsList* list, const char* firstName,
                                    const char* lastName, const char* patientId, DATE birthDate, const char* sex,
                                    const char* species, const char* breed, const char* otherIds)
{
    FieldListSetPatient(list, firstName, lastName, patientId, birthDate, sex, species, breed);
    FieldListSetText(list, kFieldKeyOtherPatientIds, otherIds);
}
