// The merges' write-back: a file that cannot be written is reported with
// its reason, its database entry is left alone and the other images are
// still written; and a study merge of 500 images in a program of its own
// (tests/child/merge_child.cpp), killed with SIGKILL at seeded points of its
// write-back, loses no image: every SOP Instance UID keeps its entry and a
// readable file (dcmdump), each file either as before or as merged, and the
// merge run again ends with every image merged and its entry agreeing; also
// for an image whose file was merged and whose entry was not (a kill
// between the two writes), made here without the kill's timing.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "databases/image_file_paths.h"
#include "databases/image_store.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/pixel_holders.h"
#include "dicom_adapters/stamp_images.h"
#include "editing_test_support.h"
#include "import_export/image_merging.h"
#include "Ko/DicomFile.h"
#include "testsupport/peer_process.h"

namespace qm::test::image_merging_test {
namespace {

namespace fs = std::filesystem;

const char* const kOld = "1.2.826.0.1.3680043.9.7777.80";
const char* const kNew = "1.2.826.0.1.3680043.9.7777.81";

class ImageMergingTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        RequireEditingPeers();
        ImportExportTest::SetUp();
    }
    // An image of the study, its own series ".1", stored in the database.
    std::string Store(const char* study, int n, const char* date, std::string series = "")
    {
        if (series.empty())
            series = std::string(study) + ".1";
        const std::string sop = series + "." + std::to_string(n);
        Ko::Dicom::Dataset dataset = MakeImage(sop, "Smith^John");
        SetDicomString(dataset, 0x0020000D, study, TRUE);
        SetDicomString(dataset, 0x0020000E, series.c_str(), TRUE);
        SetDicomString(dataset, 0x00080020, date, TRUE);
        SetDicomString(dataset, 0x00200011, "1", TRUE);
        SetDicomString(dataset, 0x00080060, "IO", TRUE);
        EXPECT_TRUE(theImageDatabase.AddImage(dataset)) << sop;
        return sop;
    }
    static fs::path Stored(const std::string& sop)
    {
        return fs::path(CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), sop.c_str()).GetString());
    }
    static _KRMImageEntry Entry(const std::string& sop)
    {
        _KRMImageRecord record{};
        EXPECT_TRUE(theImageDatabase.FindImage(sop.c_str(), &record)) << sop;
        return record.entry;
    }
    void Load(CKoDicomImageWrapperList& images)
    {
        ASSERT_GE(theImageDatabase.RetrieveStudy(kOld, "", "", &images, FALSE), 0);
        ASSERT_GE(theImageDatabase.RetrieveStudy(kNew, "", "", &images, FALSE), 0);
        ResolveImageFilePaths(images);
    }
};

