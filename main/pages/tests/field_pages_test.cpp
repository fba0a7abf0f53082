// The text, date, accession, study description, modality, capture choice,
// doctor, responsible person, branch, species and teeth field pages, on the
// query's and the worklist's field lists, driven by typing and clicks; and
// the demographics page's auto-match pop-up, which keeps its size in the
// configuration file.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <filesystem>
#include <fstream>

#include "capture/progression_manager.h"
#include "controls/tooth_progression.h"
#include "dicom_adapters/modality_tables.h"
#include "databases/auto_match_dlg.h"
#include "dicom_adapters/patient_codes.h"
#include "pages/field_page_coded_values.h"
#include "pages/field_page_modalities.h"
#include "pages/field_page_patient_demographics.h"
#include "pages/field_page_text_and_dates.h"
#include "field_list_fixture.h"
#include "platform/ole_date_time.h"
#include "platform/ui/ui_application.h"
#include "shell/study_descriptions.h"
#include "configuration_testing/configuration_on_disk.h"
#include "testsupport/peer_process.h"

namespace qm::test {
namespace {

// Takes its whole setup from the fixture. The tests follow one pattern: change the configuration,
// build a list, act on its controls as a user would, and compare what the FieldList functions read
// back.
class FieldPagesTest : public FieldListFixture {};

// The tick source is a plain function that can carry no state of its own, so the time it returns
// lives here and the accession test moves it forward by hand.
DWORD g_clock = 0;
DWORD FixedClock() { return g_clock; }

// Midnight of the day, as a page's date without a time of day must compare equal to it.
DATE Day(int year, int month, int day) { return COleDateTime(year, month, day, 0, 0, 0).m_dt; }

TEST_F(FieldPagesTest, DateRangeIsOrderedAndCompleted)
{
    Build(TRUE, 0x2);
    auto& page = Find<CFieldPage_DateRange>(kDateRangePage);
    // A single date counts for both ends, a reversed pair is swapped, and text that is no date
    // counts as an empty field. So "not a date" with 2021/01/02 gives that day twice, while
    // "garbage" alone gives 0 and 0.
    struct Case {
        const char* from;
        const char* to;
        DATE expectedFrom, expectedTo;
    } cases[] = {
        {"2020/05/10", "", Day(2020, 5, 10), Day(2020, 5, 10)},
        {"", "2020/05/10", Day(2020, 5, 10), Day(2020, 5, 10)},
        {"2020/05/10", "2020/05/01", Day(2020, 5, 1), Day(2020, 5, 10)},
        {"2020-05-01", "2020.06.01", Day(2020, 5, 1), Day(2020, 6, 1)},
        {"", "", 0, 0},
        {"not a date", "2021/01/02", Day(2021, 1, 2), Day(2021, 1, 2)},
        {"garbage", "", 0, 0},
    };
    for (const Case& c : cases) {
        Type(page.GetFromEdit(), c.from);
        Type(page.GetToEdit(), c.to);
        // A value that no case expects, so a call that left its outputs untouched would fail the
        // checks instead of passing as 0.
        DATE from = -5, to = -5;
        FieldListGetStudyDate(list.get(), from, to);
        EXPECT_EQ(from, c.expectedFrom) << c.from << " .. " << c.to;
        EXPECT_EQ(to, c.expectedTo) << c.from << " .. " << c.to;
    }
    // No date page: both 0.
    Build(TRUE, 0);
    DATE from = -5, to = -5;
    FieldListGetStudyDate(list.get(), from, to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
}

TEST_F(FieldPagesTest, TextPagesByKeyOnBothLists)
{
    // Query: other IDs, accession, study ID, study UID, image UID.
    Build(TRUE, 0x40 | 0x1 | 0x8 | 0x10 | 0x80);
    // The typed and read columns differ where surrounding blanks are trimmed: "  A1;B2 " reads as
    // "A1;B2", and the semicolon inside is kept.
    struct Case {
        int32_t key;
        const char* typed;
        const char* read;
    } cases[] = {
        {kFieldKeyOtherPatientIds, "  A1;B2 ", "A1;B2"},
        {kFieldKeyAccession, "ACC-9", "ACC-9"},
        {kFieldKeyStudyId, " 77", "77"},
        {kFieldKeyStudyInstanceUid, "1.2.3", "1.2.3"},
        {kFieldKeyImageUid, "1.2.3.4", "1.2.3.4"},
    };
    std::vector<CWnd*> pages;
    std::vector<COCTRLPScrollableOptionsDialog*> all;
    list->GetAllPages(all);
    for (const Case& c : cases) {
        CFieldPage_String* page = nullptr;
        // The text pages share one class and differ by their field key, so the right one is found
        // by key among all pages.
        for (auto* candidate : all)
            if (auto* text = dynamic_cast<CFieldPage_String*>(candidate); text && text->GetFieldKey() == c.key)
                page = text;
        ASSERT_NE(page, nullptr) << c.key;
        Type(page->GetEdit(), c.typed);
        EXPECT_EQ(std::string(FieldListGetText(list.get(), c.key).GetString()), c.read) << c.key;
    }
    // The named getters must agree with the lookup by key used in the loop.
    EXPECT_EQ(std::string(FieldListGetAccession(list.get()).GetString()), "ACC-9");
    EXPECT_EQ(std::string(FieldListGetStudyID(list.get()).GetString()), "77");
    // Text set by the program is trimmed on reading just as typed text is.
    EXPECT_TRUE(FieldListSetText(list.get(), kFieldKeyStudyId, " kept as given "));
    EXPECT_EQ(std::string(FieldListGetStudyID(list.get()).GetString()), "kept as given");
    // This list was built without a scheduled station page, so there is nowhere to put the text
    // and the call reports FALSE.
    EXPECT_FALSE(FieldListSetText(list.get(), kFieldKeyScheduledStationAe, "X"));
    FieldListClear(list.get(), TRUE);
    EXPECT_EQ(FieldListGetOtherPatientIDs(list.get()), CString());
    // The worklist's scheduled station page.
    Build(FALSE, 0x800);
    EXPECT_TRUE(FieldListSetText(list.get(), kFieldKeyScheduledStationAe, "STATION1"));
    EXPECT_EQ(std::string(FieldListGetScheduledStationAE(list.get()).GetString()), "STATION1");
    // The patient ID can be set and read although the mask asked only for the station page: the
    // patient page does not depend on that mask.
    FieldListSetPatientAndOtherIDs(list.get(), "JOHN", "SMITH", "P1", 0, "M", "", "", "X9");
    EXPECT_EQ(std::string(FieldListGetPatientID(list.get()).GetString()), "P1");
}

TEST_F(FieldPagesTest, AccessionScanIsToldFromTyping)
{
    // A scan is told by its pace, its length and the absence of deletions. "four fast" fails on
    // length alone, 4 against a minimum of 5. "slow typing" takes 5 x 250 = 1250 ms for 6
    // characters, about 208 ms each, just over the 200 ms of the case at the limit. "a deletion"
    // fails although its last text is long and quick enough.
    struct Case {
        const char* name;
        std::vector<std::string> edits;  // successive texts of the field
        DWORD interval;                  // milliseconds between them
        int minimum;
        int option;
        bool posted;
    } cases[] = {
        {"five fast", {"A", "AB", "ABC", "ABCD", "ABCDE"}, 20, 5, 1, true},
        {"four fast", {"A", "AB", "ABC", "ABCD"}, 20, 5, 1, false},
        {"slow typing", {"A", "AB", "ABC", "ABCD", "ABCDE", "ABCDEF"}, 250, 5, 1, false},
        {"just at the limit", {"A", "AB", "ABC", "ABCD", "ABCDE"}, 250, 5, 1, true},  // 1000 ms over 5 is 200
        {"a deletion", {"A", "AB", "ABC", "AB", "ABX", "ABXD", "ABXDE", "ABXDEF"}, 10, 5, 1, false},
        {"option off", {"A", "AB", "ABC", "ABCD", "ABCDE"}, 20, 5, 0, false},
        {"no minimum, emptied", {"A", "AB", ""}, 10, 0, 1, false},
        {"several at once", {"ABCDEF"}, 0, 5, 1, true},
    };
    for (const Case& c : cases) {
        // Set before Build, so each case gets a new page under its own options and carries no
        // typing history from the case before.
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_minimumAccessionLength = c.minimum;
            f.m_autoQueryOnAccession = c.option;
        });
        Build(FALSE, 0x1);
        auto& page = Find<CFieldPage_Accession>(kAccessionPage);
        g_clock = 1000;
        // Installed before the first edit, so that every time the page measures comes from g_clock
        // and not from the speed of the machine.
        page.SetTickSource(FixedClock);
        page.GetEdit().SetFocus();
        host.scanned = 0;
        std::string previous;
        for (const std::string& text : c.edits) {
            // Moved before the edit, so all key events of one step carry the same time.
            g_clock += c.interval;
            // The way from the previous text to the next decides how it is entered. "AB" to "ABC"
            // is one typed key, "ABC" to "AB" one Backspace, and "" to "ABCDEF" a single
            // replacement. The test for an empty text comes before the one for a shorter text, so
            // emptying may take several Backspaces.
            if (text.size() == previous.size() + 1 && text.compare(0, previous.size(), previous) == 0) {
                TypeText(page.GetEdit().GetWidget(), text.substr(previous.size()));
            } else if (text.empty()) {
                while (!Text(page.GetEdit()).empty())
                    PressKey(page.GetEdit().GetWidget(), Qt::Key_Backspace);
            } else if (text.size() + 1 == previous.size()) {
                PressKey(page.GetEdit().GetWidget(), Qt::Key_Backspace);
            } else {
                page.GetEdit().SetWindowText(text.c_str());  // pasted at once, as a scanner may
            }
            SettleFields();
            previous = text;
        }
        // Confirms that the simulated keys really produced the planned text before the results are
        // judged.
        EXPECT_EQ(Text(page.GetEdit()), c.edits.back()) << c.name;
        // The timer runs for slow typing too. Whether the text counts as a scan is decided only
        // when the timer fires, so a running timer does not mean that a message will follow.
        const bool running = page.GetQueryTimer().IsRunning();
        // An emptied field starts no query.
        EXPECT_EQ(running, c.option && !c.edits.back().empty()) << c.name;
        // The timer message is sent directly, which spares the test the real delay. It must carry
        // the page's own timer ID.
        if (running)
            page.SendMessage(WM_TIMER, page.GetQueryTimer().GetTimerID(), 0);
        SettleFields();
        // Holds for every case: the timer either never started or was stopped by the message, so
        // one entry cannot post twice.
        EXPECT_FALSE(page.GetQueryTimer().IsRunning()) << c.name;
        EXPECT_EQ(host.scanned, c.posted ? 1 : 0) << c.name;
        // With the option off only the missing timer and message matter; the page's own verdict is
        // left unchecked.
        if (c.option) {
            EXPECT_EQ(page.CountsAsScanned() == TRUE, c.posted) << c.name;
        }
    }
}

TEST_F(FieldPagesTest, AccessionTypedAtRealSpeedCountsAsScanned)
{
    // Uses the page's own tick source, unlike the test above. Eight characters sent without a
    // pause are over the fixture's minimum of 5 and well within the pace of a scanner.
    Build(FALSE, 0x1);
    auto& page = Find<CFieldPage_Accession>(kAccessionPage);
    page.GetEdit().SetFocus();
    host.scanned = 0;
    TypeText(page.GetEdit().GetWidget(), "ACC12345");
    SettleFields();
    ASSERT_TRUE(page.GetQueryTimer().IsRunning());
    page.SendMessage(WM_TIMER, page.GetQueryTimer().GetTimerID(), 0);
    SettleFields();
    EXPECT_EQ(host.scanned, 1);
    EXPECT_EQ(std::string(FieldListGetAccession(list.get()).GetString()), "ACC12345");
    // Leaving the page stops a pending query.
    TypeText(page.GetEdit().GetWidget(), "6");
    // One more key after the posted scan must start the timer again; without that the check after
    // FieldListDeactivate would prove nothing.
    ASSERT_TRUE(page.GetQueryTimer().IsRunning());
    FieldListDeactivate(list.get());
    EXPECT_FALSE(page.GetQueryTimer().IsRunning());
}

TEST_F(FieldPagesTest, WorklistStudyDescriptionIsAddedOnce)
{
    const std::filesystem::path file = theStudyDescriptions.GetFilePath().GetString();
    {
        std::ofstream out(file);
        // Written before Build, so the two descriptions are there when the page fills its list.
        out << "Bitewings\nFull Mouth Series\n";
    }
    Build(FALSE, 0x20);
    auto& page = Find<CFieldPage_StudyDesc>(kStudyDescriptionPage);
    EXPECT_EQ(page.GetCombo().GetCount(), 2);
    // The second round enters the same text again and must not add a second entry. Its blanks are
    // trimmed, so they do not make it a different description.
    for (int round = 0; round < 2; ++round) {
        Type(page.GetCombo(), "  Panoramic Check ");
        EXPECT_EQ(std::string(FieldListGetStudyDescription(list.get()).GetString()), "Panoramic Check");
    }
    // The text reads back as typed, in lower case, but matches "Bitewings" and adds nothing.
    Type(page.GetCombo(), "bitewings");  // present, letter case aside
    EXPECT_EQ(std::string(FieldListGetStudyDescription(list.get()).GetString()), "bitewings");
    // The two from the file plus "Panoramic Check".
    EXPECT_EQ(page.GetCombo().GetCount(), 3);
    // Another process reads the file, so the result rests on what reached the disk and not on the
    // list in memory. "1 3 1" means one "Panoramic Check", three lines that are not blank, and one
    // "bitewings" in any letter case.
    const CommandResult read = RunCommand(
        {"python3", "-c",
         "import sys\nlines=[l.rstrip('\\r\\n') for l in open(sys.argv[1], encoding='latin-1') if l.strip()]\n"
         "print(lines.count('Panoramic Check'), len(lines), sum(1 for l in lines if l.lower()=='bitewings'))",
         file.string()});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "1 3 1\n");
    // The query's page never adds.
    Build(TRUE, 0x20);
    Type(Find<CFieldPage_StudyDesc>(kStudyDescriptionPage).GetCombo(), "Only Looked For");
    EXPECT_EQ(std::string(FieldListGetStudyDescription(list.get()).GetString()), "Only Looked For");
    // Loaded again from the file, so a description the query page had saved would show up as a
    // fourth.
    theStudyDescriptions.Load();
    EXPECT_EQ(theStudyDescriptions.GetDescriptions().size(), 3u);
}

