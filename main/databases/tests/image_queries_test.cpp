// Local queries over a small database: a table of filters and the SOP
// Instance UIDs each must find, through the patient index and through full
// scans, at the three levels.
#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <functional>
#include <set>

#include "databases/deferred_entry_answers.h"
#include "databases/image_query_filter.h"
#include "databases/query_result_sink.h"
#include "image_database_fixture.h"
#include "platform/ui/ui_application.h"
#include "platform/ole_date_time.h"
#include "utility/date_time_text.h"

namespace {

using qm::test::ImageDatabaseTest;

// The patient ID and the modality also serve as the ends of the study and series UIDs that EntryOf
// makes.
struct Row {
    const char* sop;
    const char* patientId;
    const char* name;
    const char* sex;
    const char* modality;
    const char* accession;
    const char* otherIds;
    const char* bodyPart;
    int study;  // yyyymmdd, 0 for none (dates are made at run time)
};

// The time is fixed at 10:30, so a bound made here for a stored day equals the stored value
// exactly, and the range tests meet their bounds on the very limit.
DATE Day(int y, int m, int d)
{
    return COleDateTime(y, m, d, 10, 30, 0);
}

// Tests below pick rows by index, such as kRows[3] for image 1.4, and the fixture loads the whole
// table. A new or moved row therefore changes expected lists in many tests.
const Row kRows[] = {
    {"1.1", "123-45-6789", "SMITH^JOHN", "M", "CR", "A1", "", "CHEST", 20240110},
    {"1.2", "123-45-6789", "SMITH^JOHN", "M", "DX", "A2", "", "HAND", 20240210},
    {"1.3", "P-77", "SMYTHE^JANE", "F", "MR", "A3", "A-1; B/2", "HEAD", 20240310},
    {"1.4", "Q88", "JONES^ANN", "O", "CR", "A4", "", "", 20231231},
    {"1.5", "R99", "SMITH^ANNA", "F", "IO", "A5", "", "JAW", 0},
};

// Makes a database entry without going through a dataset. The study UID comes from the patient
// alone, so images 1.1 and 1.2 share one study although their dates differ.
_KRMImageEntry EntryOf(const Row& row)
{
    // Value initialisation leaves each field not set below empty or zero; the comparisons of whole
    // entries and datasets rely on there being no leftover bytes.
    _KRMImageEntry entry{};
    KRMSetUidField(entry.studyInstanceUid, (std::string("9.") + row.patientId).c_str());
    KRMSetUidField(entry.seriesInstanceUid, (std::string("9.") + row.modality).c_str());
    KRMSetUidField(entry.sopInstanceUid, row.sop);
    KRMSetUidField(entry.sopClassUid, "1.2.840.10008.5.1.4.1.1.7");
    KRMSetFieldText(entry.patientId, row.patientId);
    KRMSetFieldText(entry.patientName, row.name);
    KRMSetFieldText(entry.patientSex, row.sex);
    KRMSetFieldText(entry.modality, row.modality);
    KRMSetFieldText(entry.accessionNumber, row.accession);
    KRMSetFieldText(entry.otherPatientIds, row.otherIds);
    KRMSetFieldText(entry.bodyPartExamined, row.bodyPart);
    // The number is split by division: 20240110 / 10000 is 2024, 20240110 / 100 % 100 is 1 and
    // 20240110 % 100 is 10. A row with 0 stays at date 0, which the queries treat as undated.
    entry.studyDateTime = row.study ? Day(row.study / 10000, row.study / 100 % 100, row.study % 100) : 0;
    return entry;
}

// Records what reaches the query-result list, refusing series and images of
// studies it does not hold, as the results map does.
class RecordingSink final : public IQueryResultSink {
public:
    // Filled only by AddStudyQueryResult, and read by the series and image methods to decide
    // whether to accept an answer.
    std::set<std::string> studies;
    // Kept in the order of arrival, so a test can check the sequence of levels as well as their
    // contents.
    std::vector<std::string> added;  // "level:sop"
    // Accepting a study is what opens the way for its series and images. An empty dataset is
    // refused and leaves both records untouched.
    BOOL AddStudyQueryResult(const Ko::Dicom::Dataset& dataset, DWORD, const char*, const char*) override
    {
        if (!dataset)
            return FALSE;
        studies.insert(GetDicomString(dataset, 0x0020000D).GetString());
        added.push_back(std::string("study:") + GetDicomString(dataset, 0x00080018).GetString());
        return TRUE;
    }
    // The study UID must have been recorded before, otherwise the answer is refused and nothing is
    // added. The pointer must not be null when the dataset is not empty, since it is turned into a
    // std::string for the lookup.
    BOOL AddSeriesQueryResult(const char* study, const Ko::Dicom::Dataset& dataset, DWORD, const char*,
                              const char*) override
    {
        if (!dataset || !studies.count(study))
            return FALSE;
        added.push_back(std::string("series:") + GetDicomString(dataset, 0x00080018).GetString());
        return TRUE;
    }
    // Only the study is checked here, not the series: an image whose study is known is accepted
    // even if its series was not reported.
    BOOL AddImageQueryResult(const char* study, const char*, const Ko::Dicom::Dataset& dataset, DWORD, const char*,
                             const char*) override
    {
        if (!dataset || !studies.count(study))
            return FALSE;
        added.push_back(std::string("image:") + GetDicomString(dataset, 0x00080018).GetString());
        return TRUE;
    }
};

class ImageQueryTest : public ImageDatabaseTest {
protected:
    // Each test starts with the five rows in a fresh state and may change them freely. The base
    // class comes first because the database has to be ready before entries are added.
    void SetUp() override
    {
        ImageDatabaseTest::SetUp();
        for (const Row& row : kRows) {
            const _KRMImageEntry entry = EntryOf(row);
            ASSERT_TRUE(database.AddImageEntry(&entry)) << row.sop;
        }
    }

