// The Database Engine category without the SQL plug-in: the engine list
// shows the own engine, disabled, and keeps whatever engine the shared file
// holds; the SQL page says the extension is missing. The own-engine page
// stores each control in its field, creates the folders it is given
// (expanded, stored as typed), refuses what it cannot create, describes the
// database of the typed folder and edits that description in place. A
// change to folders without the users database carries it over only when
// the operator says Yes, and is refused otherwise; a folder whose own users
// database could sign no one in is refused too.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-database-engine.png.
#include <gtest/gtest.h>

#include <QApplication>

#include "databases/database_info_dlg.h"
#include "page_files_fixture.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "preferences/pages/pref_page_database_engine_orvane.h"
#include "preferences/pages/pref_page_database_engine_sql.h"
#include "utility/installation_secrets.h"
#include "utility/path_variables.h"

#include <fstream>
#include <iterator>

namespace database_engine_pages_test {
namespace {

using namespace qm::test;
using E = CPrefPageDatabaseEngine;
using O = CPrefPageDatabaseEngine_Orvane;
using S = CPrefPageDatabaseEngine_SQL;

// Every test of this fixture passes this id to Show first, and then reaches the controls of all
// three pages (E, O and S) through Item under this one category.
constexpr UINT kEngineCategory = 1013;

// The notices are compared in full with root.boxes, where a message box is held as its caption, a
// colon and a space, and then its text.
const char* const kAccessNotice =
    "Database Access: The database access scheme will not take effect until the application has been restarted.";
const char* const kToStoreNotice =
    "ToStore Database: The ToStore database scheme will not take effect until the application has been restarted.";

// The database folder and the supplemental folder share this wording, so the quoted path is the
// only part that tells which of the two could not be made. It is the path as typed.
std::string CreateWarning(const std::string& typed)
{
    return "Create Directory Warning: Could not create the database in directory '" + typed +
           "'. Please be sure that you have the proper read/write permissions.";
}

// Each test starts with a valid database folder on disk that the configuration does not yet name.
// Typing its path into the folder edit is therefore a real change, which shows up as "computer 2="
// with that path.
class DatabaseEnginePagesTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        PageFilesTest::SetUp();
        // A read-only folder is made by checking as another user, who must
        // still reach the folders beside it.
        fs::permissions(root.Root(), fs::perms(0755));
        // The blank inside the name is deliberate coverage: the path passes through the edit, the
        // stored field and the helper commands, and trimming may only touch the blanks at its two
        // ends.
        database = (root.Root() / "Site db").string();
        // An ASSERT inside MakeDatabase returns only from that method, not from SetUp. Googletest
        // then skips the test body because SetUp recorded a fatal failure, so no test runs on a
        // half-made folder.
        MakeDatabase(database);
    }
    // A database folder as the record engine and the information writer of
    // their own layouts make it.
    void MakeDatabase(const std::string& folder)
    {
        // The folder has to exist before the two scripts write their files into it. An existing
        // folder is no error here.
        fs::create_directories(folder);
        const std::string readers = QM_ACCOUNTS_READERS_DIR;
        ASSERT_EQ(RunCommand({"python3", readers + "/krmdb.py", "new", folder + "/KRMDatabase.KRMDB", "1024"}).exitCode,
                  0);
        ASSERT_EQ(RunCommand({"python3", readers + "/database_info.py", "make", folder + "/KRMDatabaseInfo.DAT", "2",
                              "1", "0"})
                      .exitCode,
                  0);
    }
    // The cast is unchecked, so the control behind IDC_INFORMATION must be a CListCtrl.
    static CListCtrl& InformationList(CPreferencesDlg& dialog)
    {
        return static_cast<CListCtrl&>(Item(dialog, O::IDD, O::IDC_INFORMATION));
    }
    // Takes a snapshot of the list as label and value pairs, in display order. It does not follow
    // later changes, so the tests call it again after each retyped folder or edit.
    static std::vector<std::pair<std::string, std::string>> Rows(CPreferencesDlg& dialog)
    {
        CListCtrl& list = InformationList(dialog);
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.emplace_back(list.GetItemText(i, 0).GetString(), list.GetItemText(i, 1).GetString());
        return rows;
    }
    std::string database;
};

