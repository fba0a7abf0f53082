// The database chosen from the list of databases, on the start page's Select
// Database button and in the start-up's own question, while the users
// database lies in the current database folder and the chosen one is empty:
// the program asks before it goes over. Yes carries the sign-in files along
// and the next start, with the old folder gone, still signs in; No stores
// nothing (the start page stays on its folder, the start-up asks again).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "databases/groups.h"
#include "databases/users.h"
#include "main_dialog_fixture.h"
#include "shell/page_main.h"
#include "shell/select_database_dlg.h"
#include "testsupport/graphic_button_driving.h"

namespace fs = std::filesystem;
using namespace main_dialog_test;

namespace {

class DatabaseChoiceSignIn : public MainDialog {
protected:
    // The sign-in files of a folder by name.
    static std::vector<std::string> SignInFiles(const fs::path& folder)
    {
        std::vector<std::string> names;
        if (fs::exists(folder))
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name.rfind(CKRMUsers::kFileName, 0) == 0 || name.rfind(CKRMDatabaseGroups::kFileName, 0) == 0)
                    names.push_back(name);
            }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Clicks the list's entry of that folder in the Select Database dialog.
    static void ChooseIn(CDialog& dialog, const std::string& folder)
    {
        auto& select = static_cast<CSelectDatabaseDlg&>(dialog);
        const CStringArray& folders = theConfiguration.m_additionalDatabaseFolders;
        for (INT_PTR i = 0; i < folders.GetSize(); ++i)
            if (folder == folders[i].GetString()) {
                qm::test::ClickGraphicButton(select.GetList(), static_cast<UINT>(i));
                return;
            }
        ADD_FAILURE() << folder << " is not listed";
        select.EndDialog(IDCANCEL);
    }
};

TEST_F(DatabaseChoiceSignIn, TheChosenDatabaseGoesOnlyWithTheUsersDatabase)
{
    // A first start makes the users database in the default folder.
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    app.ExitInstance();
    const fs::path original = fs::path(theConfiguration.GetDatabaseFolder(TRUE).GetString());
    const std::vector<std::string> signIn = SignInFiles(original);
    ASSERT_FALSE(signIn.empty());

    const struct {
        const char* what;
        bool atStart;  // the start-up's question, else the start page's button
        int answer;
        bool carried;
    } cases[] = {
        {"start page, refused", false, IDNO, false},
        {"start page, carried over", false, IDYES, true},
        {"start-up, refused", true, IDNO, false},
        {"start-up, carried over", true, IDYES, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string current = theConfiguration.GetDatabaseFolder(TRUE).GetString();
        const std::string chosen = (isolated.root() / (std::string("Chosen-") + std::to_string(&c - cases))).string();
        fs::create_directories(chosen);
        const bool atStart = c.atStart;
        Configure([current, chosen, atStart](CProgramConfigurationFields& f) {
            f.m_enableMultipleDatabases = 1;
            f.m_promptForDatabase = atStart ? 1 : 0;
            f.m_additionalDatabaseFolders.RemoveAll();
            f.m_additionalDatabaseFolders.Add(current.c_str());
            f.m_additionalDatabaseFolders.Add(chosen.c_str());
        });
        int selections = 0;
        answers = std::make_unique<shell_test::DialogAnswers>();
        answers->Set("RIZadiriv - Select Database", [&](CDialog& dialog) {
            // Asked again after a refusal: the current database.
            ChooseIn(dialog, ++selections == 1 ? chosen : current);
        });
        // The new folder holds no image database yet: made there.
        answers->Set("Invalid Database Path Specified",
                     [](CDialog& dialog) { shell_test::Click(*dialog.GetDlgItem(101)); });
        std::string storedAfterChoice;
        inspect = [&](CQuillmossKRMDlg& dialog) {
            if (!c.atStart)
                shell_test::Click(dialog.GetStartPage().GetSelectDatabaseButton());
            storedAfterChoice = theConfiguration.GetDatabaseFolder(TRUE).GetString();
        };
        boxes.shown.clear();
        boxes.answers = {c.answer};
        boxes.next = 0;
        reachedMainDialog = false;
        CQuillmossKRMApp run;
        EXPECT_FALSE(run.InitInstance());
        run.ExitInstance();
        ASSERT_TRUE(reachedMainDialog) << ::testing::PrintToString(boxes.shown);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown[0].rfind("Users Database Not In This Folder: ", 0), 0u) << boxes.shown[0];
        EXPECT_FALSE(boxes.Saw("Users Database Cannot Be Used")) << ::testing::PrintToString(boxes.shown);
        EXPECT_EQ(selections, c.atStart && !c.carried ? 2 : 1);
        EXPECT_EQ(storedAfterChoice, c.carried ? chosen : current);
        EXPECT_EQ(SignInFiles(chosen), c.carried ? signIn : std::vector<std::string>());
        EXPECT_EQ(SignInFiles(current), signIn);

        // The next start, with the folder left behind moved away when the
        // users went along, signs in on the folder chosen.
        const fs::path left = c.carried ? fs::path(current) : fs::path(chosen);
        fs::rename(left, isolated.root() / (std::string("Left-") + std::to_string(&c - cases)));
        Configure([](CProgramConfigurationFields& f) {
            f.m_enableMultipleDatabases = 0;
            f.m_promptForDatabase = 0;
        });
        inspect = nullptr;
        boxes.shown.clear();
        reachedMainDialog = false;
        CQuillmossKRMApp next;
        EXPECT_FALSE(next.InitInstance());
        next.ExitInstance();
        EXPECT_TRUE(reachedMainDialog) << ::testing::PrintToString(boxes.shown);
        EXPECT_FALSE(boxes.Saw("Users Database Cannot Be Used")) << ::testing::PrintToString(boxes.shown);
        EXPECT_EQ(std::string(theConfiguration.GetDatabaseFolder(TRUE).GetString()), c.carried ? chosen : current);
    }
}

}  // namespace