    // Runs a study-level query and gives the SOP Instance UIDs found. The result is one entry per
    // image rather than per study: patient 123-45-6789 yields both 1.1 and 1.2 although they share
    // a study UID. The query must return TRUE even when nothing matches, so an empty list here
    // means no match and not a failure.
    std::vector<std::string> Find(const _KRMImageEntry& filter, BOOL fast, const CImageQueryExtras* extras)
    {
        std::vector<_KRMImageEntry> found;
        EXPECT_TRUE(database.QueryStudy(&filter, nullptr, &found, fast, extras, nullptr));
        std::vector<std::string> uids;
        for (const _KRMImageEntry& entry : found)
            uids.push_back(KRMFieldText(entry.sopInstanceUid).GetString());
        // The order in which entries are found is not part of what is tested. The sort is by text,
        // so expected lists have to be written in that order.
        std::sort(uids.begin(), uids.end());
        return uids;
    }
};

using Uids = std::vector<std::string>;

TEST_F(ImageQueryTest, FiltersFindTheirImages)
{
    // An empty string means the key is not set. The two cases with CR and A4 show what fast does:
    // the full query leaves 1.4 alone, while the fast one does not look at the accession number
    // and returns 1.1 as well. The body part "che" finds CHEST, so part of the text in either case
    // is enough.
    struct Case {
        const char* what;
        const char* patientId;
        const char* name;
        const char* sex;
        const char* modality;
        const char* accession;
        const char* bodyPart;
        BOOL otherIdsOption;
        BOOL fast;
        Uids expected;
    } cases[] = {
        {"no key at all", "", "", "", "", "", "", FALSE, FALSE, {"1.1", "1.2", "1.3", "1.4", "1.5"}},
        {"ID without dashes finds the dashed one", "123456789", "", "", "", "", "", FALSE, FALSE, {"1.1", "1.2"}},
        {"dashed ID finds itself", "123-45-6789", "", "", "", "", "", FALSE, FALSE, {"1.1", "1.2"}},
        {"ID pattern scans and normalises", "12345678*", "", "", "", "", "", FALSE, FALSE, {"1.1", "1.2"}},
        {"ID found among other IDs with the option", "A-1", "", "", "", "", "", TRUE, FALSE, {"1.3"}},
        {"other IDs unsearched without it", "A-1", "", "", "", "", "", FALSE, FALSE, {}},
        // Simple wildcards: what follows the star of a prefix is not looked at.
        {"family name pattern", "", "SM*TH", "", "", "", "", FALSE, FALSE, {"1.1", "1.2", "1.3", "1.5"}},
        {"exact family ignores case", "", "smythe", "", "", "", "", FALSE, FALSE, {"1.3"}},
        {"given name", "", "*^ANN", "", "", "", "", FALSE, FALSE, {"1.4"}},
        {"sex O matches every sex", "", "", "O", "", "", "", FALSE, FALSE, {"1.1", "1.2", "1.3", "1.4", "1.5"}},
        {"an entry of sex O matches any filter sex", "", "", "F", "", "", "", FALSE, FALSE, {"1.3", "1.4", "1.5"}},
        {"modality list", "", "", "", "CR\\DX", "", "", FALSE, FALSE, {"1.1", "1.2", "1.4"}},
        {"one modality", "", "", "", "mr", "", "", FALSE, FALSE, {"1.3"}},
        {"accession restricts", "", "", "", "CR", "A4", "", FALSE, FALSE, {"1.4"}},
        {"fast stops after the modality", "", "", "", "CR", "A4", "", FALSE, TRUE, {"1.1", "1.4"}},
        {"body part alone restricts", "", "", "", "", "", "che", FALSE, FALSE, {"1.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The option must be set before the refresh, because the refresh rebuilds the index under
        // the option in force at that moment.
        theConfiguration.m_searchOtherPatientIds = c.otherIdsOption;
        database.ForceRefresh();  // the option changes the index keys
        // A new filter for each case, so no key of the case before stays in it.
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, c.patientId);
        KRMSetFieldText(filter.patientName, c.name);
        KRMSetFieldText(filter.patientSex, c.sex);
        KRMSetFieldText(filter.modality, c.modality);
        KRMSetFieldText(filter.accessionNumber, c.accession);
        KRMSetFieldText(filter.bodyPartExamined, c.bodyPart);
        EXPECT_EQ(Find(filter, c.fast, nullptr), c.expected);
    }
    // The option is global and would otherwise reach the tests that follow.
    theConfiguration.m_searchOtherPatientIds = 0;
}

// "Strip ID numbers of all punctuation" takes the dash out of the ID the
// operator queries by; an image from outside keeps "P-77".
TEST_F(ImageQueryTest, StrippedIdsFindStoredIdsWithPunctuation)
{
    // P77 finds P-77 only while the option is on, and 77 finds nothing even then: punctuation is
    // ignored, but the ID must still match as a whole unless a star is given.
    const struct {
        BOOL strip;
        const char* patientId;
        Uids expected;
    } cases[] = {
        {TRUE, "P77", {"1.3"}},   // through the patient index
        {TRUE, "p77", {"1.3"}},
        {TRUE, "P-77", {"1.3"}},
        {TRUE, "P7*", {"1.3"}},   // a pattern: through the scan
        {TRUE, "P-7*", {"1.3"}},
        {TRUE, "P78", {}},
        {TRUE, "77", {}},
        {FALSE, "P77", {}},       // as written, punctuation counts
        {FALSE, "P-77", {"1.3"}},
    };
    // The value found at the start is put back at the end, so the test does not depend on what the
    // setting was before.
    const int32_t saved = theConfiguration.m_stripIdPunctuation;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.patientId << (c.strip ? " stripped" : " as written"));
        // No refresh follows: the new value has to take effect at the next query of a database
        // that is already mounted.
        theConfiguration.m_stripIdPunctuation = c.strip;
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, c.patientId);
        EXPECT_EQ(Find(filter, FALSE, nullptr), c.expected);
    }
    theConfiguration.m_stripIdPunctuation = saved;
}

