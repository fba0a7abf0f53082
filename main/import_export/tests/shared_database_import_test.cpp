// Imports as clinics run them, each in a process of its own (the import
// child): two workstations importing the same folder into one shared
// database folder at the same moment, and an import onto a disk that fills
// up. The stored record files are read back afterwards by a fresh images
// and patients database, as the next workstation to open them would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "databases/images_database.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "import_export_test_support.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace qm::test::shared_database_import_test {
namespace {

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";
const std::string kSop = "1.2.826.0.1.3680043.9.7777.115.";

struct SourceImage {
    std::string sop;
    std::string patientId;
    std::string patientName;
    int side;  // width and height in pixels, 12 bits each
};

// The images written as DICOM files into the folder by the independent
// writer (pydicom), one file each, in one run of it.
void WriteSourceFolder(const fs::path& folder, const std::vector<SourceImage>& images)
{
    fs::create_directories(folder);
    const fs::path list = folder.parent_path() / (folder.filename().string() + ".list");
    {
        std::ofstream out(list);
        for (const SourceImage& image : images)
            out << (folder / (image.sop + ".dcm")).string() << " sop=" << image.sop << " id=" << image.patientId
                << " name=" << image.patientName << " width=" << image.side << " height=" << image.side << "\n";
    }
    const std::string script =
        "import runpy, sys\n"
        "writer, listed = sys.argv[1], sys.argv[2]\n"
        "for line in open(listed):\n"
        "    out, *options = line.split()\n"
        "    sys.argv = [writer, 'cr12', out] + options\n"
        "    runpy.run_path(writer, run_name='__main__')\n";
    const CommandResult written = qm::test::RunCommand(
        {kPython, "-c", script, QM_TEST_DATA_DIR "/write_export_sources.py", list.string()}, {},
        std::chrono::seconds(60));
    ASSERT_EQ(written.exitCode, 0) << written.output;
}

// An import child on the database folder, started and waiting for the go.
std::unique_ptr<PeerProcess> StartImport(const fs::path& database, const fs::path& source, int times,
                                         const fs::path& root)
{
    fs::create_directories(database);
    fs::create_directories(root);
    auto child = std::make_unique<PeerProcess>(
        std::vector<std::string>{QM_IMPORT_CHILD, database.string(), source.string(), std::to_string(times),
                                 root.string()});
    EXPECT_TRUE(child->Expect("ready")) << child->Output();
    return child;
}

// SOP Instance UID -> the number of entries the images database of the
// folder holds for it.
std::map<std::string, int> EntriesBySop(const fs::path& database)
{
    std::map<std::string, int> entries;
    CKRMDatabaseImages images;
    EXPECT_TRUE(images.MountDB(database.c_str(), 0, TRUE));
    LONG cursor = -1;
    if (images.GetFirst(cursor)) {
        _KRMImageRecord record;
        while (images.GetNext(cursor, &record))
            ++entries[KRMFieldText(record.entry.sopInstanceUid).GetString()];
    }
    return entries;
}

// Patient ID -> the number of records the patients database of the folder
// holds for it.
std::map<std::string, int> PatientsById(const fs::path& database)
{
    std::map<std::string, int> patients;
    CKRMDatabasePatients records;
    EXPECT_TRUE(records.OpenPath((database / CKRMDatabasePatients::kFileName).c_str()));
    LONG cursor = -1;
    if (records.GetFirst(cursor)) {
        _KRMPatientRecord record;
        while (records.GetNext(cursor, &record))
            ++patients[KRMFieldText(record.entry.patientId).GetString()];
    }
    return patients;
}

class SharedDatabaseImportTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        ImportExportTest::SetUp();
        QM_REQUIRE_PEER(qm::test::RunCommand({kPython, "-c", "import pydicom, numpy"}).exitCode == 0, "pydicom");
    }
    TempFolder work{"qm-shared-import"};
};

