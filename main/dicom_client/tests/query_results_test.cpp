/*
 * Checks the tree that collects query answers: studies hold series, series hold images, and each
 * node has its own dataset and the servers that reported it. Answers come in through the Add
 * functions or the map's IQueryResultSink, and an answer for a known UID is merged into its node.
 * A study answer that also carries series and image UIDs builds the lower nodes too, whereas
 * series and image answers need their parents to be there already. The finished tree is then
 * grouped into patients, cleared of marker studies or compared with local images.
 */
#include "dicom_client/query_results.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"

namespace {

using Ko::Dicom::Dataset;

// Tags are written with the group in the upper 16 bits and the element in the lower: 0x00080052 is
// (0008,0052).
constexpr uint32_t kLevel = 0x00080052;
constexpr uint32_t kStudyUid = 0x0020000D;
constexpr uint32_t kSeriesUid = 0x0020000E;
constexpr uint32_t kSopUid = 0x00080018;
constexpr uint32_t kDescription = 0x00081030;

// Lets a unique_ptr release the map through FreeQueryResultsMap, also when a failed ASSERT leaves
// the test early.
struct MapDeleter {
    void operator()(QueryResultsMap* map) const { FreeQueryResultsMap(map); }
};
using MapHolder = std::unique_ptr<QueryResultsMap, MapDeleter>;

// Builds one answer. A null level leaves the level element out altogether, as opposed to a wrong
// one, which the Add functions refuse.
Dataset Result(const char* level, std::initializer_list<std::pair<uint32_t, const char*>> values)
{
    Dataset d;
    if (level)
        SetDicomString(d, kLevel, level, TRUE);
    for (const auto& [tag, text] : values)
        SetDicomString(d, tag, text, TRUE);
    return d;
}

TEST(QueryResults, RefusedResultsTable)
{
    MapHolder map(CreateQueryResultsMap());
    // This study has to exist first: without it the cases that name study 1.1 would fail for lack
    // of a study and not for the reason they test.
    ASSERT_TRUE(AddStudyResult(map.get(), Result("STUDY", {{kStudyUid, "1.1"}}), 1, "A", "AE_A"));
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer, and each
        // case can call a different Add function.
        BOOL (*add)(QueryResultsMap*, const Dataset&);
        Dataset dataset;
    } const cases[] = {
        {"null", [](QueryResultsMap* m, const Dataset& d) { return AddStudyResult(m, d, 1, "A", "AE"); }, Dataset(nullptr)},
        {"empty study UID", [](QueryResultsMap* m, const Dataset& d) { return AddStudyResult(m, d, 1, "A", "AE"); },
         Result("STUDY", {{kStudyUid, ""}})},
        {"wrong level", [](QueryResultsMap* m, const Dataset& d) { return AddStudyResult(m, d, 1, "A", "AE"); },
         Result("SERIES", {{kStudyUid, "1.2"}})},
        {"series of unknown study",
         [](QueryResultsMap* m, const Dataset& d) { return AddSeriesResult(m, "9.9", d, 1, "A", "AE"); },
         Result("SERIES", {{kSeriesUid, "1.1.1"}})},
        {"series without UID",
         [](QueryResultsMap* m, const Dataset& d) { return AddSeriesResult(m, "1.1", d, 1, "A", "AE"); },
         Result("SERIES", {})},
        {"image of unknown series",
         [](QueryResultsMap* m, const Dataset& d) { return AddImageResult(m, "1.1", "1.1.9", d, 1, "A", "AE"); },
         Result("IMAGE", {{kSopUid, "1.1.9.1"}})},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.add(map.get(), c.dataset)) << c.what;
    std::vector<QueryStudy*> studies;
    // All refused answers went to the same map, so the single study shows that none of them left a
    // node behind.
    EXPECT_EQ(ListStudies(map.get(), studies), 1);
    EXPECT_EQ(FindSeries(studies[0], "1.1.9"), nullptr);  // an image result never creates its series
}