// The expected strings give the file (computer or shared), the field number and the new value.
// Changes() is compared as a whole set, so a control that also altered a neighbouring field fails
// its case just as one that stored nothing does.
TEST_F(DatabaseEnginePagesTest, EachControlChangesExactlyItsField)
{
    const std::string fresh = (root.Root() / "new" / "deeper").string();
    const std::string supplemental = (root.Root() / "supplemental").string();
    const std::string withVariable = "%ProgramData%/Variable db";
    const std::string expanded = OSPExpandPathVariables(withVariable.c_str()).GetString();
    // If the variable were not expanded, the typed and the expanded path would be the same, and
    // the case could no longer tell "created expanded" from "stored as typed".
    ASSERT_NE(expanded, withVariable);
    // This has to come before the prefix check: rfind of an empty string at position 0 returns 0,
    // so with an empty folder the next line would accept any path at all.
    ASSERT_FALSE(kProgramData.folder.empty());
    ASSERT_EQ(expanded.rfind(kProgramData.folder, 0), 0u) << expanded;
    // The boxes must match exactly, so an empty list means that the case may raise no message. An
    // empty created only skips the folder check.
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
        std::vector<std::string> boxes;
        std::string created;  // a folder the OK must have made
    } cases[] = {
        {"database folder, trimmed", [&](CPreferencesDlg& d) { Retype(Item(d, O::IDD, O::IDC_FOLDER), "  " + database + " "); },
         {"computer 2=" + database}, {}, database},
        {"a new database folder is created with its parents",
         [&](CPreferencesDlg& d) { Retype(Item(d, O::IDD, O::IDC_FOLDER), fresh); }, {"computer 2=" + fresh}, {}, fresh},
        {"a path variable is created expanded and stored as typed",
         [&](CPreferencesDlg& d) { Retype(Item(d, O::IDD, O::IDC_FOLDER), withVariable); },
         {"computer 2=" + withVariable}, {}, expanded},
        {"supplemental folder", [&](CPreferencesDlg& d) { Retype(Item(d, O::IDD, O::IDC_SUPPLEMENTAL), supplemental + "  "); },
         {"computer 181=" + supplemental}, {}, supplemental},
        {"standard access, with its notice", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, O::IDD, O::IDC_ACCESS), 0); },
         {"computer 99=0"}, {kAccessNotice}, ""},
        {"standalone ToStore database, with its notice",
         [](CPreferencesDlg& d) { ChooseByKeys(Item(d, O::IDD, O::IDC_TO_STORE), 2); }, {"shared 167=2"},
         {kToStoreNotice}, ""},
        {"exclusive ToStore access", [](CPreferencesDlg& d) { TickBox(Item(d, O::IDD, O::IDC_EXCLUSIVE_TO_STORE)); },
         {"shared 157=1"}, {}, ""},
        {"exclusive images access", [](CPreferencesDlg& d) { TickBox(Item(d, O::IDD, O::IDC_EXCLUSIVE_IMAGES)); },
         {"shared 158=1"}, {}, ""},
        {"exclusive worklist access", [](CPreferencesDlg& d) { TickBox(Item(d, O::IDD, O::IDC_EXCLUSIVE_WORKLIST)); },
         {"shared 159=1"}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // The callback drives the dialog while it is open, and RunDialog hands back the code it
        // ended with. IDOK therefore shows that the page accepted the save and did not merely
        // close.
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kEngineCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(root.boxes, c.boxes);
        EXPECT_EQ(Changes(), c.changes);
        // For the path variable this looks at the expanded folder, while the set compared above
        // holds "computer 2=%ProgramData%/Variable db". Together they show that expansion serves
        // the creation alone.
        if (!c.created.empty()) {
            EXPECT_TRUE(fs::is_directory(c.created)) << c.created;
        }
    }
}

