/*
 * Checks the helpers that read, compare and change single fields of a dataset: dates, ages,
 * descriptions, patient identity, modality lists, media file names and storage commitment reports.
 * The tests set a few elements, call a helper and compare the text or number it leaves. Several
 * helpers return whether they changed something, so the tests call them again with the same input
 * and expect FALSE. File names depend on what is already in the folder, so that test creates files
 * between its calls and the order of its steps matters.
 */
#include "dicom_adapters/dataset_fields.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "testsupport/isolated_folders.h"

namespace {

using Ko::Dicom::Dataset;

// A DATE counts days, with the time of day as the fraction, so whole dates and dates with a time
// can be compared as doubles.
DATE Day(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return COleDateTime(y, m, d, h, mi, s).m_dt; }

TEST(DatasetFields, DatesAgesAndDescriptions)
{
    Dataset d;
    SetDicomString(d, 0x00080020, "20190502", TRUE);
    EXPECT_DOUBLE_EQ(GetImageDateTime(d), Day(2019, 5, 2));
    SetDicomString(d, 0x0008002A, "20200131101112", TRUE);
    d.GetElement(0x0008002A);
    // The acquisition date and time now wins over the study date used before, while
    // GetStudyOrLaterDateTime still returns the study's.
    EXPECT_DOUBLE_EQ(GetImageDateTime(d), Day(2020, 1, 31, 10, 11, 12));
    EXPECT_DOUBLE_EQ(GetStudyOrLaterDateTime(d), Day(2019, 5, 2));
    EXPECT_EQ(CompareDicomDate(d, 0x00080020, Day(2019, 5, 3)), -1);
    EXPECT_EQ(CompareDicomDate(d, 0x00080020, Day(2019, 5, 2)), 0);
    // The study date equals the given day, so -1 shows that it does not stand in for the content
    // date.
    EXPECT_EQ(CompareDicomDate(d, Day(2019, 5, 2)), -1);  // no content date

    // 45 years and a day ago, and three months ago.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    COleDateTime born;
    // The first of the month exists in every month, so this also works on 29 February. If today is
    // the first, a day is taken off below, which puts the birthday in the past either way.
    born.SetDate(now.GetYear() - 45, now.GetMonth(), 1);
    Dataset patient;
    SetDicomDate(patient, 0x00100030, COleDateTime(born.m_dt - (now.GetDay() > 1 ? 0 : 1)), TRUE);
    EXPECT_STREQ(FormatPatientAge(patient), "045Y");
    SetDicomDate(patient, 0x00100030, COleDateTime(now.m_dt - 91), TRUE);
    // An age of 91 days gives no text at all, not "000Y".
    EXPECT_STREQ(FormatPatientAge(patient), "");

    struct Exam {
        const char* modality;
        const char* bodyPart;
        const char* text;
    };
    // The body part names the exam, and "General" is used without one. The modalities IO, in
    // either letter case, and M3D have texts of their own, so "JAW" does not appear.
    for (const Exam& e : {Exam{"CR", "CHEST", "CHEST Exam"}, Exam{"CR", nullptr, "General Exam"},
                          Exam{"io", "JAW", "Dental Exam"}, Exam{"M3D", nullptr, "STL Volume"}}) {
        Dataset x;
        SetDicomString(x, 0x00080060, e.modality, TRUE);
        if (e.bodyPart)
            SetDicomString(x, 0x00180015, e.bodyPart, TRUE);
        EXPECT_STREQ(GetExamDescription(x), e.text) << e.modality;
    }
    EXPECT_STREQ(GetExamDescription(Dataset(nullptr)), "");
    EXPECT_TRUE(SetContentDateTimeToNow(d));
    EXPECT_NE(GetDicomDate(d, 0x00080023), 0.0);
}

TEST(DatasetFields, IdentityTextsAndMerges)
{
    Dataset a, b;
    SetDicomString(a, 0x00100010, "Doe^Jane", TRUE);
    SetDicomString(b, 0x00100010, "DOE^JANE", TRUE);
    EXPECT_EQ(CompareDicomText(a, b, 0x00100010, FALSE), 0);
    EXPECT_NE(CompareDicomText(a, b, 0x00100010, TRUE), 0);
    // A null dataset sorts before a filled one. For CompareDicomTextIfPresent, a tag that both
    // datasets lack counts as equal.
    EXPECT_EQ(CompareDicomText(Dataset(nullptr), b, 0x00100010, TRUE), -1);
    EXPECT_EQ(CompareDicomTextIfPresent(a, b, 0x00100040, TRUE), 0);
    EXPECT_TRUE(NormalisePatientName(a));
    EXPECT_STREQ(GetDicomString(a, 0x00100010), "DOE^JANE");
    EXPECT_FALSE(NormalisePatientName(a));

    Dataset p;
    SetDicomString(p, 0x00100020, "A100", TRUE);
    SetDicomString(p, 0x00101000, "B200", TRUE);
    // The old and new IDs change places: "B200" leaves the other IDs and "A100" takes its place
    // there. Setting the ID it already has changes nothing.
    EXPECT_TRUE(ChangePatientId(p, "B200"));
    EXPECT_STREQ(GetDicomString(p, 0x00100020), "B200");
    EXPECT_STREQ(GetDicomString(p, 0x00101000, TRUE, "|"), "A100");
    EXPECT_FALSE(ChangePatientId(p, "B200"));

    Dataset study;
    SetDicomString(study, 0x00080061, "IO", TRUE);
    // The list is split at the semicolon, put in upper case, freed of duplicates and sorted: IO
    // with "DX;io" becomes DX|IO. Blanks around a name are dropped, and a blank text adds nothing.
    EXPECT_TRUE(AddModalitiesInStudy(study, "DX;io", TRUE, TRUE));
    EXPECT_STREQ(GetDicomString(study, 0x00080061, TRUE, "|"), "DX|IO");
    EXPECT_FALSE(AddModalitiesInStudy(study, "dx", TRUE, TRUE));
    EXPECT_TRUE(AddModalitiesInStudy(study, " PX ", TRUE, FALSE));
    EXPECT_FALSE(AddModalitiesInStudy(study, "   ", TRUE, FALSE));
    EXPECT_STREQ(GetDicomString(study, 0x00080061, TRUE, "|"), "DX|IO|PX");

    Dataset source, target;
    SetDicomString(source, 0x00104000, "Anxious", TRUE);
    MergeDicomText(source, target, 0x00104000, "; ");
    // Merging does not look for repeats. The first call fills the empty target without a
    // separator; the second appends the same text again.
    MergeDicomText(source, target, 0x00104000, "; ");
    EXPECT_STREQ(GetDicomString(target, 0x00104000), "Anxious; Anxious");
    EXPECT_TRUE(CopyDicomElement(source, target, 0x00104000));
    EXPECT_STREQ(GetDicomString(target, 0x00104000), "Anxious");
    EXPECT_FALSE(CopyDicomElement(source, target, 0x00100010));

    Dataset text;
    SetDicomString(text, 0x00081030, "PA1 PA2 PA3 and a long tail of text!", TRUE);
    // The repeated prefix is folded first, "PA1 PA2 PA3" to "PA 1 2 3", and then the text is cut
    // so that it has exactly 16 characters with the three dots.
    EXPECT_TRUE(ShortenTextValues(text, 0x00081030, 16));
    EXPECT_STREQ(GetDicomString(text, 0x00081030), "PA 1 2 3 and ...");
    EXPECT_FALSE(ShortenTextValues(text, 0x00081030, 5));
    const Dataset item = AddSequenceItem(study, 0x00400100);
    ASSERT_TRUE(!!item);
    EXPECT_EQ(study.GetElement(0x00400100).GetCount(), 1u);
}

TEST(DatasetFields, MediaNamesAndCommitmentReports)
{
    qm::test::TempFolder folder;
    Dataset d;
    SetDicomString(d, 0x00080061, "DX", TRUE);
    const CString first = NewMediaFileName(folder.path().string().c_str(), d);
    // Names have eight characters, the digits filling what the prefix leaves: six after "DX", five
    // after "IMG".
    EXPECT_EQ(std::filesystem::path(first.GetString()).filename().string(), "DX000001");
    // Asking for a name does not reserve it. Only a file in the folder takes the number, so the
    // test writes one before it asks again.
    std::ofstream(first.GetString()) << "x";
    EXPECT_EQ(std::filesystem::path(NewMediaFileName(folder.path().string().c_str(), d).GetString()).filename().string(),
              "DX000002");
    EXPECT_EQ(std::filesystem::path(NewMediaFileName(folder.path().string().c_str(), Dataset(nullptr)).GetString())
                  .filename()
                  .string(),
              "IMG00001");
    // A run's numbers: each prefix goes on from its own, the files taken so far not tried again.
    MediaFileNumbers numbers;
    // Creates each file it is given a name for, as a real run would, so the next call finds the
    // name taken.
    const auto name = [&](const Dataset& dataset) {
        const CString path = NewMediaFileName(folder.path().string().c_str(), dataset, numbers);
        std::ofstream(path.GetString()) << "x";
        return std::filesystem::path(path.GetString()).filename().string();
    };
    // DX000002 and IMG00001 were returned above but never written, so they are still free here.
    EXPECT_EQ(name(d), "DX000002");
    EXPECT_EQ(name(Dataset(nullptr)), "IMG00001");
    EXPECT_EQ(name(d), "DX000003");
    EXPECT_EQ(numbers["DX"], 3u);
    EXPECT_EQ(name(Dataset(nullptr)), "IMG00002");

    Dataset report;
    // Event type 1 is the standard's code for a commitment request that succeeded as a whole.
    SetDicomInt64(report, 0x00001002, int64_t{1}, TRUE);
    EXPECT_TRUE(IsStorageCommitmentSuccess(report));
    Dataset failed;
    Dataset item;
    // The reason code 0x0110 is processing failure in the standard and is looked up in the items
    // of the failed SOP sequence. A report without such an item gets the general text.
    SetDicomInt64(item, 0x00081197, int64_t{0x0110}, TRUE);
    failed.GetOrCreate(0x00081198).SetItem(0, item);
    EXPECT_STREQ(GetCommitmentFailureText(failed), "Processing failure");
    EXPECT_STREQ(GetCommitmentFailureText(Dataset()), "General Failure");
}

}  // namespace
