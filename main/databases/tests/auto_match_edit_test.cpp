// The matching edits and their shared pop-up, driven by real typing, keys
// and clicks, offscreen, over a patient database of 100,000 patients: the
// pop-up after the character count and the pause, ID prefix and name
// substring lines, Enter, Escape, the arrows and focus loss, messages 1061
// and 1063 seen by a recording page, the species columns, and the titles
// of a pop-up shared by two edits. QM_DATABASES_DOC_DIR=docs writes
// docs/auto-match-popup.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/auto_match_dlg.h"
#include "databases/auto_match_edit.h"
#include "databases/auto_match_results.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/patient_codes.h"
#include "platform/process.h"
#include "platform/ui/edit.h"
#include "platform/ui/ui_application.h"
#include "testsupport/build_cache.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"

namespace {

constexpr int kPatients = 100000;

// The generated patients: IDs "P100000" up, names of a few families; every
// 40th family is SMITH, so "smi" finds 2,500 of them, plus the few below.
std::string GeneratedName(int i)
{
    static const char* const families[] = {"JONES", "BROWN", "TAYLOR", "WILSON", "DAVIES", "EVANS", "THOMAS", "WHITE"};
    static const char* const givens[] = {"JOHN", "MARY", "ANNA", "PETER", "LUCY", "MARK", "EMMA", "PAUL", "ROSE"};
    const std::string family = i % 40 == 0 ? "SMITH" : families[i % 8];
    return family + std::to_string(i % 997) + "^" + givens[i % 9];
}

struct Special {
    const char *id, *name, *sex, *species, *breed;
    double birth;
};
// Cases the issue names: "12" is a prefix of 123 and 12-9, not of 412; the
// name column shows family^given; a lower-case "smi" inside a name.
const Special kSpecials[] = {
    {"123", "Family^Given", "F", "L-80400", "AEQU-1", 36526.0},  // 2000-01-01
    {"12-9", "Blacksmith^Ann", "M", "", "", 0},
    {"412", "Smiley^Sam", "O", "", "", 0},
};

// The field page that owns the edits, a child dialog as the query and
// worklist pages are (it keeps Enter and Esc from its host): records what
// reaches it.
class RecordingPage : public CDialog {
public:
    RecordingPage() { SetTemplateStyle(WS_CHILD | WS_VISIBLE); }
    struct Seen {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string chosenId;  // for 1061: the entry's ID read while the message is handled
    };
    CAutoMatchResults* results = nullptr;
    std::vector<Seen> seen;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (message == WM_AUTOMATCH_CHOSEN || message == WM_AUTOMATCH_ENTER) {
            std::string id;
            if (message == WM_AUTOMATCH_CHOSEN && results) {
                const _AutoMatchPatientEntry* entry = results->GetEntry(static_cast<DWORD>(lParam));
                id = entry ? entry->patientId : "<none>";
            }
            seen.push_back({message, wParam, lParam, id});
            *result = 0;
            return TRUE;
        }
        return CDialog::OnWndMsg(message, wParam, lParam, result);
    }
};