// The pages store as they go, and a refusal does not roll back. In the third case the database
// folder is accepted and stored, then the supplemental one fails, so "computer 2=" remains after
// Cancel. In the first two cases the database folder itself fails and nothing is stored.
TEST_F(DatabaseEnginePagesTest, FoldersThatCannotBeMadeRefuseTheSave)
{
    const fs::path locked = root.Root() / "locked";
    fs::create_directories(locked);
    // Only the parent exists. Making "db" needs write access to "locked", which is withdrawn for
    // the OK click.
    const std::string uncreatable = (locked / "db").string();
    struct Case {
        const char* name;
        std::string folder, supplemental;
        // Exactly one box is expected per case, so the Cancel that follows the refusal must not
        // raise another.
        std::string box;
        // The database folder in the store after the refusal.
        std::string storedFolder;
        // Closing writes the per-computer file with what was stored.
        std::set<std::string> changes;
    } cases[] = {
        {"database folder", uncreatable, "", CreateWarning(uncreatable), "", {}},
        {"empty database folder with the own engine", "", "",
         "Invalid Database Path Specified: You must specify a valid database path before you can accept these options.",
         "", {}},
        {"supplemental folder, after the database folder", database, uncreatable, CreateWarning(uncreatable), database,
         {"computer 2=" + database}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Read after Reset and before the dialog opens, this is the value an empty storedFolder
        // stands for: the configuration has to hold the same folder after the refusal.
        const CString before = theConfiguration.m_imageDatabaseFolder;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kEngineCategory);
            // Both edits are retyped in each case, even with an empty text, so the outcome never
            // depends on what the dialog filled in at its opening.
            Retype(Item(shown, O::IDD, O::IDC_FOLDER), c.folder);
            Retype(Item(shown, O::IDD, O::IDC_SUPPLEMENTAL), c.supplemental);
            {
                // The guard lives in its own block so that it covers the OK click and nothing
                // else. Cancel, which writes the per-computer file, runs after it is gone.
                ReadOnlyFolder readOnly(locked);
                ClickButton(shown.GetOkButton());
            }
            // A refused OK leaves the dialog open, which is why the callback has to end it with
            // Cancel itself.
            EXPECT_FALSE(shown.HasEnded());
            EXPECT_STREQ(theConfiguration.m_imageDatabaseFolder.GetString(),
                         c.storedFolder.empty() ? before.GetString() : c.storedFolder.c_str());
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(root.boxes, std::vector<std::string>{c.box});
        EXPECT_FALSE(fs::exists(uncreatable));
        EXPECT_EQ(Changes(), c.changes);
    }
}