TEST_F(FieldPagesTest, ModalityCriterionByRestriction)
{
    // Each count includes the blank entry. The dental set gives 1 + 8 = 9, and "All Dental
    // Modalities" makes it 10. MR and CT with the unknown ZZ give 1 + 2 = 3.
    struct Case {
        int restriction;
        std::vector<const char*> listed;
        BOOL allDental;
        int expectedCount;  // entries including the blank one
    } cases[] = {
        {1, {}, FALSE, 9},
        {2, {}, FALSE, 9},  // an empty selected list is the dental set
        {2, {"MR", "CT", "ZZ"}, FALSE, 3},  // unknown codes skipped
        {0, {}, FALSE, 1 + kModalityMainCount},
        {1, {}, TRUE, 10},
    };
    for (const Case& c : cases) {
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            // The restriction column goes into the choice of list, and allDental into the
            // separately named restriction option, which adds the extra entry.
            f.m_queryModalityChoice = c.restriction;
            f.m_descriptiveModalityNames = 0;
            f.m_queryModalities.RemoveAll();
            for (const char* code : c.listed)
                f.m_queryModalities.Add(code);
            f.m_queryModalityRestriction = c.allDental ? 1 : 0;
        });
        Build(TRUE, 0x100);
        auto& page = Find<CFieldPage_Modality>(kModalityPage);
        EXPECT_EQ(page.GetCombo().GetCount(), c.expectedCount) << c.restriction;
    }
    // Picked by the arrow keys: every entry reads its code, the blank one
    // nothing, "All Dental Modalities" the dental set.
    auto& page = Find<CFieldPage_Modality>(kModalityPage);
    PickComboItem(page.GetCombo(), 0);
    EXPECT_EQ(FieldListGetModality(list.get()), CString());
    // Without this flag the loop would also pass if the combined entry were missing, as every
    // other entry reads a known code.
    bool sawAll = false;
    for (int i = 1; i < page.GetCombo().GetCount(); ++i) {
        PickComboItem(page.GetCombo(), i);
        const CString read = FieldListGetModality(list.get());
        if (read == kAllDentalModalityCodes)
            sawAll = true;
        else
            EXPECT_TRUE(IsKnownModality(read, false)) << read.GetString();
    }
    EXPECT_TRUE(sawAll);
    FieldListSetModality(list.get(), "PX");
    EXPECT_EQ(FieldListGetModality(list.get()), CString("PX"));
    // Null stands for all dental modalities when that entry exists.
    FieldListSetModality(list.get(), nullptr);
    EXPECT_EQ(FieldListGetModality(list.get()), CString(kAllDentalModalityCodes));
    // Without the entry a null code leaves the selection as it was.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_queryModalityRestriction = 0; });
    // A refresh is enough for the page to take up the changed option; the list need not be built
    // again.
    FieldListRefresh(list.get(), TRUE);
    FieldListSetModality(list.get(), "IO");
    FieldListSetModality(list.get(), nullptr);
    EXPECT_EQ(FieldListGetModality(list.get()), CString("IO"));
    // An empty code is not the same as null: it selects the blank entry, where null has just left
    // IO selected.
    FieldListSetModality(list.get(), "");
    EXPECT_EQ(FieldListGetModality(list.get()), CString());
}

