// The world of the store and fall bin tests: a scratch data root and
// database folder with the image database mounted, both transfer queues
// open in it, the local engine on, and message boxes answered and recorded.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "platform/ui/message_box.h"
#include "testsupport/isolated_folders.h"

namespace client_test {

// The defaults give a complete small image, so a test names just what it cares about. The series
// is the study UID plus ".1".
inline Ko::Dicom::Dataset MakeDataset(const std::string& sop, const std::string& modality = "OT",
                                      const std::string& study = "1.2.826.0.1.3680043.9.7.1")
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x00080060, modality.c_str(), TRUE);
    SetDicomString(dataset, 0x0020000D, study.c_str(), TRUE);
    SetDicomString(dataset, 0x0020000E, (study + ".1").c_str(), TRUE);
    // An empty UID leaves the tag out, giving an image without identity.
    if (!sop.empty())
        SetDicomString(dataset, 0x00080018, sop.c_str(), TRUE);
    SetDicomString(dataset, 0x00100010, "Doe^Jane", TRUE);
    SetDicomString(dataset, 0x00100020, "P-1", TRUE);
    return dataset;
}

class ClientDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data root points into the scratch folder before anything is opened, so the tests do
        // not work on a user's own data.
        setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
        std::filesystem::create_directories(root / "Configs");
        std::filesystem::create_directories(database.path());
        theConfiguration.m_databaseAccessScheme = 0;
        theConfiguration.m_databaseEngines = 1;
        theConfiguration.m_autoAddToStore = 0;
        theConfiguration.m_fallBinFolder = (root / "Fallbin").c_str();
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            // A box may be raised from a worker thread, so the list is guarded.
            std::lock_guard<std::mutex> guard(boxesLock);
            boxes.push_back(request.caption + ": " + request.text);
            return answer;
        });
        // A failed assertion here ends SetUp and the test body is skipped, but TearDown still runs
        // and closes whatever was opened.
        ASSERT_TRUE(theToStoreDatabase.OpenPath((database / CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(theFailedStoresDatabase.OpenPath((database / CKRMDatabaseFailedStores::kFileName).c_str()));
        ASSERT_TRUE(theImageDatabase.Mount(database.path().c_str()));
    }
    void TearDown() override
    {
        // The hook captures this fixture and must be gone before the fixture is destroyed.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        // These settings are global and would otherwise carry over into the next test.
        theConfiguration.m_databaseAccessScheme = 1;
        theConfiguration.m_fallBinRedundancyChecks = 0;
    }

    // Reads the UIDs back from the mounted database in cursor order. GetFirst places the cursor
    // and GetNext delivers the records, the first one included; when GetFirst fails, the result is
    // empty.
    std::vector<std::string> StoredUids()
    {
        std::vector<std::string> uids;
        LONG cursor = -1;
        _KRMImageRecord record;
        if (theImageDatabase.GetFirst(cursor))
            while (theImageDatabase.GetNext(cursor, &record))
                uids.push_back(KRMFieldText(record.entry.sopInstanceUid).GetString());
        return uids;
    }

    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    qm::test::TempFolder root{"qm-client-root"};
    qm::test::TempFolder database{"qm-client-db"};
    std::mutex boxesLock;
    std::vector<std::string> boxes;
    // Returned for every box; a test that wants a refusal changes it beforehand.
    int answer = IDYES;
};

}  // namespace client_test