class AutoMatchEditTest : public ::testing::Test {
protected:
    // The 100,000 patients are added once for this build of the program and
    // copied for each process: added one by one, as the database takes
    // them, they cost about 6 s, and every case is a process of its own.
    static void SetUpTestSuite()
    {
        qm::platform::ui::EnsureApplication();
        theConfiguration.m_databaseAccessScheme = 0;
        folder = new qm::test::DatabaseFolder;
        const std::string file = folder->File(CKRMDatabasePatients::kFileName);
        const std::filesystem::path made = qm::test::FolderMadeOncePerBuild(
            "auto-match-patients", [](const std::filesystem::path& into) {
                // Filled in a scratch folder in memory, as the cases' own: the
                // database syncs its file after every add.
                qm::test::DatabaseFolder scratch;
                CKRMDatabasePatients filling;
                const bool added = AddPatients(filling, scratch.File(CKRMDatabasePatients::kFileName));
                filling.Close();
                for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
                    std::filesystem::copy_file(entry.path(), into / entry.path().filename());
                return added;
            });
        patients = new CKRMDatabasePatients;
        if (made.empty()) {
            ASSERT_TRUE(AddPatients(*patients, file));
        } else {
            for (const auto& entry : std::filesystem::directory_iterator(made))
                std::filesystem::copy_file(entry.path(), folder->Path() / entry.path().filename());
            ASSERT_TRUE(patients->OpenPath(file.c_str()));
        }
        // The breed names the program reads from its numbered breeds file.
        {
            std::ofstream breeds(folder->File("NumberedBreeds.txt"));
            breeds << "ACAN-1\tAbruzzenhund dog breed\nAEQU-1\tComtois horse breed\n";
        }
        ASSERT_EQ(LoadNumberedBreeds(folder->File("NumberedBreeds.txt").c_str()), 2);
    }
    // Opens the database at `file` and adds the generated and the special
    // patients; false, with the failure reported, when one is refused.
    static bool AddPatients(CKRMDatabasePatients& into, const std::string& file)
    {
        if (!into.OpenPath(file.c_str())) {
            ADD_FAILURE() << "cannot open " << file;
            return false;
        }
        for (int i = 0; i < kPatients - 3; ++i) {
            _KRMPatientEntry entry{};
            KRMSetFieldText(entry.patientId, ("P" + std::to_string(100000 + i)).c_str());
            KRMSetFieldText(entry.patientName, GeneratedName(i).c_str());
            KRMSetFieldText(entry.sex, i % 2 ? "M" : "F");
            entry.birthDate = 20000 + i % 20000;
            if (!into.AddPatient(&entry)) {
                ADD_FAILURE() << "patient " << i << " refused";
                return false;
            }
        }
        for (const Special& s : kSpecials) {
            _KRMPatientEntry entry{};
            KRMSetFieldText(entry.patientId, s.id);
            KRMSetFieldText(entry.patientName, s.name);
            KRMSetFieldText(entry.sex, s.sex);
            KRMSetFieldText(entry.speciesDescription, s.species);
            KRMSetFieldText(entry.breedDescription, s.breed);
            entry.birthDate = s.birth;
            if (!into.AddPatient(&entry)) {
                ADD_FAILURE() << "patient " << s.id << " refused";
                return false;
            }
        }
        return true;
    }
    static void TearDownTestSuite()
    {
        patients->Close();
        delete patients;
        delete folder;
        theConfiguration.m_databaseAccessScheme = 1;
    }

    void SetUp() override
    {
        theConfiguration.m_autoMatchCharacterCount = 3;
        theConfiguration.m_autoMatchArrowKeys = 1;
        theConfiguration.m_discipline = 1;
        theConfiguration.m_queryAutoMatchIds = 1;
        theConfiguration.m_queryAutoMatchLastNames = 1;
        theConfiguration.m_autoMatchPopupSize = {600, 300};
        results = std::make_unique<CAutoMatchResults>(patients);
        page.results = results.get();
        ASSERT_TRUE(host.CreateEx(0, "", "Patient", WS_POPUP | WS_VISIBLE, CRect(100, 100, 700, 300), nullptr, 0));
        ASSERT_TRUE(page.Create(0, &host));
        page.SetWindowPos(nullptr, 0, 0, 600, 200, SWP_NOZORDER);
        ASSERT_TRUE(idEdit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 10, 200, 34), &page, 1001));
        ASSERT_TRUE(nameEdit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 50, 200, 74), &page, 1002));
        ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(10, 90, 200, 114), &page, 1003));
        popup = std::make_unique<CAutoMatchDlg>(&page);
        ASSERT_TRUE(popup->CreatePopup());
        ASSERT_FALSE(popup->IsWindowVisible());
        idEdit.SetAutoMatch(CAutoMatchEdit::kQueryId, &page, popup.get(), results.get());
        nameEdit.SetAutoMatch(CAutoMatchEdit::kQueryLastName, &page, popup.get(), results.get());
        host.GetWidget()->activateWindow();
        ASSERT_TRUE(qm::test::RunUntil([&] { return host.GetWidget()->isActiveWindow(); }, 5000));
    }
    void TearDown() override
    {
        idEdit.DestroyWindow();
        nameEdit.DestroyWindow();
        popup->DestroyWindow();
        page.DestroyWindow();
        host.DestroyWindow();
    }

    void Type(CAutoMatchEdit& edit, const std::string& text)
    {
        edit.SetFocus();
        qm::test::TypeText(edit.GetWidget(), text);
    }
    // Shown, and the page active again: the offscreen window system activates
    // every window that shows, and the edit's timer takes the activation back.
    bool WaitShown()
    {
        return qm::test::RunUntil(
            [&] { return popup->IsWindowVisible() && CWnd::GetActiveWindow() == &host; }, 5000);
    }
    // Lets timers and posted messages run for a while.
    static void Pump(int ms) { qm::test::RunUntil([] { return false; }, ms); }
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> texts;
        CListCtrl& list = popup->GetList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            texts.push_back(list.GetItemText(i, column).GetString());
        return texts;
    }
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        CListCtrl& list = popup->GetList();
        for (int c = 0; c < list.GetColumnCount(); ++c) {
            char text[64] = {};
            LVCOLUMN column{};
            column.mask = LVCF_TEXT;
            column.pszText = text;
            column.cchTextMax = sizeof(text);
            list.GetColumn(c, &column);
            titles.push_back(text);
        }
        return titles;
    }
    int Selected() { return popup->GetList().GetNextItem(-1, LVNI_SELECTED); }

    static qm::test::DatabaseFolder* folder;
    static CKRMDatabasePatients* patients;
    std::unique_ptr<CAutoMatchResults> results;
    CWnd host;
    RecordingPage page;
    CAutoMatchEdit idEdit, nameEdit;
    CEdit other;
    std::unique_ptr<CAutoMatchDlg> popup;
};

