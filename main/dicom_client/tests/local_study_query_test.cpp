// The local database's study query into the query-result tree: the tree it
// builds (studies, series, images, each node's dataset and servers) is the
// one made by adding a dataset of each found entry as any other answer, over
// a table of entries that fill one series, several series, several studies
// and a repeated image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "client_database_fixture.h"
#include "databases/image_query_filter.h"
#include "dicom_client/query_results.h"

namespace {

struct Row {
    const char* sop;
    const char* study;
    const char* series;
    const char* patientId;
    const char* name;
    const char* modality;
    int day;  // 0: no study date
};

const Row kRows[] = {
    {"5.1.1.1", "5.1", "5.1.1", "P1", "SMITH^JOHN", "DX", 10},
    {"5.1.1.2", "5.1", "5.1.1", "P1", "SMITH^JOHN", "DX", 10},
    {"5.1.2.1", "5.1", "5.1.2", "P1", "SMITH^JOHN", "IO", 10},
    {"5.1.1.3", "5.1", "5.1.1", "P1", "SMITH^JOHN", "DX", 10},
    {"5.2.1.1", "5.2", "5.2.1", "P1", "SMITH^JOHN", "CR", 0},
    {"5.3.1.1", "5.3", "5.3.1", "P2", "SMITH^ANN", "IO", 12},
    {"5.3.2.1", "5.3", "5.3.2", "P2", "SMITH^ANN", "PX", 12},
    {"5.4.1.1", "5.4", "5.4.1", "P3", "JONES^MAY", "DX", 14},
};

_KRMImageEntry EntryOf(const Row& row)
{
    _KRMImageEntry entry{};
    KRMSetUidField(entry.studyInstanceUid, row.study);
    KRMSetUidField(entry.seriesInstanceUid, row.series);
    KRMSetUidField(entry.sopInstanceUid, row.sop);
    KRMSetUidField(entry.sopClassUid, "1.2.840.10008.5.1.4.1.1.1.1");
    KRMSetFieldText(entry.patientId, row.patientId);
    KRMSetFieldText(entry.patientName, row.name);
    KRMSetFieldText(entry.modality, row.modality);
    // The series' last digit; none for a row whose UIDs are set later.
    const size_t seriesLength = std::strlen(row.series);
    KRMSetFieldText(entry.seriesNumber, seriesLength == 0 ? "" : row.series + seriesLength - 1);
    if (row.day != 0)
        entry.studyDateTime = COleDateTime(2024, 3, row.day, 9, 15, 0);
    return entry;
}

// Each node of one tree against the same node of the other, in order.
void ExpectSameTree(const QueryResultsMap& expected, const QueryResultsMap& actual)
{
    auto sameNode = [](const CKoDicomQueryRetrieveResults_BaseEntry& e, const CKoDicomQueryRetrieveResults_BaseEntry& a,
                       const std::string& where) {
        EXPECT_TRUE(e.m_dataset.Equals(a.m_dataset)) << where;
        EXPECT_NE(a.m_dataset.Get(), nullptr) << where;
        EXPECT_EQ(e.GetServerNames(), a.GetServerNames()) << where;
    };
    ASSERT_EQ(expected.m_studies.size(), actual.m_studies.size());
    for (size_t s = 0; s < expected.m_studies.size(); ++s) {
        const QueryStudy& es = *expected.m_studies[s];
        const QueryStudy& as = *actual.m_studies[s];
        ASSERT_EQ(es.m_studyUid, as.m_studyUid);
        sameNode(es, as, "study " + std::string(es.m_studyUid));
        ASSERT_EQ(es.m_series.size(), as.m_series.size()) << es.m_studyUid.GetString();
        for (size_t r = 0; r < es.m_series.size(); ++r) {
            const QuerySeries& er = *es.m_series[r];
            const QuerySeries& ar = *as.m_series[r];
            ASSERT_EQ(er.m_seriesUid, ar.m_seriesUid);
            sameNode(er, ar, "series " + std::string(er.m_seriesUid));
            ASSERT_EQ(er.m_images.size(), ar.m_images.size()) << er.m_seriesUid.GetString();
            for (size_t i = 0; i < er.m_images.size(); ++i) {
                ASSERT_EQ(er.m_images[i]->m_sopInstanceUid, ar.m_images[i]->m_sopInstanceUid);
                sameNode(*er.m_images[i], *ar.m_images[i], "image " + std::string(er.m_images[i]->m_sopInstanceUid));
                // No two nodes share a dataset: the study's later merges
                // must not reach an image.
                EXPECT_NE(ar.m_images[i]->m_dataset.Get(), as.m_dataset.Get());
                EXPECT_NE(ar.m_images[i]->m_dataset.Get(), ar.m_dataset.Get());
            }
        }
    }
}

class LocalStudyQueryTest : public client_test::ClientDatabaseTest {
protected:
    // Every row added to the database; `everyone` the filter that finds them
    // all, and `expected` the tree of their answers added one by one.
    void AddEveryRow(_KRMImageEntry& everyone, QueryResultsMap& expected)
    {
        for (const Row& row : kRows) {
            const _KRMImageEntry entry = EntryOf(row);
            ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << row.sop;
        }
        KRMSetFieldText(everyone.patientName, "*");
        std::vector<_KRMImageEntry> found;
        ASSERT_TRUE(theImageDatabase.QueryStudy(&everyone, nullptr, &found, FALSE, nullptr, nullptr));
        ASSERT_EQ(found.size(), std::size(kRows));
        for (const _KRMImageEntry& entry : found)
            ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1,
                                       CKRMDatabaseImages::kLocalTitle, database.path().c_str()));
    }
};

TEST_F(LocalStudyQueryTest, TreeIsTheOneOfEachEntryAddedAsAnAnswer)
{
    for (const Row& row : kRows) {
        const _KRMImageEntry entry = EntryOf(row);
        ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << row.sop;
    }
    const struct {
        const char* what;
        const char* patientId;
        const char* name;
        size_t images;
    } cases[] = {
        {"one patient by ID (the patient index)", "P1", "", 5},
        {"a name pattern (the scan)", "", "SMITH^*", 7},
        {"everyone", "", "*", 8},
        {"no one", "", "NOBODY*", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, c.patientId);
        KRMSetFieldText(filter.patientName, c.name);
        QueryResultsMap actual;
        std::vector<_KRMImageEntry> found;
        ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &actual, &found, FALSE, nullptr, nullptr));
        ASSERT_EQ(found.size(), c.images);
        // The same entries, each as a dataset of its own added as any answer
        // is, twice over: a second answer of an image only merges into it.
        QueryResultsMap expected;
        for (int pass = 0; pass < 2; ++pass) {
            for (const _KRMImageEntry& entry : found)
                ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1,
                                           CKRMDatabaseImages::kLocalTitle, database.path().c_str()));
            if (pass == 0)
                ExpectSameTree(expected, actual);
        }
        ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &actual, nullptr, FALSE, nullptr, nullptr));
        ExpectSameTree(expected, actual);
    }
}