TEST_F(ImageMergingTest, AFileThatCannotBeWrittenIsReportedAndTheOthersStillFollow)
{
    std::vector<std::string> sops;
    for (int n = 1; n <= 2; ++n)
        sops.push_back(Store(kOld, n, "20190501"));
    for (int n = 1; n <= 3; ++n)
        sops.push_back(Store(kNew, n, "20200101"));
    CKoDicomImageWrapperList images;
    Load(images);
    ASSERT_EQ(images.GetCount(), 5);
    // The second image of the newer study goes to a place that cannot hold a file.
    CKoDicomImageWrapper* blocked = images.FindBySopInstanceUid(sops[3].c_str());
    ASSERT_NE(blocked, nullptr);
    blocked->fileName = (data / "no-such-folder" / "x.DIC").c_str();
    EXPECT_EQ(qm::import_export::MergeIntoOldestStudy(images), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Unable To Save File: The target image file could not be saved (", 0), 0u) << boxes[0];
    EXPECT_GT(boxes[0].size(), std::string("Unable To Save File: The target image file could not be saved ().").size());
    EXPECT_STREQ(Entry(sops[3]).studyInstanceUid, kNew);
    EXPECT_EQ(Pydicom(Stored(sops[3]), "d.StudyInstanceUID"), kNew);
    for (size_t i : {2u, 4u}) {
        EXPECT_STREQ(Entry(sops[i]).studyInstanceUid, kOld);
        EXPECT_EQ(Pydicom(Stored(sops[i]), "d.StudyInstanceUID"), kOld);
        EXPECT_EQ(Pydicom(Stored(sops[i]), "d.SeriesNumber"), "2");
    }
    // The survivor's study keeps its series number 1: nothing to write there.
    EXPECT_EQ(Pydicom(Stored(sops[0]), "len(d[0x04000561].value) if 0x04000561 in d else 0"), "0");
}

// The database's own file of one image cannot be rewritten (a file larger
// than the process may write, as a full disk refuses it): that image keeps
// its file, its stamp and its entry as they were and is reported; the
// others, written while it fails, are merged with their stamps; nothing
// of the failed write is left.
TEST_F(ImageMergingTest, AnImageWhoseOwnFileCannotBeRewrittenKeepsFileStampAndEntryAndTheOthersAreMerged)
{
    auto withPixels = [&](const char* study, int n, const char* date, UINT side) {
        const std::string sop = Store(study, n, date);
        Ko::Dicom::Dataset dataset = Ko::Dicom::Dataset(Ko::Path(Stored(sop).c_str())).Clone();
        SetDicomString(dataset, 0x00080016, "1.2.840.10008.5.1.4.1.1.1.1", TRUE);
        const Ko::Dicom::Image image =
            CreateDatasetImage(dataset, kExplicitVrLittleEndianUid, side, side, Ko::Gray16, 96, 96);
        std::vector<uint8_t> bytes(static_cast<size_t>(side) * side * 2);
        for (size_t at = 0; at < bytes.size(); ++at)
            bytes[at] = static_cast<uint8_t>((at * 7 + static_cast<size_t>(n)) & (at % 2 ? 0x0F : 0xFF));
        EXPECT_TRUE(image.SetFrame(0, CreateBitmapFromPixels(side, side, Ko::Gray16, 96, 96, bytes.data(), bytes.size())));
        EXPECT_TRUE(theImageDatabase.AddImage(dataset)) << sop;
        return sop;
    };
    constexpr rlim_t kLargest = 4 << 20;
    std::vector<std::string> sops;
    for (int n = 1; n <= 2; ++n)
        sops.push_back(withPixels(kOld, n, "20190501", 256));
    for (int n = 1; n <= 4; ++n)
        sops.push_back(withPixels(kNew, n, "20200101", n == 2 ? 2048 : 256));
    const std::string large = sops[3];
    auto bytesOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const fs::path largeStamp = GetStampImagePath(Stored(large).c_str()).GetString();
    const std::string fileBefore = bytesOf(Stored(large));
    const std::string stampBefore = bytesOf(largeStamp);
    ASSERT_GT(fileBefore.size(), kLargest);
    ASSERT_FALSE(stampBefore.empty());
    const _KRMImageEntry entryBefore = Entry(large);
    for (const std::string& sop : sops)
        ASSERT_TRUE(fs::exists(GetStampImagePath(Stored(sop).c_str()).GetString())) << sop;
    // Every other file the merge writes fits under the limit.
    for (const auto& item : fs::recursive_directory_iterator(Database())) {
        if (item.is_regular_file() && item.path() != Stored(large)) {
            ASSERT_LT(item.file_size(), kLargest * 3 / 4) << item.path();
        }
    }

    CKoDicomImageWrapperList images;
    Load(images);
    ASSERT_EQ(images.GetCount(), 6);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = kLargest;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const INT_PTR written = qm::import_export::MergeIntoOldestStudy(images);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(written, 3);
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0].rfind("Unable To Save File: The target image file could not be saved (", 0), 0u) << boxes[0];
    EXPECT_TRUE(bytesOf(Stored(large)) == fileBefore);
    EXPECT_TRUE(bytesOf(largeStamp) == stampBefore);
    const _KRMImageEntry entryAfter = Entry(large);
    EXPECT_EQ(std::memcmp(&entryBefore, &entryAfter, sizeof entryBefore), 0);
    for (size_t i : {2u, 4u, 5u}) {
        SCOPED_TRACE(sops[i]);
        EXPECT_STREQ(Entry(sops[i]).studyInstanceUid, kOld);
        EXPECT_EQ(Pydicom(Stored(sops[i]), "d.StudyInstanceUID"), kOld);
        EXPECT_EQ(Pydicom(GetStampImagePath(Stored(sops[i]).c_str()).GetString(), "d.StudyInstanceUID"), kOld);
    }
    for (const auto& item : fs::recursive_directory_iterator(Database() / "Images")) {
        const std::string name = item.path().filename().string();
        EXPECT_TRUE(name.ends_with(".DIC") || name.ends_with(".STAMP")) << name;
    }
}