qm::test::DatabaseFolder* AutoMatchEditTest::folder = nullptr;
CKRMDatabasePatients* AutoMatchEditTest::patients = nullptr;

TEST_F(AutoMatchEditTest, ThePopupOpensAfterTheCharacterCountAndThePause)
{
    Type(nameEdit, "sm");
    Pump(400);
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_FALSE(nameEdit.columnsBuilt);

    QElapsedTimer clock;
    clock.start();
    Type(nameEdit, "i");
    ASSERT_TRUE(WaitShown());
    EXPECT_GE(clock.elapsed(), 240);
    // Every name holding "smi" in any case, sorted by the name column.
    int expected = 2;  // Blacksmith and Smiley
    for (int i = 0; i < kPatients - 3; ++i)
        expected += GeneratedName(i).find("SMI") != std::string::npos ? 1 : 0;
    ASSERT_EQ(popup->GetList().GetItemCount(), expected);
    const std::vector<std::string> names = Column(0);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return CString(a.c_str()).CompareNoCase(b.c_str()) < 0;
    }));
    EXPECT_EQ(names.front(), "Blacksmith^Ann");
    EXPECT_EQ(names.back().rfind("SMITH", 0), 0u) << names.back();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Smiley^Sam"), 1);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Name", "ID", "DOB", "Gender", "Other IDs"}));
    // The pop-up lies one pixel under the edit, at its left edge, and never took the focus.
    CRect edit, shown;
    nameEdit.GetWindowRect(edit);
    popup->GetWindowRect(shown);
    EXPECT_EQ(shown.left, edit.left);
    EXPECT_EQ(shown.top, edit.bottom + 1);
    EXPECT_EQ(shown.Size(), CSize(600, 300));
    EXPECT_EQ(CWnd::GetFocus(), &nameEdit);
    EXPECT_TRUE(popup->GetExStyle() & WS_EX_TOOLWINDOW);
    if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(popup.get(), std::string(docs) + "/auto-match-popup.png"));
    }

    // A further letter narrows the lines at once; no match closes the pop-up.
    Type(nameEdit, "l");
    EXPECT_EQ(Column(0), std::vector<std::string>{"Smiley^Sam"});
    Type(nameEdit, "x");
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_FALSE(nameEdit.GetTimer().IsRunning());
    EXPECT_EQ(results->GetCount(), 0u);
}