// Entries with every field given (UIDs filling their fields to the last
// byte, texts, dates, teeth) and entries with most fields empty make the same
// tree through the query as added one by one as answers.
TEST_F(LocalStudyQueryTest, EntriesOfEveryFieldMakeTheTreeOfTheirAnswers)
{
    auto fill = [](char* field, size_t width, const std::string& text) {
        std::memset(field, 0, width);
        std::memcpy(field, text.data(), std::min(width, text.size()));
    };
    std::vector<_KRMImageEntry> entries;
    for (int i = 0; i < 6; ++i) {
        _KRMImageEntry entry = EntryOf(kRows[static_cast<size_t>(i) % 3]);
        const std::string n = std::to_string(i);
        if (i % 2 == 0) {
            // 64 digits and dots, no end byte.
            const std::string study = "1.2.826.0.1.3680043.2.1143.79.2.1234567890.1234567890.12345678." + n;
            fill(entry.studyInstanceUid, sizeof(entry.studyInstanceUid), study.substr(study.size() - 64));
            fill(entry.seriesInstanceUid, sizeof(entry.seriesInstanceUid), (study + ".1").substr(study.size() - 62));
            fill(entry.sopInstanceUid, sizeof(entry.sopInstanceUid), (study + ".1." + n).substr(study.size() - 60));
            KRMSetFieldText(entry.otherPatientIds, "OTHER-1;OTHER-2");
            KRMSetFieldText(entry.patientSex, "F");
            KRMSetFieldText(entry.accessionNumber, ("ACC" + n).c_str());
            KRMSetFieldText(entry.studyId, n.c_str());
            KRMSetFieldText(entry.studyDescription, "Bitewings;Left");
            KRMSetFieldText(entry.referringPhysician, "WHO^DR");
            KRMSetFieldText(entry.seriesDescription, "Series of all");
            KRMSetFieldText(entry.bodyPartExamined, "JAW");
            KRMSetFieldText(entry.instanceNumber, n.c_str());
            KRMSetFieldText(entry.imageType, "ORIGINAL;PRIMARY");
            KRMSetFieldText(entry.acquisitionNumber, "7");
            KRMSetFieldText(entry.speciesDescription, "Canine");
            KRMSetFieldText(entry.breedDescription, "Beagle");
            entry.patientBirthDate = COleDateTime(1980, 5, 6, 0, 0, 0);
            entry.seriesDateTime = COleDateTime(2024, 3, 11, 8, 0, 0);
            entry.acquisitionDateTime = COleDateTime(2024, 3, 11, 8, 1, 0);
            entry.contentDateTime = COleDateTime(2024, 3, 11, 8, 2, 0);
            entry.permanentTeeth = 0x8000000000000031ull;
            entry.deciduousTeeth = 0x4;
        } else {
            KRMSetUidField(entry.sopInstanceUid, ("6.1.1." + n).c_str());
            KRMSetUidField(entry.seriesInstanceUid, "6.1.1");
            KRMSetUidField(entry.studyInstanceUid, "6.1");
        }
        entries.push_back(entry);
        ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << i;
    }
    _KRMImageEntry filter{};
    KRMSetFieldText(filter.patientName, "*");
    QueryResultsMap actual;
    std::vector<_KRMImageEntry> found;
    ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &actual, &found, FALSE, nullptr, nullptr));
    ASSERT_EQ(found.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(std::memcmp(&found[i], &entries[i], sizeof(_KRMImageEntry)), 0) << i;
    QueryResultsMap expected;
    for (const _KRMImageEntry& entry : found)
        ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1, CKRMDatabaseImages::kLocalTitle,
                                   database.path().c_str()));
    ExpectSameTree(expected, actual);
}

// More studies, series and images than a list looks through without its
// index, whose answers come first study by study and then one of each study
// and series in turn: each UID makes one node, under the nodes of its
// study's and series' UIDs, found again by its UID, and the tree is the one
// of the same answers added one by one.
TEST_F(LocalStudyQueryTest, AnswersOfStudiesInTurnMakeOneNodeOfEachUid)
{
    constexpr int kStudies = 10, kSeries = 10, kImages = 10;
    auto entryOf = [](int study, int series, int image) {
        const std::string uid = "7." + std::to_string(study) + "." + std::to_string(series);
        const Row row{"", "", "", "P7", "SMITH^MANY", image % 2 ? "DX" : "IO", 10 + study};
        _KRMImageEntry entry = EntryOf(row);
        KRMSetUidField(entry.studyInstanceUid, ("7." + std::to_string(study)).c_str());
        KRMSetUidField(entry.seriesInstanceUid, uid.c_str());
        KRMSetUidField(entry.sopInstanceUid, (uid + "." + std::to_string(image)).c_str());
        return entry;
    };
    // The first half of each series study by study, series by series; the
    // rest with every answer of another study than the one before.
    for (int i = 0; i < kStudies * kSeries * kImages / 2; ++i) {
        const _KRMImageEntry entry =
            entryOf(i / (kSeries * kImages / 2), i / (kImages / 2) % kSeries, i % (kImages / 2));
        ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << i;
    }
    for (int i = 0; i < kStudies * kSeries * kImages / 2; ++i) {
        const _KRMImageEntry entry =
            entryOf(i % kStudies, i / kStudies % kSeries, kImages / 2 + i / (kStudies * kSeries));
        ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << i;
    }
    _KRMImageEntry filter{};
    KRMSetFieldText(filter.patientName, "SMITH^*");
    QueryResultsMap actual;
    std::vector<_KRMImageEntry> found;
    ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &actual, &found, FALSE, nullptr, nullptr));
    ASSERT_EQ(found.size(), static_cast<size_t>(kStudies * kSeries * kImages));
    ASSERT_EQ(actual.m_studies.size(), static_cast<size_t>(kStudies));
    for (int st = 0; st < kStudies; ++st) {
        const QueryStudy* study = actual.m_studies[static_cast<size_t>(st)].get();
        const std::string studyUid = "7." + std::to_string(st);
        ASSERT_EQ(study->m_studyUid, studyUid.c_str());
        EXPECT_EQ(FindStudy(&actual, studyUid.c_str()), study);
        ASSERT_EQ(study->m_series.size(), static_cast<size_t>(kSeries)) << studyUid;
        for (int se = 0; se < kSeries; ++se) {
            const QuerySeries* series = study->m_series[static_cast<size_t>(se)].get();
            const std::string seriesUid = studyUid + "." + std::to_string(se);
            ASSERT_EQ(series->m_seriesUid, seriesUid.c_str());
            EXPECT_EQ(series->m_studyUid, studyUid.c_str());
            EXPECT_EQ(FindSeries(study, seriesUid.c_str()), series);
            ASSERT_EQ(series->m_images.size(), static_cast<size_t>(kImages)) << seriesUid;
            for (int im = 0; im < kImages; ++im) {
                const QueryImage* image = series->m_images[static_cast<size_t>(im)].get();
                const std::string sopUid = seriesUid + "." + std::to_string(im);
                EXPECT_EQ(image->m_sopInstanceUid, sopUid.c_str());
                EXPECT_EQ(image->m_seriesUid, seriesUid.c_str());
                EXPECT_EQ(image->m_studyUid, studyUid.c_str());
                EXPECT_EQ(FindImage(series, sopUid.c_str()), image);
            }
        }
    }
    QueryResultsMap expected;
    for (const _KRMImageEntry& entry : found)
        ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1, CKRMDatabaseImages::kLocalTitle,
                                   database.path().c_str()));
    ExpectSameTree(expected, actual);
    // The same answers again only merge into the nodes they name.
    ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &actual, nullptr, FALSE, nullptr, nullptr));
    for (const _KRMImageEntry& entry : found)
        ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1, CKRMDatabaseImages::kLocalTitle,
                                   database.path().c_str()));
    ExpectSameTree(expected, actual);
}

