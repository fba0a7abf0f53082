// The image database tests' world: a scratch database folder with the
// program's patients database and transfer queues opened in it, the local
// engine on, message boxes answered and recorded, and datasets made from a
// few fields.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/ui/message_box.h"

namespace qm::test {

// Gives each image database test its own scratch folder and puts the process-wide state it shares
// with other tests into a known condition. SetUp fixes the configuration and installs the message
// box hook before it opens the three global databases and mounts the facade, so a box raised while
// opening is recorded in `boxes`. Tests then feed MakeImage datasets to `database` and check the
// result through StoredUids or the file at ImagePath. The configuration, the hook and the global
// databases outlive the fixture object, so TearDown has to reset them.
struct Field {
    uint32_t tag;
    std::string value;
};

inline Ko::Dicom::Dataset MakeImage(const std::string& sop, const std::vector<Field>& fields = {},
                                    const std::string& study = "1.2.3.1", const std::string& series = "1.2.3.1.1")
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x0020000D, study.c_str(), TRUE);
    SetDicomString(dataset, 0x0020000E, series.c_str(), TRUE);
    SetDicomString(dataset, 0x00080018, sop.c_str(), TRUE);
    for (const Field& field : fields)
        SetDicomString(dataset, field.tag, field.value.c_str(), TRUE);
    return dataset;
}

class ImageDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_databaseEngines = 1;
        theConfiguration.m_searchOtherPatientIds = 0;
        theConfiguration.m_wildcardSupport = 0;
        theConfiguration.m_autoAddToStore = 0;
        // The lambda reads `answer` when a box is raised, so a test may change it between two
        // calls.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return answer;
        });
        ASSERT_TRUE(thePatientsDatabase.OpenPath(folder.File(CKRMDatabasePatients::kFileName).c_str()));
        ASSERT_TRUE(theToStoreDatabase.OpenPath(folder.File(CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(theFailedStoresDatabase.OpenPath(folder.File(CKRMDatabaseFailedStores::kFileName).c_str()));
        ASSERT_TRUE(database.Mount(folder.Path().c_str()));
    }
    void TearDown() override
    {
        // The hook holds `this`, so it must be gone before the fixture object is destroyed.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        thePatientsDatabase.Close();
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        theConfiguration.m_databaseAccessScheme = 1;
        theConfiguration.m_databaseEngines = 1;
        theConfiguration.m_autoAddToStore = 0;
    }

    // Only composes the flat path; a file in a subfolder of Images is not found through it.
    std::string ImagePath(const std::string& uid) const { return folder.Path() + "/Images/" + uid + ".DIC"; }
    // Walks the records with a cursor until GetNext fails; a failing GetFirst gives an empty list.
    std::vector<std::string> StoredUids()
    {
        std::vector<std::string> uids;
        LONG cursor = -1;
        _KRMImageRecord record;
        if (database.GetFirst(cursor))
            while (database.GetNext(cursor, &record))
                uids.push_back(KRMFieldText(record.entry.sopInstanceUid).GetString());
        return uids;
    }

    DatabaseFolder folder;
    CKRMDatabase database;
    std::vector<std::string> boxes;
    int answer = IDOK;
};

}  // namespace qm::test
