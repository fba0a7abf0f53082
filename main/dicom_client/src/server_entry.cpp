/*
 * Holds the settings of one DICOM server and applies them to the datasets meant for it. The
 * settings are plain members that Reset, CopyFrom and Equals each list by hand, so a new member
 * has to be added to all three. The other methods read them to decide whether a dataset matches
 * the routing rules, to remove blocked tags, to check or add mandatory ones, and to adapt names,
 * institution data and the SOP class. They work independently and leave the order of calls to the
 * caller. MatchesRoutingRules hands the text comparison to MatchValuePattern.
 */
#include "dicom_client/server_entry.h"

#include <algorithm>
#include <cstring>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/person_names.h"
#include "utility/translator.h"
#include "utility/wildcard_match.h"

namespace {


// Compares the value with regard to letter case, unlike RemoveDuplicateRoutingRules in the dialog.
// The length limit keeps the comparison inside the buffer even if a value has no terminating null.
bool SamePair(const _KoDICOMTagValuePair& a, const _KoDICOMTagValuePair& b)
{
    return a.tag == b.tag && std::strncmp(a.value, b.value, sizeof(a.value)) == 0;
}

}  // namespace

CKoDicomServerEntry::CKoDicomServerEntry() { Reset(); }

CKoDicomServerEntry::CKoDicomServerEntry(const CKoDicomServerEntry& other) { CopyFrom(other); }