// Hundreds of studies, and a series of hundreds of images whose answers come
// between those of the other studies: every node is found by its UID where
// the tree holds it, a UID of none is found nowhere, and the same answers
// again only merge into the nodes they name. A server's marker taken out
// from among them leaves every other study found where it moved to.
TEST_F(LocalStudyQueryTest, HundredsOfStudiesAndImagesAreFoundByTheirUids)
{
    constexpr int kStudies = 600, kEvery = 3, kLargeSeries = kStudies / kEvery;
    const std::string large = "8.1000";
    auto entryOf = [](const std::string& study, const std::string& series, const std::string& sop) {
        _KRMImageEntry entry = EntryOf({"", "", "", "P8", "SMITH^HUNDREDS", "IO", 11});
        KRMSetUidField(entry.studyInstanceUid, study.c_str());
        KRMSetUidField(entry.seriesInstanceUid, series.c_str());
        KRMSetUidField(entry.sopInstanceUid, sop.c_str());
        return entry;
    };
    const auto studyUid = [](int study) { return "8." + std::to_string(study); };
    for (int study = 0; study < kStudies; ++study) {
        const _KRMImageEntry entry =
            entryOf(studyUid(study), studyUid(study) + ".1", studyUid(study) + ".1.1");
        ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << study;
        if (study % kEvery != 0)
            continue;
        const std::string image = std::to_string(study / kEvery);
        const _KRMImageEntry inLarge = entryOf(large, large + ".1", large + ".1." + image);
        ASSERT_TRUE(theImageDatabase.AddImageEntry(&inLarge)) << image;
    }
    // A server's marker ahead of them, as when the server's answers came first.
    QueryResultsMap actual;
    const Ko::Dicom::Dataset marker;
    SetDicomString(marker, 0x0020000D, "11.22.33.44.55.66.77.88.99.123456789", TRUE);
    ASSERT_TRUE(AddStudyResult(&actual, marker, 2, "Server", "AE"));
    _KRMImageEntry filter{};
    KRMSetFieldText(filter.patientName, "SMITH^*");
    const auto expectEachFound = [&](size_t studies) {
        ASSERT_EQ(actual.m_studies.size(), studies);
        for (const auto& study : actual.m_studies) {
            ASSERT_EQ(FindStudy(&actual, study->m_studyUid), study.get()) << study->m_studyUid.GetString();
            EXPECT_EQ(study->m_servers.size(), 1u);
            for (const auto& series : study->m_series) {
                EXPECT_EQ(FindSeries(study.get(), series->m_seriesUid), series.get());
                for (const auto& image : series->m_images) {
                    ASSERT_EQ(FindImage(series.get(), image->m_sopInstanceUid), image.get())
                        << image->m_sopInstanceUid.GetString();
                    EXPECT_EQ(image->m_servers.size(), 1u);
                }
            }
        }
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &actual, nullptr, FALSE, nullptr, nullptr));
        expectEachFound(static_cast<size_t>(kStudies) + 2);
        const QueryStudy* largeStudy = FindStudy(&actual, large.c_str());
        ASSERT_NE(largeStudy, nullptr);
        ASSERT_EQ(largeStudy->m_series.size(), 1u);
        const QuerySeries* largeSeries = FindSeries(largeStudy, (large + ".1").c_str());
        ASSERT_NE(largeSeries, nullptr);
        ASSERT_EQ(largeSeries->m_images.size(), static_cast<size_t>(kLargeSeries));
        for (int image = 0; image < kLargeSeries; ++image)
            EXPECT_EQ(largeSeries->m_images[static_cast<size_t>(image)]->m_sopInstanceUid,
                      (large + ".1." + std::to_string(image)).c_str());
        for (const std::string& none : {studyUid(kStudies), std::string("8"), large + ".1", std::string()})
            EXPECT_EQ(FindStudy(&actual, none.c_str()), nullptr) << none;
        EXPECT_EQ(FindImage(largeSeries, (large + ".1." + std::to_string(kLargeSeries)).c_str()), nullptr);
        EXPECT_EQ(FindImage(largeSeries, (large + ".1").c_str()), nullptr);
    }
    ASSERT_TRUE(HasNotAllRecordsMarker(&actual, TRUE));
    EXPECT_FALSE(HasNotAllRecordsMarker(&actual, FALSE));
    expectEachFound(static_cast<size_t>(kStudies) + 1);
    EXPECT_EQ(actual.m_studies.front()->m_studyUid, studyUid(0).c_str());
}