// The users database lies in the supplemental folder, else the database
// folder; a change away from it either copies it (with its requirements and
// change file, and the group permissions) or is not made at all.
TEST_F(DatabaseEnginePagesTest, FoldersWithoutTheUsersDatabaseTakeItAlongOrAreRefused)
{
    // The order matters, because entries are also used by index: 0 is the users database a chosen
    // folder may hold itself, 1 is the file whose absence shows that nothing was copied beside it,
    // and 3 is the file the copy takes first.
    const char* const kCopied[] = {"KRMDatabaseUsers.KRMDB", "KRMDatabaseUsers.KRMDBPWREQ",
                                   "KRMDatabaseUsers.KRMDBDbyte", "KRMDatabaseGroups.KRMDB"};
    // A file that cannot be opened reads as an empty string, since the iterator is at its end at
    // once. A missing copy therefore fails the comparison with its expected text instead of
    // throwing.
    auto contents = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string question = "Users Database Not In This Folder: The folder '%s' holds no users database, so no "
                                 "one could sign in once the program uses it.\n\nCopy the users database of '%s' "
                                 "there, with its password requirements and group permissions?  The original stays "
                                 "where it is.\n\nYes copies it and accepts the change; No keeps the current folders.";
    // The two placeholders are filled from left to right: the first replacement removes its "%s",
    // so the second search finds the other one. This holds as long as the chosen path contains no
    // "%s" of its own.
    auto asked = [&](const std::string& chosen, const std::string& current) {
        std::string text = question;
        text.replace(text.find("%s"), 2, chosen);
        text.replace(text.find("%s"), 2, current);
        return text;
    };
    const fs::path locked = root.Root() / "locked-users";
    // The cases fall into two groups. With an empty holds the chosen folder has no users database
    // and the question decides; otherwise the folder's own database decides and no question
    // appears.
    struct Case {
        const char* name;
        std::string folder, supplemental;
        // Set for each case, but it has an effect only where a question is asked. The cases with a
        // users database in the chosen folder raise no question, so their IDYES goes unused.
        int answer;
        // The folder that must hold the copies afterwards; empty when nothing may be copied.
        std::string copiedTo;
        bool accepted;
        bool readOnly;  // the chosen folder cannot be written
        // The chosen folder's own users database: none, "admin" under this
        // installation's key, "other key" or "short"; the last two are refused.
        std::string holds;
        std::string refusal;  // how the refusal of such a database begins
    } cases[] = {
        {"an empty database folder, Yes", (root.Root() / "empty db").string(), "", IDYES,
         (root.Root() / "empty db").string(), true, false, "", ""},
        {"an empty database folder, No", (root.Root() / "refused db").string(), "", IDNO, "", false, false, "", ""},
        {"a new supplemental folder, Yes", database, (root.Root() / "new supplemental").string(), IDYES,
         (root.Root() / "new supplemental").string(), true, false, "", ""},
        {"a folder that cannot be written", locked.string(), "", IDYES, "", false, true, "", ""},
        {"a folder with users of this installation", database, "", IDYES, "", true, false, "admin", ""},
        {"a folder with another installation's users", database, "", IDYES, "", false, false, "other key",
         "was not written under this installation's users record key"},
        {"a folder whose users database is cut short", database, "", IDYES, "", false, false, "short",
         "is too short to be a database"},
    };
    // This installation's users record key, and one of another.
    const fs::path key = OSPGetInstallationSecretPath("UsersRecord.key").GetString();
    const fs::path otherKey = root.Root() / "other.key";
    // Each key is 32 equal bytes, 'k' for this installation and 'o' for the other, so the two
    // differ in every byte. They are written once and serve all the cases.
    for (const auto& [path, byte] : {std::pair<fs::path, char>{key, 'k'}, {otherKey, 'o'}}) {
        fs::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the key is
        // completely on disk before its permissions are narrowed.
        std::ofstream(path, std::ios::binary) << std::string(32, byte);
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    }
    const std::string readers = QM_ACCOUNTS_READERS_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // This must be read before the dialog runs, because an accepted change moves the folder
        // that the configuration answers with. The sources and the question's second path are
        // taken from it.
        const fs::path current = theConfiguration.GetSupplementalFolder(TRUE).GetString();
        fs::create_directories(current);
        // Each file gets a text with its own name in it, so a copy that landed under the wrong
        // name would show. The texts are no real databases, and the Yes cases are accepted all the
        // same: the copy is compared as plain bytes.
        for (const char* name : kCopied)
            std::ofstream(current / name, std::ios::binary) << "the " << name << " of the current folder";
        fs::create_directories(locked);
        const fs::path own = fs::path(database) / kCopied[0];
        // The 13 bytes of "its own users" make a file that exists but is shorter than a database,
        // which is refused without the question that a missing file would raise.
        if (c.holds == "short") {
            std::ofstream(own, std::ios::binary) << "its own users";
        } else if (!c.holds.empty()) {
            ASSERT_EQ(RunCommand({"python3", readers + "/krmdb.py", "new", own.string(), "3384"}).exitCode, 0);
            // The same administrator is written under either key, so the key alone separates the
            // accepted "admin" case from the refused "other key" case.
            ASSERT_EQ(RunCommand({"python3", readers + "/users.py", "write", own.string(),
                                  (c.holds == "admin" ? key : otherKey).string(), "0", "3", "admin",
                                  "Default Administrator", "Own#Admin1", "0"})
                          .exitCode,
                      0);
        }
        // Taken after the folder's own database is complete, to show later that the dialog only
        // read it. Without such a database it is empty and is not used.
        const std::string ownBefore = contents(own);
        root.answer = c.answer;
        const CString before = theConfiguration.m_imageDatabaseFolder;
        const CString supplementalBefore = theConfiguration.m_supplementalDatabaseFolder;
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kEngineCategory);
            Retype(Item(shown, O::IDD, O::IDC_FOLDER), c.folder);
            Retype(Item(shown, O::IDD, O::IDC_SUPPLEMENTAL), c.supplemental);
            {
                // The guard is needed in one case only, yet it must last until the click has
                // returned. The pointer lets it be made inside the condition and still live to the
                // end of the block.
                std::unique_ptr<ReadOnlyFolder> readOnly;
                if (c.readOnly)
                    readOnly = std::make_unique<ReadOnlyFolder>(locked);
                ClickButton(shown.GetOkButton());
            }
            EXPECT_EQ(shown.HasEnded(), c.accepted);
            if (!c.accepted) {
                // Nothing stored: Cancel writes the per-computer file again, and must write the old folders.
                EXPECT_STREQ(theConfiguration.m_imageDatabaseFolder.GetString(), before.GetString());
                EXPECT_STREQ(theConfiguration.m_supplementalDatabaseFolder.GetString(),
                             supplementalBefore.GetString());
                ClickButton(shown.GetCancelButton());
            }
        });
        // A refused change is ended by the Cancel in the callback, so the result is IDCANCEL there
        // and IDOK only when OK itself closed the dialog.
        EXPECT_EQ(result, c.accepted ? IDOK : IDCANCEL);
        // The supplemental folder takes precedence. In the third case the folder is "Site db" and
        // the supplemental one is "new supplemental", and both the question and the copies concern
        // the latter.
        const std::string chosen = c.supplemental.empty() ? c.folder : c.supplemental;
        std::vector<std::string> boxes;
        // The expected boxes are built in the order they appear: the question first, then a failed
        // copy. A refusal because of the folder's own database stands alone.
        if (c.holds.empty())
            boxes.push_back(asked(chosen, current.string()));
        if (!c.refusal.empty())
            boxes.push_back("Users Database Cannot Be Used There: The users database '" + own.string() + "' " +
                            c.refusal + "\n\nNo one could sign in once the program uses that folder.  The current "
                            "folders are kept.");
        if (c.readOnly) {
            // The group permissions go first; the error number is the system's.
            const std::string refusal = "Users Database Not Copied: The users database could not be copied: '" +
                                        (current / kCopied[3]).string() + "' could not be copied to '" +
                                        (locked / kCopied[3]).string() + "' (error ";
            // The size must be known before element 1 is read. The error number differs by system,
            // so that box is checked by its beginning and its end and then added to the expected
            // list as it is, which leaves the final comparison to check the question and the
            // count.
            ASSERT_EQ(root.boxes.size(), 2u);
            EXPECT_EQ(root.boxes[1].rfind(refusal, 0), 0u) << root.boxes[1];
            EXPECT_NE(root.boxes[1].find(")\n\nThe current folders are kept."), std::string::npos) << root.boxes[1];
            boxes.push_back(root.boxes[1]);
        }
        EXPECT_EQ(root.boxes, boxes);
        for (const char* name : kCopied) {
            SCOPED_TRACE(name);
            // The originals stay as they were.
            EXPECT_EQ(contents(current / name), std::string("the ") + name + " of the current folder");
            // A copy must equal its source byte for byte. After a No or a failed copy, none of the
            // four files may be in the chosen folder, so a partly finished copy fails the case as
            // well.
            if (!c.copiedTo.empty()) {
                EXPECT_EQ(contents(fs::path(c.copiedTo) / name), std::string("the ") + name + " of the current folder");
            } else if (c.holds.empty()) {
                EXPECT_FALSE(fs::exists(fs::path(chosen) / name));
            }
        }
        if (!c.holds.empty()) {
            // Read, never written over nor joined by copies.
            EXPECT_EQ(contents(own), ownBefore);
            EXPECT_FALSE(fs::exists(fs::path(database) / kCopied[1]));
        }
        // The expected set is derived from the case: the database folder counts only if it differs
        // from the one before, the supplemental one only if it was given. The third case thus
        // expects both "computer 2=" and "computer 181=", and a refused case expects nothing.
        std::set<std::string> changes;
        if (c.accepted && !c.folder.empty() && c.folder != before.GetString())
            changes.insert("computer 2=" + c.folder);
        if (c.accepted && !c.supplemental.empty())
            changes.insert("computer 181=" + c.supplemental);
        EXPECT_EQ(Changes(), changes);
        // Several cases share the "Site db" folder, so a users database left there would change
        // what the next one finds. Removing a file that does not exist is no error.
        fs::remove(own);
        fs::remove(own.string() + "Dbyte");
        for (const char* name : kCopied)
            fs::remove(current / name);
    }
}