TEST_F(ImageMergingTest, TheSurvivorsSeriesIsNumberedByTheSameRule)
{
    // The survivor's series sorts after the other study's: it becomes
    // series 2 like every other image of it, and the survivor is written
    // with its revision, so that the series carries one number.
    const std::string late = "1.2.826.0.1.3680043.9.7777.89.1";
    const std::string survivor = Store(kOld, 1, "20190501", late);
    const std::string other = Store(kOld, 2, "20190501", late);
    const std::string joining = Store(kNew, 1, "20200101");
    CKoDicomImageWrapperList images;
    Load(images);
    ASSERT_EQ(images.GetCount(), 3);
    EXPECT_EQ(qm::import_export::MergeIntoOldestStudy(images), 3);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    for (const std::string& sop : {survivor, other}) {
        EXPECT_EQ(Pydicom(Stored(sop), "d.SeriesNumber"), "2");
        EXPECT_STREQ(Entry(sop).seriesNumber, "2");
        EXPECT_EQ(Pydicom(Stored(sop), "len(d[0x04000561].value) if 0x04000561 in d else 0"), "1");
    }
    EXPECT_EQ(Pydicom(Stored(joining), "d.SeriesNumber"), "1");
    EXPECT_EQ(Pydicom(Stored(joining), "d.StudyInstanceUID"), kOld);
}

TEST_F(ImageMergingTest, AnImageWhoseFileWasMergedButNotItsEntryIsCompletedByARunAgain)
{
    // The state a write-back ended between an image's file and its entry
    // leaves: the file holds the merged values, the entry the old ones.
    std::vector<std::string> sops;
    for (int n = 1; n <= 2; ++n)
        sops.push_back(Store(kOld, n, "20190501"));
    for (int n = 1; n <= 2; ++n)
        sops.push_back(Store(kNew, n, "20200101"));
    const std::string lagging = sops[2];
    Ko::Dicom::Dataset before(Ko::Path(Stored(lagging).c_str()));
    before = before.Clone();
    {
        CKoDicomImageWrapperList images;
        Load(images);
        ASSERT_EQ(qm::import_export::MergeIntoOldestStudy(images), 2);
    }
    const Ko::Dicom::Dataset merged = Ko::Dicom::Dataset(Ko::Path(Stored(lagging).c_str())).Clone();
    ASSERT_TRUE(theImageDatabase.UpdateImage(before));
    ASSERT_EQ(Ko_WriteDicomFile(merged.Get(), Ko::Path(Stored(lagging).c_str()).Get()), S_OK);
    ASSERT_STREQ(Entry(lagging).studyInstanceUid, kNew);

    CKoDicomImageWrapperList images;
    Load(images);
    ASSERT_EQ(images.GetCount(), 4);
    // Only the lagging image is written again: the others agree already.
    EXPECT_EQ(qm::import_export::MergeIntoOldestStudy(images), 1);
    EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    for (const std::string& sop : sops) {
        SCOPED_TRACE(sop);
        EXPECT_STREQ(Entry(sop).studyInstanceUid, kOld);
        EXPECT_STREQ(Entry(sop).seriesNumber, sop == sops[0] || sop == sops[1] ? "1" : "2");
    }
    EXPECT_EQ(Pydicom(Stored(lagging), "d.StudyInstanceUID"), kOld);
}

