// The field lists of the query page and the worklist page: which field pages
// a list holds and in which order (from the displayed data entry fields),
// the rebuild when those settings change, the focus order of the patient
// fields, and the functions through which the hosts read and set values.
// Every function does nothing, or answers empty, 0 or FALSE, for a null list
// or when the page it needs is not in the list.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "platform/ole_date_time.h"
#include "utility/teeth_selection.h"

class COCTRLPScrollableOptionsList;
class CFieldPage_BASE;
class CWnd;

// Template ids of the field pages.
enum FieldPageTemplate : UINT {
    kPatientDemographicsPage = 26025,
    kSpeciesBreedPage = 26026,
    kStringPage = 26027,
    kDateRangePage = 26028,
    kModalityPage = 26029,
    kReferringDoctorPage = 26030,
    kServersToQueryPage = 26031,
    kAccessionPage = 26033,
    kModalityProgressionLayoutPage = 26034,
    kServersToQueryWorklistPage = 26035,
    kStudyDescriptionPage = 26041,
    kTeethPage = 26042,
    kBranchOfServicePage = 26045,
    kResponsiblePersonPage = 26074,
    kModalityDownloadRestrictionsPage = 26075,
};

// What the list was built from.
struct FieldListSnapshot {
    int64_t fields = 0;
    BOOL veterinary = FALSE;
    int32_t focus = 0;
    BOOL branchOfService = FALSE;
    bool operator==(const FieldListSnapshot&) const = default;
};
FieldListSnapshot CurrentFieldListSnapshot(BOOL isQuery);
// The snapshot of the list's last build (one per list kind).
const FieldListSnapshot& LastFieldListSnapshot(BOOL isQuery);

void FieldListInitQuery(COCTRLPScrollableOptionsList* list);
void FieldListInitWorklist(COCTRLPScrollableOptionsList* list);
void FieldListBuildQuery(COCTRLPScrollableOptionsList* list);
void FieldListBuildWorklist(COCTRLPScrollableOptionsList* list);
// TRUE when it built the list again.
BOOL FieldListRebuildIfChanged(COCTRLPScrollableOptionsList* list, BOOL isQuery);
void FieldListRefresh(COCTRLPScrollableOptionsList* list, BOOL isQuery);
void FieldListEnable(COCTRLPScrollableOptionsList* list, BOOL dataEntryAllowed, BOOL enable);
void FieldListClear(COCTRLPScrollableOptionsList* list, BOOL isQuery);
void FieldListDeactivate(COCTRLPScrollableOptionsList* list);
void FieldListSetFocusOrder(COCTRLPScrollableOptionsList* list, BOOL isQuery);
CFieldPage_BASE* FieldListFindPage(COCTRLPScrollableOptionsList* list, UINT templateId);
// The control's height set to its content height within [minimum, maximum],
// its top, left and width kept.
void FitControlHeight(CWnd* parent, COCTRLPScrollableOptionsList* control, int minimum, int maximum);

CString FieldListGetPatientID(COCTRLPScrollableOptionsList* list);
CString FieldListGetLastName(COCTRLPScrollableOptionsList* list);
CString FieldListGetFirstName(COCTRLPScrollableOptionsList* list);
// What FieldListGetBirthDate answers for an entry it refused. Not -1: a
// birth date before 30 December 1899 is a negative OLE date, and the day
// before it is -1 itself. This value lies below every OLE date.
constexpr DATE kInvalidBirthDate = -1000000.0;
// 0 none, kInvalidBirthDate (the operator has been told), else the date.
DATE FieldListGetBirthDate(COCTRLPScrollableOptionsList* list);
CString FieldListGetSex(COCTRLPScrollableOptionsList* list);
CString FieldListGetText(COCTRLPScrollableOptionsList* list, int32_t key);
BOOL FieldListSetText(COCTRLPScrollableOptionsList* list, int32_t key, const char* text);
CString FieldListGetOtherPatientIDs(COCTRLPScrollableOptionsList* list);
CString FieldListGetStudyID(COCTRLPScrollableOptionsList* list);
CString FieldListGetStudyInstanceUID(COCTRLPScrollableOptionsList* list);
CString FieldListGetImageUID(COCTRLPScrollableOptionsList* list);
CString FieldListGetScheduledStationAE(COCTRLPScrollableOptionsList* list);
CString FieldListGetAccession(COCTRLPScrollableOptionsList* list);
void FieldListGetDateRange(COCTRLPScrollableOptionsList* list, int32_t key, DATE& from, DATE& to);
void FieldListGetStudyDate(COCTRLPScrollableOptionsList* list, DATE& from, DATE& to);
CString FieldListGetStudyDescription(COCTRLPScrollableOptionsList* list);
CString FieldListGetModality(COCTRLPScrollableOptionsList* list);
void FieldListSetModality(COCTRLPScrollableOptionsList* list, const char* code);
CString FieldListGetDownloadModalities(COCTRLPScrollableOptionsList* list);
CString FieldListGetCaptureChoice(COCTRLPScrollableOptionsList* list);
void FieldListSelectCaptureChoice(COCTRLPScrollableOptionsList* list, const char* text);
CString FieldListGetReferringDoctor(COCTRLPScrollableOptionsList* list);
CString FieldListGetResponsiblePerson(COCTRLPScrollableOptionsList* list);
CString FieldListGetResponsibleRole(COCTRLPScrollableOptionsList* list);
CString FieldListGetBranchOfService(COCTRLPScrollableOptionsList* list);
CString FieldListGetSpecies(COCTRLPScrollableOptionsList* list);
CString FieldListGetBreed(COCTRLPScrollableOptionsList* list);
// The species and breed page's choice, when the list has that page.
void FieldListSetSpeciesAndBreed(COCTRLPScrollableOptionsList* list, const char* species, const char* breed);
tagOSPTeethSelection FieldListGetTeeth(COCTRLPScrollableOptionsList* list);
void FieldListSetPatient(COCTRLPScrollableOptionsList* list, const char* firstName, const char* lastName,
                         const char* patientId, DATE birthDate, const char* sex, const char* species,
                         const char* breed);
void FieldListSetPatientAndOtherIDs(COCTRLPScrollableOptionsList* list, const char* firstName,
                                    const char* lastName, const char* patientId, DATE birthDate, const char* sex,
                                    const char* species, const char* breed, const char* otherIds);