// Two rules are checked side by side: the list and the edit button go by what is typed, while the
// update button is enabled only as long as the typed folder is the stored one.
TEST_F(DatabaseEnginePagesTest, TheListDescribesTheTypedFolderAndTheUpdateFollowsTheStoredOne)
{
    const std::vector<std::pair<std::string, std::string>> described = {
        {"Name", "Name \xC3\xA9"},  {"Description", "description"}, {"Address", "address"},
        {"Department", "department"}, {"Contact Info", "contact"},   {"Notes", "notes"},
        {"Add To DICOM Images", "Yes"}, {"Overwrite Existing Info", "No"}};
    const std::vector<std::pair<std::string, std::string>> invalid = {
        {"Database", "<Invalid database directory specified>"}};
    const std::string stored = theConfiguration.m_imageDatabaseFolder.GetString();
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kEngineCategory);
        CWnd& folder = Item(shown, O::IDD, O::IDC_FOLDER);
        CWnd& update = Item(shown, O::IDD, O::IDC_UPDATE_DATABASE);
        CWnd& edit = Item(shown, O::IDD, O::IDC_EDIT_INFORMATION);
        // Nothing has been typed yet, so the edit still shows the stored folder and the update is
        // allowed.
        EXPECT_TRUE(update.IsWindowEnabled());
        // At the opening the engine choice enables the edit button, whatever the folder.
        EXPECT_EQ(Rows(shown), invalid);
        Retype(folder, database);
        auto rows = Rows(shown);
        // The count must be right before row 0 is touched. The assertion leaves only this
        // callback, not the whole test.
        ASSERT_EQ(rows.size(), described.size());
        // The name's last letter is Latin-1 in the file; only the rest is compared.
        EXPECT_EQ(rows[0].second.rfind("Name ", 0), 0u) << rows[0].second;
        // The name has been checked by its beginning, so it is set to the expected value here. The
        // comparison that follows then covers the other seven rows and their order.
        rows[0].second = described[0].second;
        EXPECT_EQ(rows, described);
        EXPECT_TRUE(edit.IsWindowEnabled());
        EXPECT_FALSE(update.IsWindowEnabled());
        // The same folder written another way is the stored one.
        Retype(folder, stored + "/");
        EXPECT_TRUE(update.IsWindowEnabled());
        // A path variable is not expanded for the description.
        Retype(folder, "%ProgramData%/../" + fs::path(database).filename().string());
        // Expanded, "%ProgramData%/../Site db" would name a folder beside the program data folder.
        // The list treats the text literally, finds no such directory and shows its single
        // "invalid" row.
        EXPECT_EQ(Rows(shown), invalid);
        EXPECT_FALSE(edit.IsWindowEnabled());
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(root.boxes.empty());
}