TEST_F(FieldPagesTest, DownloadRestrictionsShowAndRead)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_downloadRestrictionModalities.RemoveAll(); });
    Build(TRUE, 0x2000);
    auto& page = Find<CFieldPage_ModalityDownloadRestrictions>(kModalityDownloadRestrictionsPage);
    // The page spells out that nothing is restricted, but the value read is empty, so the shown
    // text never passes for a modality list.
    EXPECT_EQ(Text(page.GetText()), "<All Modalities>");
    EXPECT_EQ(FieldListGetDownloadModalities(list.get()), CString());
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_downloadRestrictionModalities.Add("IO");
        f.m_downloadRestrictionModalities.Add("PX");
    });
    Build(TRUE, 0x2000);
    // The page is looked up again because the second Build destroyed the one that page refers to.
    EXPECT_EQ(Text(Find<CFieldPage_ModalityDownloadRestrictions>(kModalityDownloadRestrictionsPage).GetText()),
              "IO; PX");
    EXPECT_EQ(FieldListGetDownloadModalities(list.get()), CString("IO; PX"));
}

// Progression files in the program folder, loaded by the program's manager.
void WriteProgression(const std::filesystem::path& folder, const char* file, const char* name)
{
    // Only the name is filled in; the other members keep their defaults.
    COSPToothProgression progression;
    progression.name = name;
    ASSERT_TRUE(progression.Write((folder / file).string().c_str()));
}