// Two workstations importing the same folder at once (the second imports
// it twice over, as the clinic's did) store each image once: the look-up of
// an image and the add of its entry are one step for every workstation on
// the database folder. The children start together at a go; the entries of
// one image meet only when both store it at the same moment, so the test
// takes a few rounds.
TEST_F(SharedDatabaseImportTest, TwoWorkstationsImportingTheSameFolderAtOnceEnterEachImageOnce)
{
    constexpr int kImages = 50;
    constexpr int kRounds = 16;
    std::vector<SourceImage> images;
    for (int i = 0; i < kImages; ++i)
        images.push_back({kSop + std::to_string(i + 1), "QM-115-" + std::to_string(i % 3),
                          "Shared^Patient" + std::to_string(i % 3), 16});
    const fs::path source = work / "Source";
    WriteSourceFolder(source, images);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path database = work / ("Round" + std::to_string(round)) / "Database";
        std::unique_ptr<PeerProcess> first = StartImport(database, source, 1, work / "RootA");
        std::unique_ptr<PeerProcess> second = StartImport(database, source, 2, work / "RootB");
        first->Send("\n");
        second->Send("\n");
        ASSERT_EQ(first->Wait(std::chrono::seconds(120)), 0) << first->Output();
        ASSERT_EQ(second->Wait(std::chrono::seconds(120)), 0) << second->Output();
        EXPECT_NE(first->Output().find("imported " + std::to_string(kImages)), std::string::npos)
            << first->Output();

        const std::map<std::string, int> entries = EntriesBySop(database);
        EXPECT_EQ(entries.size(), static_cast<size_t>(kImages));
        for (const SourceImage& image : images) {
            const auto found = entries.find(image.sop);
            EXPECT_EQ(found == entries.end() ? 0 : found->second, 1) << image.sop;
        }
        const std::map<std::string, int> patients = PatientsById(database);
        EXPECT_EQ(patients, (std::map<std::string, int>{{"QM-115-0", 1}, {"QM-115-1", 1}, {"QM-115-2", 1}}));
        if (HasFailure())
            break;
    }
}

// A disk that fills up during the import of ten patients: only the four
// patients whose images fit are stored, and only they are recorded in the
// patients database; the files of the others are reported as not imported.
TEST_F(SharedDatabaseImportTest, AnImportOntoAFullDiskRecordsOnlyThePatientsWhoseImagesWereStored)
{
    std::vector<SourceImage> images;
    std::set<std::string> stored;
    for (int patient = 0; patient < 10; ++patient) {
        // Patients 0, 3, 6 and 9 have small images that fit; the others'
        // do not (256 x 256 at 16 bits is 128 KiB a file).
        const bool fits = patient % 3 == 0;
        const std::string id = "QM-FULL-" + std::to_string(patient);
        for (int image = 0; image < 2; ++image)
            images.push_back({kSop + "9." + std::to_string(patient) + "." + std::to_string(image), id,
                              "Full^Disk" + std::to_string(patient), fits ? 16 : 256});
        if (fits)
            stored.insert(id);
    }
    const fs::path source = work / "Source";
    WriteSourceFolder(source, images);

    const fs::path database = work / "Database";
    ::setenv("QM_IMPORT_FILE_LIMIT", "65536", 1);
    std::unique_ptr<PeerProcess> child = StartImport(database, source, 1, work / "Root");
    ::unsetenv("QM_IMPORT_FILE_LIMIT");
    child->Send("\n");
    ASSERT_EQ(child->Wait(std::chrono::seconds(120)), 0) << child->Output();
    const std::string output = child->Output();
    EXPECT_NE(output.find("imported 8"), std::string::npos) << output;

    const std::map<std::string, int> entries = EntriesBySop(database);
    std::set<std::string> entered;
    for (const SourceImage& image : images) {
        const bool fits = stored.count(image.patientId) != 0;
        EXPECT_EQ(entries.count(image.sop), fits ? 1u : 0u) << image.sop;
        EXPECT_EQ(output.find(image.sop + ".dcm - Imported") != std::string::npos, fits) << image.sop;
        EXPECT_EQ(fs::exists(database / "Images" / (image.sop + ".DIC")), fits) << image.sop;
    }
    std::map<std::string, int> expected;
    for (const std::string& id : stored)
        expected[id] = 1;
    EXPECT_EQ(PatientsById(database), expected);
}

}  // namespace
}  // namespace qm::test::shared_database_import_test
