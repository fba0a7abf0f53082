#include "pages/query_keys.h"

#include "configuration/program_configuration.h"
#include "pages/field_list.h"
#include "pages/query_page_settings.h"
#include "dicom_client/query_identifiers.h"
#include "shell/patient_id_rules.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr int32_t kNameFront = 1;
constexpr int32_t kNameEnd = 2;
constexpr int32_t kIdFront = 4;
constexpr int32_t kIdEnd = 8;

BOOL HasTooth(const tagOSPTeethSelection& teeth) { return teeth.adultTeeth != 0 || teeth.deciduousTeeth != 0; }

}  // namespace

QueryKeyOptions ReadQueryKeyOptions(int32_t mode)
{
    QueryKeyOptions options;
    options.mode = mode;
    options.advancedModes = theConfiguration.m_advancedIdQuerying != 0;
    options.restrictIds = theConfiguration.m_restrictQueryIds != 0;
    options.idRequirements = theConfiguration.m_queryIdRequirements;
    options.applyIdPrefix = theConfiguration.m_prefixWhenViewing != 0 && IsPatientIDPrefixRuleDefined();
    const int32_t wildcards = theConfiguration.m_autoWildcards;
    options.nameFront = (wildcards & kNameFront) != 0;
    options.nameEnd = (wildcards & kNameEnd) != 0;
    options.idFront = (wildcards & kIdFront) != 0;
    options.idEnd = (wildcards & kIdEnd) != 0;
    return options;
}

CString ApplyWildcards(const CString& text, BOOL front, BOOL end)
{
    CString result = text;
    if (end && !result.IsEmpty() && result.Right(1) != "*")
        result += "*";
    if (front && !result.IsEmpty() && result.Left(1) != "*")
        result = "*" + result;
    return result;
}

CString BuildQueryPatientName(const CString& lastName, const CString& firstName)
{
    CString name;
    if (!lastName.IsEmpty() && !firstName.IsEmpty())
        name.Format("%s^%s", lastName.GetString(), firstName.GetString());
    else if (!firstName.IsEmpty())
        name.Format("*^%s", firstName.GetString());
    else if (!lastName.IsEmpty())
        name.Format("%s^*", lastName.GetString());
    return name;
}

BOOL BuildPatientKeys(const Ko::Dicom::Dataset& identifier, const QueryCriteria& criteria,
                      const QueryKeyOptions& options)
{
    int32_t mode = options.advancedModes ? options.mode : QueryNormally;
    if (mode < QueryNormally || mode > QueryIgnoringPatientIDs)
        mode = QueryNormally;
    if (mode != QueryIgnoringPatientIDs) {
        CString id = criteria.patientId;
        if (options.restrictIds && !OSPCheckStringRequirements(id, &options.idRequirements)) {
            OSPMessageBoxWarning(OSPTranslate("Invalid ID Number Specified"),
                                 OSPTranslateFormat("An invalid ID number was specified: %s"),
                                 OSPLastError.GetString());
            return FALSE;
        }
        if (mode == QueryOnlyPatientIDs && id.IsEmpty()) {
            OSPMessageBoxWarning(OSPTranslate("Invalid ID Number Specified"), "%s",
                                 OSPTranslate("An invalid ID number was specified.  You have the 'Query only using "
                                              "Patient ID' option enabled but you did not specify an ID.")
                                     .GetString());
            return FALSE;
        }
        if (options.applyIdPrefix)
            id = ApplyPatientIDPrefix(id);
        SetQueryKeyPatientID(identifier, ApplyWildcards(id, options.idFront, options.idEnd));
    }
    if (mode == QueryOnlyPatientIDs)
        return TRUE;
    const CString first = ApplyWildcards(criteria.firstName, options.nameFront, options.nameEnd);
    const CString last = ApplyWildcards(criteria.lastName, options.nameFront, options.nameEnd);
    SetQueryKeyPatientName(identifier, BuildQueryPatientName(last, first));
    if (criteria.birthDate == kInvalidBirthDate)
        return FALSE;
    SetQueryKeyPatientBirthDate(identifier, criteria.birthDate);
    SetQueryKeyOtherPatientIDs(identifier, criteria.otherPatientIds);
    SetQueryKeyPatientSex(identifier, criteria.sex);
    if (!criteria.species.IsEmpty())
        SetQueryKeyPatientSpecies(identifier, criteria.species);
    if (!criteria.breed.IsEmpty())
        SetQueryKeyPatientBreed(identifier, criteria.breed);
    if (!criteria.responsiblePerson.IsEmpty())
        SetQueryKeyResponsiblePerson(identifier, criteria.responsiblePerson);
    if (!criteria.responsibleRole.IsEmpty())
        SetQueryKeyResponsiblePersonRole(identifier, criteria.responsibleRole);
    return TRUE;
}

void BuildStudyKeys(const Ko::Dicom::Dataset& identifier, const QueryCriteria& criteria)
{
    SetQueryKeyAccessionNumber(identifier, criteria.accession);
    SetQueryKeyStudyID(identifier, criteria.studyId);
    SetQueryKeyStudyDescription(identifier, criteria.studyDescription);
    SetQueryKeyStudyInstanceUID(identifier, criteria.studyInstanceUid);
    if (criteria.studyDateFrom == criteria.studyDateTo)
        SetQueryKeyStudyDate(identifier, criteria.studyDateFrom);
    else
        SetQueryKeyStudyDateRange(identifier, criteria.studyDateFrom, criteria.studyDateTo);
    SetQueryKeyModalitiesInStudy(identifier, criteria.modalities);
    SetQueryKeySOPInstanceUID(identifier, criteria.imageUid);
    SetQueryKeyReferringPhysician(identifier, criteria.referringDoctor);
    if (HasTooth(criteria.teeth))
        SetQueryKeyTeeth(identifier, &criteria.teeth);
}

Ko::Dicom::Dataset NewStudyQueryIdentifier()
{
    Ko::Dicom::Dataset identifier(nullptr);
    SetStudyLevelKeys(identifier, TRUE);
    return identifier;
}

BOOL IsBlankQueryIdentifier(const Ko::Dicom::Dataset& identifier) { return IsQueryWithoutCriteria(identifier); }

}  // namespace qm::pages