// Trees made on threads that have ended, read and let go of on another
// one, each tree's datasets kept past it and past the next tree made on the
// same thread: each is the tree of the same answers added one by one, and
// what is kept reads as it did.
TEST_F(LocalStudyQueryTest, TreesMadeOnEndedThreadsAreReadAndLetGoOfElsewhere)
{
    _KRMImageEntry filter{};
    QueryResultsMap expected;
    ASSERT_NO_FATAL_FAILURE(AddEveryRow(filter, expected));
    std::vector<Ko::Dicom::Dataset> keptImages;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<QueryResultsMap> first, second;
        BOOL queried = FALSE;
        std::thread maker([&] {
            first = std::make_unique<QueryResultsMap>();
            second = std::make_unique<QueryResultsMap>();
            queried = theImageDatabase.QueryStudy(&filter, first.get(), nullptr, FALSE, nullptr, nullptr) &&
                      theImageDatabase.QueryStudy(&filter, second.get(), nullptr, FALSE, nullptr, nullptr);
        });
        maker.join();
        ASSERT_TRUE(queried);
        // The first tree let go of before the second is read; the second's
        // image datasets kept past it.
        const Ko::Dicom::Dataset keptStudy = first->m_studies.back()->m_dataset;
        first.reset();
        ExpectSameTree(expected, *second);
        for (const auto& study : second->m_studies)
            for (const auto& series : study->m_series)
                for (const auto& image : series->m_images)
                    keptImages.push_back(image->m_dataset);
        second.reset();
        EXPECT_TRUE(expected.m_studies.back()->m_dataset.Equals(keptStudy));
    }
    std::vector<const QueryImage*> images;
    for (const auto& study : expected.m_studies)
        for (const auto& series : study->m_series)
            for (const auto& image : series->m_images)
                images.push_back(image.get());
    ASSERT_EQ(images.size(), std::size(kRows));
    ASSERT_EQ(keptImages.size(), 3 * images.size());
    for (size_t i = 0; i < keptImages.size(); ++i)
        EXPECT_TRUE(images[i % images.size()]->m_dataset.Equals(keptImages[i])) << i;
}

// A query run on a thread as it ends, after the thread's other objects of
// its own have gone (as a destructor of such an object may run one), with a
// tree the thread made and let go of before: the late tree is the one of the
// same answers added one by one, read and let go of on another thread.
TEST_F(LocalStudyQueryTest, ATreeMadeAsItsThreadEndsIsReadAndLetGoOfElsewhere)
{
    _KRMImageEntry filter{};
    QueryResultsMap expected;
    ASSERT_NO_FATAL_FAILURE(AddEveryRow(filter, expected));
    // Destroyed at the thread's end after every object of the thread's own
    // made after it, as it was made before them.
    struct AtThreadEnd {
        std::function<void()> run;
        ~AtThreadEnd()
        {
            if (run)
                run();
        }
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<QueryResultsMap> late;
        BOOL queried = FALSE, lateQueried = FALSE;
        std::thread maker([&] {
            thread_local AtThreadEnd atEnd;
            atEnd.run = [&] {
                late = std::make_unique<QueryResultsMap>();
                lateQueried = theImageDatabase.QueryStudy(&filter, late.get(), nullptr, FALSE, nullptr, nullptr);
            };
            QueryResultsMap early;
            queried = theImageDatabase.QueryStudy(&filter, &early, nullptr, FALSE, nullptr, nullptr);
        });
        maker.join();
        ASSERT_TRUE(queried);
        ASSERT_TRUE(lateQueried);
        ExpectSameTree(expected, *late);
        late.reset();
    }
}

// A study's images that share their patient's and study's attributes and
// differ in their modalities (in turn, again, none, a list), and those that
// differ in a study attribute, a patient attribute, the coded fields or the
// class, each make the study node of their answers added one by one.
TEST_F(LocalStudyQueryTest, StudiesOfImagesThatDifferMakeTheStudyOfTheirAnswers)
{
    struct Image {
        const char* modality;
        const char* change;  // what else this image's entry changes
    };
    const struct {
        const char* what;
        std::vector<Image> images;
    } cases[] = {
        {"modalities in turn", {{"IO", ""}, {"DX", ""}, {"IO", ""}, {"DX", ""}, {"IO", ""}}},
        {"one modality", {{"DX", ""}, {"DX", ""}, {"DX", ""}}},
        {"an image without a modality between", {{"IO", ""}, {"", ""}, {"IO", ""}, {"DX", ""}, {"", ""}}},
        {"the first without a modality", {{"", ""}, {"IO", ""}, {"", ""}, {"IO", ""}}},
        {"a list of modalities", {{"DX;IO", ""}, {"IO", ""}, {"PX", ""}, {"DX;IO", ""}, {"PX;CR", ""}}},
        {"lists after a code", {{"PX", ""}, {"DX;IO", ""}, {"IO;CR", ""}, {"PX", ""}}},
        {"separators alone", {{"IO", ""}, {";", ""}, {"DX", ""}, {";", ""}}},
        {"the first of separators alone", {{";", ""}, {"", ""}, {"IO", ""}}},
        {"a later accession number", {{"IO", ""}, {"DX", "accession"}, {"IO", ""}, {"PX", ""}}},
        {"a later name", {{"IO", ""}, {"IO", "name"}, {"DX", ""}}},
        {"a later description in one bit past an empty one", {{"IO", "no description"}, {"DX", "description bit"}}},
        {"a later without a birth date", {{"IO", ""}, {"IO", "no birth"}, {"DX", ""}}},
        {"a later birth date", {{"DX", ""}, {"IO", "birth"}, {"DX", ""}}},
        {"a later study date", {{"DX", ""}, {"IO", "study date"}, {"IO", ""}}},
        {"a first without a study date", {{"DX", "no study date"}, {"IO", ""}, {"DX", ""}}},
        {"teeth in every image", {{"IO", "teeth"}, {"PX", "teeth"}, {"IO", "teeth"}}},
        {"teeth in a later image", {{"IO", ""}, {"PX", "teeth"}, {"IO", ""}}},
        {"a later species", {{"IO", ""}, {"DX", "species"}, {"IO", ""}}},
        {"classes from the modality", {{"IO", "no class"}, {"DX", "no class"}, {"IO", "no class"}}},
        {"a later class", {{"IO", ""}, {"DX", "class"}, {"IO", ""}}},
        {"a later image of another series", {{"IO", ""}, {"DX", "series"}, {"IO", ""}, {"DX", "series"}}},
    };
    int study = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++study;
        const std::string studyUid = "7." + std::to_string(study);
        int number = 0;
        for (const Image& image : c.images) {
            ++number;
            const std::string change = image.change;
            _KRMImageEntry entry = EntryOf(kRows[0]);
            KRMSetUidField(entry.studyInstanceUid, studyUid.c_str());
            KRMSetUidField(entry.seriesInstanceUid, (studyUid + (change == "series" ? ".2" : ".1")).c_str());
            KRMSetUidField(entry.sopInstanceUid, (studyUid + ".1." + std::to_string(number)).c_str());
            KRMSetFieldText(entry.modality, image.modality);
            KRMSetFieldText(entry.instanceNumber, std::to_string(number).c_str());
            KRMSetFieldText(entry.accessionNumber, change == "accession" ? "A2" : "A1");
            KRMSetFieldText(entry.studyDescription, "Bitewings");
            // A byte past ASCII where the first holds none: they differ
            // in its top bit alone.
            if (change == "no description")
                KRMSetFieldText(entry.studyDescription, "");
            if (change == "description bit")
                KRMSetFieldText(entry.studyDescription, "\x80");
            entry.patientBirthDate = change == "birth" ? COleDateTime(1981, 1, 2, 0, 0, 0) : COleDateTime(1980, 1, 2, 0, 0, 0);
            if (change == "no birth")
                entry.patientBirthDate = 0;
            if (change == "name")
                KRMSetFieldText(entry.patientName, "SMITH^JACK");
            if (change == "study date")
                entry.studyDateTime = COleDateTime(2024, 3, 11, 9, 15, 0);
            if (change == "no study date")
                entry.studyDateTime = 0;
            if (change == "teeth")
                entry.permanentTeeth = 0x31;
            if (change == "species")
                KRMSetFieldText(entry.speciesDescription, "Canine");
            if (change == "no class")
                KRMSetUidField(entry.sopClassUid, "");
            if (change == "class")
                KRMSetUidField(entry.sopClassUid, "1.2.840.10008.5.1.4.1.1.1.3");
            ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << number;
        }
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientName, "SMITH^*");
        KRMSetUidField(filter.studyInstanceUid, studyUid.c_str());
        QueryResultsMap actual;
        std::vector<_KRMImageEntry> found;
        ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &actual, &found, FALSE, nullptr, nullptr));
        ASSERT_EQ(found.size(), c.images.size());
        QueryResultsMap expected;
        for (const _KRMImageEntry& entry : found)
            ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1,
                                       CKRMDatabaseImages::kLocalTitle, database.path().c_str()));
        ASSERT_EQ(expected.m_studies.size(), 1u);
        // The study row first, as the dialog reads it, then every node.
        EXPECT_TRUE(expected.m_studies[0]->m_dataset.Equals(actual.m_studies[0]->m_dataset));
        ExpectSameTree(expected, actual);
    }
}

