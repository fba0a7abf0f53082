// The wrapper list over small in-memory datasets (patients, studies, sorts,
// stepping, renaming, same-teeth series) and over real files that DCMTK
// made and re-encoded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_adapters/uid_generation.h"
#include "pixel_test_support.h"
#include "utility/last_error.h"

namespace {

using qm::test::Capture;

// The defaults describe one plain image of one study and series, so a test sets only what it wants
// to differ. Images made with them count as neither hidden nor retaken.
struct Fields {
    const char* patientId = "";
    const char* patientName = "";
    const char* studyUid = "1.2.3";
    const char* seriesUid = "1.2.3.4";
    const char* modality = "";
    int instance = 0;
    const char* studyDate = "";
    const char* imageType = "ORIGINAL\\PRIMARY";
    int seriesNumber = 0;
};

CKoDicomImageWrapper* Add(CKoDicomImageWrapperList& list, const Fields& f)
{
    // The dataset joins the list empty and is filled through the wrapper, so the list must see
    // later changes and not a snapshot taken on adding.
    CKoDicomImageWrapper* wrapper = list.AddDataset(Ko::Dicom::Dataset());
    SetDicomString(*wrapper, 0x00100020, f.patientId, TRUE);
    SetDicomString(*wrapper, 0x00100010, f.patientName, TRUE);
    SetDicomString(*wrapper, 0x0020000D, f.studyUid, TRUE);
    SetDicomString(*wrapper, 0x0020000E, f.seriesUid, TRUE);
    SetDicomString(*wrapper, 0x00080060, f.modality, TRUE);
    SetDicomString(*wrapper, 0x00080020, f.studyDate, TRUE);
    SetDicomStringList(*wrapper, 0x00080008, f.imageType, TRUE, "\\");
    SetDicomInt64(*wrapper, 0x00200013, static_cast<int64_t>(f.instance), TRUE);
    // 0 stands for no series number: the element is then left out.
    if (f.seriesNumber)
        SetDicomInt64(*wrapper, 0x00200011, static_cast<int64_t>(f.seriesNumber), TRUE);
    // The count already includes this image, so the first one gets "9.9.1". The UIDs stay distinct
    // as long as nothing is removed between two calls.
    SetDicomString(*wrapper, 0x00080018, ("9.9." + std::to_string(list.GetCount())).c_str(), TRUE);
    return wrapper;
}

CKoDicomImageWrapperList* WithPatients(CKoDicomImageWrapperList& list, std::vector<std::pair<const char*, const char*>> p)
{
    // Only ID and name vary. All images share the default study, so several patients here also
    // means one study shared by patients.
    for (const auto& [id, name] : p) {
        Fields f;
        f.patientId = id;
        f.patientName = name;
        Add(list, f);
    }
    return &list;
}

TEST(ImageWrapperList, PatientTests)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> patients;
        bool strict;
        bool multiple;
        bool shared;
    };
    // Names count only in the strict test: A/Smith and A/Jones are one patient without it and two
    // with it. IDs are compared without regard to case, so "a" and "A" are the same patient even
    // in the strict test.
    const Case cases[] = {
        // An empty ID after the first ID differs; before it, it never counts.
        {{{"", ""}, {"A", ""}, {"", ""}}, false, true, true},
        {{{"", ""}, {"", ""}, {"A", ""}}, false, false, false},
        {{{"A", "Smith"}, {"A", "Jones"}}, false, false, false},
        {{{"A", "Smith"}, {"A", "Jones"}}, true, true, true},
        {{{"a", "Smith"}, {"A", "Smith"}}, true, false, false},
        {{{"A", ""}, {"B", ""}}, false, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CKoDicomImageWrapperList list;
        WithPatients(list, cases[i].patients);
        EXPECT_EQ(list.HasMultiplePatients(cases[i].strict), cases[i].multiple);
        EXPECT_EQ(list.StudySharedByPatients(cases[i].strict), cases[i].shared);
    }
}

