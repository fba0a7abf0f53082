// The recently used patients over a temporary data root: the list's rules,
// the file as another reader sees it, a second process sharing the global
// file, and the pop-up menu answered by the menu hook.
#include "databases/patient_mru_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "platform/known_folders.h"
#include "platform/ole_date_time.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_application.h"
#include "utility/id_masker.h"

namespace {

class PatientMRU : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::SetDataRootOverride(root.path().string());
        theConfiguration.ReadComputerConfiguration("/nonexistent/Configuration.CFG", FALSE);
        theConfiguration.m_recentPatientScope = 1;
    }
    void TearDown() override
    {
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        qm::platform::SetDataRootOverride(std::string());
        theConfiguration.m_recentPatientScope = 2;
        theConfiguration.m_supplementalDatabaseFolder.Empty();
    }
    std::string GlobalFile() const { return (root.path() / "Configs" / "GlobalPatientMRU.DAT").string(); }
    static void AddNumbered(CPatientMRUList& list, int i, BOOL doNotSave = FALSE)
    {
        const std::string id = "ID" + std::to_string(i);
        const std::string name = "PATIENT^" + std::to_string(i);
        list.Add(id.c_str(), name.c_str(), 0, "", "F", "", "", doNotSave);
    }
    // Lets the next write get a different file time than the last one.
    static void NextTick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

    qm::test::TempFolder root{"mru-root"};
};

TEST_F(PatientMRU, AddKeepsOneEntryPerPatientAtTheTop)
{
    CPatientMRUList list;
    const DATE born = COleDateTime(1970, 5, 6, 0, 0, 0);
    list.Add("A1", "SMITH^JOHN", born, "OLD-1", "M", "", "", FALSE);
    list.Add("B2", "JONES^ANN", 0, "", "F", "CANINE", "BEAGLE", FALSE);
    list.Add("a1", "smith^john", born, "NEW-1", "m", "", "", FALSE);  // other IDs differ: replaced
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetAt(0).patientId, "a1");
    EXPECT_STREQ(list.GetAt(0).otherPatientIds, "NEW-1");
    EXPECT_STREQ(list.GetAt(1).breed, "BEAGLE");

    struct Case {
        const char *id, *name;
        DATE born;
        const char *sex, *species;
        int found;
    } cases[] = {
        {"A1", "SMITH^JOHN", 0, "M", "", 0},  // no date given: any date
        {"A1", "SMITH^JOHN", born, "M", "", 0},
        {"A1", "SMITH^JOHN", born + 1, "M", "", -1},
        {"A1", "SMITH^JOHN", 0, "F", "", -1},
        {"B2", "JONES^ANN", 0, "F", "canine", 1},
        {"B2", "JONES^ANN", 0, "F", "", -1},
        {"B", "JONES^ANN", 0, "F", "CANINE", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.Find(c.id, c.name, c.born, c.sex, c.species), c.found) << c.id << " " << c.sex;

    list.Remove("B2", "JONES^ANN", 0, "F", "CANINE", FALSE);
    list.Remove("ZZ", "NOBODY", 0, "", "", FALSE);
    ASSERT_EQ(list.GetCount(), 1);

    // Fields are cut to their size, terminator included.
    const std::string longId(100, 'x');
    list.Add(longId.c_str(), "N", 0, std::string(80, 'o').c_str(), "SEXTOOLONGFORSIXTEEN", "", "", TRUE);
    EXPECT_EQ(std::strlen(list.GetAt(0).patientId), 63u);
    EXPECT_EQ(std::strlen(list.GetAt(0).otherPatientIds), 63u);
    EXPECT_STREQ(list.GetAt(0).sex, "SEXTOOLONGFORSI");
}