// The merge treats an empty element and an absent one differently. The second server's empty
// description leaves "Chest" in place, but the accession number it does not send at all is dropped
// from the study. The two modalities, CR and DX, are gathered into the element for the modalities
// in the study.
TEST(QueryResults, TwoServersOneStudyMergedAttributes)
{
    MapHolder map(CreateQueryResultsMap());
    Dataset first = Result("STUDY", {{kStudyUid, "1.1"}, {kDescription, "Chest"}, {0x00100010, "DOE^JOHN"},
                                     {0x00080060, "CR"}, {0x00080050, "ACC"}});
    ASSERT_TRUE(AddStudyResult(map.get(), first, 1, "A", "AE_A"));
    // The second server knows no description and no accession number.
    Dataset second = Result("STUDY", {{kStudyUid, "1.1"}, {kDescription, ""}, {0x00100010, "DOE^JOHN"},
                                      {0x00080060, "DX"}});
    ASSERT_TRUE(AddStudyResult(map.get(), second, 2, "B", "AE_B"));
    ASSERT_TRUE(AddStudyResult(map.get(), second, 2, "B", "AE_B"));  // the same server twice counts once
    QueryStudy* study = FindStudy(map.get(), "1.1");
    ASSERT_NE(study, nullptr);
    EXPECT_STREQ(study->GetServerNames(), "A, B");
    EXPECT_STREQ(GetDicomString(study->m_dataset, kDescription), "Chest");
    EXPECT_FALSE(study->m_dataset.Contains(0x00080050));
    EXPECT_STREQ(GetDicomString(study->m_dataset, 0x00080061, TRUE, "\\"), "CR\\DX");
    // Server names are matched without regard to letter case, and the result is the index in the
    // study's server list.
    EXPECT_EQ(study->FindServerByName("b"), 1);
    // Server ids work as bits in a mask: 2 finds the second server, and 4 shares no bit with the
    // ids 1 and 2.
    EXPECT_EQ(study->FindServerByMask(2), 1);
    EXPECT_TRUE(study->HasNoServerInMask(4));
    // An index below zero gives the first server's name, one past the end gives an empty text.
    EXPECT_STREQ(study->GetServerName(-5), "A");
    EXPECT_STREQ(study->GetServerName(7), "");
    // Asking for a known server, here with its AE title in another letter case, returns the
    // existing record and adds none.
    EXPECT_EQ(study->GetServerRecord(2, "B", "ae_b"), &study->m_servers[1]);
}

// Nodes reported by the same servers in other orders, or by a server whose
// name differs only in letter case or whose AE title differs, each keep their
// own servers as reported; a record found stays what it was while more nodes
// come, and a node emptied has none.
TEST(QueryResults, EachNodeKeepsItsServersAsReported)
{
    MapHolder map(CreateQueryResultsMap());
    const struct {
        const char* study;
        uint32_t id;
        const char* name;
        const char* aeTitle;
    } reports[] = {
        {"2.1", 1, "A", "AE_A"}, {"2.1", 2, "B", "AE_B"}, {"2.2", 2, "B", "AE_B"},
        {"2.2", 1, "a", "AE_A"}, {"2.3", 1, "A", "AE_X"}, {"2.3", 1, "A", "AE_A"},
    };
    // Kept from the first report on, to check later that adding servers and studies does not move
    // the record.
    const _KoDICOMServerIdentifier* firstOfStudy1 = nullptr;
    for (const auto& r : reports) {
        ASSERT_TRUE(AddStudyResult(map.get(), Result("STUDY", {{kStudyUid, r.study}}), r.id, r.name, r.aeTitle));
        if (!firstOfStudy1)
            firstOfStudy1 = FindStudy(map.get(), "2.1")->GetFirstServer();
    }
    // Study 2.3 lists "A, A" because the same id and name with another AE title is a separate
    // record. Study 2.2 begins with B, since the order is that of its own reports.
    const struct {
        const char* study;
        const char* names;
        const char* firstTitle;
    } expected[] = {{"2.1", "A, B", "AE_A"}, {"2.2", "B, a", "AE_B"}, {"2.3", "A, A", "AE_X"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.study);
        QueryStudy* study = FindStudy(map.get(), e.study);
        ASSERT_NE(study, nullptr);
        EXPECT_STREQ(study->GetServerNames(), e.names);
        ASSERT_NE(study->GetFirstServer(), nullptr);
        EXPECT_STREQ(study->GetFirstServer()->aeTitle, e.firstTitle);
    }
    ASSERT_NE(firstOfStudy1, nullptr);
    // The same address as before: code that holds a server pointer can go on using it while
    // answers come in.
    EXPECT_EQ(firstOfStudy1, FindStudy(map.get(), "2.1")->GetFirstServer());
    EXPECT_STREQ(firstOfStudy1->name, "A");
    EXPECT_EQ(firstOfStudy1->id, 1u);
    // The search ignores letter case, but the record keeps the spelling this study was given.
    EXPECT_STREQ(FindStudy(map.get(), "2.2")->GetServerRecord(1, "A", "ae_a")->name, "a");
    QueryStudy* emptied = FindStudy(map.get(), "2.3");
    // Reset empties this node alone; the next checks confirm that the servers of study 2.1 are
    // unaffected.
    emptied->Reset();
    EXPECT_STREQ(emptied->GetServerNames(), "<No Servers>");
    EXPECT_EQ(emptied->GetFirstServer(), nullptr);
    EXPECT_STREQ(FindStudy(map.get(), "2.1")->GetServerNames(), "A, B");
}