TEST_F(FieldPagesTest, CaptureChoiceKeepsAProgressionAcrossARefresh)
{
    WriteProgression(root.path() / "Bin", "FullMouth.Progression", "Full Mouth");
    // This one is loaded by the manager like the first, but must be left out of the drop-down
    // list.
    WriteProgression(root.path() / "Bin", "Sensor_Orientation_Map.Progression", "Sensor Map");
    qm::capture::CProgressionManager& progressions = qm::capture::GetProgressionManager();
    // The files must be in place before this call. The count of 2 shows that the map was loaded,
    // so its absence from the list below is the page's doing.
    progressions.Reload();
    ASSERT_EQ(progressions.GetCount(), 2);
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_worklistModalityChoice = 1;
        f.m_descriptiveModalityNames = 0;
        f.m_captureDropListContents = qm::pages::kDropDownModalities | qm::pages::kDropDownProgressions;
    });
    Build(FALSE, 0x100);
    auto& page = Find<CFieldPage_ModalityProgressionLayout>(kModalityProgressionLayoutPage);
    COCTRLPComboBox& combo = page.GetCombo();
    // Blank, eight modalities, a separator, one progression: never the map.
    ASSERT_EQ(combo.GetCount(), 11);
    EXPECT_EQ(combo.FindText(0, "Sensor Map"), -1);
    const int progression = combo.FindText(0, "Full Mouth");
    ASSERT_EQ(progression, 10);
    const int io = combo.FindText(0, "IO");
    ASSERT_GT(io, 0);

    PickComboItem(combo, progression);
    // The choice reads as a modality code even for a progression, so the code alone cannot tell
    // this entry from the plain IO one. The pending choice carries the difference.
    EXPECT_EQ(FieldListGetCaptureChoice(list.get()), CString("IO"));
    EXPECT_EQ(qm::pages::GetPendingCaptureChoice().progression, progressions.GetAt(progressions.IndexOfName("Full Mouth")));
    FieldListRefresh(list.get(), FALSE);
    EXPECT_EQ(combo.GetCurSel(), progression);  // not the IO modality, though both read "IO"
    // The refresh uses up the pending choice, so a later refresh cannot bring back an old
    // progression.
    EXPECT_TRUE(qm::pages::GetPendingCaptureChoice().IsEmpty());

    PickComboItem(combo, io);
    EXPECT_EQ(FieldListGetCaptureChoice(list.get()), CString("IO"));
    // A plain modality leaves nothing pending, as its code is enough to find the entry again after
    // the refresh.
    EXPECT_TRUE(qm::pages::GetPendingCaptureChoice().IsEmpty());
    FieldListRefresh(list.get(), FALSE);
    EXPECT_EQ(combo.GetCurSel(), io);

    FieldListSelectCaptureChoice(list.get(), "Full Mouth");
    EXPECT_EQ(combo.GetCurSel(), progression);
    // Draws the open list into a picture only when the environment names a folder; an ordinary run
    // skips this. The list is closed again because the checks go on with the same combo.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        combo.ShowDropDown(TRUE);
        SettleFields();
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&host, std::string(docs) + "/capture-choice-list.png"));
        combo.ShowDropDown(FALSE);
        SettleFields();
    }
    // An unknown name falls back to the blank entry instead of leaving the progression selected.
    FieldListSelectCaptureChoice(list.get(), "Nothing Like It");
    EXPECT_EQ(combo.GetCurSel(), 0);
    EXPECT_EQ(FieldListGetCaptureChoice(list.get()), CString());
    // The manager is shared by the whole program, so it is emptied here to keep these progressions
    // out of later tests.
    progressions.RemoveAll();
}

