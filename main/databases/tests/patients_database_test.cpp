// The patients database: matching, merging, searches and summaries.
#include <cstdlib>
#include <cstring>
#include <string>

#include "image_database_fixture.h"
#include "utility/date_time_text.h"
#include "utility/id_masker.h"

namespace {

using qm::test::ImageDatabaseTest;

_KRMPatientEntry Patient(const char* id, const char* name, DATE birth, const char* sex, const char* species = "")
{
    _KRMPatientEntry entry{};
    SetPatientEntryFields(&entry, id, name, birth, sex, "", species, "");
    return entry;
}

using PatientsTest = ImageDatabaseTest;

TEST_F(PatientsTest, MatchesMergesAndSeparates)
{
    CKRMDatabasePatients& patients = thePatientsDatabase;
    const DATE born = COleDateTime(1970, 1, 2, 0, 0, 0);
    struct Step {
        const char* what;
        _KRMPatientEntry entry;
        LONG recordsAfter;
    } steps[] = {
        {"empty ID stores nothing", Patient("", "NO^ID", 0, "M"), 0},
        {"a new patient", Patient("P1", "DOE^JOHN", 0, ""), 1},
        {"the same patient with more fields merges", Patient("p1", "DOE^JOHN", born, "M", "Canine species"), 1},
        {"other birth date: another patient", Patient("P1", "DOE^JOHN", born + 1, "M"), 2},
        {"other sex: another patient", Patient("P1", "", 0, "F"), 3},
        {"another species replaces, nothing else empties", Patient("P1", "", born, "M", "Feline species"), 3},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_TRUE(patients.AddOrUpdatePatient(&step.entry));
        EXPECT_EQ(patients.GetRecordCount(), step.recordsAfter);
    }
    _KRMPatientRecord record;
    const _KRMPatientEntry probe = Patient("P1", "DOE^JOHN", born, "M");
    ASSERT_NE(patients.FindPatient(&probe, &record), -1);
    EXPECT_STREQ(KRMFieldText(record.entry.sex), "M");
    EXPECT_DOUBLE_EQ(record.entry.birthDate, born);
    EXPECT_STREQ(KRMFieldText(record.entry.patientName), "DOE^JOHN");
    EXPECT_STREQ(KRMFieldText(record.entry.speciesDescription), "Feline species");
    EXPECT_TRUE(OSPSameDate(record.entry.lastAccessed, COleDateTime::GetCurrentTime(), FALSE));
}

TEST_F(PatientsTest, SearchesByIdPrefixAndNamePart)
{
    for (const auto& p : {Patient("AB100", "SMITH^JOHN", 0, ""), Patient("ab200", "JONES^ANN", 0, ""),
                          Patient("XAB300", "BLACKSMITH^JO", 0, "")})
        ASSERT_TRUE(thePatientsDatabase.AddPatient(&p));
    std::vector<_KRMPatientRecord> found;
    EXPECT_EQ(thePatientsDatabase.FindByIdPrefix("Ab", found), 2);
    EXPECT_EQ(thePatientsDatabase.FindByName("smith", found), 4);  // appended, not emptied
    EXPECT_EQ(thePatientsDatabase.FindByName("", found), 0);
}

TEST_F(PatientsTest, SummariesMaskNineDigitIds)
{
    const _KRMPatientEntry noName = Patient("123-45-6789", "", COleDateTime(1970, 1, 2, 0, 0, 0), "M");
    COSPIDMasker& masker = OSPGetIDMasker();
    const BOOL was = masker.IsEnabled();
    masker.SetEnabled(FALSE);
    EXPECT_STREQ(GetPatientSummaryLine(&noName), "ID<123-45-6789> DOB<1970/01/02> Sex<M>");
    EXPECT_STREQ(GetPatientSummaryText(&noName), "ID: 123-45-6789\nDOB: 1970/01/02\nSex: M");
    masker.SetEnabled(TRUE);
    EXPECT_EQ(GetPatientSummaryLine(&noName).Find("6789"), GetPatientSummaryLine(&noName).Find("-6789") + 1);
    EXPECT_EQ(GetPatientSummaryLine(&noName).Find("123"), -1);
    EXPECT_EQ(GetPatientSummaryText(&noName).Find("123"), -1);
    masker.SetEnabled(was);
    EXPECT_STREQ(GetPatientSummaryLine(nullptr), "");
}

TEST_F(PatientsTest, IntakeRecordsThePatientAndTheRebuildFindsThemAll)
{
    ASSERT_TRUE(database.AddImage(qm::test::MakeImage("1.2.50", {{0x00100020, "PX"}, {0x00100010, "ROE^RI"}})));
    EXPECT_EQ(thePatientsDatabase.GetRecordCount(), 1);
    _KRMImageEntry entry{};
    KRMSetUidField(entry.sopInstanceUid, "1.2.51");
    KRMSetFieldText(entry.patientId, "PY");
    ASSERT_TRUE(database.AddImageEntry(&entry));
    EXPECT_EQ(thePatientsDatabase.GetRecordCount(), 1);  // entries alone record no patient
    thePatientsDatabase.UpdateFromImageDatabase(database.GetLocalImages());
    EXPECT_EQ(thePatientsDatabase.GetRecordCount(), 2);
}

// The searches compare texts kept in memory in step with every add, merge
// and deletion: a merge that lengthens a record's texts moves them, and
// enough deletions make the room they left be taken back. Each search must
// then still find exactly the stored patients with their own texts, also
// after the texts are rebuilt from the file.
TEST_F(PatientsTest, SearchesFollowMergesDeletionsAndTheRoomTakenBack)
{
    CKRMDatabasePatients& patients = thePatientsDatabase;
    const int count = 4000;  // texts enough that the room is taken back
    auto id = [](int i) { return "Q" + std::to_string(i); };
    for (int i = 0; i < count; ++i) {
        // Every fourth patient comes without a name, a later merge gives it one.
        const std::string name = i % 4 == 0 ? "" : "FAMILY" + std::to_string(i) + "^GIVEN";
        const _KRMPatientEntry entry = Patient(id(i).c_str(), name.c_str(), 0, "");
        ASSERT_TRUE(patients.AddPatient(&entry));
    }
    std::vector<_KRMPatientRecord> found;
    ASSERT_EQ(patients.FindByIdPrefix("q", found), count);
    // Deleted: every patient whose number is odd.
    std::vector<LONG> deleted;
    for (const _KRMPatientRecord& record : found)
        if (std::atoi(record.entry.patientId + 1) % 2 == 1)
            deleted.push_back(record.recordNumber);
    ASSERT_TRUE(patients.DeletePatients(deleted));
    for (int i = 0; i < count; i += 4) {
        _KRMPatientEntry merged{};
        const std::string name = "MERGED" + std::to_string(i) + "^NEW";
        const std::string other = "OTHER" + std::to_string(i);
        SetPatientEntryFields(&merged, id(i).c_str(), name.c_str(), 0, "", other.c_str(), "", "");
        ASSERT_TRUE(patients.AddOrUpdatePatient(&merged));
    }
    ASSERT_EQ(patients.GetRecordCount(), count / 2);

    auto expectStored = [&] {
        std::vector<_KRMPatientRecord> all;
        ASSERT_EQ(patients.FindByIdPrefix("Q", all), count / 2);
        for (const _KRMPatientRecord& record : all) {
            const int i = std::atoi(record.entry.patientId + 1);
            SCOPED_TRACE(record.entry.patientId);
            ASSERT_EQ(i % 2, 0);
            EXPECT_STREQ(KRMFieldText(record.entry.patientName),
                         (i % 4 == 0 ? "MERGED" + std::to_string(i) + "^NEW"
                                     : "FAMILY" + std::to_string(i) + "^GIVEN")
                             .c_str());
        }
        struct Search {
            const char* text;
            bool byId;
            INT_PTR matches;
        } searches[] = {
            {"q3998", true, 1},
            {"Q3999", true, 0},  // deleted
            {"q12", true, 56},   // Q12, the even Q120 … Q128 and Q1200 … Q1298
            {"merged", false, count / 4},
            {"^given", false, count / 4},
            {"family3999", false, 0},  // deleted
            {"ged3996^n", false, 1},
            {"family3998^", false, 1},
        };
        for (const Search& search : searches) {
            SCOPED_TRACE(search.text);
            std::vector<_KRMPatientRecord> matched;
            EXPECT_EQ(search.byId ? patients.FindByIdPrefix(search.text, matched)
                                  : patients.FindByName(search.text, matched),
                      search.matches);
        }
        const std::vector<_KRMPatientRecord> holding = patients.FindConflictCandidates("", "other3996", FALSE);
        ASSERT_EQ(holding.size(), 1u);
        EXPECT_STREQ(KRMFieldText(holding[0].entry.patientId), "Q3996");
    };
    {
        SCOPED_TRACE("kept in step");
        expectStored();
    }
    patients.Close();
    ASSERT_TRUE(patients.OpenPath(folder.File(CKRMDatabasePatients::kFileName).c_str()));
    {
        SCOPED_TRACE("rebuilt from the file");
        expectStored();
    }
}

}  // namespace