// Two queries into one tree, the first finding some of a study's images and
// the second all of them, make the study of their answers added one by one
// in that order, where the images agree, differ in a patient's or study's
// attribute, in their modalities or have none; read as the dialog reads its
// rows and then whole.
TEST_F(LocalStudyQueryTest, StudiesOfTwoQueriesMakeTheStudyOfTheirAnswers)
{
    struct Image {
        const char* modality;
        const char* accession;
        const char* name;
        bool born = true;  // with a birth date
    };
    const struct {
        const char* what;
        std::vector<Image> images;
    } cases[] = {
        {"images that agree", {{"DX", "A1", "SMITH^JOHN"}, {"IO", "A1", "SMITH^JOHN"}, {"DX", "A1", "SMITH^JOHN"}}},
        {"a study attribute of the second query's", {{"DX", "A1", "SMITH^JOHN"}, {"IO", "A2", "SMITH^JOHN"}}},
        {"a patient attribute of the second query's", {{"IO", "A1", "SMITH^JOHN"}, {"DX", "A1", "SMITH^JON"}}},
        {"a study attribute the first query's lack", {{"DX", "", "SMITH^JOHN"}, {"IO", "A1", "SMITH^JOHN"}}},
        {"a birth date the second query's lack", {{"DX", "A1", "SMITH^JOHN"}, {"IO", "A1", "SMITH^JOHN", false}}},
        {"modalities of both", {{"DX", "A1", "SMITH^JOHN"}, {"PX", "A1", "SMITH^JOHN"}, {"IO", "A1", "SMITH^JOHN"}}},
        {"an image without a modality",
         {{"DX", "A1", "SMITH^JOHN"}, {"", "A1", "SMITH^JOHN"}, {"IO", "A1", "SMITH^JOHN"}}},
    };
    int study = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++study;
        const std::string studyUid = "9." + std::to_string(study);
        int number = 0;
        for (const Image& image : c.images) {
            ++number;
            _KRMImageEntry entry = EntryOf(kRows[0]);
            KRMSetUidField(entry.studyInstanceUid, studyUid.c_str());
            KRMSetUidField(entry.seriesInstanceUid, (studyUid + ".1").c_str());
            KRMSetUidField(entry.sopInstanceUid, (studyUid + ".1." + std::to_string(number)).c_str());
            KRMSetFieldText(entry.modality, image.modality);
            KRMSetFieldText(entry.instanceNumber, std::to_string(number).c_str());
            KRMSetFieldText(entry.accessionNumber, image.accession);
            KRMSetFieldText(entry.patientName, image.name);
            entry.patientBirthDate = image.born ? DATE(COleDateTime(1980, 1, 2, 0, 0, 0)) : 0;
            ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << number;
        }
        // The first query finds the study's DX images, the second all.
        _KRMImageEntry some{};
        KRMSetUidField(some.studyInstanceUid, studyUid.c_str());
        KRMSetFieldText(some.modality, "DX");
        _KRMImageEntry all{};
        KRMSetUidField(all.studyInstanceUid, studyUid.c_str());
        for (const bool wholeFirst : {false, true}) {
            SCOPED_TRACE(wholeFirst ? "made whole" : "read as rows");
            QueryResultsMap actual;
            QueryResultsMap expected;
            for (const _KRMImageEntry* filter : {&some, &all}) {
                std::vector<_KRMImageEntry> found;
                ASSERT_TRUE(theImageDatabase.QueryStudy(filter, &actual, &found, FALSE, nullptr, nullptr));
                ASSERT_FALSE(found.empty());
                for (const _KRMImageEntry& entry : found)
                    ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1,
                                               CKRMDatabaseImages::kLocalTitle, database.path().c_str()));
            }
            ASSERT_EQ(expected.m_studies.size(), 1u);
            ASSERT_EQ(actual.m_studies.size(), 1u);
            const Ko::Dicom::Dataset& want = expected.m_studies[0]->m_dataset;
            const Ko::Dicom::Dataset& have = actual.m_studies[0]->m_dataset;
            if (!wholeFirst)
                for (uint32_t tag :
                     {0x00080061u, 0x00080060u, 0x00100010u, 0x00100030u, 0x00080050u, 0x00100020u, 0x0020000Du}) {
                    SCOPED_TRACE(tag);
                    EXPECT_EQ(want.Contains(tag), have.Contains(tag));
                    EXPECT_STREQ(GetDicomString(want, tag, TRUE, "\\"), GetDicomString(have, tag, TRUE, "\\"));
                }
            EXPECT_TRUE(want.Equals(have));
            ExpectSameTree(expected, actual);
        }
    }
}