// One study answer with all three UIDs creates the study, its series and its image; the image
// answer adds a second image to that series. Studies 1.1 and 2.2 then fall under one patient,
// because P1 and p1 match, as do the names.
TEST(QueryResults, LowerLevelsFromOneAnswerAndPatients)
{
    MapHolder map(CreateQueryResultsMap());
    Dataset deep = Result("STUDY", {{kStudyUid, "1.1"}, {kSeriesUid, "1.1.1"}, {kSopUid, "1.1.1.1"},
                                    {0x00100020, "P1"}, {0x00100010, "DOE^JOHN"}});
    ASSERT_TRUE(AddStudyResult(map.get(), deep, 1, "A", "AE_A"));
    ASSERT_TRUE(AddImageResult(map.get(), "1.1", "1.1.1",
                               Result("IMAGE", {{kStudyUid, "1.1"}, {kSeriesUid, "1.1.1"}, {kSopUid, "1.1.1.2"}}), 1,
                               "A", "AE_A"));
    ASSERT_TRUE(AddStudyResult(map.get(), Result(nullptr, {{kStudyUid, "2.2"}, {0x00100020, "p1"}, {0x00100010, "doe^john"}}),
                               2, "B", "AE_B"));
    ASSERT_TRUE(AddStudyResult(map.get(), Result(nullptr, {{kStudyUid, "3.3"}, {0x00100020, "P2"}}), 2, "B", "AE_B"));
    const QueryStudy* study = FindStudy(map.get(), "1.1");
    ASSERT_NE(FindSeries(study, "1.1.1"), nullptr);
    EXPECT_EQ(CountStudyImages(study), 2);

    QueryPatients patients;
    BuildPatients(patients, map.get());
    ASSERT_EQ(patients.size(), 2u);  // patient matching ignores letter case
    int studies = 0, series = 0, images = 0;
    // The counts cover both studies of the patient: the single series and the two images all come
    // from 1.1, as 2.2 was reported without lower levels.
    GetPatientCounts(patients[0].get(), studies, series, images);
    EXPECT_EQ(studies, 2);
    EXPECT_EQ(series, 1);
    EXPECT_EQ(images, 2);
    FreePatients(patients);
}

// Some servers mark a cut-off result with a fake record, known here either by its study UID or by
// its patient name, in mixed letter case as well.
TEST(QueryResults, NotAllRecordsMarkers)
{
    std::vector<Dataset> answers = {Result(nullptr, {{kStudyUid, "1.1"}}),
                                    Result(nullptr, {{kStudyUid, "11.22.33.44.55.66.77.88.99.123456789"}}),
                                    Result(nullptr, {{0x00100010, "notallrecordsreturned^NOTALLRECORDSRETURNED"}}),
                                    Result(nullptr, {{kStudyUid, "1.2"}})};
    // FALSE only counts. TRUE counts the same two and also removes them, with the real answers
    // left in their order.
    EXPECT_EQ(CountNotAllRecordsMarkers(answers, FALSE), 2);
    EXPECT_EQ(answers.size(), 4u);
    EXPECT_EQ(CountNotAllRecordsMarkers(answers, TRUE), 2);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_STREQ(GetDicomString(answers[1], kStudyUid), "1.2");

    MapHolder map(CreateQueryResultsMap());
    AddStudyResult(map.get(), Result(nullptr, {{kStudyUid, "11.22.33.44.55.66.77.88.99.123456789"}}), 1, "A", "AE");
    AddStudyResult(map.get(), Result(nullptr, {{kStudyUid, "5.5"}}), 1, "A", "AE");
    EXPECT_TRUE(HasNotAllRecordsMarker(map.get(), FALSE));
    // The return value tells whether a marker was found, so the call that removes it still gives
    // TRUE and only the next one gives FALSE.
    EXPECT_TRUE(HasNotAllRecordsMarker(map.get(), TRUE));
    EXPECT_FALSE(HasNotAllRecordsMarker(map.get(), FALSE));
    EXPECT_NE(FindStudy(map.get(), "5.5"), nullptr);  // the index still finds what moved
}

