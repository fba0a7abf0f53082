/*
 * Runs the doctors table and the patient extra information table against files in a temporary
 * folder, with a shared fixture that selects access scheme 0 and records message boxes instead of
 * showing them. The doctors tests cover lookup, update, deletion and calls on a closed table, then
 * a file whose record size differs. The extra information tests have Python write DICOM files,
 * load them as datasets and pass these to AddFromDataset, then read the result back through Find.
 * Some steps edit the table's raw bytes, so they rely on its layout and on closing the table
 * before the file is rewritten.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/doctors_database.h"
#include "databases/patient_extra_info_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/private_data_block.h"
#include "platform/ui/message_box.h"
#include "utility/last_error.h"

namespace doctors_and_extra_info_test {
namespace {

// A temporary's address for the length of the call it is passed to.
template <typename T>
const T* Address(const T& value)
{
    // Binding to const T& is what lets a temporary have its address taken. The pointer dangles
    // once the full expression ends, so it must not be kept in a variable.
    return &value;
}

using qm::test::DatabaseFolder;
using qm::test::RunCommand;
using qm::test::RunKrmdb;

_KRMDoctorEntry Doctor(const char* id, const char* name, const char* phone = "555-0100")
{
    // The empty braces zero the whole entry, so whatever is not set below holds zeros rather than
    // indeterminate bytes.
    _KRMDoctorEntry entry{};
    KRMSetFieldText(entry.doctorId, id);
    KRMSetFieldText(entry.name, name);
    KRMSetFieldText(entry.address, "1 Main Street");
    KRMSetFieldText(entry.phone, phone);
    KRMSetFieldText(entry.email, "doctor@example.org");
    return entry;
}

class LocalDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theConfiguration.m_databaseAccessScheme = 0;
        // The hook captures this, so it has to be removed before the fixture goes away. Returning
        // IDOK answers a box at once, and no test waits for a user.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // The configuration object is shared by the tests in this process, so the scheme set in
        // SetUp would otherwise carry over into later ones.
        theConfiguration.m_databaseAccessScheme = 1;
    }
    DatabaseFolder folder;
    // One "caption: text" string per box, in the order shown; a test that expects silence checks
    // that it is empty.
    std::vector<std::string> boxes;
};

TEST_F(LocalDatabaseTest, DoctorsAreFoundIgnoringCaseButUpdatedOnlyUnderTheirOwnId)
{
    CKRMDatabaseDoctors doctors;
    const std::string path = folder.File(CKRMDatabaseDoctors::kFileName);
    ASSERT_TRUE(doctors.OpenPath(path.c_str()));
    ASSERT_TRUE(doctors.AddOrUpdateDoctor(Address(Doctor("DR-7", "Family^Given"))));
    // An empty name is accepted and counted: three records exist below, but only two names are
    // listed.
    ASSERT_TRUE(doctors.AddOrUpdateDoctor(Address(Doctor("DR-8", ""))));
    ASSERT_TRUE(doctors.AddOrUpdateDoctor(Address(Doctor("DR-9", "Other^Ann"))));
    EXPECT_EQ(doctors.GetRecordCount(), 3);

    _KRMDoctorRecord found;
    const LONG number = doctors.FindDoctor("dr-7", &found);
    ASSERT_NE(number, -1);
    EXPECT_STREQ(KRMFieldText(found.entry.name), "Family^Given");

    const std::vector<unsigned char> before = qm::test::ReadBytes(path);
    // FindDoctor matches dr-7 to DR-7, but the update wants the exact ID. The call neither changes
    // DR-7 nor adds a fourth record, which the byte comparison and the count both confirm.
    EXPECT_FALSE(doctors.AddOrUpdateDoctor(Address(Doctor("dr-7", "Changed^Name"))));
    EXPECT_EQ(qm::test::ReadBytes(path), before) << "nothing written";
    EXPECT_EQ(doctors.GetRecordCount(), 3);

    ASSERT_TRUE(doctors.AddOrUpdateDoctor(Address(Doctor("DR-7", "Family^Given", "555-0199"))));
    ASSERT_NE(doctors.FindDoctor("DR-7", &found), -1);
    EXPECT_STREQ(KRMFieldText(found.entry.phone), "555-0199");
    EXPECT_FALSE(doctors.UpdateDoctor(-1, Address(Doctor("DR-7", "x"))));
    EXPECT_FALSE(doctors.UpdateDoctor(number, nullptr));
    // An empty ID reports success, yet No^Id is absent from the names read next. Success here
    // therefore does not mean that the doctor will be listed.
    EXPECT_TRUE(doctors.AddOrUpdateDoctor(Address(Doctor("", "No^Id"))));
    EXPECT_FALSE(doctors.AddOrUpdateDoctor(nullptr));

    CStringArray names;
    ASSERT_EQ(doctors.GetDoctorNames(names), 2);
    EXPECT_STREQ(names[0], "Family^Given");
    EXPECT_STREQ(names[1], "Other^Ann");

    ASSERT_TRUE(doctors.DeleteDoctor(doctors.FindDoctor("DR-9")));
    EXPECT_EQ(doctors.GetDoctorNames(names), 1);
    doctors.Close();
    // After Close the queries give their empty answers, 0 names and -1 for the record number, even
    // though DR-7 was still in the table.
    EXPECT_EQ(doctors.GetDoctorNames(names), 0);
    EXPECT_EQ(doctors.FindDoctor("DR-7"), -1);
}

TEST_F(LocalDatabaseTest, ADoctorsFileOfAnotherRecordSizeIsNotConverted)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = folder.File(CKRMDatabaseDoctors::kFileName);
    RunKrmdb("new " + path + " 1224");
    CKRMDatabaseDoctors doctors;
    // The result is left unchecked because the test fixes only what happens to the file: its
    // stored size stays 1224 and no ~CONV~ file is left beside it.
    doctors.OpenPath(path.c_str());
    EXPECT_EQ(CDbyteFile::GetStoredRecordSize(path.c_str()), 1224u);
    EXPECT_FALSE(std::filesystem::exists(path + "~CONV~"));
}

// A DICOM file written by pydicom with the patient's identity and, when
// given, a patient comment holding the block.
std::string WritePatientFile(const DatabaseFolder& folder, const std::string& name, const char* birthDate,
                             const std::string& comments)
{
    const std::string path = folder.File(name);
    // The instance UID ends in the length of the output path, so names of equal length in one
    // folder produce the same UID.
    const std::string script =
        "import sys, pydicom\n"
        "from pydicom.dataset import Dataset, FileMetaDataset\n"
        "from pydicom.uid import ExplicitVRLittleEndian\n"
        "meta = FileMetaDataset(); meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.1'\n"
        "meta.MediaStorageSOPInstanceUID = '1.2.3.' + str(len(sys.argv[1])); meta.TransferSyntaxUID = "
        "ExplicitVRLittleEndian\n"
        "d = Dataset(); d.file_meta = meta; d.SOPClassUID = meta.MediaStorageSOPClassUID\n"
        "d.SOPInstanceUID = meta.MediaStorageSOPInstanceUID\n"
        "d.PatientID = 'PAT-0042'; d.PatientName = 'Doe^Jane'; d.PatientBirthDate = sys.argv[2]; d.PatientSex = "
        "'F'\n"
        "if sys.argv[3]: d.PatientComments = sys.argv[3]\n"
        "d.save_as(sys.argv[1], write_like_original=False)\n";
    const std::string scriptPath = folder.File("write_patient.py");
    qm::test::WriteBytes(scriptPath, std::vector<unsigned char>(script.begin(), script.end()));
    int status = -1;
    // The shell splits this line. Only the comment is quoted, so paths and birth date must hold no
    // spaces and the comment no single quote. Joining stderr to the output puts a Python traceback
    // into the failure message.
    const std::string output = RunCommand("/usr/bin/python3 " + scriptPath + " " + path + " " + birthDate + " '" +
                                              comments + "' 2>&1",
                                          &status);
    EXPECT_EQ(status, 0) << output;
    return path;
}

TEST_F(LocalDatabaseTest, ExtraInformationLearntFromImages)
{
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "pydicom");
    tagExtendedDemographics demographics{};
    // The demographics take the first 496 bytes of a 768-byte record; the reserved array fills the
    // other 272, which is why the checks below subtract 496 from a record offset.
    demographics.size = 496;
    demographics.weightPounds = 150.5f;
    demographics.hairColor = 12;
    const CString block = FormatPrivateDataBlock(demographics, FALSE, FALSE);
    ASSERT_NE(block.Find("PDATA{"), -1) << block.GetString();

    CKRMDatabasePatientExtraInfo extra;
    const std::string path = folder.File(CKRMDatabasePatientExtraInfo::kFileName);
    ASSERT_TRUE(extra.MountPath(path.c_str()));

    // No block, no record.
    const Ko::Dicom::Dataset plain(Ko::Path(WritePatientFile(folder, "plain.dcm", "19700101", "").c_str()));
    ASSERT_TRUE(!!plain);
    EXPECT_FALSE(extra.AddFromDataset(plain));
    EXPECT_FALSE(extra.AddFromDataset(Ko::Dicom::Dataset(nullptr)));
    EXPECT_EQ(extra.Refresh(), 0);

    const Ko::Dicom::Dataset first(Ko::Path(WritePatientFile(folder, "first.dcm", "19700101", block.GetString()).c_str()));
    ASSERT_TRUE(extra.AddFromDataset(first));
    EXPECT_EQ(extra.Refresh(), 1);
    _KRMPatientExtraInfoRecord record;
    // ID and name match without regard to case. Birth date 0 and an empty sex do not rule the
    // record out, although the image gave 19700101 and F.
    const LONG number = extra.Find("pat-0042", "DOE^JANE", 0, "", &record);
    ASSERT_NE(number, -1);
    EXPECT_EQ(record.entry.demographics.hairColor, 12);
    // The sex was not set in the demographics above, so this F comes from the image's own
    // PatientSex.
    EXPECT_STREQ(KRMFieldText(record.entry.demographics.sex), "F");

    // Bytes 496 to 767 belong to no one here: an update keeps them.
    std::vector<unsigned char> bytes = qm::test::ReadBytes(path);
    // A 16-byte header comes first, then 4 flag bytes and 768 data bytes per record. Record 0 has
    // its data at 16 + 0 + 4 = 20, record 1 at 16 + 772 + 4 = 792.
    const size_t slot = 16 + static_cast<size_t>(number) * (768 + 4) + 4;
    bytes[slot + 500] = 0x5A;
    bytes[slot + 767] = 0xA5;
    // As another release writes a record: without a check in its flag word.
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(slot - 4), bytes.begin() + static_cast<std::ptrdiff_t>(slot), 0);
    // The table is closed before its file is replaced and mounted again afterwards, so the next
    // lookup works from the edited bytes.
    extra.Close();
    qm::test::WriteBytes(path, bytes);
    ASSERT_TRUE(extra.MountPath(path.c_str()));

    demographics.hairColor = 4;
    const CString changed = FormatPrivateDataBlock(demographics, FALSE, FALSE);
    const Ko::Dicom::Dataset later(Ko::Path(WritePatientFile(folder, "later.dcm", "19700101", changed.GetString()).c_str()));
    ASSERT_TRUE(extra.AddFromDataset(later));
    EXPECT_EQ(extra.Refresh(), 1);
    // The same ID, name and birth date lead to the same record number: the second image updates
    // the record instead of adding one.
    ASSERT_EQ(extra.Find("PAT-0042", "Doe^Jane", 0, "F", &record), number);
    EXPECT_EQ(record.entry.demographics.hairColor, 4);
    EXPECT_EQ(record.entry.reserved[500 - 496], 0x5A);
    EXPECT_EQ(record.entry.reserved[767 - 496], 0xA5);

    // Another non-zero birth date: another patient under the same ID.
    const Ko::Dicom::Dataset other(Ko::Path(WritePatientFile(folder, "other.dcm", "19800202", block.GetString()).c_str()));
    ASSERT_TRUE(extra.AddFromDataset(other));
    EXPECT_EQ(extra.Refresh(), 2);
}

TEST_F(LocalDatabaseTest, ExtraInformationOfAnotherRecordSizeIsConvertedOnMount)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    const std::string path = folder.File(CKRMDatabasePatientExtraInfo::kFileName);
    RunKrmdb("new " + path + " 600");
    // size 496, then the ID "P1"
    RunKrmdb("write " + path + " 2 f00100005031");
    CKRMDatabasePatientExtraInfo extra;
    ASSERT_TRUE(extra.MountPath(path.c_str()));
    EXPECT_EQ(CDbyteFile::GetStoredRecordSize(path.c_str()), 768u);
    // Conversion keeps the record at number 2. With null name and sex and a zero birth date, the
    // ID alone is enough to find it.
    EXPECT_EQ(extra.Find("P1", nullptr, 0, nullptr), 2);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace doctors_and_extra_info_test