TEST_F(FieldPagesTest, ResponsiblePersonNameAndRole)
{
    // With a comma the family name comes first; without one the last word is the family name, so
    // "john smith" gives smith^john. The read value follows the upper case option in each case,
    // but the field itself is rewritten only when the typed text had no caret.
    struct Case {
        const char* typed;
        int upper;
        const char* read;
        const char* shown;
    } cases[] = {
        {"smith, john", 1, "SMITH^JOHN", "SMITH^JOHN"},
        {"smith^john", 1, "SMITH^JOHN", "smith^john"},  // a caret keeps what was typed
        {"john smith", 0, "smith^john", "smith^john"},
        {"  ", 1, "", ""},
    };
    for (const Case& c : cases) {
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_upperCasePatientNames = c.upper; });
        Build(FALSE, 0x1000);
        auto& page = Find<CFieldPage_ResponsiblePerson>(kResponsiblePersonPage);
        Type(page.GetNameEdit(), c.typed);
        EXPECT_EQ(std::string(FieldListGetResponsiblePerson(list.get()).GetString()), c.read) << c.typed;
        EXPECT_EQ(Text(page.GetNameEdit()), c.shown) << c.typed;
    }
    // The list of the last case is still there, and no role has been picked on it, so the role
    // starts out blank.
    auto& page = Find<CFieldPage_ResponsiblePerson>(kResponsiblePersonPage);
    CString first;
    page.GetRoleCombo().GetLBText(0, first);
    EXPECT_EQ(first, CString(""));
    // The blank entry is one of the twelve.
    EXPECT_EQ(page.GetRoleCombo().GetCount(), 12);
    EXPECT_EQ(FieldListGetResponsibleRole(list.get()), CString());
    PickComboItem(page.GetRoleCombo(), page.GetRoleCombo().FindStringExact(-1, "GUARDIAN"));
    EXPECT_EQ(FieldListGetResponsibleRole(list.get()), CString("GUARDIAN"));
}