// Lists of a few nodes and lists of many (past where a list keeps an index)
// find each node by its UID, take a repeated answer into the node it names,
// and a marker taken out from among many studies leaves every other found.
TEST(QueryResults, FewAndManyNodesAreFoundByTheirUids)
{
    // The counts lie on both sides of the size at which a list starts to keep an index, so both
    // ways of searching are used.
    for (const int count : {1, 8, 9, 30}) {
        SCOPED_TRACE(count);
        MapHolder map(CreateQueryResultsMap());
        const auto uid = [](int study, int series = -1, int image = -1) {
            std::string text = "9." + std::to_string(study + 1);
            if (series >= 0)
                text += "." + std::to_string(series + 1);
            if (image >= 0)
                text += "." + std::to_string(image + 1);
            return text;
        };
        // The second pass repeats all the answers under another server name. It must add no nodes,
        // only the second server, which is why the images end up with "A, B".
        for (int pass = 0; pass < 2; ++pass)
            for (int study = 0; study < count; ++study) {
                // The marker goes in the middle, for 9 studies before the fifth, so that taking it
                // out moves the studies behind it and any index has to follow.
                if (study == count / 2 && pass == 0)
                    AddStudyResult(map.get(), Result(nullptr, {{kStudyUid, "11.22.33.44.55.66.77.88.99.123456789"}}),
                                   1, "A", "AE");
                // The temporary strings behind the c_str() pointers live until the end of the
                // whole expression, so they are still valid while Result copies their text.
                for (int series = 0; series < count; ++series)
                    for (int image = 0; image < 3; ++image)
                        ASSERT_TRUE(AddStudyResult(map.get(),
                                                   Result(nullptr, {{kStudyUid, uid(study).c_str()},
                                                                    {kSeriesUid, uid(study, series).c_str()},
                                                                    {kSopUid, uid(study, series, image).c_str()}}),
                                                   1, pass == 0 ? "A" : "B", "AE"));
            }
        ASSERT_EQ(map->m_studies.size(), static_cast<size_t>(count) + 1);
        EXPECT_TRUE(HasNotAllRecordsMarker(map.get(), TRUE));
        EXPECT_FALSE(HasNotAllRecordsMarker(map.get(), FALSE));
        ASSERT_EQ(map->m_studies.size(), static_cast<size_t>(count));
        for (int study = 0; study < count; ++study) {
            const QueryStudy* s = FindStudy(map.get(), uid(study).c_str());
            ASSERT_NE(s, nullptr) << study;
            EXPECT_EQ(s->m_studyUid, uid(study).c_str());
            ASSERT_EQ(s->m_series.size(), static_cast<size_t>(count));
            for (int series = 0; series < count; ++series) {
                const QuerySeries* r = FindSeries(s, uid(study, series).c_str());
                ASSERT_NE(r, nullptr) << series;
                EXPECT_EQ(r->m_seriesUid, uid(study, series).c_str());
                ASSERT_EQ(r->m_images.size(), 3u);
                for (int image = 0; image < 3; ++image) {
                    const QueryImage* i = FindImage(r, uid(study, series, image).c_str());
                    ASSERT_NE(i, nullptr) << image;
                    EXPECT_EQ(i->m_sopInstanceUid, uid(study, series, image).c_str());
                    EXPECT_STREQ(i->GetServerNames(), "A, B");
                }
            }
            // One past the last series: a UID that was never added must give null and not a
            // neighbour.
            EXPECT_EQ(FindSeries(s, uid(study, count).c_str()), nullptr);
        }
        EXPECT_EQ(FindStudy(map.get(), uid(count).c_str()), nullptr);
    }
}