// The patient index through updates, deletions and a rebuild, with many IDs
// sharing its buckets.
TEST_F(ImageQueryTest, PatientIdLookupsFollowChanges)
{
    // A filter with nothing but an ID that has no wildcard, so that the search goes through the
    // patient index.
    auto byId = [this](const char* id) {
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, id);
        return Find(filter, FALSE, nullptr);
    };
    ASSERT_TRUE(database.AddImage(qm::test::MakeImage("5.1", {{0x00100020, "MOVE-1"}}, "5.1.9")));
    // Gives 300 patients, B0 to B299, with one image each, numbered 6.0 to 6.299, so that many
    // different IDs compete in the index.
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        _KRMImageEntry entry{};
        KRMSetUidField(entry.studyInstanceUid, ("6.9." + n).c_str());
        KRMSetUidField(entry.seriesInstanceUid, ("6.9." + n + ".1").c_str());
        KRMSetUidField(entry.sopInstanceUid, ("6." + n).c_str());
        KRMSetFieldText(entry.patientId, ("B" + n).c_str());
        ASSERT_TRUE(database.AddImageEntry(&entry));
    }
    EXPECT_EQ(byId("MOVE-1"), Uids{"5.1"});
    // The case of the letter does not count, but the length does: B170 to B179 also start with B17
    // and must not be found.
    EXPECT_EQ(byId("b17"), Uids{"6.17"});
    // The SOP Instance UID stays 5.1 while the patient ID changes. The index must drop the entry
    // under the old ID and find it under the new one, hence the two lookups that follow.
    ASSERT_TRUE(database.UpdateImage(qm::test::MakeImage("5.1", {{0x00100020, "MOVE-2"}}, "5.1.9")));
    EXPECT_EQ(byId("MOVE-1"), Uids{});
    EXPECT_EQ(byId("MOVE-2"), Uids{"5.1"});
    // The lookup before this relied on the index as changed by the update; the same lookup
    // afterwards relies on the index built anew from the database, and both must give the same
    // answer.
    database.ForceRefresh();
    EXPECT_EQ(byId("MOVE-2"), Uids{"5.1"});
    EXPECT_EQ(byId("B299"), Uids{"6.299"});
    ASSERT_TRUE(database.DeleteImage("5.1", FALSE));
    EXPECT_EQ(byId("MOVE-2"), Uids{});
    // After an update, a rebuild and a deletion, every 37th ID from B0 to B296 is looked up, nine
    // in all, to see that the other entries can still be reached.
    for (int i = 0; i < 300; i += 37) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(byId(("B" + n).c_str()), Uids{"6." + n}) << n;
    }
}