TEST_F(FieldPagesTest, SpeciesAndBreedLists)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_discipline = 3;
        f.m_species = "";
        f.m_limitedSpeciesCodes.RemoveAll();
        // Limits the list to one species. The lookup is tested first because it returns a null
        // pointer for an unknown description.
        f.m_limitedSpeciesCodes.Add(FindSpeciesEntryByDescription("Canine") ? FindSpeciesEntryByDescription("Canine")->code : "");
    });
    Build(FALSE, 0);
    auto& page = Find<CFieldPage_SpeciesBreed>(kSpeciesBreedPage);
    ASSERT_EQ(page.GetSpeciesCombo().GetCount(), 2);  // the blank entry first, then Canine
    EXPECT_EQ(page.GetSpeciesCombo().GetEntry(0)->GetFirstText(), CString(""));
    // Breeds depend on the species, so the list stays disabled until one is picked.
    EXPECT_FALSE(page.GetBreedCombo().IsWindowEnabled());
    PickComboItem(page.GetSpeciesCombo(), 1);
    // Kept for the end of the test, where the same code serves as the configured default and as a
    // patient's species.
    const CString canine = FieldListGetSpecies(list.get());
    EXPECT_FALSE(canine.IsEmpty());
    EXPECT_TRUE(page.GetBreedCombo().IsWindowEnabled());
    EXPECT_GT(page.GetBreedCombo().GetCount(), 1);
    PickComboItem(page.GetBreedCombo(), 1);
    EXPECT_FALSE(FieldListGetBreed(list.get()).IsEmpty());
    // Both breed options off: no breeds for any species, the list disabled.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_dicomBreedCodes = 0;
        f.m_extendedBreedCodes = 0;
        f.m_limitedSpeciesCodes.RemoveAll();
    });
    Build(FALSE, 0);
    auto& all = Find<CFieldPage_SpeciesBreed>(kSpeciesBreedPage);
    // The limit is gone, so the full list shows: the blank entry and eight species.
    ASSERT_EQ(all.GetSpeciesCombo().GetCount(), 9);
    for (int i = 1; i < all.GetSpeciesCombo().GetCount(); ++i) {
        PickComboItem(all.GetSpeciesCombo(), i);
        EXPECT_FALSE(all.GetBreedCombo().IsWindowEnabled()) << i;
        // Only the blank entry is left, whichever species is picked.
        EXPECT_EQ(all.GetBreedCombo().GetCount(), 1) << i;
    }
    // The default species: on the worklist it is selected, on the query not.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_species = canine; });
    Build(FALSE, 0);
    // Checked after both Build and Refresh, since either could apply or lose the default. On a
    // query a preselected species would narrow the search without the user asking for it.
    EXPECT_EQ(FieldListGetSpecies(list.get()), canine);
    FieldListRefresh(list.get(), FALSE);
    EXPECT_EQ(FieldListGetSpecies(list.get()), canine);
    Build(TRUE, 0);
    EXPECT_EQ(FieldListGetSpecies(list.get()), CString());
    FieldListRefresh(list.get(), TRUE);
    EXPECT_EQ(FieldListGetSpecies(list.get()), CString());
    // A species given with a patient is selected on the query too; only the default is held back
    // there.
    FieldListSetPatient(list.get(), "REX", "DOG", "V1", 0, "M", canine, "");
    EXPECT_EQ(FieldListGetSpecies(list.get()), canine);
}