// Compares images with those in the tree, or with each other, and reports the differing values,
// first those of the image checked and then those it is compared with. The tree must hold its
// study, series and image first, since these supply the values to compare with.
TEST(QueryResults, ConsistencyOfLocalObjectsWithTheServer)
{
    MapHolder map(CreateQueryResultsMap());
    const auto image = [](const char* sop, const char* name) {
        return Result("IMAGE", {{kStudyUid, "1.1"}, {kSeriesUid, "1.1.1"}, {kSopUid, sop}, {0x00100010, name},
                                {0x00200011, "1"}});
    };
    ASSERT_TRUE(AddStudyResult(map.get(), Result(nullptr, {{kStudyUid, "1.1"}, {0x00100010, "DOE^JOHN"}}), 1, "A", "AE"));
    ASSERT_TRUE(AddSeriesResult(map.get(), "1.1", Result(nullptr, {{kStudyUid, "1.1"}, {kSeriesUid, "1.1.1"}, {0x00200011, "1"}}),
                                1, "A", "AE"));
    ASSERT_TRUE(AddImageResult(map.get(), "1.1", "1.1.1", image("1.1.1.1", "DOE^JOHN"), 1, "A", "AE"));

    CString message;
    EXPECT_TRUE(CheckResultConsistency(image("1.1.1.2", "DOE^JOHN"), map.get(), {}, message, "\n"));
    // The comparison is exact: a name that differs only in letter case is a mismatch here,
    // although patient grouping would treat both as one.
    EXPECT_FALSE(CheckResultConsistency(image("1.1.1.2", "Doe^John"), map.get(), {}, message, "\n"));
    EXPECT_NE(message.Find("mismatch (Doe^John) to (DOE^JOHN)"), -1) << message.GetString();
    // The only other image is skipped: nothing to compare with.
    EXPECT_TRUE(CheckResultConsistency(image("1.1.1.2", "Doe^John"), map.get(), {"1.1.1.1"}, message, "\n"));
    // An unknown study also gives FALSE, but with an empty message. A caller has to look at the
    // message to tell this from a real mismatch.
    EXPECT_FALSE(CheckResultConsistency(Result(nullptr, {{kStudyUid, "7.7"}}), map.get(), {}, message, "\n"));
    EXPECT_TRUE(message.IsEmpty());

    CKoDicomImageWrapperList local;
    auto* a = new CKoDicomImageWrapper();
    a->Attach(image("1.1.1.5", "DOE^JOHN"));
    local.Add(a);
    auto* b = new CKoDicomImageWrapper();
    b->Attach(image("1.1.1.6", "DOE^JANE"));
    local.Add(b);
    // Checks one image against the others in the local list, without the tree.
    EXPECT_FALSE(CheckLocalConsistency(*a, local, message, "; "));
    EXPECT_NE(message.Find("(DOE^JOHN) to (DOE^JANE)"), -1);
    // Checks the whole list against the tree. Only the second image differs from the study's name,
    // so the message shows Jane's name first.
    EXPECT_FALSE(CheckAllResultConsistency(local, map.get(), message, "; "));
    EXPECT_NE(message.Find("(DOE^JANE) to (DOE^JOHN)"), -1) << message.GetString();
}