// A study query's nodes make their datasets when first read: answers that
// come before that merge into them all the same, a node read in between
// takes the later answers at once, and reading only the study rows (as the
// dialog's tree does) leaves the rest as they would be.
TEST_F(LocalStudyQueryTest, NodesReadAtAnyTimeAreTheOnesOfTheAnswers)
{
    for (const Row& row : kRows) {
        const _KRMImageEntry entry = EntryOf(row);
        ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry)) << row.sop;
    }
    _KRMImageEntry filter{};
    KRMSetFieldText(filter.patientName, "*");
    std::vector<_KRMImageEntry> found;
    QueryResultsMap probe;
    ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &probe, &found, FALSE, nullptr, nullptr));
    ASSERT_EQ(found.size(), std::size(kRows));
    const auto addAll = [&](QueryResultsMap& map) {
        for (const _KRMImageEntry& entry : found)
            ASSERT_TRUE(AddStudyResult(&map, BuildDatasetFromImageEntry(entry), 1, CKRMDatabaseImages::kLocalTitle,
                                       database.path().c_str()));
    };
    QueryResultsMap expected;
    addAll(expected);
    addAll(expected);

    const struct {
        const char* what;
        int readBetween;  // 0: nothing, 1: the study nodes, 2: every node
    } cases[] = {{"nothing read between the two queries", 0},
                 {"the study rows read between them", 1},
                 {"every node read between them", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QueryResultsMap actual;
        ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &actual, nullptr, FALSE, nullptr, nullptr));
        for (const auto& study : actual.m_studies) {
            if (c.readBetween >= 1) {
                EXPECT_FALSE(GetDicomString(study->m_dataset, 0x00100010).IsEmpty());
            }
            for (const auto& series : study->m_series) {
                if (c.readBetween < 2)
                    continue;
                EXPECT_FALSE(GetDicomString(series->m_dataset, 0x0020000E).IsEmpty());
                for (const auto& image : series->m_images) {
                    EXPECT_FALSE(GetDicomString(image->m_dataset, 0x00080018).IsEmpty());
                }
            }
        }
        ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &actual, nullptr, FALSE, nullptr, nullptr));
        ExpectSameTree(expected, actual);
    }
}

// A node's dataset not read yet serves every use of a dataset: a copy, a
// comparison, a change that stays, a place in a sequence, and emptying it.
TEST_F(LocalStudyQueryTest, NodeDatasetNotYetReadServesAsAnyDataset)
{
    const _KRMImageEntry entry = EntryOf(kRows[0]);
    ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry));
    _KRMImageEntry filter{};
    KRMSetFieldText(filter.patientId, "P1");
    const auto query = [&](QueryResultsMap& map) {
        ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &map, nullptr, FALSE, nullptr, nullptr));
        ASSERT_EQ(map.m_studies.size(), 1u);
        ASSERT_EQ(map.m_studies[0]->m_series.size(), 1u);
        ASSERT_EQ(map.m_studies[0]->m_series[0]->m_images.size(), 1u);
    };
    QueryResultsMap expected;
    ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1, CKRMDatabaseImages::kLocalTitle,
                               database.path().c_str()));
    const Ko::Dicom::Dataset& expectedImage = expected.m_studies[0]->m_series[0]->m_images[0]->m_dataset;
    {
        QueryResultsMap map;
        query(map);
        const Ko::Dicom::Dataset copy = map.m_studies[0]->m_series[0]->m_images[0]->m_dataset.Clone();
        EXPECT_NE(copy.Get(), map.m_studies[0]->m_series[0]->m_images[0]->m_dataset.Get());
        EXPECT_TRUE(copy.Equals(expectedImage));
        EXPECT_TRUE(expectedImage.Equals(map.m_studies[0]->m_series[0]->m_images[0]->m_dataset));
    }
    {
        QueryResultsMap map;
        query(map);
        const Ko::Dicom::Dataset& image = map.m_studies[0]->m_series[0]->m_images[0]->m_dataset;
        ASSERT_TRUE(SetDicomString(image, 0x00204000, "Seen", TRUE));
        EXPECT_STREQ(GetDicomString(image, 0x00204000), "Seen");
        Ko::Dicom::Dataset holder;
        const Ko::Dicom::Element sequence = holder.GetOrCreate(0x00081115, qm::dicom::VrCode("SQ"));
        ASSERT_TRUE(sequence.SetItem(0, map.m_studies[0]->m_series[0]->m_dataset));
        EXPECT_STREQ(GetDicomString(sequence.GetItem(0), 0x0020000E), kRows[0].series);
    }
    {
        QueryResultsMap map;
        query(map);
        QueryImage& image = *map.m_studies[0]->m_series[0]->m_images[0];
        const Ko::Dicom::Dataset heldImage = image.m_dataset;
        image.Reset();
        EXPECT_EQ(image.m_dataset.Get(), nullptr);
        EXPECT_EQ(heldImage.GetCount(), 0u);
        const Ko::Dicom::Dataset heldSeries = map.m_studies[0]->m_series[0]->m_dataset;
        heldSeries.Clear();
        EXPECT_EQ(map.m_studies[0]->m_series[0]->m_dataset.GetCount(), 0u);
        EXPECT_TRUE(map.m_studies[0]->m_dataset.Contains(0x00080018));
    }
}

}  // namespace

