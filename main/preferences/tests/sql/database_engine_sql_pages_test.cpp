// The Database Engine category with the SQL plug-in installed: this test
// program's folder holds the databases library's test plug-in as
// "SQL.KRMDBDLL", over KoLib's data access into an SQLite file. The engine
// list opens at the stored choice and stores each choice; a change switches
// the own engine's, the clearing and multiple-database pages' controls and
// the SQL page's at once, before OK; the SQL page shows the plug-in's status lines and its two
// buttons reach the plug-in, which writes each call it gets into a log.
#include <gtest/gtest.h>

#include <QComboBox>

#include <fstream>
#include <sstream>

#include "controls/image_check_box.h"
#include "databases/image_database.h"
#include "databases/sql_interface.h"
#include "page_files_fixture.h"
#include "preferences/pages/pref_page_database_clearing.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "preferences/pages/pref_page_database_engine_orvane.h"
#include "preferences/pages/pref_page_database_engine_sql.h"
#include "preferences/pages/pref_page_multiple_database.h"
#include "preferences/pages/pref_page_multiple_database_easy_creation.h"
#include "utility/version_info.h"

namespace {

using namespace qm::test;
using E = CPrefPageDatabaseEngine;
using O = CPrefPageDatabaseEngine_Orvane;
using S = CPrefPageDatabaseEngine_SQL;
using C = CPrefPageDatabase_DatabaseClearing;
using M = CPrefPageMultipleDatabase;
using N = CPrefPageMultipleDatabase_EasyCreation;

constexpr UINT kEngineCategory = 1013;
constexpr UINT kDatabaseCategory = 1012;

const char* const kUpdateQuestion = "Update Patient Database: Are you sure that you want to update the patient "
                                    "database?  This option could take several minutes to complete.";
const char* const kAccessNotice =
    "Database Access: The database access scheme will not take effect until the application has been restarted.";

// The own-engine controls that follow the engine choice, and those that never do.
const UINT kOwnEngineFollowing[] = {O::IDC_UPDATE_DATABASE, O::IDC_ACCESS_LABEL,   O::IDC_ACCESS,
                                    O::IDC_ACCESS_NOTE,     O::IDC_INFORMATION_LABEL, O::IDC_INFORMATION,
                                    O::IDC_EDIT_INFORMATION, O::IDC_TO_STORE_LABEL, O::IDC_TO_STORE,
                                    O::IDC_TO_STORE_NOTE};
const UINT kOwnEngineAlways[] = {O::IDC_FOLDER, O::IDC_BROWSE_FOLDER, O::IDC_SUPPLEMENTAL, O::IDC_BROWSE_SUPPLEMENTAL,
                                 O::IDC_EXCLUSIVE_TO_STORE, O::IDC_EXCLUSIVE_IMAGES, O::IDC_EXCLUSIVE_WORKLIST};
const UINT kSqlControls[] = {S::IDC_STATUS, S::IDC_SQL_OPTIONS, S::IDC_UPDATE_DATABASE};
// With clearing switched on, these follow the engine choice too.
const UINT kClearingFollowing[] = {C::IDC_NOTE,       C::IDC_SELECTION_LABEL, C::IDC_SELECTION,
                                   C::IDC_MOVE_MODE_LABEL, C::IDC_MOVE_MODE, C::IDC_TARGET_LABEL,
                                   C::IDC_TARGET,     C::IDC_BROWSE};
// With multiple databases and easy creation switched on, these follow it as well.
const std::pair<UINT, UINT> kMultipleFollowing[] = {
    {M::IDD, M::IDC_ENABLE}, {M::IDD, M::IDC_NOTE},    {M::IDD, M::IDC_PROMPT}, {M::IDD, M::IDC_SEARCH},
    {M::IDD, M::IDC_LIST},   {M::IDD, M::IDC_ADD_NEW}, {N::IDD, N::IDC_ENABLE}, {N::IDD, N::IDC_ROOT},
    {N::IDD, N::IDC_BROWSE}};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DatabaseEngineSqlPagesTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CSQLInterface::IsPluginPresent()) << CSQLInterface::GetPluginPath().GetString();
        PageFilesTest::SetUp();
        // The plug-in reads its connection from the Configs folder of this
        // test's own root when it loads; the baseline's dialog loaded it
        // before that file was there.
        sqlite = root.Root() / "images.sqlite";
        callLog = root.Root() / "sql-calls.log";
        WriteConnection({});
        theImageDatabase.GetSQLInterface().Unload();
    }
    void TearDown() override
    {
        // The next test's plug-in is told its own Configs folder when it loads.
        theImageDatabase.GetSQLInterface().Unload();
        PageFilesTest::TearDown();
    }
    void WriteConnection(const std::vector<std::string>& extra)
    {
        std::ofstream out(root.Configs() / "SQLConnection.CFG");
        out << "provider=sqlite\nconnection=" << sqlite.string() << "\ncall_log=" << callLog.string() << "\n";
        for (const std::string& line : extra)
            out << line << "\n";
    }
    // The stored engines, as another workstation of the shared file left them.
    void StoreEngines(int engines)
    {
        theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_databaseEngines = engines; });
        ASSERT_TRUE(theConfiguration.WriteSharedConfiguration());
        fs::copy_file(root.sharedFile, Baseline("shared"), fs::copy_options::overwrite_existing);
    }
    static QComboBox& EngineList(CPreferencesDlg& dialog)
    {
        auto* engine = qobject_cast<QComboBox*>(Item(dialog, E::IDD, E::IDC_ENGINE).GetWidget());
        EXPECT_NE(engine, nullptr);
        return *engine;
    }
    static std::string Status(CPreferencesDlg& dialog)
    {
        CString status;
        Item(dialog, S::IDD, S::IDC_STATUS).GetWindowText(status);
        return status.GetString();
    }
    std::string Calls() const { return ReadFile(callLog); }
    fs::path sqlite, callLog;
};

