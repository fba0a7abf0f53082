// The synthetic patients of the patient-database benchmarks: one record per
// number, eight family names with 997 numbered variants, nine given names,
// sexes alternating and birth dates spread over 20,000 days. The same number
// always gives the same patient, so both sides of a comparison see one set.
#pragma once

#include <string>

#include "databases/patients_database.h"
#include "databases/record_text.h"

namespace bench {

struct SyntheticPatientShape {
    int distinctIds = 0;        // IDs repeat after this many patients (0: every ID distinct)
    bool otherIds = false;      // fill Other Patient IDs ("X<n mod 5000>;Y<n>")
};

inline _KRMPatientEntry MakeSyntheticPatient(int i, SyntheticPatientShape shape = {})
{
    static const char* const kFamilies[] = {"SMITH", "JONES", "BROWN", "TAYLOR", "WILSON", "DAVIES", "EVANS", "THOMAS"};
    static const char* const kGivens[] = {"JOHN", "MARY", "ANNA", "PETER", "LUCY", "MARK", "EMMA", "PAUL", "ROSE"};
    _KRMPatientEntry entry{};
    const std::string id = "P" + std::to_string(100000 + (shape.distinctIds ? i % shape.distinctIds : i));
    const std::string name = std::string(kFamilies[i % 8]) + std::to_string(i % 997) + "^" + kGivens[i % 9];
    KRMSetFieldText(entry.patientId, id.c_str());
    KRMSetFieldText(entry.patientName, name.c_str());
    if (shape.otherIds) {
        const std::string other = "X" + std::to_string(i % 5000) + ";Y" + std::to_string(i);
        KRMSetFieldText(entry.otherPatientIds, other.c_str());
    }
    KRMSetFieldText(entry.sex, i % 2 ? "M" : "F");
    entry.birthDate = 20000 + i % 20000;
    return entry;
}

}  // namespace bench