// The description belongs to the database folder and not to the configuration: the edit reaches
// the file while the folder is merely typed, and the preferences end without any change.
TEST_F(DatabaseEnginePagesTest, EditingTheInformationWritesItIntoTheFolderAtOnce)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kEngineCategory);
        Retype(Item(shown, O::IDD, O::IDC_FOLDER), database);
        // The first callback opens the information dialog by its button, and the second works
        // inside it. The list is read afterwards, without retyping the folder, so the page has to
        // refresh it by itself.
        InDialog<CDatabaseInfoDlg>([&] { ClickButton(Item(shown, O::IDD, O::IDC_EDIT_INFORMATION)); },
                                   [&](CDatabaseInfoDlg& info) {
                                       CString path;
                                       info.GetPathEdit().GetWindowText(path);
                                       EXPECT_STREQ(path.GetString(), database.c_str());
                                       // Edit 0 is the name, as the first row of the list shows
                                       // after the OK.
                                       Retype(info.GetEdit(0), "Clinic North");
                                       ClickButton(info.GetOkButton());
                                   });
        EXPECT_EQ(Rows(shown)[0], (std::pair<std::string, std::string>{"Name", "Clinic North"}));
        // Cancel of the preferences does not take it back.
        ClickButton(shown.GetCancelButton());
    });
    // The file is read by the separate script, so the check does not rest on the list, which could
    // show the new name without its having been written.
    const auto dump = RunCommand({"python3", std::string(QM_ACCOUNTS_READERS_DIR) + "/database_info.py", "dump",
                                  database + "/KRMDatabaseInfo.DAT"});
    EXPECT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("Clinic North"), std::string::npos) << dump.output;
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_TRUE(Changes().empty());
}