TEST_F(DatabaseEngineSqlPagesTest, TheListOpensAtTheStoredEnginesAndStoresEachChoice)
{
    const char* const names[] = {"Orvane Database", "SQL Database", "Orvane and SQL Databases"};
    struct Case {
        int stored;
        int opensAt;
        int chosen;
        int kept;
    } cases[] = {{1, 0, 1, 2}, {2, 1, 2, 3}, {3, 2, 0, 1}, {3, 2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stored) + " chosen " + names[c.chosen]);
        Reset();
        StoreEngines(c.stored);
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kEngineCategory);
            QComboBox& engine = EngineList(shown);
            EXPECT_TRUE(engine.isEnabled());
            EXPECT_EQ(engine.currentText().toStdString(), names[c.opensAt]);
            ChooseByKeys(Item(shown, E::IDD, E::IDC_ENGINE), c.chosen);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(root.boxes.empty()) << ::testing::PrintToString(root.boxes);
        EXPECT_EQ(root.ReadBack()->m_databaseEngines, c.kept);
    }
}

TEST_F(DatabaseEngineSqlPagesTest, AnEngineChangeSwitchesTheDependentControlsBeforeOk)
{
    // Clearing, multiple databases and easy creation on, so that their controls
    // follow the engine and not only their own boxes.
    theConfiguration.Change([](CProgramConfigurationFields& fields) {
        fields.m_enableDatabaseClearing = 1;
        fields.m_enableMultipleDatabases = 1;
        fields.m_easyDatabaseNaming = 1;
    });
    struct Case {
        int chosen;
        bool own, sql;
    } cases[] = {{1, false, true}, {2, true, true}, {0, true, false}};
    RunDialog([&](CPreferencesDlg& shown) {
        for (const auto& [page, id] : {std::pair<UINT, UINT>{M::IDD, M::IDC_ENABLE}, {N::IDD, N::IDC_ENABLE}})
            ASSERT_TRUE(static_cast<COCTRLPCheckBox&>(Item(shown, page, id)).GetCheck()) << id;
        Show(shown, kEngineCategory);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.chosen);
            ChooseByKeys(Item(shown, E::IDD, E::IDC_ENGINE), c.chosen);
            for (UINT id : kOwnEngineFollowing)
                EXPECT_EQ(Item(shown, O::IDD, id).IsWindowEnabled() != FALSE, c.own) << id;
            for (UINT id : kOwnEngineAlways)
                EXPECT_TRUE(Item(shown, O::IDD, id).IsWindowEnabled()) << id;
            for (UINT id : kClearingFollowing)
                EXPECT_EQ(Item(shown, C::IDD, id).IsWindowEnabled() != FALSE, c.own) << id;
            for (const auto& [page, id] : kMultipleFollowing)
                EXPECT_EQ(Item(shown, page, id).IsWindowEnabled() != FALSE, c.own) << page << " " << id;
            EXPECT_TRUE(Item(shown, C::IDD, C::IDC_ENABLE).IsWindowEnabled());
            for (UINT id : kSqlControls)
                EXPECT_EQ(Item(shown, S::IDD, id).IsWindowEnabled() != FALSE, c.sql) << id;
        }
        // Shown as it stands, then the database category's clearing page again.
        Show(shown, kDatabaseCategory);
        ChooseByKeys(Item(shown, E::IDD, E::IDC_ENGINE), 1);
        for (UINT id : kClearingFollowing)
            EXPECT_FALSE(Item(shown, C::IDD, id).IsWindowEnabled()) << id;
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << ::testing::PrintToString(root.boxes);
    EXPECT_TRUE(Changes().empty());
}