TEST_F(ImageMergingTest, KilledWhileWritingBackLosesNoImageAndARunAgainCompletesTheMerge)
{
    std::vector<std::string> sops;
    for (int n = 1; n <= 250; ++n)
        sops.push_back(Store(kOld, n, "20190501"));
    for (int n = 1; n <= 250; ++n)
        sops.push_back(Store(kNew, n, "20200101"));

    auto check = [&](bool complete) {
        std::string files;
        for (const std::string& sop : sops) {
            SCOPED_TRACE(sop);
            const _KRMImageEntry entry = Entry(sop);
            const fs::path file = Stored(sop);
            ASSERT_TRUE(fs::exists(file));
            files += " " + file.string();
            const Ko::Dicom::Dataset read(Ko::Path(file.c_str()));
            ASSERT_TRUE(!!read);
            const std::string study = GetDicomString(read, 0x0020000D).GetString();
            const std::string number = GetDicomString(read, 0x00200011).GetString();
            const bool older = sop.rfind(std::string(kOld) + ".", 0) == 0;
            if (older) {
                EXPECT_EQ(study, kOld);
                EXPECT_EQ(number, "1");
            } else if (complete || study == kOld) {
                EXPECT_EQ(study, kOld);  // merged
                EXPECT_EQ(number, "2");
            } else {
                EXPECT_EQ(study, kNew);  // as before
                EXPECT_EQ(number, "1");
            }
            if (complete) {
                EXPECT_STREQ(entry.studyInstanceUid, kOld);
                EXPECT_STREQ(entry.seriesNumber, older ? "1" : "2");
            }
        }
        int status = -1;
        const std::string dump = RunCommand("dcmdump -q" + files + " >/dev/null", &status);
        EXPECT_EQ(status, 0) << dump;
    };

    std::mt19937 seeded(20261219);
    std::uniform_int_distribution<int> point(1, 240);
    int kills = 0;
    for (int round = 0; round < 3; ++round) {
        const int at = point(seeded);
        PeerProcess child({QM_MERGE_CHILD, Database().string(), kOld, kNew});
        if (!child.Expect("writing " + std::to_string(at) + "\n", std::chrono::seconds(120))) {
            ASSERT_TRUE(child.Expect("done", std::chrono::seconds(120))) << child.Output();
            break;
        }
        ::kill(child.Pid(), SIGKILL);
        child.Stop();
        ++kills;
        SCOPED_TRACE("after a kill at image " + std::to_string(at));
        ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
        check(false);
    }
    EXPECT_GE(kills, 1);
    {
        PeerProcess again({QM_MERGE_CHILD, Database().string(), kOld, kNew});
        ASSERT_TRUE(again.Expect("done [0-9]+", std::chrono::seconds(180))) << again.Output();
        EXPECT_EQ(again.Output().find("box "), std::string::npos) << again.Output();
    }
    ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
    check(true);
}