TEST_F(AutoMatchEditTest, AnIdFieldMatchesByPrefixAndFamilyNameComesFirst)
{
    theConfiguration.m_autoMatchCharacterCount = 2;
    theConfiguration.m_discipline = 3;
    Type(idEdit, "12");
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(Column(0), (std::vector<std::string>{"12-9", "123"}));
    EXPECT_EQ(Column(1), (std::vector<std::string>{"Blacksmith^Ann", "Family^Given"}));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"ID", "Name", "DOB", "Gender", "Other IDs", "Species", "Breed"}));
    EXPECT_EQ(Column(2), (std::vector<std::string>{"", "2000/01/01"}));
    EXPECT_EQ(Column(5)[1], std::string(GetSpeciesGroupName("L-80400").GetString()));
    EXPECT_EQ(Column(5)[1], "Equine");
    EXPECT_EQ(Column(6)[1], "Comtois");
}

TEST_F(AutoMatchEditTest, EnterChoosesTheSelectedLineOrTellsThePage)
{
    theConfiguration.m_autoMatchCharacterCount = 2;
    Type(idEdit, "12");
    ASSERT_TRUE(WaitShown());
    // Down selects the first line, then the next; Up goes back, never above the first.
    qm::test::PressKey(idEdit, VK_DOWN);
    EXPECT_EQ(Selected(), 0);
    qm::test::PressKey(idEdit, VK_DOWN);
    EXPECT_EQ(Selected(), 1);
    qm::test::PressKey(idEdit, VK_DOWN);
    EXPECT_EQ(Selected(), 1);
    qm::test::PressKey(idEdit, VK_UP);
    qm::test::PressKey(idEdit, VK_UP);
    EXPECT_EQ(Selected(), 0);
    qm::test::PressKey(idEdit, VK_DOWN);
    qm::test::PressKey(idEdit, VK_RETURN);
    Pump(50);
    ASSERT_EQ(page.seen.size(), 1u);
    EXPECT_EQ(page.seen[0].message, WM_AUTOMATCH_CHOSEN);
    EXPECT_EQ(page.seen[0].wParam, reinterpret_cast<WPARAM>(popup.get()));
    EXPECT_EQ(page.seen[0].chosenId, "123");
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_EQ(results->GetCount(), 0u);

    // Enter with nothing shown posts 1063 with the edit.
    qm::test::PressKey(idEdit, VK_RETURN);
    EXPECT_EQ(page.seen.size(), 1u);  // posted, not sent
    Pump(50);
    ASSERT_EQ(page.seen.size(), 2u);
    EXPECT_EQ(page.seen[1].message, WM_AUTOMATCH_ENTER);
    EXPECT_EQ(page.seen[1].lParam, reinterpret_cast<LPARAM>(&idEdit));
}

TEST_F(AutoMatchEditTest, EscapeArrowsAndFocusLossCloseOrOpenThePopup)
{
    Type(idEdit, "412");
    ASSERT_TRUE(WaitShown());
    qm::test::PressKey(idEdit, VK_ESCAPE);
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_FALSE(idEdit.GetTimer().IsRunning());
    Pump(400);
    EXPECT_FALSE(popup->IsWindowVisible());

    // Down opens the hidden pop-up when the setting allows it.
    theConfiguration.m_autoMatchArrowKeys = 0;
    qm::test::PressKey(idEdit, VK_DOWN);
    Pump(400);
    EXPECT_FALSE(popup->IsWindowVisible());
    theConfiguration.m_autoMatchArrowKeys = 1;
    qm::test::PressKey(idEdit, VK_DOWN);
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(Column(0), std::vector<std::string>{"412"});

    // The focus moving to another field closes it.
    other.SetFocus();
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_EQ(results->GetCount(), 0u);
    Pump(400);
    EXPECT_FALSE(popup->IsWindowVisible());
    EXPECT_TRUE(page.seen.empty());
}