TEST_F(PatientMRU, TheFiftyFirstPatientPushesTheOldestOutOfTheFile)
{
    QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
    CPatientMRUList list;
    for (int i = 1; i <= 51; ++i)
        AddNumbered(list, i, i < 51);
    ASSERT_EQ(list.GetCount(), 50);
    EXPECT_STREQ(list.GetAt(0).patientId, "ID51");
    EXPECT_STREQ(list.GetAt(49).patientId, "ID2");

    // Sized blocks: a little-endian count of 536 and the record's bytes.
    const std::string script =
        "import struct,sys\n"
        "d=open(sys.argv[1],'rb').read()\n"
        "ids=[]\n"
        "while d:\n"
        "  n,=struct.unpack_from('<I',d); e=d[4:4+n]; d=d[4+n:]\n"
        "  assert n==536 and e[280:]==bytes(256)\n"
        "  ids.append(e[0:64].split(b'\\0')[0].decode()+'/'+e[200:216].split(b'\\0')[0].decode())\n"
        "print(len(ids),ids[0],ids[-1])\n";
    const std::string output =
        qm::test::RunCommand("python3 -c \"$(cat <<'EOF'\n" + script + "EOF\n)\" " + GlobalFile() + " 2>&1");
    EXPECT_EQ(output, "50 ID51/F ID2/F\n");

    CPatientMRUList reader;
    ASSERT_TRUE(reader.Refresh());
    ASSERT_EQ(reader.GetCount(), 50);
    EXPECT_STREQ(reader.GetAt(0).patientName, "PATIENT^51");
}

TEST_F(PatientMRU, TwoProcessesShareTheGlobalFile)
{
    CPatientMRUList list;
    list.Add("HERE-1", "LOCAL^ONE", 0, "", "M", "", "", FALSE);
    NextTick();
    int status = -1;
    qm::test::RunCommand(std::string(DATABASES_TEST_CHILD) + " mru-add " + root.path().string() +
                             " 1 THERE-2 REMOTE^TWO 2>&1",
                         &status);
    ASSERT_EQ(status, 0);

    // The other process read our entry before adding its own; we see both.
    EXPECT_EQ(list.Find("THERE-2", "REMOTE^TWO", 0, "M", ""), -1);  // not yet refreshed
    ASSERT_TRUE(list.Refresh());
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list.GetAt(0).patientId, "THERE-2");
    EXPECT_STREQ(list.GetAt(1).patientId, "HERE-1");

    NextTick();
    list.Add("HERE-3", "LOCAL^THREE", 0, "", "M", "", "", FALSE);
    NextTick();
    qm::test::RunCommand(std::string(DATABASES_TEST_CHILD) + " mru-add " + root.path().string() +
                             " 1 HERE-1 LOCAL^ONE 2>&1",
                         &status);
    ASSERT_EQ(status, 0);
    list.Remove("NOBODY", "", 0, "", "", TRUE);  // any operation brings the list up to date
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetAt(0).patientId, "HERE-1");
    EXPECT_STREQ(list.GetAt(1).patientId, "HERE-3");
    EXPECT_STREQ(list.GetAt(2).patientId, "THERE-2");
}

TEST_F(PatientMRU, ScopesChooseTheFileAndAnUnknownScopeHasNone)
{
    const CString configs = (root.path() / "Configs").string().c_str();
    CPatientMRUList list;
    theConfiguration.m_recentPatientScope = 0;
    EXPECT_EQ(list.GetFilePath(),
              configs + "/" + theConfiguration.GetConfigurationName() + "_PatientMRU.DAT");
    theConfiguration.m_recentPatientScope = 2;
    qm::test::TempFolder shared{"mru-shared"};
    // The supplemental folder is used with its path variable expanded.
    theConfiguration.m_supplementalDatabaseFolder = ("%Temp%/" + shared.path().filename().string()).c_str();
    const std::filesystem::path file = list.GetFilePath().GetString();
    EXPECT_EQ(file.filename(), "SharedPatientMRU.DAT");
    AddNumbered(list, 1);
    EXPECT_TRUE(std::filesystem::exists(shared.path() / "SharedPatientMRU.DAT")) << file;

    for (int scope : {-1, 3, 209}) {
        theConfiguration.m_recentPatientScope = scope;
        CPatientMRUList none;
        EXPECT_TRUE(none.GetFilePath().IsEmpty());
        EXPECT_FALSE(none.Load());
        AddNumbered(none, 2);
        EXPECT_EQ(none.GetCount(), 1);  // kept in memory only
        EXPECT_FALSE(none.Save());
    }
}