TEST_F(ImageMergingTest, AKillAtEachStepOfAMergedImagesStoreLeavesFileAndEntryAgreeingAfterTheRepair)
{
    const char* steps[] = {image_store_step::kNote, image_store_step::kFile,  image_store_step::kStamp,
                           image_store_step::kRecord, image_store_step::kQueue, image_store_step::kDone};
    int round = 0;
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        // Two studies of their own for each round, three images each.
        const std::string older = std::string(kOld) + "." + std::to_string(++round);
        const std::string newer = std::string(kNew) + "." + std::to_string(round);
        std::vector<std::string> sops;
        for (int n = 1; n <= 3; ++n)
            sops.push_back(Store(older.c_str(), n, "20190501"));
        for (int n = 1; n <= 3; ++n)
            sops.push_back(Store(newer.c_str(), n, "20200101"));
        setenv("QM_MERGE_STOP_STEP", step, 1);
        setenv("QM_MERGE_STOP_IMAGE", "2", 1);  // the second image written back
        PeerProcess child({QM_MERGE_CHILD, Database().string(), older, newer});
        unsetenv("QM_MERGE_STOP_STEP");
        unsetenv("QM_MERGE_STOP_IMAGE");
        ASSERT_TRUE(child.Expect("stopped", std::chrono::seconds(120))) << child.Output();
        ::kill(child.Pid(), SIGKILL);
        child.Stop();
        ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
        theImageDatabase.FinishInterruptedWork();
        int merged = 0;
        for (const std::string& sop : sops) {
            SCOPED_TRACE(sop);
            const Ko::Dicom::Dataset read(Ko::Path(Stored(sop).c_str()));
            ASSERT_TRUE(!!read);
            EXPECT_STREQ(Entry(sop).studyInstanceUid, GetDicomString(read, 0x0020000D));
            EXPECT_STREQ(Entry(sop).seriesNumber, GetDicomString(read, 0x00200011));
            merged += sop.rfind(newer + ".", 0) == 0 && GetDicomString(read, 0x0020000D) == older.c_str();
        }
        // The first image written back is merged; the second is merged
        // once its file was written before the kill.
        const bool fileWritten = step != std::string(image_store_step::kNote) && step != std::string(image_store_step::kFile);
        EXPECT_EQ(merged, fileWritten ? 2 : 1);
        for (const auto& item : fs::directory_iterator(Database() / "ImageNotes"))
            EXPECT_NE(item.path().extension(), ".INTAKE") << item.path();
    }
}

// The images a merge writes back go into the store as one run under one
// note, which lists each image before its file is written: stopped at the
// third image's file, the notes folder holds that one note, naming the
// three, and the repair leaves every file and entry agreeing.
TEST_F(ImageMergingTest, AMergeWritesItsImagesBackAsOneRunUnderOneNote)
{
    std::vector<std::string> sops;
    for (int n = 1; n <= 2; ++n)
        sops.push_back(Store(kOld, n, "20190501"));
    for (int n = 1; n <= 4; ++n)
        sops.push_back(Store(kNew, n, "20200101"));
    setenv("QM_MERGE_STOP_STEP", image_store_step::kFile, 1);
    setenv("QM_MERGE_STOP_IMAGE", "3", 1);
    PeerProcess child({QM_MERGE_CHILD, Database().string(), kOld, kNew});
    unsetenv("QM_MERGE_STOP_STEP");
    unsetenv("QM_MERGE_STOP_IMAGE");
    ASSERT_TRUE(child.Expect("stopped", std::chrono::seconds(120))) << child.Output();
    std::vector<fs::path> notes;
    for (const auto& item : fs::directory_iterator(Database() / "ImageNotes"))
        if (item.path().extension() == ".INTAKE")
            notes.push_back(item.path());
    ASSERT_EQ(notes.size(), 1u);
    std::ifstream in(notes[0]);
    int listed = 0;
    for (std::string line; std::getline(in, line);)
        listed += line.rfind("image=", 0) == 0;
    EXPECT_EQ(listed, 3);
    ::kill(child.Pid(), SIGKILL);
    child.Stop();
    ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
    theImageDatabase.FinishInterruptedWork();
    int merged = 0;
    for (const std::string& sop : sops) {
        SCOPED_TRACE(sop);
        const Ko::Dicom::Dataset read(Ko::Path(Stored(sop).c_str()));
        ASSERT_TRUE(!!read);
        EXPECT_STREQ(Entry(sop).studyInstanceUid, GetDicomString(read, 0x0020000D));
        EXPECT_STREQ(Entry(sop).seriesNumber, GetDicomString(read, 0x00200011));
        merged += sop.rfind(std::string(kNew) + ".", 0) == 0 && GetDicomString(read, 0x0020000D) == kOld;
    }
    // The first two written back are merged; the third's file was not written.
    EXPECT_EQ(merged, 2);
    EXPECT_FALSE(fs::exists(notes[0]));
}

}  // namespace
}  // namespace qm::test::image_merging_test
