// Intake through the facade, checked against outside readers: pydicom reads
// every stored entry's source file and the entries must say the same,
// dcmdump must read every written file, and dciodvfy must find nothing in a
// written file that it did not find in the input.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "databases/image_entry_builder.h"
#include "databases/image_file_saving.h"
#include "dicom_adapters/stamp_images.h"
#include "image_database_fixture.h"
#include "transfer_queue_fixtures.h"
#include "platform/known_folders.h"
#include "utility/last_error.h"

namespace {

using qm::test::Field;
using qm::test::ImageDatabaseTest;
using qm::test::MakeImage;
using qm::test::RunCommand;

// Sends datasets and files through the facade and checks what ends up in the record file, the
// image files, the stamps and the forwarding queue. The large intake test collects pydicom's
// shipped files and freshly converted ones, stores them, and lets outside programs read entries
// and files without going through the facade. The smaller tests take one rule each: which UIDs are
// refused, how dates fall back, how an image is rewritten or deleted. The last ones mount a second
// facade or engine object to play another workstation, or lay down record files of other sizes.
bool HavePydicom()
{
    return std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0;
}

// The line break is cut off because the result is used as the front part of paths; without pydicom
// it is empty, so HavePydicom is to be asked first.
std::string PydicomTestFiles()
{
    return qm::test::RunCommand(
        "/usr/bin/python3 -c \"import os, pydicom; print(os.path.join(os.path.dirname(pydicom.__file__), 'data', "
        "'test_files'))\" 2>/dev/null | tr -d '\\n'");
}

// The script is called in two ways: "usable" picks the input files worth trying, "compare" sets a
// record file against its source files.
std::string EntriesScript()
{
    return std::string(QM_TEST_DATA_DIR) + "/image_entries.py";
}

// Counts the lines dciodvfy marks as errors.
int IodErrors(const std::string& path)
{
    // Standard error is merged in, so a finding is counted whichever stream it is written to.
    const std::string out = RunCommand("dciodvfy '" + path + "' 2>&1");
    int errors = 0;
    size_t at = 0;
    // Each occurrence of the word counts, and the step of 5 passes over its letters so that it is
    // not found again. Both sides of a comparison are counted this way, so only the difference
    // matters.
    while ((at = out.find("Error", at)) != std::string::npos) {
        ++errors;
        at += 5;
    }
    return errors;
}

// Files made for the intake: pydicom's full set of fields, then the
// outputs of img2dcm, dcmcjpeg and dcmcjpls.
std::vector<std::string> MakeConvertedFiles(const std::string& folder, const std::string& shipped)
{
    // Ends up with six files: the full-field one, the one from a JPEG, and two encodings of each
    // of two shipped images.
    std::vector<std::string> files;
    const std::string full = folder + "/full_fields.dcm";
    // Starts at -1, so a status that is not filled in does not pass for success. In the command,
    // the quotes around 'PY' keep the shell from expanding anything in the script, and the path
    // reaches it as argv[1].
    int status = -1;
    RunCommand(
        "/usr/bin/python3 - '" + full + "' <<'PY'\n"
        "import sys\n"
        "from pydicom.dataset import Dataset, FileMetaDataset\n"
        "from pydicom.uid import ExplicitVRLittleEndian\n"
        "ds = Dataset()\n"
        "ds.file_meta = FileMetaDataset()\n"
        "ds.file_meta.TransferSyntaxUID = ExplicitVRLittleEndian\n"
        "ds.file_meta.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
        "ds.file_meta.MediaStorageSOPInstanceUID = '1.2.826.0.1.3680043.2.1125.1.' + '1' * 34\n"
        "ds.SOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
        "ds.SOPInstanceUID = ds.file_meta.MediaStorageSOPInstanceUID\n"
        "ds.StudyInstanceUID = '1.2.826.0.1.3680043.2.1125.2'\n"
        "ds.SeriesInstanceUID = '1.2.826.0.1.3680043.2.1125.3'\n"
        "ds.PatientID = '123-45-6789'\n"
        "ds.PatientName = 'SMITH^JOHN^Q'\n"
        "ds.PatientBirthDate = '19700102'\n"
        "ds.PatientBirthTime = '103000'\n"
        "ds.OtherPatientIDs = ['A-1', 'B/2']\n"
        "ds.PatientSex = 'M'\n"
        "ds.AccessionNumber = 'ACC1'\n"
        "ds.StudyID = 'S1'\n"
        "ds.StudyDescription = 'A study description that is longer than the sixty-three bytes of its field'\n"
        "ds.ReferringPhysicianName = 'JONES^ANN'\n"
        "ds.SeriesDate = '20240305'\n"
        "ds.SeriesTime = '081500'\n"
        "ds.AcquisitionDate = '20240306'\n"
        "ds.AcquisitionTime = '091600.5'\n"
        "ds.ContentDate = '20240307'\n"
        "ds.ContentTime = '1017'\n"
        "ds.Modality = 'IO'\n"
        "ds.SeriesNumber = '7'\n"
        "ds.SeriesDescription = 'Bitewings'\n"
        "ds.BodyPartExamined = 'JAW'\n"
        "ds.InstanceNumber = '3'\n"
        "ds.ImageType = ['ORIGINAL', 'PRIMARY', 'AXIAL']\n"
        "ds.AcquisitionNumber = '2'\n"
        "ds.PatientSpeciesDescription = 'Canine species'\n"
        "ds.PatientBreedDescription = 'Beagle'\n"
        "ds.is_little_endian = True\n"
        "ds.is_implicit_VR = False\n"
        "ds.save_as(sys.argv[1], write_like_original=False)\n"
        "PY",
        &status);
    // EXPECT and not ASSERT, because this function returns a value and ASSERT can only leave a
    // void one.
    EXPECT_EQ(status, 0);
    files.push_back(full);

    const std::string jpeg = folder + "/picture.jpg";
    RunCommand("convert -size 400x300 gradient:red-blue '" + jpeg + "' 2>&1");
    const std::string fromJpeg = folder + "/img2dcm.dcm";
    // A JPEG carries no patient, so ID and name are given here.
    RunCommand("img2dcm -k 'PatientID=IMG2DCM' -k 'PatientName=PICTURE^ONE' '" + jpeg + "' '" + fromJpeg + "' 2>&1",
               &status);
    EXPECT_EQ(status, 0);
    files.push_back(fromJpeg);
    // With --uid-always the encoders assign a new SOP Instance UID, so each output enters as an
    // image of its own and does not overwrite its source or the other encoding.
    for (const char* source : {"CT_small.dcm", "MR_small.dcm"}) {
        const std::string input = shipped + "/" + source;
        const std::string lossless = folder + "/cjpeg_" + source;
        RunCommand("dcmcjpeg --encode-lossless --uid-always '" + input + "' '" + lossless + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << source;
        files.push_back(lossless);
        const std::string ls = folder + "/cjpls_" + source;
        RunCommand("dcmcjpls --uid-always '" + input + "' '" + ls + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << source;
        files.push_back(ls);
    }
    return files;
}

TEST_F(ImageDatabaseTest, IntakeOfShippedAndConvertedFilesAgreesWithPydicom)
{
    QM_REQUIRE_PEER(HavePydicom(), "python3-pydicom");
    // `which` fails as soon as one of the programs is missing.
    QM_REQUIRE_PEER(std::system("which dcmdump dciodvfy img2dcm dcmcjpeg dcmcjpls convert >/dev/null 2>&1") == 0,
                    "dcmtk, dicom3tools and ImageMagick");
    // Servers and the automatic queueing are set up before the first add, because each stored
    // image is looked up in the queue further down.
    qm::test::InstalledServers servers;
    theConfiguration.m_autoAddToStore = 1;

    const std::string shipped = PydicomTestFiles();
    // The shipped files pydicom reads with their four UIDs at the top level
    // (the others hold them nowhere or only inside an item, which pydicom
    // cannot judge here).
    std::vector<std::string> inputs;
    {
        // Runs inside the shipped folder so that the script gets bare names; the folder is put in
        // front again when the lines are read.
        const std::string usable = RunCommand("cd '" + shipped + "' && /usr/bin/python3 " + EntriesScript() +
                                              " usable $(ls *.dcm | sort) 2>/dev/null");
        std::istringstream lines(usable);
        for (std::string line; std::getline(lines, line);)
            inputs.push_back(shipped + "/" + line);
    }
    // A folder apart from the database's, so the made files are plain inputs, and their path
    // prefix tells them from the shipped ones later.
    qm::test::DatabaseFolder scratch;
    for (const std::string& made : MakeConvertedFiles(scratch.Path(), shipped))
        inputs.push_back(made);

    std::vector<std::string> accepted;
    // A refused file is no failure by itself; it is left out of the comparison, and the minimum
    // below catches too many refusals.
    for (const std::string& input : inputs)
        if (database.AddImageFromFile(input.c_str())) {
            accepted.push_back(input);
        }
    // Most shipped files carry the four UIDs and can be read; the rest
    // are fragments, deflated or broken on purpose.
    EXPECT_GE(accepted.size(), 40u);
    // The check for 40 only reports; this one ends the test when there is too little to compare.
    ASSERT_GE(accepted.size(), 6u);

    std::string list;
    for (const std::string& file : accepted)
        list += " '" + file + "'";
    int status = -1;
    // The script is given the record file itself, so the entries are judged by their bytes on disk
    // and not by what the facade returns.
    const std::string compared = RunCommand("/usr/bin/python3 " + EntriesScript() + " compare '" +
                                                folder.File(CKRMDatabaseImages::kFileName) + "'" + list + " 2>&1",
                                            &status);
    EXPECT_EQ(status, 0);
    // rfind with position 0 asks whether the output starts with "ok ".
    EXPECT_EQ(compared.rfind("ok ", 0), 0u) << compared;

    std::set<std::string> uids;
    for (const std::string& uid : StoredUids()) {
        uids.insert(uid);
        const std::string path = ImagePath(uid);
        RunCommand("dcmdump '" + path + "' >/dev/null 2>&1", &status);
        EXPECT_EQ(status, 0) << path;
        EXPECT_TRUE(theToStoreDatabase.IsImageQueued(uid.c_str())) << uid;
        _KRMImageRecord record;
        ASSERT_TRUE(database.FindImage(uid.c_str(), &record));
        // Only an entry with a patient ID is expected to have a patient in the patients database.
        if (!KRMFieldIsEmpty(record.entry.patientId, sizeof(record.entry.patientId))) {
            _KRMPatientEntry patient;
            ASSERT_TRUE(BuildPatientEntryFromImageEntry(&record.entry, &patient));
            EXPECT_NE(thePatientsDatabase.FindPatient(&patient), -1) << uid;
        }
    }
    // Inputs that share a UID end as one entry, so the count is compared with the distinct UIDs
    // and not with the accepted files.
    EXPECT_EQ(static_cast<size_t>(database.GetNumberOfRecords()), uids.size());

    // The files made here are checked by dciodvfy against their inputs.
    for (const std::string& input : accepted) {
        // Skips the shipped files; only those from the scratch folder go on.
        if (input.rfind(scratch.Path(), 0) != 0)
            continue;
        const Ko::Dicom::Dataset dataset{Ko::Path(input.c_str())};
        const std::string uid = GetDicomString(dataset, 0x00080018).GetString();
        // The stored file is named by the UID inside the input, which is why the input is read
        // again here.
        if (uid.empty() || !std::filesystem::exists(ImagePath(uid)))
            continue;
        // At most as many errors as before: an input may have errors of its own, but storing it
        // must not add to them.
        EXPECT_LE(IodErrors(ImagePath(uid)), IodErrors(input)) << input;
        // An image larger than the stamp has its stamp.
        if (input.find("img2dcm") != std::string::npos) {
            EXPECT_TRUE(std::filesystem::exists(GetStampImagePath(ImagePath(uid).c_str()).GetString())) << input;
        }
    }
}

// A UID becomes part of a path. "../escape" would turn Images/<uid>.DIC into escape.DIC beside the
// Images folder, so such UIDs have to be refused before a file is written.
TEST_F(ImageDatabaseTest, UidsThatCannotNameAFileAreRefused)
{
    // One character more than the 64 a DICOM UID may have.
    const std::string longUid(65, '1');
    // In the cases with a bad study UID the SOP UID is good, so the message must come from the
    // study. The literal with \x01 is split because the 3 after it would otherwise be read as part
    // of the escape.
    struct Case {
        std::string sop;
        std::string study;
        const char* error;
    } cases[] = {
        {"../escape", "1.2.3", "Unable to process DICOM image: sop instance UID error."},
        {"a/b", "1.2.3", "Unable to process DICOM image: sop instance UID error."},
        {"a\\b", "1.2.3", "Unable to process DICOM image: sop instance UID error."},
        {".", "1.2.3", "Unable to process DICOM image: sop instance UID error."},
        {"..", "1.2.3", "Unable to process DICOM image: sop instance UID error."},
        {"1.2\x01" "3", "1.2.3", "Unable to process DICOM image: sop instance UID error."},
        {longUid, "1.2.3", "Unable to process DICOM image: sop instance UID error."},
        {"1.2.4", "../study", "Unable to process DICOM image: study instance UID error."},
        {"1.2.5", "..", "Unable to process DICOM image: study instance UID error."},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the message compared is the one this add left.
        OSPLastError.Empty();
        EXPECT_FALSE(database.AddImage(MakeImage(c.sop, {}, c.study))) << c.sop;
        EXPECT_STREQ(OSPLastError, c.error) << c.sop;
    }
    // Nothing was written anywhere near the folder.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/escape.DIC"));
    // Not even the folder was created, so the refusal comes before the first step on disk.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/Images"));
    EXPECT_EQ(database.GetNumberOfRecords(), 0);
}

TEST_F(ImageDatabaseTest, MissingUidsStopTheBuildInOrder)
{
    struct Case {
        uint32_t missing;
        const char* error;
    } cases[] = {
        {0x0020000D, "Unable to process DICOM image: study instance UID error."},
        {0x0020000E, "Unable to process DICOM image: series instance UID error."},
        {0x00080018, "Unable to process DICOM image: sop instance UID error."},
        {0x00080016, "Unable to process DICOM image: sop class UID error."},
    };
    for (const Case& c : cases) {
        // A complete dataset loses one UID per case, so the message names the one that is missing.
        Ko::Dicom::Dataset dataset = MakeImage("1.2.9");
        dataset.Remove(c.missing);
        _KRMImageEntry entry;
        EXPECT_FALSE(BuildImageEntryFromDataset(dataset, &entry));
        EXPECT_STREQ(OSPLastError, c.error);
        // The same dataset through the facade: the failed build has to stop the add as well.
        EXPECT_FALSE(database.AddImage(dataset));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/Images"));
}

TEST_F(ImageDatabaseTest, UidsHoldingANulAreRefusedBeforeTheirFieldCutsThem)
{
    struct Case {
        uint32_t tag;
        const char* error;
    } cases[] = {
        {0x0020000D, "Unable to process DICOM image: study instance UID error."},
        {0x0020000E, "Unable to process DICOM image: series instance UID error."},
        {0x00080018, "Unable to process DICOM image: sop instance UID error."},
        {0x00080016, "Unable to process DICOM image: sop class UID error."},
    };
    // As a C string this one would be empty, since it starts with a NUL.
    static const char kLeadingNuls[] = {0, 0, 0, '.', '3', '.', '4', '.', '1', 0};
    // As a C string this one would end after "1.2" and pass for a good UID, so the check has to
    // see the full length of the value.
    static const char kInnerNul[] = {'1', '.', '2', 0, '.', '7'};
    for (const Case& c : cases) {
        // Pointer and length travel together because the NULs make strlen useless here. With two
        // values for each of four tags, eight datasets are tried.
        for (const auto& [bytes, length] : {std::pair{kLeadingNuls, sizeof kLeadingNuls}, std::pair{kInnerNul, sizeof kInnerNul}}) {
            Ko::Dicom::Dataset dataset = MakeImage("1.2.11");
            // Set with an explicit length; a value passed as a plain C string would lose what
            // follows the first NUL.
            ASSERT_TRUE(dataset.GetElement(c.tag).SetString(0, Ko::String(bytes, static_cast<UINT>(length))));
            OSPLastError.Empty();
            _KRMImageEntry entry;
            EXPECT_FALSE(BuildImageEntryFromDataset(dataset, &entry)) << std::hex << c.tag << " " << length;
            EXPECT_STREQ(OSPLastError, c.error);
        }
    }
}

// The dataset has no study or series date, only an acquisition date and time and a content date.
// Study and series both take the acquisition moment, 6 March 2024 at 12:00. The content date is a
// day later, so falling back to the wrong one would show.
TEST_F(ImageDatabaseTest, StudyDateFallsBackToTheAcquisitionDate)
{
    _KRMImageEntry entry;
    ASSERT_TRUE(BuildImageEntryFromDataset(
        MakeImage("1.2.10", {{0x00080022, "20240306"}, {0x00080032, "120000"}, {0x00080023, "20240307"}}), &entry));
    const DATE acquisition = COleDateTime(2024, 3, 6, 12, 0, 0);
    EXPECT_DOUBLE_EQ(entry.studyDateTime, acquisition);
    EXPECT_DOUBLE_EQ(entry.seriesDateTime, acquisition);
    EXPECT_DOUBLE_EQ(entry.acquisitionDateTime, acquisition);
    // The content date has no time with it and counts from midnight.
    EXPECT_DOUBLE_EQ(entry.contentDateTime, COleDateTime(2024, 3, 7, 0, 0, 0));
}

TEST_F(ImageDatabaseTest, ASixtyFourCharacterUidGoesEverywhereWhole)
{
    theConfiguration.m_autoAddToStore = 1;
    qm::test::InstalledServers servers;
    // The part in front has 29 characters, and 29 + 35 = 64, the longest UID DICOM allows. A field
    // or buffer one character too short would show at once.
    const std::string uid = "1.2.826.0.1.3680043.2.1125.9." + std::string(35, '7');
    ASSERT_EQ(uid.size(), 64u);
    ASSERT_TRUE(database.AddImage(MakeImage(uid, {{0x00100020, "P64"}})));
    _KRMImageRecord record;
    ASSERT_TRUE(database.FindImage(uid.c_str(), &record));
    EXPECT_EQ(std::string(KRMFieldText(record.entry.sopInstanceUid).GetString()), uid);
    EXPECT_TRUE(std::filesystem::exists(ImagePath(uid)));
    EXPECT_TRUE(theToStoreDatabase.IsImageQueued(uid.c_str()));
    _KRMToStoreRecord queued;
    // The queue keeps its own copy of the UID, so its length is checked there separately.
    ASSERT_NE(theToStoreDatabase.FindRecord(uid.c_str(), nullptr, &queued), -1);
    EXPECT_EQ(std::string(KRMFieldText(queued.entry.sopInstanceUid).GetString()), uid);

    _KRMImageEntry filter{};
    KRMSetUidField(filter.sopInstanceUid, uid.c_str());
    std::vector<_KRMImageEntry> found;
    ASSERT_TRUE(database.QueryImage(&filter, nullptr, &found, FALSE, nullptr, nullptr));
    ASSERT_EQ(found.size(), 1u);
    // A UID one character shorter is another image.
    KRMSetUidField(filter.sopInstanceUid, uid.substr(0, 63).c_str());
    // Cleared so that the hit of the first query cannot be taken for one of the second.
    found.clear();
    // A query without a hit still returns TRUE; the empty list is the answer.
    ASSERT_TRUE(database.QueryImage(&filter, nullptr, &found, FALSE, nullptr, nullptr));
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(database.FindImage(uid.substr(0, 63).c_str(), nullptr));
}

TEST_F(ImageDatabaseTest, AddingAgainRewritesAndAFileWithoutEntryGetsOne)
{
    CKRMDatabaseImages& images = database.GetLocalImages();
    ASSERT_TRUE(database.AddImage(MakeImage("1.2.20", {{0x00100010, "FIRST^NAME"}})));
    // The same UID with another name replaces both entry and file, so one entry remains and the
    // file is read back below.
    ASSERT_TRUE(database.AddImage(MakeImage("1.2.20", {{0x00100010, "SECOND^NAME"}})));
    EXPECT_EQ(StoredUids(), std::vector<std::string>{"1.2.20"});
    _KRMImageRecord record;
    ASSERT_TRUE(database.FindImage("1.2.20", &record));
    EXPECT_STREQ(KRMFieldText(record.entry.patientName), "SECOND^NAME");
    const Ko::Dicom::Dataset written{Ko::Path(ImagePath("1.2.20").c_str())};
    EXPECT_STREQ(GetDicomString(written, 0x00100010), "SECOND^NAME");

    // A file lying at its place without an entry (the entry was lost):
    // written again from the dataset, and the entry comes back.
    std::filesystem::copy_file(ImagePath("1.2.20"), ImagePath("1.2.21"));
    // Goes to the local engine directly. The copied file still holds UID 1.2.20 and the second
    // name inside, so it must be written anew and not just be given an entry.
    ASSERT_TRUE(images.AddImage(MakeImage("1.2.21", {{0x00100010, "THIRD^NAME"}}), 0, 0));
    ASSERT_TRUE(database.FindImage("1.2.21", &record));
    EXPECT_STREQ(KRMFieldText(record.entry.patientName), "THIRD^NAME");
    const Ko::Dicom::Dataset rewritten{Ko::Path(ImagePath("1.2.21").c_str())};
    // Shows that the file was rewritten: the copy had 1.2.20 here.
    EXPECT_STREQ(GetDicomString(rewritten, 0x00080018), "1.2.21");
}

TEST_F(ImageDatabaseTest, TheFallbackFileIsCreatedExclusively)
{
    qm::test::DatabaseFolder temp;
    // The first name that would be tried is taken by a symbolic link to another file. Opening it
    // in the ordinary way would follow the link and write into `victim`.
    const std::string planted = temp.File("~~TempSave.DIC");
    const std::string victim = temp.File("victim");
    std::ofstream(victim) << "keep";
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    const CString made = KRMCreateExclusiveTempFile(temp.Path().c_str());
    // The taken name is passed over and the next one, with _1, is used.
    EXPECT_EQ(std::string(made.GetString()), temp.File("~~TempSave_1.DIC"));
    struct stat info {};
    // lstat does not follow links, so a regular file here means the new name is a file itself and
    // not a link to one.
    ASSERT_EQ(lstat(made, &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The mask drops the file type bits. What is left lets the owner read and write and nobody
    // else, as the file is to hold patient data.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(victim);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
}

TEST_F(ImageDatabaseTest, DeletingTakesTheFileTheStampAndTheQueueRecords)
{
    theConfiguration.m_autoAddToStore = 1;
    qm::test::InstalledServers servers;
    ASSERT_TRUE(database.AddImage(MakeImage("1.2.30")));
    ASSERT_TRUE(theToStoreDatabase.IsImageQueued("1.2.30"));
    // The stamp's name is derived from the image path, so it can be put there by hand and must
    // disappear with the image.
    const std::string stamp = GetStampImagePath(ImagePath("1.2.30").c_str()).GetString();
    std::ofstream(stamp) << "stamp";  // the test image has no pixels to make one of
    ASSERT_TRUE(database.DeleteImage("1.2.30", FALSE));
    EXPECT_FALSE(std::filesystem::exists(ImagePath("1.2.30")));
    EXPECT_FALSE(std::filesystem::exists(stamp));
    EXPECT_FALSE(theToStoreDatabase.IsImageQueued("1.2.30"));
    EXPECT_FALSE(database.FindImage("1.2.30", nullptr));

    // An image no engine knows: FALSE, and its queue records go all the same.
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("1.2.31", nullptr, nullptr, 0));
    // The return value tells whether an image was deleted, not whether queue records were.
    EXPECT_FALSE(database.DeleteImage("1.2.31", FALSE));
    EXPECT_FALSE(theToStoreDatabase.IsImageQueued("1.2.31"));
}

TEST_F(ImageDatabaseTest, TwoObjectsOnOneFolderSeeEachOthersAdditions)
{
    CKRMDatabase other;
    // Mounted before the adds, so each hit below needs this object to notice a change made through
    // the other one.
    ASSERT_TRUE(other.Mount(folder.Path().c_str()));
    ASSERT_TRUE(database.AddImage(MakeImage("1.2.40")));
    EXPECT_TRUE(other.FindImage("1.2.40", nullptr));
    ASSERT_TRUE(other.AddImage(MakeImage("1.2.41")));
    EXPECT_TRUE(database.FindImage("1.2.41", nullptr));
    EXPECT_EQ(database.GetNumberOfRecords(), 2);
    ASSERT_TRUE(other.DeleteImage("1.2.40", FALSE));
    // Deletions cross over too: `database` must not serve 1.2.40 from what it knew before.
    EXPECT_FALSE(database.FindImage("1.2.40", nullptr));
    EXPECT_EQ(database.GetNumberOfRecords(), 1);
}

// Our own adds need no rescan to be found, in either access scheme, and an
// image another workstation added before or between them is found all the
// same: its change of the counter makes the next lookup rescan.
TEST_F(ImageDatabaseTest, AnotherWorkstationsImageIsFoundAmongOurOwnAdds)
{
    for (int scheme : {0, 1}) {
        SCOPED_TRACE(scheme);
        // Set before both mounts, so the two objects are opened under the scheme being tested.
        theConfiguration.m_databaseAccessScheme = scheme;
        // 1.2.50. in the first round and 1.2.51. in the second, because the second starts with the
        // images of the first still in the folder.
        const std::string prefix = "1.2.5" + std::to_string(scheme) + ".";
        ASSERT_TRUE(database.Mount(folder.Path().c_str()));
        CKRMDatabase other;
        ASSERT_TRUE(other.Mount(folder.Path().c_str()));
        const LONG before = database.GetNumberOfRecords();
        // The order of adds is own 0, other 91, own 1, own 2, other 93, own 3: four own and two
        // foreign, which gives the 6 added to `before`. The foreign ones fall before and between
        // own adds on purpose.
        for (int i = 0; i < 4; ++i) {
            if (i == 1 || i == 3) {
                ASSERT_TRUE(other.AddImage(MakeImage(prefix + "9" + std::to_string(i))));
            }
            ASSERT_TRUE(database.AddImage(MakeImage(prefix + std::to_string(i))));
            EXPECT_TRUE(database.FindImage((prefix + std::to_string(i)).c_str(), nullptr)) << i;
        }
        EXPECT_TRUE(database.FindImage((prefix + "91").c_str(), nullptr));
        EXPECT_TRUE(database.FindImage((prefix + "93").c_str(), nullptr));
        EXPECT_EQ(database.GetNumberOfRecords(), before + 6);
        // The other side sees the last own add as well, so the change is noticed in both
        // directions.
        EXPECT_TRUE(other.FindImage((prefix + "3").c_str(), nullptr));
        EXPECT_EQ(other.GetNumberOfRecords(), before + 6);
    }
}

// "Exclusive Database Access" to the images database, as the shared
// configuration file holds it. Another workstation's record whose step of the
// change counter was lost (it wrote the record and failed before stepping):
// only a workstation that shares the database reads the file again after its
// own add and finds it; one told that it writes alone keeps its indexes. With
// cached access the memory copy takes its own adds itself and looks at the
// change file again only when the counter shows another workstation's step:
// the lost one is found with the next change of another's.
TEST_F(ImageDatabaseTest, ExclusiveAccessDecidesWhetherOwnAddsAreReadBackFromTheFile)
{
    // Inside the scratch folder, so that saving the configuration writes there and not to the real
    // data root.
    const std::string configRoot = folder.Path() + "/root";
    qm::platform::SetDataRootOverride(configRoot);
    const std::string records = folder.File(CKRMDatabaseImages::kFileName);
    // Reads the change counter, the 4 bytes at offset 12 of the record file's header. The file is
    // opened anew each time, so the value comes from disk.
    auto counter = [&] {
        uint32_t value = 0;
        std::ifstream in(records, std::ios::binary);
        in.seekg(12);
        in.read(reinterpret_cast<char*>(&value), 4);
        return value;
    };
    auto setCounter = [&](uint32_t value) {
        // Opened for reading and writing together, since writing alone would cut the file to
        // nothing.
        std::fstream io(records, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(12);
        io.write(reinterpret_cast<const char*>(&value), 4);
    };
    const struct {
        int32_t scheme;  // 0 standard access, 1 cached access
        int32_t exclusive;
        bool found;
    } cases[] = {{0, 0, true}, {0, 1, false}, {1, 1, false}, {1, 0, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "scheme " << c.scheme << " exclusive " << c.exclusive);
        // The choice written to the configuration files and read again, as
        // the preferences leave it for the next start.
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_databaseAccessScheme = c.scheme;
            f.m_exclusiveImagesDatabase = c.exclusive;
        });
        ASSERT_TRUE(theConfiguration.Save());
        // Turns both values round in memory after saving, so the check after Load passes only if
        // they really came from the files.
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_databaseAccessScheme = !c.scheme;
            f.m_exclusiveImagesDatabase = !c.exclusive;
        });
        ASSERT_TRUE(theConfiguration.Load());
        ASSERT_EQ(theConfiguration.m_exclusiveImagesDatabase, c.exclusive);
        const std::string prefix = "1.2.6" + std::to_string(++n) + ".";
        ASSERT_TRUE(database.Mount(folder.Path().c_str()));
        CKRMDatabase other;
        ASSERT_TRUE(other.Mount(folder.Path().c_str()));
        ASSERT_TRUE(database.AddImage(MakeImage(prefix + "1")));
        EXPECT_TRUE(database.FindImage((prefix + "1").c_str(), nullptr));
        // Taken after the own add, so it is the value `database` last left in the file.
        const uint32_t before = counter();
        ASSERT_TRUE(other.AddImage(MakeImage(prefix + "2")));
        // Puts the counter back: the record of image 2 stays in the file, but nothing shows that
        // it was added.
        setCounter(before);
        ASSERT_TRUE(database.AddImage(MakeImage(prefix + "3")));
        EXPECT_TRUE(database.FindImage((prefix + "3").c_str(), nullptr));
        // The comparison with FALSE turns the BOOL into a bool to match `found`. Only shared
        // standard access finds image 2 here.
        EXPECT_EQ(database.FindImage((prefix + "2").c_str(), nullptr) != FALSE, c.found);
        if (c.scheme == 1) {
            // This step of the counter is left standing, so the cached copy looks at the changes
            // again and picks up image 4 together with the lost image 2.
            ASSERT_TRUE(other.AddImage(MakeImage(prefix + "4")));
            ASSERT_TRUE(database.AddImage(MakeImage(prefix + "5")));
            EXPECT_TRUE(database.FindImage((prefix + "4").c_str(), nullptr));
            EXPECT_TRUE(database.FindImage((prefix + "2").c_str(), nullptr));
            EXPECT_TRUE(database.FindImage((prefix + "5").c_str(), nullptr));
        }
    }
    qm::platform::SetDataRootOverride(std::string());
    // TearDown does not reset this setting, so it is put back here for the tests that follow.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_exclusiveImagesDatabase = 0; });
}

// The engine's records are 1024 bytes. Larger ones, 1025 being the first size above, are refused
// even when the operator says Yes; those of 512 bytes are converted after a Yes and left unmounted
// after a No.
TEST_F(ImageDatabaseTest, RecordFilesOfOtherSizesAreRefusedOrConverted)
{
    using qm::test::RunKrmdb;
    struct Case {
        uint32_t recordSize;
        int answer;
        BOOL mounted;
        const char* caption;
    } cases[] = {
        {1025, IDYES, FALSE, "Unsupported Database Version Detected."},
        {2048, IDYES, FALSE, "Unsupported Database Version Detected."},
        {512, IDNO, FALSE, "Unsupported Database Version Detected."},
        {512, IDYES, TRUE, "Unsupported Database Version Detected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordSize);
        qm::test::DatabaseFolder other;
        const std::string path = other.File(CKRMDatabaseImages::kFileName);
        RunKrmdb("new '" + path + "' " + std::to_string(c.recordSize));
        // Sixteen hex digits "a" are eight bytes of 0xAA, a mark to be recognised in reservedA
        // after the conversion.
        RunKrmdb("write '" + path + "' 0 " + std::string(16, 'a') + "00" + "31");
        boxes.clear();
        answer = c.answer;
        CKRMDatabaseImages images;
        EXPECT_EQ(images.MountDB(other.Path().c_str(), 0, TRUE), c.mounted);
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.front().rfind(c.caption, 0), 0u) << boxes.front();
        // A refusal must leave the file alone, so its record size is still the one it was made
        // with.
        if (c.recordSize > 1024) {
            EXPECT_EQ(CDbyteFile::GetStoredRecordSize(path.c_str()), c.recordSize) << "nothing converted";
        }
        if (c.mounted) {
            // 512 has become 1024 in the file under the old name, and the file from before is kept
            // beside it.
            EXPECT_EQ(CDbyteFile::GetStoredRecordSize(path.c_str()), 1024u);
            EXPECT_TRUE(std::filesystem::exists(other.File("KRMDatabase.KRMDBBAK")));
            EXPECT_EQ(images.GetNumberOfRecords(), 1);
            LONG cursor = -1;
            _KRMImageRecord record;
            ASSERT_TRUE(images.GetFirst(cursor));
            ASSERT_TRUE(images.GetNext(cursor, &record));
            // The mark came through, so the conversion carried the record's contents over and not
            // just the number of records.
            EXPECT_EQ(record.entry.reservedA, 0xAAAAAAAAu);
        }
    }
    answer = IDOK;
}

}  // namespace