// A search by patient name reads only the entries whose name can match; what
// another workstation adds, renames or deletes, and this one's own changes,
// are seen by the very next search of the same mounted database (with the
// exclusive-access option, under which the own changes are not read back
// from the file).
TEST_F(ImageQueryTest, NameSearchesSeeEveryChangeAtTheNextSearch)
{
    // Set before the first search and put back to 0 at the end, as the configuration is shared by
    // the tests of the process.
    theConfiguration.m_exclusiveImagesDatabase = 1;
    auto byName = [this](const char* name) {
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientName, name);
        return Find(filter, FALSE, nullptr);
    };
    // Plays the other workstation in a child process on the same folder. The folder goes in second
    // place, so {"store", "8.1", ...} becomes {"store", folder, "8.1", ...}; the list must hold at
    // least the command. Waiting for the child ensures that its change is complete before the next
    // search.
    auto other = [this](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin() + 1, folder.Path());
        qm::test::Child child(arguments);
        return child.Wait();
    };
    // Image 1.4 with a new patient name. The SOP Instance UID is unchanged, so entering it
    // replaces the stored entry: 1.4 must then appear under the new name and vanish from the old
    // one.
    _KRMImageEntry renamed = EntryOf(kRows[3]);
    KRMSetFieldText(renamed.patientName, "SMITH^ANN");
    // The steps share one database and run in order, so each expected list includes the effects of
    // all steps above it. Image 8.1, for instance, is added, then renamed away, and is missing
    // from the later lists for that reason. An empty change only asks another question of the same
    // state.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* name;
        Uids expected;
    } steps[] = {
        {"before any change", [] {}, "SMITH*", {"1.1", "1.2", "1.5"}},
        {"an exact family name", [] {}, "smith", {"1.1", "1.2", "1.5"}},
        {"another workstation adds", [&] { EXPECT_EQ(other({"store", "8.1", "SMITH^NEW", "never"}), 0); },
         "SMITH*", {"1.1", "1.2", "1.5", "8.1"}},
        {"another workstation renames", [&] { EXPECT_EQ(other({"store", "8.1", "BROWN^NEW", "never"}), 0); },
         "SMITH*", {"1.1", "1.2", "1.5"}},
        {"the new name", [] {}, "BROWN", {"8.1"}},
        {"another workstation deletes", [&] { EXPECT_EQ(other({"delete", "1.1", "never"}), 0); }, "SMITH*",
         {"1.2", "1.5"}},
        {"an own rename", [&] { EXPECT_NE(database.GetLocalImages().EnterEntry(renamed, nullptr), -1); }, "SMITH*",
         {"1.2", "1.4", "1.5"}},
        {"the old name is gone", [] {}, "JONES", {}},
        {"an own delete", [&] { EXPECT_TRUE(database.DeleteImage("1.5", FALSE)); }, "SMITH*", {"1.2", "1.4"}},
        {"an own add", [&] { ASSERT_TRUE(database.AddImage(qm::test::MakeImage("8.2", {{0x00100010, "SMITH^B"}}))); },
         "SMITH*", {"1.2", "1.4", "8.2"}},
        {"a given name", [] {}, "*^B", {"8.2"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // Nothing refreshes the database between the change and the search: the search itself has
        // to notice the change.
        step.change();
        EXPECT_EQ(byName(step.name), step.expected);
    }
    theConfiguration.m_exclusiveImagesDatabase = 0;
}

// Esc pressed during a scan or a patient ID lookup ends it: TRUE, with the
// matches found before it.
TEST_F(ImageQueryTest, EscEndsTheQueryWithTheMatchesSoFar)
{
    // Posting a key event needs a Qt application object, so one must exist before the callback
    // runs.
    qm::platform::ui::EnsureApplication();
    // Twelve images with the same patient ID and name, each in a study of its own, so both ways of
    // searching have the same set to find.
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        _KRMImageEntry entry{};
        KRMSetUidField(entry.studyInstanceUid, ("7.9." + n).c_str());
        KRMSetUidField(entry.seriesInstanceUid, ("7.9." + n + ".1").c_str());
        KRMSetUidField(entry.sopInstanceUid, ("7." + n).c_str());
        KRMSetFieldText(entry.patientId, "ESC1");
        KRMSetFieldText(entry.patientName, "ESCAPE^ME");
        ASSERT_TRUE(database.AddImageEntry(&entry));
    }
    // The scan visits the other entries first; the lookup only these.
    const int before = database.GetNumberOfRecords() - 12;
    // In both cases Esc is posted while the fifth of the twelve entries is reached. For the scan
    // the five table rows come first, so pressAt is 5 + 5 = 10; the lookup sees only matching
    // entries, so it is 5. Four matches have been collected by then.
    struct Case {
        const char* name;
        const char* patientId;
        const char* patientName;
        int pressAt;  // the progress call after which Esc waits
    };
    for (const Case& c : {Case{"scan", "", "ESCAPE*", before + 5}, Case{"patient ID", "ESC1", "", 5}}) {
        SCOPED_TRACE(c.name);
        _KRMImageEntry filter{};
        KRMSetFieldText(filter.patientId, c.patientId);
        KRMSetFieldText(filter.patientName, c.patientName);
        std::vector<_KRMImageEntry> all;
        // The query is first run without a callback. It proves that all twelve can be found, so
        // the smaller number below can only come from the key press.
        ASSERT_TRUE(database.QueryImage(&filter, nullptr, &all, FALSE, nullptr, nullptr));
        ASSERT_EQ(all.size(), 12u);

        // The callback has no captures and can reach only static variables. They keep their values
        // between cases, hence the reset of both.
        static int calls, pressAt;
        calls = 0;
        pressAt = c.pressAt;
        const OSPPositionCallback pressEsc = [](double) -> int32_t {
            // The test for equality posts the key once, however many calls follow. Qt takes
            // ownership of a posted event and deletes it, so it must be made with new and not be
            // freed here.
            if (++calls == pressAt)  // the key as the user types it, waiting for the query to look
                QCoreApplication::postEvent(QCoreApplication::instance(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            // The result is the same for the call that posts the key as for the others, so it is
            // the event and not the return value that ends the query.
            return 0;
        };
        std::vector<_KRMImageEntry> some;
        EXPECT_TRUE(database.QueryImage(&filter, nullptr, &some, FALSE, nullptr, pressEsc));
        // Both too few and too many would be wrong: matches found before the key must be kept, and
        // none may be added after it.
        EXPECT_EQ(some.size(), 4u);
        for (const _KRMImageEntry& entry : some)
            EXPECT_STREQ(KRMFieldText(entry.patientId), "ESC1");
    }
}

TEST_F(ImageQueryTest, StudyDatesByDayAndByRange)
{
    // A date of 0 means not given. The own date goes into the filter, the bounds into the extras.
    // Image 1.5 is undated and stored as 0, so it lies below every upper bound and passes when
    // there is no lower one, but fails as soon as a lower bound is set.
    struct Case {
        const char* what;
        DATE own;
        DATE from;
        DATE to;
        Uids expected;
    } cases[] = {
        {"same day", Day(2024, 2, 10), 0, 0, {"1.2"}},
        {"lower bound only", 0, Day(2024, 2, 10), 0, {"1.2", "1.3"}},
        {"upper bound only (undated studies pass)", 0, 0, Day(2024, 1, 10), {"1.1", "1.4", "1.5"}},
        {"both bounds", 0, Day(2024, 1, 1), Day(2024, 2, 28), {"1.1", "1.2"}},
        {"bounds 0: the filter's own date", Day(2023, 12, 31), 0, 0, {"1.4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _KRMImageEntry filter{};
        filter.studyDateTime = c.own;
        // The extras are handed over even when both bounds are 0, and in that case the filter's
        // own date must still apply.
        CImageQueryExtras extras;
        extras.m_dateFrom = c.from;
        extras.m_dateTo = c.to;
        // A bound alone is a key too: give the filter one text key so it is not empty.
        KRMSetFieldText(filter.patientSex, "O");
        // Sex O matches every stored sex, so that key narrows nothing and the result depends on
        // the dates alone.
        EXPECT_EQ(Find(filter, FALSE, &extras), c.expected);
    }
}

TEST_F(ImageQueryTest, QueryKeysFromADataset)
{
    Ko::Dicom::Dataset keys;
    // The three keys narrow in turn: the name pattern leaves 1.1, 1.2, 1.3 and 1.5, the modality
    // list drops 1.3, which is MR, and the lower date bound drops the undated 1.5.
    SetDicomString(keys, 0x00100010, "SM*", TRUE);
    SetDicomString(keys, 0x00080061, "CR\\DX\\IO", TRUE);
    SetDicomDateRange(keys, 0x00080020, Day(2024, 1, 1), Day(2024, 2, 28), TRUE);
    std::vector<_KRMImageEntry> found;
    ASSERT_TRUE(database.QueryStudyFromDataset(keys, nullptr, &found, FALSE, nullptr));
    std::vector<std::string> uids;
    for (const _KRMImageEntry& entry : found)
        uids.push_back(KRMFieldText(entry.sopInstanceUid).GetString());
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(uids, (Uids{"1.1", "1.2"}));
    // A null dataset is refused with FALSE, unlike a dataset whose keys merely match nothing.
    EXPECT_FALSE(database.QueryStudyFromDataset(Ko::Dicom::Dataset(nullptr), nullptr, &found, FALSE, nullptr));
}

TEST_F(ImageQueryTest, SeriesAndImagesEnterOnlyUnderAKnownStudy)
{
    // The ID selects image 1.4 alone, so each level has just one answer to give.
    _KRMImageEntry filter{};
    KRMSetFieldText(filter.patientId, "Q88");
    RecordingSink sink;
    // The query succeeds even though the sink refuses its answer: a refusal leaves the list empty
    // but is not an error of the query.
    ASSERT_TRUE(database.QuerySeries(&filter, &sink, nullptr, FALSE, nullptr, nullptr));
    EXPECT_TRUE(sink.added.empty());
    // The study has to be reported first. Once the sink holds it, the same series query that came
    // to nothing above is accepted.
    ASSERT_TRUE(database.QueryStudy(&filter, &sink, nullptr, FALSE, nullptr, nullptr));
    ASSERT_TRUE(database.QuerySeries(&filter, &sink, nullptr, FALSE, nullptr, nullptr));
    ASSERT_TRUE(database.QueryImage(&filter, &sink, nullptr, FALSE, nullptr, nullptr));
    EXPECT_EQ(sink.added, (std::vector<std::string>{"study:1.4", "series:1.4", "image:1.4"}));
}

TEST_F(ImageQueryTest, ProgressStaysWithinOne)
{
    // Static because the callback has no captures, and cleared because the values would otherwise
    // remain if the test ran again in the same process.
    static std::vector<double> positions;
    positions.clear();
    // Empty slots between entries make the slot position outrun the count.
    ASSERT_TRUE(database.DeleteImage("1.2", FALSE));
    _KRMImageEntry filter{};
    // A lone star matches every name, so the query visits all entries that are left.
    KRMSetFieldText(filter.patientName, "*");
    std::vector<_KRMImageEntry> found;
    ASSERT_TRUE(database.QueryStudy(&filter, nullptr, &found, FALSE, nullptr, [](double p) {
        positions.push_back(p);
        return 0;
    }));
    // Without this check the loop below would pass even if the callback were never called.
    ASSERT_FALSE(positions.empty());
    for (double p : positions) {
        EXPECT_GE(p, 0.0);
        EXPECT_LE(p, 1.0);
    }
    // Five rows less the deleted one.
    EXPECT_EQ(found.size(), 4u);
}

TEST_F(ImageQueryTest, ClosedOrEmptyDatabasesAnswerFalse)
{
    _KRMImageEntry filter{};
    // A missing filter is an error, even on a database that has entries.
    EXPECT_FALSE(database.QueryStudy(nullptr, nullptr, nullptr, FALSE, nullptr, nullptr));
    CKRMDatabase empty;
    qm::test::DatabaseFolder other;
    // This database is mounted but holds no entries. It answers FALSE, whereas a filled database
    // in which nothing matches answers TRUE, so callers can tell the two apart.
    ASSERT_TRUE(empty.Mount(other.Path().c_str()));
    std::vector<_KRMImageEntry> found;
    EXPECT_FALSE(empty.QueryStudy(&filter, nullptr, &found, FALSE, nullptr, nullptr));
    // An images object that was never opened must also answer FALSE instead of failing in some
    // other way.
    CKRMDatabaseImages closed;
    EXPECT_FALSE(closed.Query_Study(&filter, nullptr, &found, FALSE, nullptr, nullptr));
}

TEST(ImageDatabaseUtilities, IdListsAndEntryArrays)
{
    CStringArray list;
    // Semicolon, comma, slash and backslash all separate, the empty piece between the two commas
    // is dropped, and the dash is removed: 12-34 gives 1234, and five IDs remain.
    EXPECT_EQ(SplitIdList("12-34;AB/cd\\ef,,x", list), 5);
    const char* expected[] = {"1234", "AB", "cd", "ef", "x"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(list[i], expected[i]);
    // The nine-digit ID matches its dashed form in either direction, but 1234 does not match 12-34
    // below, so a dash is not disregarded for every ID.
    EXPECT_TRUE(IdListContains("123-45-6789", "123456789"));
    EXPECT_TRUE(IdListContains("123456789", "123-45-6789"));
    EXPECT_FALSE(IdListContains("1234", "12-34"));

    CKRMImageEntryArray entries;
    entries.resize(5);
    // The field is used only as a mark of the original position, so that it can be seen which
    // entries remain.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].reservedA = static_cast<uint32_t>(i);
    // Takes two entries from index 1 on, leaving those marked 0, 3 and 4, so index 1 now holds the
    // mark 3.
    entries.RemoveAt(1, 2);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].reservedA, 3u);
    // Bad ranges throw and are not cut to fit. Three entries are left, so two from index 2 would
    // reach to 4, one past the end.
    EXPECT_THROW(entries.RemoveAt(-1, 1), std::invalid_argument);
    EXPECT_THROW(entries.RemoveAt(2, 2), std::invalid_argument);
    EXPECT_THROW(entries.RemoveAt(0, -1), std::invalid_argument);

    CKRMImageEntryArray dated;
    dated.resize(4);
    const DATE now = COleDateTime::GetCurrentTime();
    // A DATE counts in days, so these are ten days ago, ten days ahead, yesterday and now.
    const DATE times[] = {now - 10, now + 10, now - 1, now};
    const char* modalities[] = {"CR", "CR", "IO", "IO"};
    for (size_t i = 0; i < 4; ++i) {
        dated[i].acquisitionDateTime = times[i];
        KRMSetFieldText(dated[i].modality, modalities[i]);
    }
    // Works on a copy because the call removes entries and the full list is needed again below.
    CKRMImageEntryArray recent = dated;
    // With a limit of 5 days, the entries at -10 and +10 go and those at -1 and 0 stay.
    RemoveOlderThanDays(recent, 5);  // the future counts as far away too
    EXPECT_EQ(recent.size(), 2u);
    // One entry per modality remains, the one with the latest time: for CR that is the future one
    // at index 1, for IO the present one at index 3. Their order is kept.
    KeepLatestPerModality(dated);
    ASSERT_EQ(dated.size(), 2u);
    EXPECT_DOUBLE_EQ(dated[0].acquisitionDateTime, times[1]);
    EXPECT_DOUBLE_EQ(dated[1].acquisitionDateTime, times[3]);
}

// A record written without its SOP class still answers queries as a dataset
// of the class its modality stands for; a modality with no class gives none.
TEST(ImageDatabaseUtilities, ModalityOnlyEntriesTakeTheModalityClass)
{
    // The modality is matched without regard to case, and DXPA is given the same class as DX would
    // be. The dataset still carries the modality as it was stored, as the last check shows.
    struct Case {
        const char* modality;
        const char* sopClass;  // nullptr: no dataset
    } cases[] = {
        {"CR", "1.2.840.10008.5.1.4.1.1.1"},
        {"io", "1.2.840.10008.5.1.4.1.1.1.3"},
        {"DXPA", "1.2.840.10008.5.1.4.1.1.1.1"},
        {"NM", nullptr},
        {"ZZ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modality);
        _KRMImageEntry entry = EntryOf(kRows[0]);
        // Clearing the class is what makes the modality decide; EntryOf fills it in.
        KRMSetUidField(entry.sopClassUid, "");
        KRMSetFieldText(entry.modality, c.modality);
        const Ko::Dicom::Dataset dataset = BuildDatasetFromImageEntry(entry);
        if (!c.sopClass) {
            // When no class can be found, the result is an empty dataset, which is a normal
            // outcome for the caller to check.
            EXPECT_TRUE(!dataset);
            continue;
        }
        ASSERT_FALSE(!dataset);
        EXPECT_EQ(GetDicomString(dataset, 0x00080016), CString(c.sopClass));
        EXPECT_EQ(GetDicomString(dataset, 0x00080018), CString(kRows[0].sop));
        EXPECT_EQ(GetDicomString(dataset, 0x00080060), CString(c.modality));
    }
}

// One query's builder hands out datasets equal to those made one by one, for
// entries of several classes in turn, each its own: a caller changing one
// (as the results list does, merging answers into it) changes no later one.
TEST(ImageDatabaseUtilities, OneQuerysDatasetsEqualThoseMadeOneByOne)
{
    std::vector<_KRMImageEntry> entries;
    for (const Row& row : kRows)
        entries.push_back(EntryOf(row));
    // These entries have no class, so it follows from the modality. ZZ gives no dataset and stands
    // between entries that do, to show that a failed build does not disturb the next one.
    for (const char* modality : {"CR", "io", "ZZ", "CR"}) {
        _KRMImageEntry entry = EntryOf(kRows[4]);
        KRMSetUidField(entry.sopClassUid, "");
        KRMSetFieldText(entry.modality, modality);
        entries.push_back(entry);
    }
    // The second entry gets another class than its neighbours, so the builder has to switch class
    // and switch back.
    KRMSetUidField(entries[1].sopClassUid, "1.2.840.10008.5.1.4.1.1.1.1");
    // One builder serves the whole loop, as in a query; anything it keeps from one entry could
    // show up in the next.
    CImageEntryDatasetBuilder builder;
    for (const _KRMImageEntry& entry : entries) {
        SCOPED_TRACE(KRMFieldText(entry.sopInstanceUid).GetString());
        const Ko::Dicom::Dataset alone = BuildDatasetFromImageEntry(entry);
        const Ko::Dicom::Dataset built = builder.Build(entry);
        // Both ways must agree on whether there is a dataset at all, before the contents can be
        // compared.
        ASSERT_EQ(!alone, !built);
        if (!alone)
            continue;
        EXPECT_TRUE(built.Equals(alone));
        // Changed only after the comparison. If the builder shared these elements with later
        // datasets, the next comparison would find the changed text and fail.
        SetDicomString(built, 0x00100010, "CHANGED^BY^THE^CALLER", TRUE);
        SetDicomString(built, 0x00081030, "Changed", TRUE);
    }
}


// The builder's datasets for a run of entries that each differ from the one
// before in some fields (a text, a list, a date, a date there in one only,
// the species, the teeth, many at once) equal those made one by one.
TEST(ImageDatabaseUtilities, DatasetsOfEntriesDifferingInFewFieldsEqualThoseMadeOneByOne)
{
    // More fields are filled than EntryOf sets, so that the steps have texts, lists and dates to
    // shorten, move or empty.
    _KRMImageEntry base = EntryOf(kRows[2]);
    KRMSetFieldText(base.studyDescription, "Bitewings;Left");
    KRMSetFieldText(base.instanceNumber, "1");
    KRMSetFieldText(base.imageType, "ORIGINAL;PRIMARY");
    KRMSetFieldText(base.speciesDescription, "Canine");
    base.patientBirthDate = Day(1980, 5, 6);
    base.seriesDateTime = Day(2024, 3, 10) + 0.1;
    base.permanentTeeth = 0x30;
    // Each step changes the same running entry, so it differs from the one before only in what the
    // step names, while earlier changes stay. The order matters: the accession number, for
    // example, has to be emptied before it can come back.
    const struct {
        const char* what;
        void (*change)(_KRMImageEntry&);
    } steps[] = {
        {"the first", [](_KRMImageEntry&) {}},
        {"the same again", [](_KRMImageEntry&) {}},
        {"another image", [](_KRMImageEntry& e) { KRMSetUidField(e.sopInstanceUid, "1.3.2"); }},
        {"a list shorter", [](_KRMImageEntry& e) { KRMSetFieldText(e.studyDescription, "Bitewings"); }},
        {"a list emptied", [](_KRMImageEntry& e) { KRMSetFieldText(e.imageType, ""); }},
        {"a text emptied", [](_KRMImageEntry& e) { KRMSetFieldText(e.accessionNumber, ""); }},
        {"a text back", [](_KRMImageEntry& e) { KRMSetFieldText(e.accessionNumber, "A9"); }},
        {"a date moved", [](_KRMImageEntry& e) { e.seriesDateTime = Day(2024, 3, 11) + 0.5; }},
        {"a date gone", [](_KRMImageEntry& e) { e.seriesDateTime = 0; }},
        {"a date come", [](_KRMImageEntry& e) { e.contentDateTime = Day(2024, 3, 12); }},
        {"another species", [](_KRMImageEntry& e) { KRMSetFieldText(e.speciesDescription, "Feline"); }},
        {"other teeth", [](_KRMImageEntry& e) { e.deciduousTeeth = 0x4; }},
        {"the same bytes past the text", [](_KRMImageEntry& e) { e.patientName[sizeof(e.patientName) - 1] = 0; }},
        {"many at once",
         [](_KRMImageEntry& e) {
             KRMSetUidField(e.studyInstanceUid, "9.9");
             KRMSetUidField(e.seriesInstanceUid, "9.9.1");
             KRMSetUidField(e.sopInstanceUid, "9.9.1.1");
             KRMSetFieldText(e.patientId, "Z1");
             KRMSetFieldText(e.patientName, "ZED^ZOE");
             KRMSetFieldText(e.patientSex, "F");
             KRMSetFieldText(e.studyId, "77");
             KRMSetFieldText(e.modality, "IO");
             KRMSetFieldText(e.seriesNumber, "4");
             e.studyDateTime = Day(2023, 1, 2);
         }},
        {"another class", [](_KRMImageEntry& e) { KRMSetUidField(e.sopClassUid, "1.2.840.10008.5.1.4.1.1.1.3"); }},
        {"the first class again", [](_KRMImageEntry& e) { KRMSetUidField(e.sopClassUid, "1.2.840.10008.5.1.4.1.1.7"); }},
    };
    // Must be the same object for all steps, since what is tested is how it goes from one entry to
    // a slightly different one.
    CImageEntryDatasetBuilder builder;
    _KRMImageEntry entry = base;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(entry);
        // Made from the entry alone with no knowledge of earlier ones, and therefore the reference
        // for the builder's result.
        const Ko::Dicom::Dataset alone = BuildDatasetFromImageEntry(entry);
        const Ko::Dicom::Dataset built = builder.Build(entry);
        ASSERT_FALSE(!alone);
        ASSERT_FALSE(!built);
        EXPECT_TRUE(built.Equals(alone));
        // The caller's changes stay its own.
        SetDicomString(built, 0x00100010, "CHANGED^BY^THE^CALLER", TRUE);
        // The dataset is altered in two ways, by overwriting texts and by removing an element. The
        // next step's dataset must show the entry's own values again and have the removed element
        // back.
        SetDicomString(built, 0x00080018, "1.9.9.9", TRUE);
        built.Remove(0x00080020);
    }
}

// Two answers of one query say whether their datasets agree at some tags as
// their entries do, field by field, for entries that differ from one another
// in each field (its text, a byte past its text, one bit of a byte, a field
// beside one asked for, a date, the class, the breed, the teeth), for more sets of tags than
// the answers keep worked out; and where they say so, the datasets do agree
// there.
TEST(ImageDatabaseUtilities, AnswersOfOneQueryAgreeWhereTheirDatasetsDo)
{
    // Every entry compared below is a copy of this one with a single change applied, so two
    // entries differ from each other in at most two such changes.
    _KRMImageEntry base = EntryOf(kRows[2]);
    // UIDs an answer gives back as they stand.
    KRMSetUidField(base.studyInstanceUid, "9.3");
    KRMSetUidField(base.seriesInstanceUid, "9.3.1");
    KRMSetUidField(base.sopInstanceUid, "9.3.1.1");
    KRMSetFieldText(base.studyDescription, "Bitewings;Left");
    KRMSetFieldText(base.instanceNumber, "1");
    base.patientBirthDate = Day(1980, 5, 6);
    using Change = void (*)(_KRMImageEntry&);
    // The first makes no change and gives a plain copy to compare with. Some alter bytes that are
    // not part of the text, such as the last byte of a field, and some clear the class so that it
    // follows from the modality.
    const Change changes[] = {
        [](_KRMImageEntry&) {},
        [](_KRMImageEntry& e) { KRMSetUidField(e.sopInstanceUid, "1.3.2"); },
        [](_KRMImageEntry& e) { KRMSetUidField(e.studyInstanceUid, "9.77"); },
        [](_KRMImageEntry& e) { KRMSetFieldText(e.patientName, "SMYTHE^JANET"); },
        [](_KRMImageEntry& e) { e.patientName[sizeof(e.patientName) - 1] = 'X'; },
        [](_KRMImageEntry& e) { e.patientName[1] = static_cast<char>(e.patientName[1] ^ 0x80); },
        [](_KRMImageEntry& e) { KRMSetFieldText(e.patientId, "P-78"); },
        [](_KRMImageEntry& e) { KRMSetFieldText(e.accessionNumber, ""); },
        [](_KRMImageEntry& e) { KRMSetFieldText(e.studyDescription, "Bitewings"); },
        [](_KRMImageEntry& e) { KRMSetFieldText(e.otherPatientIds, "A-1"); },
        [](_KRMImageEntry& e) { KRMSetFieldText(e.modality, "DX"); },
        [](_KRMImageEntry& e) { e.modality[sizeof(e.modality) - 1] = 'X'; },
        [](_KRMImageEntry& e) { KRMSetFieldText(e.seriesNumber, "7"); },
        [](_KRMImageEntry& e) { KRMSetFieldText(e.breedDescription, "Terrier"); },
        [](_KRMImageEntry& e) { e.patientBirthDate = Day(1980, 5, 7); },
        [](_KRMImageEntry& e) { e.studyDateTime += 0.25; },
        [](_KRMImageEntry& e) { e.contentDateTime = Day(2024, 3, 12); },
        [](_KRMImageEntry& e) { KRMSetUidField(e.sopClassUid, "1.2.840.10008.5.1.4.1.1.1.1"); },
        [](_KRMImageEntry& e) { e.permanentTeeth = 0x30; },
        [](_KRMImageEntry& e) {
            // Teeth and modality change together here, because the coding of the teeth depends on
            // the modality.
            e.permanentTeeth = 0x30;
            KRMSetFieldText(e.modality, "PX");
        },
        [](_KRMImageEntry& e) {
            KRMSetUidField(e.sopClassUid, "");
            KRMSetFieldText(e.modality, "DX");
        },
        [](_KRMImageEntry& e) {
            KRMSetUidField(e.sopClassUid, "");
            KRMSetFieldText(e.modality, "CR");
        },
    };
    // Agreement is asked for a whole set at once: one differing element is enough for a set to
    // disagree.
    const std::vector<std::vector<uint32_t>> tagSets = {
        {0x00100010},
        {0x00100020, 0x00100010, 0x00100030, 0x00100040, 0x00080020, 0x00080030, 0x00081030, 0x00200010, 0x00080050},
        {0x00080060, 0x00080061},
        {0x00080018},
        {0x0020000D, 0x00101000},
        {0x00080023},
        {0x00080033, 0x00102292},
        {0x00100032},
        {0x00080016},
        {0x00200013, 0x00080060},
        {0x00081030, 0x00100010, 0x00080021},
    };
    std::vector<_KRMImageEntry> entries;
    for (const Change change : changes) {
        // Copied afresh each time, so changes do not add up as they do in the test above.
        _KRMImageEntry entry = base;
        change(entry);
        entries.push_back(entry);
    }
    CDeferredEntryAnswers answers;
    std::vector<std::shared_ptr<const IDeferredQueryAnswer>> deferred;
    for (const _KRMImageEntry& entry : entries) {
        // All answers are taken from one object before any are compared, as comparison is meant
        // for answers of the same query.
        deferred.push_back(answers.Defer(entry));
        ASSERT_NE(deferred.back(), nullptr);
    }
    int agreeing = 0;
    for (const std::vector<uint32_t>& tags : tagSets)
        for (size_t a = 0; a < entries.size(); ++a)
            for (size_t b = 0; b < entries.size(); ++b) {
                SCOPED_TRACE("entries " + std::to_string(a) + " and " + std::to_string(b) + ", tag " +
                             std::to_string(tags[0]));
                // Each pair is asked in both directions and each answer is also compared with
                // itself. The deferred answer must reach the same verdict as the comparison made
                // directly on the two entries.
                const BOOL same = deferred[a]->SameElementsAt(*deferred[b], tags.data(), tags.size());
                EXPECT_EQ(same, SameEntryDatasetElements(entries[a], entries[b], tags.data(), tags.size()));
                if (!same)
                    continue;
                ++agreeing;
                // Only pairs said to agree are checked against real datasets. The promise goes one
                // way: agreement must be true, while a pair that is said to differ may still have
                // equal values.
                const Ko::Dicom::Dataset first = BuildDatasetFromImageEntry(entries[a]);
                const Ko::Dicom::Dataset second = BuildDatasetFromImageEntry(entries[b]);
                for (uint32_t tag : tags)
                    EXPECT_STREQ(GetDicomString(first, tag, TRUE, "\\"), GetDicomString(second, tag, TRUE, "\\"));
            }
    // Neither all pairs nor none: the table weighs both ways.
    EXPECT_GT(agreeing, static_cast<int>(tagSets.size() * entries.size()));
    // With 22 entries and 11 sets, comparing entries with themselves accounts for at most 242
    // agreements, and all pairs together make 5324. The count must lie strictly between, so a
    // comparison that always gave the same verdict would be noticed.
    EXPECT_LT(agreeing, static_cast<int>(tagSets.size() * entries.size() * entries.size()));
}

// The answers of a query lie in batches that go when the last of their
// answers does, also while the query goes on: answers that come to lie where
// a freed batch's did, and answers kept after their query, give their own
// entries' datasets.
TEST(ImageDatabaseUtilities, AnswersGiveTheirOwnDatasetsWhereFreedOnesLay)
{
    // Entries are reproducible from their number. Study and series change every five images and
    // the row every one: number 7 takes row 1, study 1 and image 7. Neighbours thus share some
    // fields and differ in others.
    const auto entryAt = [](int i) {
        _KRMImageEntry entry = EntryOf(kRows[static_cast<size_t>(i) % 3]);
        KRMSetUidField(entry.sopClassUid, "1.2.840.10008.5.1.4.1.1.1.1");
        KRMSetUidField(entry.studyInstanceUid, ("1.2.826.0.1.3680043.2.1143.7." + std::to_string(i / 5)).c_str());
        KRMSetUidField(entry.seriesInstanceUid, ("1.2.826.0.1.3680043.2.1143.8." + std::to_string(i / 5)).c_str());
        KRMSetUidField(entry.sopInstanceUid, ("1.2.826.0.1.3680043.2.1143.9." + std::to_string(i)).c_str());
        KRMSetFieldText(entry.instanceNumber, std::to_string(i).c_str());
        return entry;
    };
    // Compares with a dataset built directly from the entry. An answer that read storage since
    // reused for another entry would show that entry's values here.
    const auto expectOwn = [](const IDeferredQueryAnswer& answer, const _KRMImageEntry& entry) {
        const Ko::Dicom::Dataset made = answer.MakeDataset();
        ASSERT_FALSE(!made);
        EXPECT_TRUE(made.Equals(BuildDatasetFromImageEntry(entry)));
    };
    // Batches of a thousand and more: the first one's last answers read, then
    // every answer of the next let go of unread, then the third's read from
    // its last, where the first one's were.
    constexpr int kBatch = 1024;
    // Declared outside the block below, so these answers outlive the object that made them.
    std::vector<std::shared_ptr<const IDeferredQueryAnswer>> kept;
    std::vector<_KRMImageEntry> keptEntries;
    {
        CDeferredEntryAnswers answers;
        for (int i = 0; i < 3 * kBatch; ++i) {
            const _KRMImageEntry entry = entryAt(i);
            // The pointer is local to the round. Unless it is moved into the kept list, the answer
            // is let go at the end of the round.
            std::shared_ptr<const IDeferredQueryAnswer> answer = answers.Defer(entry);
            ASSERT_NE(answer, nullptr);
            // Reads numbers 1016 to 1023, the last eight of the first 1024, while they are still
            // held.
            if (i < kBatch && i >= kBatch - 8) {
                SCOPED_TRACE(i);
                expectOwn(*answer, entry);
            }
            // From number 2048 on the answers are kept. Entry and answer are added together, so
            // the same index belongs to both lists.
            if (i >= 2 * kBatch) {
                kept.push_back(std::move(answer));
                keptEntries.push_back(entry);
            }
        }
    }
    // Read after their query, the last first.
    for (size_t k = kept.size(); k-- > 0;) {
        SCOPED_TRACE(k);
        expectOwn(*kept[k], keptEntries[k]);
        // The UID can be asked of the answer itself, and it too must be the entry's own after the
        // query has ended.
        EXPECT_STREQ(kept[k]->GetSopInstanceUid(), keptEntries[k].sopInstanceUid);
    }
}

// The teeth are coded for the modality: entries with the same teeth whose
// modalities alternate get the datasets they get one by one.
TEST(ImageDatabaseUtilities, TeethOfAnotherModalityAreCodedForTheirOwn)
{
    // Shared by all five entries, so teeth coded for one modality could be carried over to the
    // next if only the teeth were compared.
    CImageEntryDatasetBuilder builder;
    // IO and DX come twice, with other modalities in between, so returning to an earlier modality
    // is tested as well as moving to a new one.
    for (const char* modality : {"IO", "DX", "PX", "IO", "DX"}) {
        SCOPED_TRACE(modality);
        _KRMImageEntry entry = EntryOf(kRows[2]);
        // Class and teeth are the same for all, which leaves the modality as the only difference
        // between the entries.
        KRMSetUidField(entry.sopClassUid, "1.2.840.10008.5.1.4.1.1.1.1");
        KRMSetFieldText(entry.modality, modality);
        entry.permanentTeeth = 0x31;
        const Ko::Dicom::Dataset alone = BuildDatasetFromImageEntry(entry);
        const Ko::Dicom::Dataset built = builder.Build(entry);
        ASSERT_FALSE(!alone);
        ASSERT_FALSE(!built);
        EXPECT_TRUE(built.Equals(alone));
    }
}

}  // namespace
