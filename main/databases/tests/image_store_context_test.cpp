// The store works with what its context hands it and nothing of the
// program's own: a store over a context of the test's own (a patients
// database, a forwarding queue and settings in a scratch folder, none of the
// program's globals set up or opened) records its patient and queues its
// image there, and a failure brings its reason in the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/image_database.h"
#include "databases/image_store.h"
#include "databases/image_store_context.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;

Ko::Dicom::Dataset MakeImage(const char* sop, const char* patientId, const char* patientName)
{
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(dataset, 0x0020000D, "9.4.1", TRUE);
    SetDicomString(dataset, 0x0020000E, "9.4.1.1", TRUE);
    SetDicomString(dataset, 0x00080018, sop, TRUE);
    SetDicomString(dataset, 0x00100020, patientId, TRUE);
    SetDicomString(dataset, 0x00100010, patientName, TRUE);
    return dataset;
}

// Everything a store needs, owned by the test: the image database and the
// context's three objects in one scratch folder.
class OwnStoreWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.m_databaseEngines = CKRMDatabase::kLocalEngine;
        settings.m_autoAddToStore = 1;
        ASSERT_TRUE(patients.OpenPath(folder.File(CKRMDatabasePatients::kFileName).c_str()));
        ASSERT_TRUE(queue.OpenPath(folder.File(CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(database.Mount(folder.Path().c_str()));
    }
    void TearDown() override
    {
        database.GetLocalImages().Close();
        patients.Close();
        queue.Close();
    }
    bool PatientRecorded(const char* id, const char* name)
    {
        _KRMPatientEntry wanted{};
        SetPatientEntryFields(&wanted, id, name, 0, "", "", "", "");
        return patients.FindPatient(&wanted, nullptr) != -1;
    }

    qm::test::DatabaseFolder folder;
    CProgramConfiguration settings;
    CKRMDatabasePatients patients;
    CKRMDatabaseToStore queue;
    CKRMDatabase database;
    const ImageStoreContext context{patients, queue, settings};
};

TEST_F(OwnStoreWorld, AStoreRecordsItsPatientAndQueuesItsImageInTheContextsOwnDatabases)
{
    ImageStoreRequest request;
    request.dataset = MakeImage("9.4.1.1.1", "OWN-1", "OWN^CONTEXT");
    const ImageStoreResult result = database.StoreImage(context, request);
    ASSERT_EQ(result.status, ImageStoreStatus::Added) << result.message;
    EXPECT_TRUE(result.message.IsEmpty());
    EXPECT_EQ(result.path, (folder.Path() + "/Images/9.4.1.1.1.DIC").c_str());
    EXPECT_TRUE(fs::exists(result.path.GetString()));
    EXPECT_TRUE(database.FindImage("9.4.1.1.1", nullptr));
    EXPECT_TRUE(PatientRecorded("OWN-1", "OWN^CONTEXT"));
    // With automatic storing on in the context's settings, the image waits
    // in the context's queue; the program's own queue was never opened.
    EXPECT_TRUE(queue.IsImageQueued("9.4.1.1.1"));

    // The settings read are the context's: with automatic storing off the
    // next image is stored but not queued.
    settings.m_autoAddToStore = 0;
    request.dataset = MakeImage("9.4.1.1.2", "OWN-2", "SECOND^CONTEXT");
    ASSERT_EQ(database.StoreImage(context, request).status, ImageStoreStatus::Added);
    EXPECT_TRUE(PatientRecorded("OWN-2", "SECOND^CONTEXT"));
    EXPECT_FALSE(queue.IsImageQueued("9.4.1.1.2"));
}

TEST_F(OwnStoreWorld, AFailedStoreBringsItsReasonInTheResultAndRecordsNoPatient)
{
    struct Case {
        const char* name;
        ImageStoreMode mode;
        bool imagesFolderIsAFile;
        ImageStoreStatus status;
        std::string message;
    };
    const Case cases[] = {
        {"a rewrite of an image not stored", ImageStoreMode::ReplaceOnly, false, ImageStoreStatus::Refused,
         "The specified image does not exist"},
        {"an images folder that cannot be made", ImageStoreMode::AddOrReplace, true, ImageStoreStatus::Failed,
         "Unable to create target image path " + folder.Path() + "/Images"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.imagesFolderIsAFile) {
            fs::remove_all(folder.Path() + "/Images");
            std::ofstream(folder.Path() + "/Images") << "not a folder";
        }
        const std::string uid = "9.4.1.1.9" + std::to_string(++n);
        ImageStoreRequest request;
        request.dataset = MakeImage(uid.c_str(), "FAIL-1", "FAILED^STORE");
        request.mode = c.mode;
        // What the last error held before says nothing about this store.
        OSPLastError = "an earlier caller's reason";
        const ImageStoreResult result = database.StoreImage(context, request);
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.Stored());
        EXPECT_EQ(std::string(result.message.GetString()), c.message);
        EXPECT_FALSE(database.FindImage(uid.c_str(), nullptr));
        EXPECT_FALSE(PatientRecorded("FAIL-1", "FAILED^STORE"));
        EXPECT_FALSE(queue.IsImageQueued(uid.c_str()));
    }
}

}  // namespace
