// The weekly clean-up of the program data folder keeps the fall bin, every
// name holding "Fallbin", and any folder that is, holds or lies inside the
// data root or a database folder, however it is reached.
#include "shell/program_data_cleanup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/isolated_folders.h"

namespace fs = std::filesystem;

namespace {

// Creates missing parent folders first, so a test can name a file deep in a tree that does not
// exist yet.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// The times are counted in days: 6.99 days are too few and exactly 7 are enough. A last run ten
// days ahead of now is due as well, so a clock that was set back does not hold up the clean-up.
TEST(ProgramDataCleanup, DueAfterSevenDaysEitherWay)
{
    struct Case {
        double last, now;
        bool due;
    } const cases[] = {
        {45000.0, 45006.99, false}, {45000.0, 45007.0, true}, {45010.0, 45000.0, true}, {0.0, 45000.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::shell::IsProgramDataCleanupDue(c.last, c.now), c.due) << c.last << " " << c.now;
}

TEST(ProgramDataCleanup, KeepsFallbinsAndEveryFolderOfTheData)
{
    struct Case {
        const char* what;
        std::vector<std::string> kept;  // relative to the program data folder ("" the folder itself)
        std::vector<std::string> survivors;
    };
    // These survive in each case: a name with "FALLBIN" in any letter case, a file in the fall bin
    // folder, and a file whose folder name holds the word.
    const std::vector<std::string> always = {"MyFALLBIN.txt", "Bin/image.dcm", "OldFallbinCopy/a.dcm"};
    // "Inside/.." leads back to the program data folder itself, so that case expects everything
    // checked to remain, the junk included.
    const Case cases[] = {
        {"nothing configured inside", {}, {}},
        {"the data root inside", {"Root"}, {"Root/Databases/KRMDatabase.KRMDB"}},
        {"a database folder deep inside", {"Holder/deep"}, {"Holder/deep/Images/b.DIC"}},
        {"a database folder reached through a link", {"LinkedDatabase"}, {"LinkedDatabase"}},
        {"the data root holds the program data folder",
         {"Inside/.."},
         {"Old/junk.tmp", "stray.log", "Root/Databases/KRMDatabase.KRMDB", "Holder/deep/Images/b.DIC", "LinkedDatabase"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clean-up deletes files, so each case builds its own tree.
        qm::test::TempFolder temp{"cleanup"};
        const fs::path data = temp.path() / "ProgramData";
        // Inside/x is there so that the folder Inside exists and "Inside/.." can be resolved.
        for (const char* file : {"Old/junk.tmp", "stray.log", "MyFALLBIN.txt", "Bin/image.dcm", "OldFallbinCopy/a.dcm",
                                 "Root/Databases/KRMDatabase.KRMDB", "Holder/deep/Images/b.DIC", "Inside/x"})
            Touch(data / file);
        Touch(temp.path() / "Elsewhere" / "KRMDatabase.KRMDB");
        // The target lies outside the program data folder, so the link and the data behind it can
        // be checked apart.
        fs::create_directory_symlink(temp.path() / "Elsewhere", data / "LinkedDatabase");

        qm::shell::ProgramDataCleanup cleanup;
        cleanup.folder = data.c_str();
        cleanup.fallbinFolder = (data / "Bin").c_str();
        for (const std::string& kept : c.kept)
            cleanup.keptFolders.push_back((data / kept).c_str());
        cleanup.keptFolders.push_back("");
        qm::shell::CleanUpProgramData(cleanup);

        std::vector<std::string> expected = always;
        expected.insert(expected.end(), c.survivors.begin(), c.survivors.end());
        // symlink_status looks at the link itself and not at its target, so a link that was
        // removed is noticed.
        for (const std::string& kept : expected)
            EXPECT_TRUE(fs::exists(fs::symlink_status(data / kept))) << kept;
        for (const char* gone : {"Old/junk.tmp", "stray.log", "Root", "Holder", "LinkedDatabase"}) {
            bool survives = false;
            // An entry remains if an expected path begins with its name:
            // "Holder/deep/Images/b.DIC" keeps Holder. Entries without such a path must be gone.
            for (const std::string& kept : expected)
                survives = survives || kept.rfind(gone, 0) == 0;
            if (!survives) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(data / gone))) << gone;
            }
        }
        // Whatever happened to the link, what it points at is untouched.
        EXPECT_TRUE(fs::exists(temp.path() / "Elsewhere" / "KRMDatabase.KRMDB"));
    }
}

}  // namespace