// An answer handed over to the list makes the tree an answer added as any
// other makes: the same nodes and datasets, the level below speaking for its
// own level, and no node holding the dataset of another.
TEST(QueryResults, HandedOverAnswersMakeTheSameTree)
{
    constexpr uint32_t kModality = 0x00080060;
    // The answers cover new nodes, a repeated image with other values, answers that stop at the
    // study or the series, and one with the wrong level that both ways must refuse.
    const struct {
        const char* level;
        const char* study;
        const char* series;
        const char* sop;
        const char* modality;
        const char* description;
    } answers[] = {
        {"STUDY", "7.1", "7.1.1", "7.1.1.1", "DX", "first"},
        {"STUDY", "7.1", "7.1.1", "7.1.1.2", "DX", ""},
        {nullptr, "7.1", "7.1.2", "7.1.2.1", "IO", "later"},
        {"STUDY", "7.1", "7.1.1", "7.1.1.1", "PX", "again"},
        {nullptr, "7.2", "7.2.1", "7.2.1.1", "CR", ""},
        {nullptr, "7.2", "", "", "CR", "study only"},
        {nullptr, "7.2", "7.2.1", "", "CR", "series only"},
        {"SERIES", "7.3", "7.3.1", "7.3.1.1", "DX", "refused"},
        {"STUDY", "7.2", "7.2.1", "7.2.1.2", "", ""},
    };
    MapHolder added(CreateQueryResultsMap());
    MapHolder taken(CreateQueryResultsMap());
    // Taken as the interface because the handing over is a call of the sink, while the other tree
    // is filled by the plain function.
    IQueryResultSink& sink = *taken;
    for (const auto& a : answers) {
        // Builds a new dataset for each call, so the two trees share nothing and one that is
        // handed over cannot affect the other.
        auto make = [&] {
            return Result(a.level, {{kStudyUid, a.study}, {kSeriesUid, a.series}, {kSopUid, a.sop},
                                    {kModality, a.modality}, {kDescription, a.description}});
        };
        // The two results are compared with each other and not with TRUE, since the SERIES answer
        // has to be refused by both.
        EXPECT_EQ(AddStudyResult(added.get(), make(), 1, "A", "AE"), sink.TakeStudyQueryResult(make(), 1, "A", "AE"))
            << a.sop;
    }
    ASSERT_EQ(added->m_studies.size(), taken->m_studies.size());
    for (size_t s = 0; s < added->m_studies.size(); ++s) {
        const QueryStudy& as = *added->m_studies[s];
        const QueryStudy& ts = *taken->m_studies[s];
        EXPECT_TRUE(as.m_dataset.Equals(ts.m_dataset)) << as.m_studyUid.GetString();
        ASSERT_EQ(as.m_series.size(), ts.m_series.size());
        for (size_t r = 0; r < as.m_series.size(); ++r) {
            EXPECT_TRUE(as.m_series[r]->m_dataset.Equals(ts.m_series[r]->m_dataset));
            // Compares the dataset pointers behind the nodes. If a series shared its study's
            // dataset, a change made for one level, such as the level text, would show in the
            // other.
            EXPECT_NE(ts.m_series[r]->m_dataset.Get(), ts.m_dataset.Get());
            ASSERT_EQ(as.m_series[r]->m_images.size(), ts.m_series[r]->m_images.size());
            for (size_t i = 0; i < as.m_series[r]->m_images.size(); ++i) {
                const Dataset& a = as.m_series[r]->m_images[i]->m_dataset;
                const Dataset& t = ts.m_series[r]->m_images[i]->m_dataset;
                EXPECT_TRUE(a.Equals(t)) << ts.m_series[r]->m_images[i]->m_sopInstanceUid.GetString();
                EXPECT_NE(t.Get(), ts.m_dataset.Get());
                EXPECT_NE(t.Get(), ts.m_series[r]->m_dataset.Get());
                // Only answers that named a level leave this element in the image, and there it
                // must read IMAGE and no longer STUDY.
                if (t.Contains(kLevel)) {
                    EXPECT_STREQ(GetDicomString(t, kLevel), "IMAGE");
                }
            }
        }
    }
    // The answers that named a level kept it, spoken for the image's.
    const QueryImage* second = FindImage(FindSeries(FindStudy(taken.get(), "7.1"), "7.1.1"), "7.1.1.2");
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(GetDicomString(second->m_dataset, kLevel), "IMAGE");
}

// Fills the tree through the interface alone, level by level, parents first. The name and the last
// argument, here a path, are stored as the server's name and AE title, so a local source appears
// in the tree like any other server.
TEST(QueryResults, SinkOfTheImageDatabase)
{
    MapHolder map(CreateQueryResultsMap());
    IQueryResultSink& sink = *map;
    ASSERT_TRUE(sink.AddStudyQueryResult(Result(nullptr, {{kStudyUid, "1.1"}}), 1, "<Local Database>", "/db"));
    ASSERT_TRUE(sink.AddSeriesQueryResult("1.1", Result(nullptr, {{kSeriesUid, "1.1.1"}}), 1, "<Local Database>", "/db"));
    ASSERT_TRUE(sink.AddImageQueryResult("1.1", "1.1.1", Result(nullptr, {{kSopUid, "1.1.1.1"}}), 1, "<Local Database>",
                                         "/db"));
    // A null dataset is refused through the interface too, just as by the plain function.
    EXPECT_FALSE(sink.AddStudyQueryResult(Dataset(nullptr), 1, "x", "y"));
    const QueryImage* image = FindImage(FindSeries(FindStudy(map.get(), "1.1"), "1.1.1"), "1.1.1.1");
    ASSERT_NE(image, nullptr);
    const _KoDICOMServerIdentifier* server = image->GetFirstServer();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->id, 1u);
    EXPECT_STREQ(server->name, "<Local Database>");
    EXPECT_STREQ(server->aeTitle, "/db");
}

}  // namespace