TEST(ImageWrapperList, GroupByPatientPutsAnEmptyIdIntoTheFirstGroup)
{
    CKoDicomImageWrapperList list;
    // The image without an ID lies between two patients. HasMultiplePatients would take it as
    // different from "A", but grouping makes no third group for it.
    WithPatients(list, {{"A", ""}, {"", ""}, {"B", ""}});
    CKoDicomImageWrapperListArray groups;
    list.GroupByPatient(groups, FALSE);
    ASSERT_EQ(groups.GetSize(), 2);
    EXPECT_EQ(groups[0]->GetCount(), 2);
    // The groups hold the very wrappers of the list, not copies.
    EXPECT_EQ(groups[0]->GetAt(1), list.GetAt(1));
    EXPECT_EQ(groups[1]->GetAt(0), list.GetAt(2));
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
        // The caller deletes the groups, but the wrappers in them still belong to the list. Each
        // group is therefore emptied first, and the count of 3 below shows that the list has kept
        // its images.
        groups[i]->RemoveAll();
        delete groups[i];
    }
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(ImageWrapperList, SeparateSharedStudiesGivesEachOtherPatientOneNewStudy)
{
    CKoDicomImageWrapperList list;
    WithPatients(list, {{"A", "Smith"}, {"B", "Jones"}, {"B", "Jones"}, {"C", "Brown"}});
    list.SeparateSharedStudies(TRUE);
    const CString first = GetDicomString(*list[0], 0x0020000D);
    const CString second = GetDicomString(*list[1], 0x0020000D);
    const CString third = GetDicomString(*list[3], 0x0020000D);
    // The first patient keeps the shared study UID; only the others move to new ones.
    EXPECT_EQ(first, CString("1.2.3"));
    EXPECT_NE(second, first);
    EXPECT_TRUE(ValidateUid(second));
    // Both images of patient B have to end up in the same new study, otherwise the split would
    // tear one study apart.
    EXPECT_EQ(GetDicomString(*list[2], 0x0020000D), second);
    // Split within the same second, two further patients still get two studies.
    EXPECT_NE(third, second);
    EXPECT_NE(third, first);
    EXPECT_TRUE(ValidateUid(third));
    // The split does not leave the images marked as modified, although their study UID has
    // changed.
    EXPECT_FALSE(list.IsAnyModified());
    EXPECT_FALSE(list.StudySharedByPatients(TRUE));
}

TEST(ImageWrapperList, StudyAndSeriesTests)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> uids;  // study, series
        bool studies, series;
    };
    // Leading empty UIDs are passed over, as with patient IDs, but an empty one after a real one
    // differs. A series is known by its study and series UID together, so "1.1" under studies "1"
    // and "2" counts as two series.
    const Case cases[] = {
        {{{"", ""}, {"1", "1.1"}, {"1", "1.1"}}, false, false},
        {{{"1", "1.1"}, {"", "1.1"}}, true, true},
        {{{"1", "1.1"}, {"1", "1.2"}}, false, true},
        {{{"1", "1.1"}, {"2", "1.1"}}, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        CKoDicomImageWrapperList list;
        for (const auto& [study, series] : cases[i].uids) {
            Fields f;
            f.studyUid = study;
            f.seriesUid = series;
            Add(list, f);
        }
        EXPECT_EQ(list.HasMultipleStudies(), cases[i].studies);
        EXPECT_EQ(list.HasMultipleSeries(), cases[i].series);
    }
}

TEST(ImageWrapperList, RenameSeriesByModalitySplitsAMixedSeries)
{
    CKoDicomImageWrapperList list;
    const char* modalities[] = {"PX", "PX", "IO", "DX"};
    for (const char* modality : modalities) {
        Fields f;
        f.modality = modality;
        f.seriesNumber = 1;
        Add(list, f);
    }
    EXPECT_TRUE(list.RenameMixedModalitySeries(FALSE));
    // The IO image keeps the old UID and number although it is third in the list. The PX images
    // share suffix .1 and number 2, and DX gets .2 and 3.
    const char* uids[] = {"1.2.3.4.1", "1.2.3.4.1", "1.2.3.4", "1.2.3.4.2"};
    const int64_t numbers[] = {2, 2, 1, 3};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(GetDicomString(*list[i], 0x0020000E), CString(uids[i]));
        EXPECT_EQ(std::atoll(GetDicomString(*list[i], 0x00200011).GetString()), numbers[i]);
        // Only renamed images are marked as modified; the IO image at index 2 is not.
        EXPECT_EQ(list[i]->modified, i != 2);
    }
}

