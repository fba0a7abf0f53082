// A patients database of the shell tests: a real database file in a
// scratch folder, filled from rows.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"

namespace qm::test {

// The fields from otherIds on have defaults, so a row may stop after the sex. The pointers are not
// owned and must stay valid until the row has been added.
struct PatientRow {
    const char* id;
    const char* name;
    double birthDate;
    const char* sex;
    const char* otherIds = "";
    const char* species = "";
    const char* breed = "";
};

inline _KRMPatientEntry MakePatientEntry(const PatientRow& row)
{
    // Starts from zeroed memory, so fields that a row does not cover are empty.
    _KRMPatientEntry entry{};
    KRMSetFieldText(entry.patientId, row.id);
    KRMSetFieldText(entry.patientName, row.name);
    KRMSetFieldText(entry.sex, row.sex);
    KRMSetFieldText(entry.otherPatientIds, row.otherIds);
    KRMSetFieldText(entry.speciesDescription, row.species);
    KRMSetFieldText(entry.breedDescription, row.breed);
    entry.birthDate = row.birthDate;
    return entry;
}

// Opens a new database file for its lifetime. Without an argument it uses the shared
// thePatientsDatabase, so two such fixtures must not overlap.
class PatientsFixture {
public:
    explicit PatientsFixture(CKRMDatabasePatients& database = thePatientsDatabase) : m_database(database)
    {
        qm::platform::ui::EnsureApplication();
        theConfiguration.m_databaseAccessScheme = 0;
        const std::string path = (m_folder / CKRMDatabasePatients::kFileName).string();
        // A constructor cannot use the ASSERT macros, so a failed open is reported with an
        // exception.
        if (!m_database.OpenPath(path.c_str()))
            throw std::runtime_error("cannot open the patients database");
    }
    ~PatientsFixture()
    {
        m_database.Close();
        theConfiguration.m_databaseAccessScheme = 1;
    }
    void Add(std::initializer_list<PatientRow> rows)
    {
        for (const PatientRow& row : rows) {
            const _KRMPatientEntry entry = MakePatientEntry(row);
            // A failure leaves Add but not the calling test, which goes on with the rows added so
            // far.
            ASSERT_TRUE(m_database.AddPatient(&entry)) << row.id;
        }
    }
    CKRMDatabasePatients& Database() { return m_database; }
    const TempFolder& Folder() const { return m_folder; }

private:
    // Destroyed after the destructor body has closed the database, so the file is no longer open
    // when the folder goes.
    TempFolder m_folder{"qm-patients"};
    CKRMDatabasePatients& m_database;
};

}  // namespace qm::test