TEST_F(AutoMatchEditTest, AClickedLineIsChosenAndThePopupStaysClosed)
{
    Type(idEdit, "412");
    ASSERT_TRUE(WaitShown());
    QTreeWidget* tree = qobject_cast<QTreeWidget*>(popup->GetList().GetWidget());
    ASSERT_NE(tree, nullptr);
    const QPoint row = tree->visualItemRect(tree->topLevelItem(0)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(row), tree->viewport()->mapToGlobal(QPointF(row)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    ASSERT_EQ(page.seen.size(), 1u);
    EXPECT_EQ(page.seen[0].message, WM_AUTOMATCH_CHOSEN);
    EXPECT_EQ(page.seen[0].chosenId, "412");
    EXPECT_FALSE(popup->IsWindowVisible());
    // The edit's timer went with it: the pop-up does not come back.
    EXPECT_FALSE(idEdit.GetTimer().IsRunning());
    Pump(400);
    EXPECT_FALSE(popup->IsWindowVisible());
}

TEST_F(AutoMatchEditTest, TheSharedPopupShowsTheTitlesOfTheEditThatFillsIt)
{
    theConfiguration.m_autoMatchCharacterCount = 2;
    Type(idEdit, "12");
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(Titles()[0], "ID");
    Type(nameEdit, "blacksmith");  // the focus moved: the ID edit closed it
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(Titles()[0], "Name");
    EXPECT_EQ(Column(0), std::vector<std::string>{"Blacksmith^Ann"});
    idEdit.SetFocus();
    EXPECT_FALSE(popup->IsWindowVisible());
    idEdit.SetSel(0, -1);
    idEdit.ReplaceSel("123");
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(Titles()[0], "ID");
    EXPECT_EQ(Column(0), std::vector<std::string>{"123"});
    EXPECT_EQ(Column(1), std::vector<std::string>{"Family^Given"});
}

TEST_F(AutoMatchEditTest, ADisabledFieldOrAnInactiveEditOffersNothing)
{
    theConfiguration.m_queryAutoMatchLastNames = 0;
    Type(nameEdit, "smith");
    Pump(400);
    EXPECT_FALSE(popup->IsWindowVisible());
    theConfiguration.m_queryAutoMatchLastNames = 1;
    nameEdit.active = FALSE;
    Type(nameEdit, "1");
    Pump(400);
    EXPECT_FALSE(popup->IsWindowVisible());
    nameEdit.active = TRUE;
    Type(nameEdit, "2");
    ASSERT_TRUE(WaitShown());
}

TEST_F(AutoMatchEditTest, ThePopupKeepsItsSizeAndItsFirstSizeAsTheLeast)
{
    Type(idEdit, "412");
    ASSERT_TRUE(WaitShown());
    const CSize least = popup->GetInitialSize();
    ASSERT_GT(least.cx, 0);
    // Dragged smaller than at first: the edge being dragged gives way.
    struct Case {
        UINT side;
        CRect expected;
    };
    const CRect start(300, 300, 310, 305);
    const Case cases[] = {
        {WMSZ_LEFT, CRect(310 - least.cx, 305 - least.cy, 310, 305)},
        {WMSZ_TOPLEFT, CRect(310 - least.cx, 305 - least.cy, 310, 305)},
        {WMSZ_BOTTOMLEFT, CRect(310 - least.cx, 300, 310, 300 + least.cy)},
        {WMSZ_RIGHT, CRect(300, 305 - least.cy, 300 + least.cx, 305)},
        {WMSZ_BOTTOMRIGHT, CRect(300, 300, 300 + least.cx, 300 + least.cy)},
        {WMSZ_BOTTOM, CRect(300, 300, 300 + least.cx, 300 + least.cy)},
        {WMSZ_TOP, CRect(300, 305 - least.cy, 300 + least.cx, 305)},
    };
    for (const Case& c : cases) {
        CRect rect = start;
        popup->SendMessage(WM_SIZING, c.side, reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect)));
        EXPECT_EQ(rect, c.expected) << c.side;
    }
    // A size the operator gave it is remembered when it closes.
    popup->SetWindowPos(nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect client, list;
    popup->GetClientRect(client);
    popup->GetList().GetWindowRect(list);
    EXPECT_EQ(list.Size(), client.Size());
    qm::test::PressKey(idEdit, VK_ESCAPE);
    EXPECT_EQ(theConfiguration.m_autoMatchPopupSize[0], 420);
    EXPECT_EQ(theConfiguration.m_autoMatchPopupSize[1], 260);
    // Escape while nothing shows leaves the remembered size alone.
    qm::test::PressKey(idEdit, VK_ESCAPE);
    EXPECT_EQ(theConfiguration.m_autoMatchPopupSize[0], 420);
}

// The pop-up of an edit on a desktop of the screens the JSON list gives,
// opened by typing in this program run again there: its window rectangle
// with the window of the edit at the place and the remembered size.
std::string PopupOnScreens(const std::string& screens, CPoint host, CSize remembered)
{
    qm::test::TempFolder folder{"qm-auto-match-screens"};
    const std::filesystem::path config = folder.path() / "screens.json";
    const std::filesystem::path placed = folder.path() / "placed.txt";
    std::ofstream(config) << "{ \"screens\": [" << screens << "] }\n";
    qm::test::SavedEnvironment saved{"QT_QPA_PLATFORM", "QM_HOST_AND_SIZE", "QM_PLACED_FILE"};
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
    std::ostringstream place;
    place << host.x << " " << host.y << " " << remembered.cx << " " << remembered.cy;
    setenv("QM_HOST_AND_SIZE", place.str().c_str(), 1);
    setenv("QM_PLACED_FILE", placed.c_str(), 1);
    qm::platform::ChildProcess child;
    EXPECT_EQ(child.Start({"/proc/self/exe", "--gtest_filter=AutoMatchEditTest.DISABLED_OpensOnTheScreens",
                           "--gtest_also_run_disabled_tests"}),
              ERROR_SUCCESS);
    DWORD exitCode = 1;
    EXPECT_EQ(child.Wait(120000), WAIT_OBJECT_0);
    EXPECT_TRUE(child.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, 0u);
    std::ifstream in(placed);
    std::string text;
    std::getline(in, text);
    return text;
}

std::string ScreenOf(int x, int y, int width, int height)
{
    return "{ \"name\": \"s" + std::to_string(x) + "\", \"x\": " + std::to_string(x) + ", \"y\": " +
           std::to_string(y) + ", \"width\": " + std::to_string(width) + ", \"height\": " +
           std::to_string(height) + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 }";
}