namespace {

// The attributes a list reads of a study row, those an image adds and a few
// no entry gives.
const uint32_t kReadTags[] = {0x0020000D, 0x00100020, 0x00100010, 0x00100030, 0x00100032, 0x00100040, 0x00080020,
                              0x00080030, 0x00080050, 0x00080061, 0x00080060, 0x00200010, 0x00081030, 0x00080090,
                              0x00101000, 0x00080016, 0x00080018, 0x0020000E, 0x00200013, 0x00200011, 0x00102201,
                              0x00204000};

// Studies whose images agree, differ in a patient's or study's attribute,
// or have what only a whole dataset says (species, teeth, a class from the
// modality alone).
std::vector<_KRMImageEntry> VariedStudies()
{
    const struct {
        const char* change;
        std::vector<const char*> modalities;
    } studies[] = {
        {"", {"IO", "DX", "IO", "DX", "IO"}},  {"accession", {"IO", "DX", "PX"}}, {"name", {"DX", "DX"}},
        {"birth", {"DX", "IO"}},               {"no study date", {"CR"}},         {"species", {"IO", "DX"}},
        {"teeth", {"IO", "PX"}},               {"no class", {"IO", "DX"}},        {"", {"", "IO", ""}},
        {"odd texts", {"DX", "IO"}},
    };
    std::vector<_KRMImageEntry> entries;
    int study = 0;
    for (const auto& s : studies) {
        ++study;
        const std::string change = s.change;
        const std::string studyUid = "8." + std::to_string(study);
        int number = 0;
        for (const char* modality : s.modalities) {
            ++number;
            const bool later = number > 1;
            _KRMImageEntry entry = EntryOf(kRows[0]);
            KRMSetUidField(entry.studyInstanceUid, studyUid.c_str());
            KRMSetUidField(entry.seriesInstanceUid, (studyUid + ".1").c_str());
            KRMSetUidField(entry.sopInstanceUid, (studyUid + ".1." + std::to_string(number)).c_str());
            KRMSetFieldText(entry.modality, modality);
            KRMSetFieldText(entry.instanceNumber, std::to_string(number).c_str());
            KRMSetFieldText(entry.accessionNumber, later && change == "accession" ? "A2" : "A1");
            KRMSetFieldText(entry.studyDescription, "Bitewings;Left");
            KRMSetFieldText(entry.otherPatientIds, "OLD-1;OLD-2");
            KRMSetFieldText(entry.patientSex, "F");
            entry.patientBirthDate = later && change == "birth" ? COleDateTime(1981, 1, 2, 0, 0, 0)
                                                                : COleDateTime(1980, 1, 2, 0, 0, 0);
            if (later && change == "name")
                KRMSetFieldText(entry.patientName, "SMITH^JACK");
            if (change == "no study date")
                entry.studyDateTime = 0;
            if (change == "species")
                KRMSetFieldText(entry.speciesDescription, "Canine");
            if (change == "teeth")
                entry.permanentTeeth = 0x31;
            if (change == "no class")
                KRMSetUidField(entry.sopClassUid, "");
            if (change == "odd texts") {
                // Lists with empty, padded and backslashed values, a field
                // without its NUL, an empty one and bytes past ASCII.
                KRMSetFieldText(entry.studyDescription, ";;Left; \\Right;");
                KRMSetFieldText(entry.otherPatientIds, " OLD-1 ;;");
                KRMSetFieldText(entry.referringPhysician, "DR\\X^M\xC3\xBCller");
                KRMSetFieldText(entry.patientId, "ID7  ");
                KRMSetFieldText(entry.studyId, "");
                std::memset(entry.accessionNumber, 'A', sizeof(entry.accessionNumber));
                // The last second of a day, one long before 1899, and one
                // just after the day a date of nothing is.
                entry.studyDateTime = COleDateTime(2001, 2, 3, 23, 59, 59);
                entry.seriesDateTime = COleDateTime(1850, 6, 15, 12, 30, 5);
                entry.acquisitionDateTime = COleDateTime(1899, 12, 31, 0, 0, 1);
            }
            entries.push_back(entry);
        }
    }
    return entries;
}

class LocalStudyRowsTest : public client_test::ClientDatabaseTest {
protected:
    void SetUp() override
    {
        client_test::ClientDatabaseTest::SetUp();
        for (const _KRMImageEntry& entry : VariedStudies())
            ASSERT_TRUE(theImageDatabase.AddImageEntry(&entry));
        KRMSetFieldText(filter.patientName, "SMITH^*");
        ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, nullptr, &found, FALSE, nullptr, nullptr));
        ASSERT_EQ(found.size(), VariedStudies().size());
        for (const _KRMImageEntry& entry : found)
            ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1,
                                       CKRMDatabaseImages::kLocalTitle, database.path().c_str()));
    }
    void Query(QueryResultsMap& map)
    {
        ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &map, nullptr, FALSE, nullptr, nullptr));
        ASSERT_EQ(map.m_studies.size(), expected.m_studies.size());
    }

    _KRMImageEntry filter{};
    std::vector<_KRMImageEntry> found;
    QueryResultsMap expected;
};

// Each attribute of a study row read by its tag, before its dataset is made
// and then again, is the one of the study made of its answers added one by
// one; and the dataset made after those reads is that study's.
TEST_F(LocalStudyRowsTest, StudyRowsReadByTagAreThoseOfTheirAnswers)
{
    QueryResultsMap actual;
    Query(actual);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t s = 0; s < expected.m_studies.size(); ++s) {
            const Ko::Dicom::Dataset& want = expected.m_studies[s]->m_dataset;
            const Ko::Dicom::Dataset& have = actual.m_studies[s]->m_dataset;
            for (uint32_t tag : kReadTags) {
                SCOPED_TRACE(std::string(expected.m_studies[s]->m_studyUid) + " tag " + std::to_string(tag));
                EXPECT_EQ(want.Contains(tag), have.Contains(tag));
                EXPECT_STREQ(GetDicomString(want, tag, TRUE, "\\"), GetDicomString(have, tag, TRUE, "\\"));
                const Ko::Dicom::Element wanted = want.GetElement(tag);
                const Ko::Dicom::Element had = have.GetElement(tag);
                ASSERT_EQ(wanted.Get() == nullptr, had.Get() == nullptr);
                if (wanted.Get() != nullptr) {
                    EXPECT_EQ(wanted.GetVR(), had.GetVR());
                    EXPECT_EQ(wanted.GetCount(), had.GetCount());
                }
            }
        }
    ExpectSameTree(expected, actual);
}

// The dates and texts of study rows read before anything else of them, in
// every form a list reads them, are those of the studies made of their
// answers; so is the dataset made after those reads, and a text read again
// after a change made through its element is the changed one.
TEST_F(LocalStudyRowsTest, StudyRowTextsReadAloneAreThoseOfTheirAnswers)
{
    const struct {
        BOOL allValues;
        const char* separator;
    } forms[] = {{TRUE, "\\"}, {TRUE, "; "}, {FALSE, "; "}, {TRUE, ""}};
    for (const auto& form : forms) {
        SCOPED_TRACE(std::string("separator '") + form.separator + "' all " + std::to_string(form.allValues));
        QueryResultsMap actual;
        Query(actual);
        for (size_t s = 0; s < expected.m_studies.size(); ++s) {
            SCOPED_TRACE(expected.m_studies[s]->m_studyUid.GetString());
            const Ko::Dicom::Dataset& want = expected.m_studies[s]->m_dataset;
            const Ko::Dicom::Dataset& have = actual.m_studies[s]->m_dataset;
            EXPECT_EQ(GetDicomDate(want, 0x00100030), GetDicomDate(have, 0x00100030));
            for (const auto& pair : {std::pair{0x00080020u, 0x00080030u}, std::pair{0x00080021u, 0x00080031u},
                                     std::pair{0x00080022u, 0x00080032u}, std::pair{0x00080023u, 0x00080033u}}) {
                SCOPED_TRACE(pair.first);
                EXPECT_EQ(GetDicomDateTime(want, pair.first, pair.second),
                          GetDicomDateTime(have, pair.first, pair.second));
                EXPECT_EQ(GetDicomDate(want, pair.first), GetDicomDate(have, pair.first));
            }
            for (uint32_t tag : kReadTags) {
                SCOPED_TRACE(tag);
                EXPECT_STREQ(GetDicomString(want, tag, form.allValues, form.separator),
                             GetDicomString(have, tag, form.allValues, form.separator));
            }
            const Ko::Dicom::Element name = have.GetElement(0x00100010);
            ASSERT_NE(name.Get(), nullptr);
            ASSERT_TRUE(SetElementText(name, "CHANGED^NAME"));
            EXPECT_STREQ(GetDicomString(have, 0x00100010, form.allValues, form.separator), "CHANGED^NAME");
            const Ko::Dicom::Dataset changed = want.Clone();
            ASSERT_TRUE(SetDicomString(changed, 0x00100010, "CHANGED^NAME", FALSE));
            EXPECT_TRUE(changed.Equals(have.Clone()));
        }
    }
}