TEST(ImageWrapperList, ASuffixThatWouldPassTheUidLimitGivesOneNewUidPerModality)
{
    // The fallback makes new UIDs, so an organisation root is set before the renaming.
    SetOrganisationUidRoot("1.2.826.0.1.3680043.2.1143");
    const std::string base = "1.2.826.0.1.3680043.2.1143.123456789.123456789.123456789.123456";
    // A UID may have 64 characters. With 63 already used, a suffix such as ".1" would make 65,
    // which forces the fallback. The test is pointless if the length is changed, hence the fatal
    // check.
    ASSERT_EQ(base.size(), 63u);
    CKoDicomImageWrapperList list;
    for (const char* modality : {"PX", "DX", "PX"}) {
        Fields f;
        f.modality = modality;
        f.seriesUid = base.c_str();
        Add(list, f);
    }
    list.RenameSeriesByModality(base.c_str(), FALSE);
    const CString px = GetDicomString(*list[0], 0x0020000E);
    const CString dx = GetDicomString(*list[1], 0x0020000E);
    EXPECT_LE(px.GetLength(), 64);
    EXPECT_LE(dx.GetLength(), 64);
    EXPECT_NE(px, CString(base.c_str()));
    EXPECT_NE(px, dx);
    // Both PX images get the same new UID: one per modality, not one per image.
    EXPECT_EQ(GetDicomString(*list[2], 0x0020000E), px);
    EXPECT_EQ(std::atoll(GetDicomString(*list[2], 0x00200011).GetString()), std::atoll(GetDicomString(*list[0], 0x00200011).GetString()));
}

TEST(ImageWrapperList, SteppingSkipsHiddenAndRetakenImagesAndStopsAtTheEnds)
{
    CKoDicomImageWrapperList list;
    // The positions matter below: 0 and 3 are plain images, 1 is hidden and 2 is retaken.
    Add(list, {});
    Fields hidden;
    hidden.imageType = "DERIVED\\OTHER";
    Add(list, hidden);
    SetImageRetaken(*Add(list, {}));
    Add(list, {});
    EXPECT_EQ(list.CountHidden(), 1);
    EXPECT_EQ(list.CountRetaken(), 1);

    EXPECT_EQ(list.SelectNext(FALSE, FALSE), 0);  // nothing selected: the first
    EXPECT_TRUE(list[0]->selected);
    // With both flags off, the step from 0 passes over the hidden and the retaken image.
    EXPECT_EQ(list.SelectNext(FALSE, FALSE), 3);
    EXPECT_EQ(list.SelectNext(FALSE, FALSE), 3);  // the end keeps the selection
    EXPECT_TRUE(list[3]->selected);
    // The second flag admits retaken images, so the step back from 3 stops at 2. The first flag
    // admits hidden ones, which lets the next call reach 1.
    EXPECT_EQ(list.SelectPrevious(FALSE, TRUE), 2);
    EXPECT_EQ(list.SelectPrevious(TRUE, TRUE), 1);
    EXPECT_EQ(list.GetFirstSelected(), 1);
    // Stepping moves the selection: the image left behind is no longer selected.
    EXPECT_FALSE(list[3]->selected);
    CKoDicomImageWrapperList one;
    Add(one, {});
    // In a list of one image the call returns its index but does not select it.
    EXPECT_EQ(one.SelectNext(TRUE, TRUE), 0);
    EXPECT_FALSE(one[0]->selected);
}