CKoDicomServerEntry& CKoDicomServerEntry::operator=(const CKoDicomServerEntry& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CKoDicomServerEntry::~CKoDicomServerEntry() = default;

// A fresh entry offers storage and retrieval but is disabled and has port 0, so it needs to be
// filled in before use.
void CKoDicomServerEntry::Reset()
{
    m_temporary = FALSE;
    m_serverType = DataStorage | DataRetrieval;
    m_options = 0;
    m_reservedOptions = 0;
    m_enabled = FALSE;
    m_forwardingTarget = FALSE;
    m_name.Empty();
    m_serverAeTitle.Empty();
    m_host.Empty();
    m_port = 0;
    m_clientAeTitle.Empty();
    m_clientPort = 0;
    m_encryption = NoEncryption;
    m_certificateFile.Empty();
    m_tagsToRemove.clear();
    m_mandatoryTags.clear();
    m_routingRules.clear();
    m_nameFormat.Empty();
    m_maximumPduLength = 0;
    m_institutionName.Empty();
    m_institutionAddress.Empty();
    m_departmentName.Empty();
    m_overwriteInstitution = 0;
}

void CKoDicomServerEntry::CopyFrom(const CKoDicomServerEntry& other)
{
    if (this == &other)
        return;
    m_temporary = other.m_temporary;
    m_serverType = other.m_serverType;
    m_options = other.m_options;
    m_reservedOptions = other.m_reservedOptions;
    m_enabled = other.m_enabled;
    m_forwardingTarget = other.m_forwardingTarget;
    m_name = other.m_name;
    m_serverAeTitle = other.m_serverAeTitle;
    m_host = other.m_host;
    m_port = other.m_port;
    m_clientAeTitle = other.m_clientAeTitle;
    m_clientPort = other.m_clientPort;
    m_encryption = other.m_encryption;
    m_certificateFile = other.m_certificateFile;
    m_tagsToRemove = other.m_tagsToRemove;
    m_mandatoryTags = other.m_mandatoryTags;
    m_routingRules = other.m_routingRules;
    m_nameFormat = other.m_nameFormat;
    m_maximumPduLength = other.m_maximumPduLength;
    m_institutionName = other.m_institutionName;
    m_institutionAddress = other.m_institutionAddress;
    m_departmentName = other.m_departmentName;
    m_overwriteInstitution = other.m_overwriteInstitution;
}

// Leaves m_temporary out, so two entries that differ in that flag alone are equal. The tag lists
// have to agree in order as well as content, while the routing rules may be in a different order:
// after the size check, each rule is looked up anywhere in the other entry.
BOOL CKoDicomServerEntry::Equals(const CKoDicomServerEntry& other) const
{
    if (m_serverType != other.m_serverType || m_options != other.m_options ||
        m_reservedOptions != other.m_reservedOptions || m_enabled != other.m_enabled ||
        m_forwardingTarget != other.m_forwardingTarget || m_name != other.m_name ||
        m_serverAeTitle != other.m_serverAeTitle || m_host != other.m_host || m_port != other.m_port ||
        m_clientAeTitle != other.m_clientAeTitle || m_clientPort != other.m_clientPort ||
        m_encryption != other.m_encryption || m_certificateFile != other.m_certificateFile ||
        m_nameFormat != other.m_nameFormat || m_maximumPduLength != other.m_maximumPduLength ||
        m_institutionName != other.m_institutionName || m_institutionAddress != other.m_institutionAddress ||
        m_departmentName != other.m_departmentName || m_overwriteInstitution != other.m_overwriteInstitution ||
        m_tagsToRemove != other.m_tagsToRemove || m_mandatoryTags != other.m_mandatoryTags ||
        m_routingRules.size() != other.m_routingRules.size())
        return FALSE;
    return std::all_of(m_routingRules.begin(), m_routingRules.end(),
                       [&](const _KoDICOMTagValuePair& rule) { return other.HasTagValuePair(rule); });
}

BOOL CKoDicomServerEntry::HasTagValuePair(const _KoDICOMTagValuePair& pair) const
{
    return std::any_of(m_routingRules.begin(), m_routingRules.end(),
                       [&](const _KoDICOMTagValuePair& rule) { return SamePair(rule, pair); });
}

// Copies at most one byte less than the buffer holds; as the pair starts zeroed, a longer value is
// cut off but still null-terminated. A null value gives an empty one. Existing equal rules are not
// looked for.
void CKoDicomServerEntry::AddRoutingRule(uint32_t tag, const char* value)
{
    _KoDICOMTagValuePair pair{};
    pair.tag = tag;
    if (value)
        std::strncpy(pair.value, value, sizeof(pair.value) - 1);
    m_routingRules.push_back(pair);
}

void CKoDicomServerEntry::ApplyNameFormat(const Ko::Dicom::Dataset& dataset) const
{
    // The stored order of the name is the default form in any letter case.
    if (m_nameFormat.IsEmpty() || m_nameFormat.CompareNoCase("%l^%f") == 0)
        return;
    ApplyServerNameFormat(dataset, m_nameFormat);
}

// Overwriting is requested for the exact value 1, which is what the dialog stores for a ticked
// box.
void CKoDicomServerEntry::ApplyInstitution(const Ko::Dicom::Dataset& dataset) const
{
    SetDicomInstitution(dataset, m_institutionName, m_institutionAddress, m_departmentName,
                        m_overwriteInstitution == 1);
}

// Replaces the four dental classes with the computed radiography class when the option is set. The
// whole UID has to match: "1.2.840.10008.5.1.4.1.1.1.3" becomes "1.2.840.10008.5.1.4.1.1.1", while
// the CT class "1.2.840.10008.5.1.4.1.1.2" comes back unchanged. A null UID is returned as an
// empty string.
CString CKoDicomServerEntry::MapSopClassForTransfer(const char* sopClassUid) const
{
    static const char* const kDentalClasses[] = {
        "1.2.840.10008.5.1.4.1.1.1.1",    // digital X-ray, for presentation
        "1.2.840.10008.5.1.4.1.1.1.1.1",  // digital X-ray, for processing
        "1.2.840.10008.5.1.4.1.1.1.3",    // intra-oral, for presentation
        "1.2.840.10008.5.1.4.1.1.1.3.1",  // intra-oral, for processing
    };
    const CString uid(sopClassUid ? sopClassUid : "");
    if (!HasOption(DentalModalitiesAsCr))
        return uid;
    for (const char* dental : kDentalClasses) {
        if (uid.CompareNoCase(dental) == 0)
            return "1.2.840.10008.5.1.4.1.1.1";
    }
    return uid;
}

void CKoDicomServerEntry::RemoveBlockedTags(const Ko::Dicom::Dataset& dataset) const
{
    for (uint32_t tag : m_tagsToRemove)
        RemoveDicomElementEverywhere(dataset, tag);
}

BOOL CKoDicomServerEntry::CheckMandatoryTags(const Ko::Dicom::Dataset& dataset, uint32_t* missingTag) const
{
    for (uint32_t tag : m_mandatoryTags) {
        // Written before the test, so on FALSE it names the missing tag. After success it holds
        // the last tag checked, and with an empty list it is not touched.
        if (missingTag)
            *missingTag = tag;
        if (!HasDicomElement(dataset, tag)) {
            OSPSetLastErrorFormatted("Missing tag %s", FormatTagWithName(tag).GetString());
            return FALSE;
        }
    }
    return TRUE;
}

// The created elements get no value here. The const reference does not keep the dataset from
// changing, because GetOrCreate can be called through it.
void CKoDicomServerEntry::AddMissingMandatoryTags(const Ko::Dicom::Dataset& dataset) const
{
    for (uint32_t tag : m_mandatoryTags) {
        if (!HasDicomElement(dataset, tag))
            dataset.GetOrCreate(tag);
    }
}

// All rules have to match, so the first failure decides, and an entry without rules accepts any
// dataset. Alternatives for one tag belong in a single rule, separated by semicolons.
BOOL CKoDicomServerEntry::MatchesRoutingRules(const Ko::Dicom::Dataset& dataset) const
{
    for (const _KoDICOMTagValuePair& rule : m_routingRules) {
        const CString text = GetDicomString(dataset, rule.tag);
        CString pattern(rule.value, static_cast<int>(strnlen(rule.value, sizeof(rule.value))));
        if (!MatchValuePattern(pattern, text))
            return FALSE;
    }
    return TRUE;
}

// Splits the pattern at semicolons into alternatives, and the first one satisfied gives TRUE. "CT;
// MR" accepts "MR" through its second part, which is trimmed first. A leading '!' reverses a part,
// so "!CT" accepts "US" and refuses "CT". Null arguments count as empty strings.
BOOL MatchValuePattern(const char* pattern, const char* text)
{
    const CString subject(text ? text : "");
    const CString all(pattern ? pattern : "");
    bool anyPart = false;
    int start = 0;
    while (start <= all.GetLength()) {
        int end = all.Find(';', start);
        if (end < 0)
            end = all.GetLength();
        CString part = all.Mid(start, end - start);
        start = end + 1;
        part.Trim();
        if (part.IsEmpty())
            continue;
        anyPart = true;
        const bool exclusion = part[0] == '!';
        if (exclusion)
            part = part.Mid(1);
        COSPWildcardMatch matcher(part, FALSE);
        const bool matches = matcher.Match(subject) != FALSE;
        if (matches != exclusion)
            return TRUE;
    }
    // Without a usable part, as in "" or " ; ", the pattern matches empty text and nothing else.
    return anyPart ? FALSE : subject.IsEmpty();
}