TEST_F(FieldPagesTest, BranchOfServiceAndTeeth)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_enableBranchOfService = 1;
        f.m_branchOfService = "";
    });
    Build(FALSE, 0);
    auto& branch = Find<CFieldPage_BranchOfService>(kBranchOfServicePage);
    ASSERT_GT(branch.GetCombo().GetCount(), 1);
    CString first;
    branch.GetCombo().GetLBText(0, first);
    // The blank entry's text is one space, not an empty string.
    EXPECT_EQ(first, CString(" "));  // the blank entry sorts first
    PickComboItem(branch.GetCombo(), 1);
    CString second;
    branch.GetCombo().GetLBText(1, second);
    EXPECT_EQ(FieldListGetBranchOfService(list.get()), second);
    // The configured default, found without regard to case.
    CString lowered = second;
    lowered.MakeLower();
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_branchOfService = lowered; });
    // Removes the branch picked above; otherwise the refresh could pass by keeping the old
    // selection instead of finding the default.
    FieldListClear(list.get(), FALSE);
    FieldListRefresh(list.get(), FALSE);
    EXPECT_EQ(FieldListGetBranchOfService(list.get()), second);

    Build(TRUE, 0x400);
    auto& teeth = Find<CFieldPage_Teeth>(kTeethPage);
    EXPECT_EQ(Text(teeth.GetText()), "<All Teeth>");
    // No selected tooth means no restriction: the page shows "<All Teeth>" while both tooth sets
    // are 0.
    const tagOSPTeethSelection none = FieldListGetTeeth(list.get());
    EXPECT_EQ(none.size, 40u);
    EXPECT_EQ(none.adultTeeth, 0u);
    EXPECT_EQ(none.deciduousTeeth, 0u);
    Build(TRUE, 0);
    // The size is filled in even when the list has no teeth page, so callers get a usable
    // structure either way.
    EXPECT_EQ(FieldListGetTeeth(list.get()).size, 40u);
}

TEST_F(FieldPagesTest, EnableRuleKeepsCriteriaAndLocksIdentity)
{
    // The discipline and the branch option add the species and branch pages, which have no bit in
    // the mask passed to Build below.
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_discipline = 2;
        f.m_enableBranchOfService = 1;
        f.m_allowServerAndDatabaseSelectionChanges = 1;
    });
    Build(FALSE, 0x1 | 0x2 | 0x20 | 0x100 | 0x1000);
    // With these arguments the pages used as search criteria stay usable, while those that say who
    // the patient is are locked.
    FieldListEnable(list.get(), FALSE, TRUE);
    EXPECT_TRUE(Find<CFieldPage_Accession>(kAccessionPage).GetEdit().IsWindowEnabled());
    EXPECT_TRUE(Find<CFieldPage_DateRange>(kDateRangePage).GetFromEdit().IsWindowEnabled());
    EXPECT_TRUE(Find<CFieldPage_StudyDesc>(kStudyDescriptionPage).GetCombo().IsWindowEnabled());
    EXPECT_TRUE(Find<CFieldPage_ModalityProgressionLayout>(kModalityProgressionLayoutPage).GetCombo().IsWindowEnabled());
    EXPECT_FALSE(Find<CFieldPage_ResponsiblePerson>(kResponsiblePersonPage).GetNameEdit().IsWindowEnabled());
    EXPECT_FALSE(Find<CFieldPage_SpeciesBreed>(kSpeciesBreedPage).GetSpeciesCombo().IsWindowEnabled());
    EXPECT_FALSE(Find<CFieldPage_BranchOfService>(kBranchOfServicePage).GetCombo().IsWindowEnabled());
    FieldListEnable(list.get(), TRUE, FALSE);
    // Here the two controls of one page part ways: the date field is locked and its button stays
    // enabled.
    EXPECT_FALSE(Find<CFieldPage_DateRange>(kDateRangePage).GetFromEdit().IsWindowEnabled());
    EXPECT_TRUE(Find<CFieldPage_DateRange>(kDateRangePage).GetFromButton().IsWindowEnabled());
    // The branch option is part of the worklist's snapshot.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_enableBranchOfService = 0; });
    // TRUE means that the list was built anew. The branch page is then gone, so no page reference
    // from before this call may be used.
    EXPECT_TRUE(FieldListRebuildIfChanged(list.get(), FALSE));
    EXPECT_EQ(FieldListFindPage(list.get(), kBranchOfServicePage), nullptr);
}