TEST(ImageWrapperList, SortKinds)
{
    struct Row {
        const char* date;
        int instance;
        const char* series;
        bool teeth;
    };
    // Rows 1 and 2 have equal dates and instance numbers, which shows whether a sort keeps the
    // order of equals.
    const Row rows[] = {{"20200103", 1, "1.2", false}, {"20200101", 2, "1.1", true},
                        {"20200101", 2, "1.3", false}, {"20200102", 1, "1.1", true}};
    struct Case {
        int kind;
        std::vector<int> order;
    };
    // Date comes first, then the instance number. The study and series sort goes by series first
    // and by instance within it: in series 1.1 row 3 with instance 1 precedes row 1 with instance
    // 2, although row 1 has the earlier date.
    const Case cases[] = {
        {WrapperSortAscending, {1, 2, 3, 0}},  // equal rows 1 and 2 keep their order
        {WrapperSortDescending, {0, 3, 1, 2}},
        {WrapperSortStudySeries, {3, 1, 0, 2}},
        // A pair with a teeth series image swaps the other way round.
        {WrapperSortAscendingTeethReversed, {0, 3, 1, 2}},
        {WrapperSortDescendingTeethReversed, {1, 0, 2, 3}},
        {0, {0, 1, 2, 3}},
        {9, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CKoDicomImageWrapperList list;
        std::vector<CKoDicomImageWrapper*> made;
        for (const Row& row : rows) {
            Fields f;
            f.studyDate = row.date;
            f.instance = row.instance;
            f.seriesUid = row.series;
            made.push_back(Add(list, f));
            // The flag is set by hand, so the sort is tested without MarkSameTeethSeries.
            made.back()->sameTeethSeries = row.teeth;
        }
        // With the reversed kinds the pairwise rule can run in a circle. Ascending, row 2 goes
        // before 0 by date, 0 before 3 and 3 before 2 by the reversal. The expected order
        // therefore also depends on the sequence in which the sort compares its pairs, so another
        // algorithm may change it.
        list.Sort(c.kind);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(list[i], made[c.order[i]]) << "position " << i;
    }
}

TEST(ImageWrapperList, ValuesOverTheSet)
{
    CKoDicomImageWrapperList list;
    Fields a;
    a.seriesNumber = 3;
    a.instance = 7;
    a.studyDate = "20210505";
    Add(list, a);
    Fields b;
    b.studyUid = "5.5";
    b.seriesUid = "5.5.1";
    b.seriesNumber = 9;
    b.modality = "DX";
    b.studyDate = "20200505";
    Add(list, b);
    // The next number is the highest one plus 1. Study "1.2.3" has 3 and gives 4, a null study
    // looks at the whole list and turns 9 into 10, and an unknown study starts at 1.
    EXPECT_EQ(list.GetNextSeriesNumber("1.2.3"), 4);
    EXPECT_EQ(list.GetNextSeriesNumber(nullptr), 10);
    EXPECT_EQ(list.GetNextSeriesNumber("7.7"), 1);
    // A known series returns its own number. For an unknown one the flag decides: TRUE gives the
    // next free number of the study, FALSE gives 0.
    EXPECT_EQ(list.GetSeriesNumberFor("1.2.3", "1.2.3.4", FALSE), 3);
    EXPECT_EQ(list.GetSeriesNumberFor("1.2.3", "8.8", TRUE), 4);
    EXPECT_EQ(list.GetSeriesNumberFor("1.2.3", "8.8", FALSE), 0);
    EXPECT_EQ(list.GetNextInstanceNumber("1.2.3.4"), 8);
    // The first image has an empty modality, so the search goes on to the second.
    EXPECT_EQ(list.GetFirstValue(0x00080060), CString("DX"));
    EXPECT_EQ(list.FindEarliestStudy(), list[1]);
    CStringArray uids;
    list.GetSeriesUids(uids, nullptr);
    ASSERT_EQ(uids.GetSize(), 2);
    EXPECT_EQ(uids[0], CString("1.2.3.4"));
    // The array is used again without clearing. A count of 2 instead of 4 shows that the call
    // replaces the old contents.
    list.GetStudyUids(uids);
    EXPECT_EQ(uids.GetSize(), 2);
    EXPECT_NE(list.FindBySopInstanceUid("9.9.1"), nullptr);
    CKoDicomImageWrapperList moved;
    // A null series UID takes the whole study. The image moves over: one arrives in the target and
    // one remains in the source.
    EXPECT_EQ(list.MoveBySeries("5.5", nullptr, moved, 0), 1);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(IndexOf(&moved, moved[0]), 0);
    EXPECT_EQ(IndexOf(nullptr, moved[0]), -1);
    // A missing file yields a null pointer and leaves the reason in OSPLastError.
    EXPECT_EQ(list.AddFromFile("/nonexistent/x.dcm"), nullptr);
    EXPECT_STREQ(OSPLastError, "The file did not exist");
}

TEST(ImageWrapperList, SameTeethSeriesNeedIntraoralImagesOfEqualTeeth)
{
    CKoDicomImageWrapperList list;
    tagOSPTeethSelection teeth;
    teeth.adultTeeth = 0x18;
    tagOSPTeethSelection other;
    other.adultTeeth = 0x60;
    struct Row {
        const char* series;
        const char* modality;
        const tagOSPTeethSelection* teeth;
        bool expected;
    };
    // A series qualifies as a whole or not at all: it needs at least two images, all of them
    // intraoral, with equal teeth. One DX image is enough to spoil series 1.3 for its IO image
    // too.
    const Row rows[] = {
        {"1.1", "IO", &teeth, true}, {"1.1", "IO", &teeth, true},  // qualifies
        {"1.2", "IO", &teeth, false}, {"1.2", "IO", &other, false},  // teeth differ
        {"1.3", "IO", &teeth, false}, {"1.3", "DX", &teeth, false},  // not all intraoral
        {"1.4", "IO", &teeth, false},                                // alone in its series
    };
    for (const Row& row : rows) {
        Fields f;
        f.seriesUid = row.series;
        f.modality = row.modality;
        WriteTeethSelectionToDataset(*Add(list, f), row.teeth);
    }
    // The marking needs the complete list, because the verdict on an image depends on the others
    // in its series.
    list.MarkSameTeethSeries();
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(list[i]->sameTeethSeries, rows[i].expected) << i;
    // The extraoral image carries no tooth codes.
    EXPECT_FALSE(list.AllHaveTeeth());
    // Index 5 is the DX image, the only one without tooth codes. Nothing after the deletion relies
    // on the old positions.
    list.DeleteAt(5);
    EXPECT_TRUE(list.AllHaveTeeth());
}

// Files made by img2dcm and re-encoded by DCMTK's encoders.
TEST(ImageWrapperListFiles, FiftyEncodedFilesLoadWithoutDecodingAndKeepFramesThroughReloads)
{
    QM_REQUIRE_PEER(qm::test::HavePydicom() && qm::test::HaveCommand("img2dcm") &&
                        qm::test::HaveCommand("dcmcjpls") && qm::test::HaveCommand("dcmcrle"),
                    "dcmtk and python3-pydicom");
    qm::test::TempFolder folder;
    const std::string dir = folder.path().string();
    int status = 0;
    Capture(qm::test::Python() + " " + qm::test::DataFile("make_pixel_fixtures.py") + " " + dir, &status);
    ASSERT_EQ(status, 0);
    // The empty entry stands for a plain copy. As the source alternates with i, colour files are
    // either copied or encoded by dcmcjpls, and grey ones go through dcmcjpeg or dcmcrle.
    const char* encoders[] = {"", "dcmcjpeg", "dcmcjpls", "dcmcrle"};
    CKoDicomImageWrapperList list;
    for (int i = 0; i < 50; ++i) {
        const std::string plain = dir + "/p" + std::to_string(i) + ".dcm";
        const std::string file = dir + "/f" + std::to_string(i) + ".dcm";
        const char* source = i % 2 ? "/grey8.bmp" : "/rgb.bmp";
        Capture("img2dcm -i BMP " + dir + source + " " + plain, &status);
        ASSERT_EQ(status, 0);
        const char* encoder = encoders[i % 4];
        Capture(*encoder ? std::string(encoder) + " " + plain + " " + file : "cp " + plain + " " + file, &status);
        ASSERT_EQ(status, 0) << encoder;
        // A fatal check, because the later loops match images and frame IDs by index and need all
        // fifty files in place.
        ASSERT_NE(list.AddFromFile(file.c_str()), nullptr) << OSPLastError.GetString();
    }
    // No frame may exist before LoadAllImages: adding a file must not decode its pixels.
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        ASSERT_EQ(list[i]->GetFrameCount(), 0) << "decoded on load";
    CKoDicomImageWrapperFrameArray frames;
    ASSERT_EQ(list.LoadAllImages(&frames, 0, nullptr), 50);
    // The IDs are kept in list order; the files have one frame each, so ids[i] belongs to list[i].
    std::vector<uint64_t> ids;
    for (INT_PTR i = 0; i < frames.GetSize(); ++i)
        ids.push_back(frames[i].frame->frameId);
    // A set drops duplicates, so a size of 50 proves that no two frames share an ID.
    EXPECT_EQ(std::set<uint64_t>(ids.begin(), ids.end()).size(), 50u);
    // Every third image is selected, from 0 to 48, which makes 17. The count at the end relies on
    // this.
    for (INT_PTR i = 0; i < list.GetCount(); i += 3)
        list[i]->SelectFrame(0, true, TRUE);
    // Both ways of reloading run over the same list, one after the other. Frame ID and selection
    // must survive the two of them, so the second round also checks what the first one left
    // behind.
    for (BOOL inPlace : {TRUE, FALSE})
        for (INT_PTR i = 0; i < list.GetCount(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(list[i]->ReloadImages(nullptr, inPlace), 1u) << OSPLastError.GetString();
            EXPECT_EQ(list[i]->GetFrameId(0), ids[static_cast<size_t>(i)]);
            EXPECT_EQ(list[i]->GetFrame(0)->selected, i % 3 == 0);
            EXPECT_EQ(list.FindByFrameId(ids[static_cast<size_t>(i)]), list[i]);
        }
    EXPECT_EQ(list.CollectSelected(nullptr, FALSE, 0, nullptr), 17);
}

}  // namespace