// The folder is left as it opened, because the update button is enabled only for the stored one.
// The answer has to be set before the click that raises the question, and the No must lead to no
// second box.
TEST_F(DatabaseEnginePagesTest, UpdatingThePatientDatabaseAsksFirst)
{
    root.answer = IDNO;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kEngineCategory);
        ClickButton(Item(shown, O::IDD, O::IDC_UPDATE_DATABASE));
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(root.boxes, std::vector<std::string>{"Update Patient Database: Are you sure that you want to update the "
                                                   "patient database?  This option could take several minutes to "
                                                   "complete."});
}

TEST_F(DatabaseEnginePagesTest, WithoutThePluginTheOwnEngineIsShownAndTheStoredChoiceKept)
{
    // Another workstation of the shared file chose both engines.
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_databaseEngines = 3; });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kEngineCategory);
        // The cast gives null if the control is not a combo box, so the assertion has to come
        // before its text is read.
        auto* engine = qobject_cast<QComboBox*>(Item(shown, E::IDD, E::IDC_ENGINE).GetWidget());
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(engine->currentText().toStdString(), "Orvane Database");
        EXPECT_FALSE(engine->isEnabled());
        CString status;
        Item(shown, S::IDD, S::IDC_STATUS).GetWindowText(status);
        EXPECT_STREQ(status.GetString(), "Extension is not available");
        // The status text is disabled together with the two buttons, so all three are checked.
        for (UINT id : {S::IDC_STATUS, S::IDC_SQL_OPTIONS, S::IDC_UPDATE_DATABASE})
            EXPECT_FALSE(Item(shown, S::IDD, id).IsWindowEnabled()) << id;
        // The own engine's controls are there to use.
        for (UINT id : {O::IDC_ACCESS, O::IDC_TO_STORE, O::IDC_INFORMATION})
            EXPECT_TRUE(Item(shown, O::IDD, id).IsWindowEnabled()) << id;
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            // Pending layout and paint events are handled first, so that the picture shows the
            // finished page. Without the environment variable the block is skipped.
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-database-engine.png");
        }
        // OK and not Cancel, because saving is the step that could replace the stored 3 with the
        // one engine on display. The file read back afterwards must still hold 3.
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_EQ(root.ReadBack()->m_databaseEngines, 3);
}

}  // namespace
}  // namespace database_engine_pages_test
