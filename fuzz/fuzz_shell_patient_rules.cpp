// Arbitrary text as a patient ID rule and the IDs and names it meets: the
// first line is the prefix text, the second the prefix format (the
// preferences and the configuration store take both from outside), every
// further line an ID, each also compared as a name with the line before.
// Nothing may crash or read past its text, and applying a rule to an ID
// that already carries it changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/patient_id_rules.h"
#include "shell/patient_matcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 12)
        return 0;
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\0')
            lines.back() += c;
    }
    while (lines.size() < 3)
        lines.emplace_back();
    const char* prefix = lines[0].c_str();
    const char* format = lines[1].c_str();
    CString message;
    CheckPatientIDQuality(prefix, &message);
    CheckPatientIDPrefixFormatQuality(format, &message);
    for (size_t i = 2; i < lines.size(); ++i) {
        const char* id = lines[i].c_str();
        CString matched, split;
        MatchPatientIDPrefixFormatWith(format, id, &matched);
        const CString applied = ApplyPatientIDPrefixWith(prefix, format, id);
        // A second application finds the rule already applied.
        if (MatchPatientIDPrefixFormatWith(format, applied, nullptr) &&
            ApplyPatientIDPrefixWith(prefix, format, applied) != applied)
            std::abort();
        SplitPatientIDPrefixWith(prefix, format, id, &split);
        CString query(id);
        NormalizeQueryPatientIDWith(prefix, format, query);
        AreNamesSimilar(lines[i - 1].c_str(), id);
        IsSameExceptFamilyName(lines[i - 1].c_str(), id);
    }
    return 0;
}