std::string Text(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST_F(AutoMatchEditTest, DISABLED_OpensOnTheScreens)
{
    CPoint at;
    CSize size;
    std::istringstream(std::getenv("QM_HOST_AND_SIZE")) >> at.x >> at.y >> size.cx >> size.cy;
    theConfiguration.m_autoMatchPopupSize = {size.cx, size.cy};
    host.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Type(idEdit, "412");
    ASSERT_TRUE(WaitShown());
    CRect edit, shown;
    idEdit.GetWindowRect(edit);
    popup->GetWindowRect(shown);
    std::ofstream(std::getenv("QM_PLACED_FILE")) << Text(edit) << " " << Text(shown) << "\n";
}

// The pop-up opens below its edit on the screen the edit is on: the second
// of two screens keeps it there at its remembered size; a second screen
// smaller than that size holds it whole, shrunk to its work area.
TEST(AutoMatchPopupScreens, ThePopupOpensOnTheScreenOfItsEdit)
{
    const std::string first = ScreenOf(0, 0, 1280, 1024);
    std::istringstream wide(PopupOnScreens(first + ", " + ScreenOf(1280, 0, 1024, 768), CPoint(1400, 100),
                                           CSize(600, 300)));
    std::string edit, popup;
    wide >> edit >> popup;
    CRect e;
    ASSERT_EQ(std::sscanf(edit.c_str(), "%d,%d,%d,%d", &e.left, &e.top, &e.right, &e.bottom), 4) << edit;
    EXPECT_EQ(popup, Text(CRect(e.left, e.bottom + 1, e.left + 600, e.bottom + 301)));

    std::istringstream small(PopupOnScreens(first + ", " + ScreenOf(1280, 0, 640, 480), CPoint(1300, 100),
                                            CSize(900, 700)));
    small >> edit >> popup;
    ASSERT_EQ(std::sscanf(edit.c_str(), "%d,%d,%d,%d", &e.left, &e.top, &e.right, &e.bottom), 4) << edit;
    EXPECT_EQ(popup, Text(CRect(e.left, 0, 1920, 480)));
}

}  // namespace