// An element read by its tag before the study's dataset is made is the
// dataset's own once it is made: a change made through it stays, and the
// element is the one found again. Answers that come after such a read merge
// into the study as into one read whole.
TEST_F(LocalStudyRowsTest, ElementReadBeforeTheStudyIsMadeIsTheDatasetsOwn)
{
    QueryResultsMap actual;
    Query(actual);
    QueryResultsMap changed;
    Query(changed);
    for (size_t s = 0; s < actual.m_studies.size(); ++s) {
        SCOPED_TRACE(actual.m_studies[s]->m_studyUid.GetString());
        const Ko::Dicom::Dataset& study = actual.m_studies[s]->m_dataset;
        const Ko::Dicom::Element name = study.GetElement(0x00100010);
        ASSERT_NE(name.Get(), nullptr);
        ASSERT_TRUE(SetElementText(name, "CHANGED^NAME"));
        const Ko::Dicom::Dataset copy = study.Clone();
        EXPECT_EQ(study.GetElement(0x00100010).Get(), name.Get());
        EXPECT_STREQ(GetDicomString(copy, 0x00100010), "CHANGED^NAME");
        // Everything else as the study made of its answers.
        const Ko::Dicom::Dataset want = expected.m_studies[s]->m_dataset.Clone();
        ASSERT_TRUE(SetDicomString(want, 0x00100010, "CHANGED^NAME", FALSE));
        EXPECT_TRUE(want.Equals(copy));
        // A study read by a tag, then given its answers once more.
        EXPECT_STREQ(GetDicomString(changed.m_studies[s]->m_dataset, 0x00100020),
                     GetDicomString(expected.m_studies[s]->m_dataset, 0x00100020));
    }
    ASSERT_TRUE(theImageDatabase.QueryStudy(&filter, &changed, nullptr, FALSE, nullptr, nullptr));
    for (const _KRMImageEntry& entry : found)
        ASSERT_TRUE(AddStudyResult(&expected, BuildDatasetFromImageEntry(entry), 1, CKRMDatabaseImages::kLocalTitle,
                                   database.path().c_str()));
    ExpectSameTree(expected, changed);
}

// A date and its time are told together, whichever is read first: the time
// read before its date is the row's own, a change made through it stays when
// the date is read after it, and both are those of the study made whole.
TEST_F(LocalStudyRowsTest, ATimeReadBeforeItsDateStaysTheRowsOwn)
{
    QueryResultsMap actual;
    Query(actual);
    const struct {
        uint32_t first, second;
    } pairs[] = {{0x00080030, 0x00080020}, {0x00100032, 0x00100030}, {0x00080020, 0x00080030}};
    for (const auto& pair : pairs)
        for (size_t s = 0; s < actual.m_studies.size(); ++s) {
            SCOPED_TRACE(std::string(actual.m_studies[s]->m_studyUid) + " first " + std::to_string(pair.first));
            QueryResultsMap fresh;
            Query(fresh);
            const Ko::Dicom::Dataset& study = fresh.m_studies[s]->m_dataset;
            const Ko::Dicom::Dataset want = expected.m_studies[s]->m_dataset.Clone();
            const Ko::Dicom::Element first = study.GetElement(pair.first);
            ASSERT_EQ(first.Get() == nullptr, !want.Contains(pair.first));
            EXPECT_STREQ(GetDicomString(study, pair.second, TRUE, "\\"), GetDicomString(want, pair.second, TRUE, "\\"));
            if (first.Get() != nullptr) {
                const char* changed = pair.first == 0x00080030 || pair.first == 0x00100032 ? "235959" : "20010203";
                ASSERT_TRUE(SetElementText(first, changed));
                ASSERT_TRUE(SetDicomString(want, pair.first, changed, FALSE));
                EXPECT_EQ(study.GetElement(pair.first).Get(), first.Get());
            }
            EXPECT_STREQ(GetDicomString(study, pair.second, TRUE, "\\"), GetDicomString(want, pair.second, TRUE, "\\"));
            EXPECT_TRUE(want.Equals(study.Clone()));
        }
}

// A study row held past its tree (the dialog keeps the row it shows), read
// by tag and then whole, is still the study made of its answers; so is one
// emptied before it was made, which stays empty.
TEST_F(LocalStudyRowsTest, StudyRowOutlivesItsTree)
{
    std::vector<Ko::Dicom::Dataset> kept;
    {
        QueryResultsMap actual;
        Query(actual);
        for (size_t s = 0; s < actual.m_studies.size(); ++s) {
            kept.push_back(actual.m_studies[s]->m_dataset);
            if (s % 2 == 0) {
                EXPECT_FALSE(GetDicomString(kept.back(), 0x0020000D).IsEmpty());
            }
        }
        kept.front().Clear();
    }
    EXPECT_EQ(kept.front().GetCount(), 0u);
    EXPECT_FALSE(kept.front().Contains(0x0020000D));
    for (size_t s = 1; s < kept.size(); ++s) {
        SCOPED_TRACE(expected.m_studies[s]->m_studyUid.GetString());
        for (uint32_t tag : kReadTags)
            EXPECT_STREQ(GetDicomString(expected.m_studies[s]->m_dataset, tag, TRUE, "\\"),
                         GetDicomString(kept[s], tag, TRUE, "\\"));
        EXPECT_TRUE(expected.m_studies[s]->m_dataset.Equals(kept[s]));
    }
}

}  // namespace