TEST_F(FieldPagesTest, AccessionFocusPutsTheAccessionPageFirst)
{
    // Focus 5 asks for the accession page. With its bit set the page moves to the front and takes
    // the focus; without it the patient ID field takes the focus instead. With focus 1 the
    // accession page exists but does not come first.
    struct Case {
        int64_t fields;
        int focus;
        bool accessionFirst;
        UINT focused;
    } cases[] = {
        {0x1, 5, true, CFieldPage_Accession::IDC_EDIT},
        {0x0, 5, false, CFieldPage_PatientDemographics::IDC_PATIENT_ID},
        {0x1, 1, false, CFieldPage_PatientDemographics::IDC_LAST_NAME},
    };
    for (const Case& c : cases) {
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_worklistDefaultFocus = c.focus; });
        Build(FALSE, c.fields);
        std::vector<COCTRLPScrollableOptionsDialog*> all;
        list->GetAllPages(all);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front()->templateId == static_cast<int>(kAccessionPage), c.accessionFirst) << c.focus;
        // Presence depends on the mask bit alone, and the focus setting changes only the order.
        EXPECT_EQ(FieldListFindPage(list.get(), kAccessionPage) != nullptr, (c.fields & 0x1) != 0);
        host.GetWidget()->activateWindow();
        FieldListSetFocusOrder(list.get(), FALSE);
        // Window activation arrives through the event loop, so the focus is waited for, up to
        // three seconds, rather than read at once.
        RunUntil([&] { return CWnd::GetFocus() != nullptr; }, 3000);
        CWnd* focused = CWnd::GetFocus();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(static_cast<UINT>(focused->GetDlgCtrlID()), c.focused) << c.focus;
    }
}

TEST_F(FieldPagesTest, TheAutoMatchPopUpKeepsItsSizeAcrossARestart)
{
    // Starts without a stored rectangle, so the one found on disk later can only come from this
    // run.
    theConfiguration.m_demographicsQueryPageRect = RECT{};
    Build(TRUE, 0);
    CAutoMatchDlg* popup = Find<CFieldPage_PatientDemographics>(kPatientDemographicsPage).GetPopup();
    ASSERT_NE(popup, nullptr);
    popup->MoveWindow(40, 50, 420, 260);
    CRect left;
    popup->GetWindowRect(left);
    // Leaving the page keeps the rectangle; the program writes its configuration when it ends.
    FieldListDeactivate(list.get());
    ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());
    // Compared with the file's content, because the value in memory would match even if nothing
    // had been written.
    EXPECT_EQ(CRect(qm::test::ComputerConfigurationOnDisk()->m_demographicsQueryPageRect), left);

    // The next start's page, on its host page's activation, gives its pop-up
    // that size at the pop-up's own corner.
    // (The list goes first: its page keeps its pop-up's rectangle as it goes.)
    list.reset();
    // Wiped in memory, so the size that the new pop-up gets must have come back from the file.
    theConfiguration.m_demographicsQueryPageRect = RECT{};
    qm::test::ReadComputerConfigurationAgain();
    Build(TRUE, 0);
    FieldListRefresh(list.get(), TRUE);
    popup = Find<CFieldPage_PatientDemographics>(kPatientDemographicsPage).GetPopup();
    ASSERT_NE(popup, nullptr);
    CRect reopened;
    popup->GetWindowRect(reopened);
    // Only the size is compared, as the pop-up keeps its own corner.
    EXPECT_EQ(reopened.Size(), left.Size());

    // A size larger than every screen is shrunk onto the work area.
    const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
    // The same order as above: a page going away after the next line would overwrite the oversized
    // rectangle with its own.
    list.reset();
    // Too large in both directions. On an 800 x 600 work area this asks for 1700 x 1300, and the
    // pop-up must end up covering exactly 800 x 600 from the area's corner.
    theConfiguration.m_demographicsQueryPageRect = RECT{0, 0, g.width() + 900, g.height() + 700};
    Build(TRUE, 0);
    FieldListRefresh(list.get(), TRUE);
    popup = Find<CFieldPage_PatientDemographics>(kPatientDemographicsPage).GetPopup();
    ASSERT_NE(popup, nullptr);
    popup->GetWindowRect(reopened);
    EXPECT_EQ(reopened, CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height()));
}

}  // namespace
}  // namespace qm::test