TEST_F(DatabaseEngineSqlPagesTest, WithOnlyTheSqlEngineNoDatabaseFolderIsNeeded)
{
    StoreEngines(1);
    const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kEngineCategory);
        ChooseByKeys(Item(shown, E::IDD, E::IDC_ENGINE), 1);
        Retype(Item(shown, O::IDD, O::IDC_FOLDER), "");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(root.boxes.empty()) << ::testing::PrintToString(root.boxes);
    // Stored empty (a read of the file puts the default folder in its place).
    EXPECT_STREQ(theConfiguration.m_imageDatabaseFolder.GetString(), "");
    EXPECT_EQ(root.ReadBack()->m_databaseEngines, 2);
}

// The users database still needs a folder: with one in the current folder,
// leaving both folders empty is refused before anything is stored.
TEST_F(DatabaseEngineSqlPagesTest, WithOnlyTheSqlEngineTheUsersDatabaseStillNeedsAFolder)
{
    StoreEngines(1);
    const fs::path current = theConfiguration.GetSupplementalFolder(TRUE).GetString();
    fs::create_directories(current);
    std::ofstream(current / "KRMDatabaseUsers.KRMDB", std::ios::binary) << "the users";
    const CString before = theConfiguration.m_imageDatabaseFolder;
    const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kEngineCategory);
        ChooseByKeys(Item(shown, E::IDD, E::IDC_ENGINE), 1);
        Retype(Item(shown, O::IDD, O::IDC_FOLDER), "");
        ClickButton(shown.GetOkButton());
        EXPECT_FALSE(shown.HasEnded());
        EXPECT_STREQ(theConfiguration.m_imageDatabaseFolder.GetString(), before.GetString());
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(root.boxes, std::vector<std::string>{
                              "Users Database Folder Required: The users database is kept in the database folder, or "
                              "in the folder for the non-image related data when one is given.  Please specify one "
                              "of them before you can accept these options."});
    EXPECT_EQ(ReadFile(current / "KRMDatabaseUsers.KRMDB"), "the users");
    fs::remove(current / "KRMDatabaseUsers.KRMDB");
}

TEST_F(DatabaseEngineSqlPagesTest, TheStatusShowsThePluginsVersionAndDescriptions)
{
    StoreEngines(2);
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kEngineCategory);
        const std::string version = OSPGetFileVersionText(CSQLInterface::GetPluginPath()).GetString();
        // Not mounted: the plug-in was given no database folder.
        EXPECT_EQ(Status(shown), version + "\nImages of \nProvider sqlite");
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << ::testing::PrintToString(root.boxes);
}

TEST_F(DatabaseEngineSqlPagesTest, SqlOptionsReachThePluginAndAnAcceptedChangeMountsAgain)
{
    StoreEngines(2);
    struct Case {
        const char* answer;  // what the plug-in's options dialog returns
        std::string calls;
    } cases[] = {{"2", "DBDisplayOptions with its parent\n"},
                 {"1", "DBDisplayOptions with its parent\nDBMountDB \n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::remove(callLog);
        WriteConnection({std::string("options_answer=") + c.answer});
        theImageDatabase.GetSQLInterface().Unload();
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kEngineCategory);
            ClickButton(Item(shown, S::IDD, S::IDC_SQL_OPTIONS));
            EXPECT_EQ(Calls(), c.calls);
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_TRUE(root.boxes.empty()) << ::testing::PrintToString(root.boxes);
    }
    EXPECT_TRUE(Changes().empty());
}

TEST_F(DatabaseEngineSqlPagesTest, UpdateDatabaseAsksAndOnlyAYesReachesThePlugin)
{
    StoreEngines(2);
    struct Case {
        int answer;
        bool reached;
    } cases[] = {{IDNO, false}, {IDYES, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::remove(callLog);
        root.boxes.clear();
        root.answer = c.answer;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kEngineCategory);
            ClickButton(Item(shown, S::IDD, S::IDC_UPDATE_DATABASE));
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(root.boxes, std::vector<std::string>{kUpdateQuestion});
        EXPECT_EQ(Calls().find("DBUpdateDatabase") != std::string::npos, c.reached) << Calls();
    }
}

TEST_F(DatabaseEngineSqlPagesTest, TheAccessNoticeComesOnceForOneChange)
{
    StoreEngines(3);
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kEngineCategory);
        ChooseByKeys(Item(shown, O::IDD, O::IDC_ACCESS), 0);
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(root.boxes, std::vector<std::string>{kAccessNotice});
    EXPECT_EQ(root.ReadBack()->m_databaseAccessScheme, 0);
    // Opened again later, an OK without a change tells nothing.
    root.boxes.clear();
    Load();
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kEngineCategory);
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << ::testing::PrintToString(root.boxes);
}

}  // namespace