TEST_F(PatientMRU, SavingReplacesTheFileWholeAndAFailedSaveLeavesIt)
{
    CPatientMRUList list;
    AddNumbered(list, 1);
    const std::vector<unsigned char> before = qm::test::ReadBytes(GlobalFile());
    ASSERT_EQ(before.size(), 540u);

    // A reader that opened the file before a save still reads the whole
    // earlier list: the file is replaced, not rewritten in place.
    std::ifstream reader(GlobalFile(), std::ios::binary);
    AddNumbered(list, 2);
    std::vector<unsigned char> seen(std::istreambuf_iterator<char>(reader), {});
    EXPECT_EQ(seen, before);
    EXPECT_EQ(qm::test::ReadBytes(GlobalFile()).size(), 1080u);
    EXPECT_FALSE(std::filesystem::exists(GlobalFile() + "TEMP"));

    const std::vector<unsigned char> saved = qm::test::ReadBytes(GlobalFile());
    theConfiguration.m_recentPatientScope = 2;
    theConfiguration.m_supplementalDatabaseFolder = (root.path() / "missing" / "folder").string().c_str();
    AddNumbered(list, 3);
    EXPECT_FALSE(list.Save());
    EXPECT_EQ(qm::test::ReadBytes(GlobalFile()), saved);
}

TEST_F(PatientMRU, ShortBlocksAreZeroFilledAndLongOnesCut)
{
    std::vector<unsigned char> bytes;
    auto block = [&bytes](const std::string& id, uint32_t size, unsigned char fill) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(size >> (8 * i)));
        std::vector<unsigned char> body(size, fill);
        std::memcpy(body.data(), id.c_str(), id.size() + 1);
        bytes.insert(bytes.end(), body.begin(), body.end());
    };
    std::filesystem::create_directories(root.path() / "Configs");
    block("SHORT", 100, 0);
    block("LONG", 700, 'L');  // every text field runs to its end unterminated
    block("LAST", 536, 0);
    bytes.push_back(7);  // a torn count at the end reads as the end
    qm::test::WriteBytes(GlobalFile(), bytes);

    CPatientMRUList list;
    ASSERT_TRUE(list.Load());
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetAt(0).patientId, "SHORT");
    EXPECT_EQ(list.GetAt(0).birthDate, 0.0);
    EXPECT_STREQ(list.GetAt(1).patientId, "LONG");
    EXPECT_EQ(std::strlen(list.GetAt(1).breed), 31u);
    EXPECT_STREQ(list.GetAt(2).patientId, "LAST");
}

TEST_F(PatientMRU, MenuOffersThePatientsAndGivesTheChosenOne)
{
    qm::platform::ui::EnsureApplication();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CPatientMRUList list;
    CString id, name, others, sex, species, breed;
    DATE born = -1;
    std::vector<std::string> items;
    UINT answer = 1;
    qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) {
        items.clear();
        for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
            CString text;
            menu.GetMenuString(i, text, MF_BYPOSITION);
            items.push_back(text.GetString());
        }
        return answer;
    });
    EXPECT_FALSE(list.ShowMenu(CPoint(10, 10), &owner, id, name, born, others, sex, species, breed));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], "<There are currently no recently used patients>");
    EXPECT_TRUE(id.IsEmpty());

    // Off for this test only: the masker is the program's one, which later
    // tests of the same program find as they expect it.
    struct MaskerState {
        const BOOL was = OSPGetIDMasker().IsEnabled();
        ~MaskerState() { OSPGetIDMasker().SetEnabled(was); }
    } maskerState;
    OSPGetIDMasker().SetEnabled(FALSE);
    const DATE date = COleDateTime(2001, 2, 3, 0, 0, 0);
    list.Add("P1", "ONE^A", date, "", "F", "FELINE", "SIAMESE", TRUE);
    list.Add("P2", "TWO^B", 0, "0123456789012345678901234", "", "", "", TRUE);
    list.Add("P3", "THREE^C", 0, "SHORT", "M", "", "", TRUE);
    answer = 3;
    ASSERT_TRUE(list.ShowMenu(CPoint(10, 10), &owner, id, name, born, others, sex, species, breed));
    const std::vector<std::string> expected = {"THREE^C (P3)(SHORT)\tM", "TWO^B (P2)(012345678901234567890123...)",
                                               "ONE^A (P1)\t2001/02/03; F"};
    EXPECT_EQ(items, expected);
    EXPECT_EQ(id, CString("P1"));
    EXPECT_EQ(name, CString("ONE^A"));
    EXPECT_DOUBLE_EQ(born, date);
    EXPECT_EQ(species, CString("FELINE"));
    EXPECT_EQ(breed, CString("SIAMESE"));

    answer = 0;  // dismissed
    id.Empty();
    EXPECT_FALSE(list.ShowMenu(CPoint(10, 10), &owner, id, name, born, others, sex, species, breed));
    EXPECT_TRUE(id.IsEmpty());
}

}  // namespace
