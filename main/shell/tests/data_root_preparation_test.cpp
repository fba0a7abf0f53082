// Step 0: the private temporary folder and the data root with the shipped
// files copied in, none of the operator's overwritten.
#include "shell/data_root_preparation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/crt_file.h"
#include "platform/data_file_mode.h"
#include "platform/data_folders.h"
#include "platform/known_folders.h"
#include "testsupport/isolated_folders.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& text)
{
    // Makes the missing folders above the file, so a test can name a deep path at once. Existing
    // content is replaced, and the temporary stream closes the file before the function returns.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t Mode(const fs::path& path)
{
    // Zeroed, so a path that does not exist yields mode 0. lstat reports on a link itself and not
    // on its target, and the mask drops the file type but keeps the permission and special bits.
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// TMPDIR points to an empty parent folder of the test's own, so the tests can put whatever they
// like in the place where the private folder is expected.
class PrivateTempFolder : public ::testing::Test {
protected:
    qm::test::SavedEnvironment saved{"TMPDIR"};
    qm::test::TempFolder parent{"private-tmp"};
    // The name expected from MakePrivateTempFolder. It carries the numeric user id, so users who
    // share one temporary folder do not meet in it.
    fs::path own = parent.path() / ("QuillmossKRM-" + std::to_string(getuid()));
    void SetUp() override { setenv("TMPDIR", parent.path().c_str(), 1); }
};

TEST_F(PrivateTempFolder, IsMadeWithModeSevenHundredAndBecomesTmpdir)
{
    const std::string folder = qm::shell::MakePrivateTempFolder();
    EXPECT_EQ(folder, own.string());
    EXPECT_EQ(Mode(own), 0700u);
    EXPECT_STREQ(std::getenv("TMPDIR"), own.c_str());
    // A child started with this TMPDIR keeps the same folder.
    EXPECT_EQ(qm::shell::MakePrivateTempFolder(), own.string());
}

TEST_F(PrivateTempFolder, AnOpenFolderOfOursIsClosed)
{
    fs::create_directory(own);
    // Set by chmod because the umask would take bits away from a mode given at creation.
    chmod(own.c_str(), 0777);
    EXPECT_EQ(qm::shell::MakePrivateTempFolder(), own.string());
    EXPECT_EQ(Mode(own), 0700u);
}

TEST_F(PrivateTempFolder, ALinkOrAForeignFolderIsNeverUsed)
{
    struct Case {
        const char* what;
        // Puts the obstacle at own, which does not exist when this is called. The lambdas capture
        // nothing, so they convert to this plain function pointer.
        void (*prepare)(const fs::path& own, const fs::path& parent);
    };
    const Case cases[] = {
        {"a link to a folder others made",
         [](const fs::path& own, const fs::path& parent) {
             fs::create_directory(parent / "elsewhere");
             fs::create_directory_symlink(parent / "elsewhere", own);
         }},
        {"a plain file", [](const fs::path& own, const fs::path&) { Write(own, "x"); }},
        {"another user's folder",
         [](const fs::path& own, const fs::path&) {
             fs::create_directory(own);
             // Giving a folder away takes privileges. GTEST_SKIP returns from the lambda alone, so
             // the loop below has to pass over this case itself.
             if (chown(own.c_str(), 65534, 65534) != 0)
                 GTEST_SKIP() << "cannot hand a folder to another user";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        // Clears the obstacle of the round before; for a link this removes the link and not its
        // target. In the first round there is nothing to remove.
        fs::remove_all(own, ignored);
        // A successful call moves TMPDIR to the folder it made, so the next case has to start from
        // the parent again.
        setenv("TMPDIR", parent.path().c_str(), 1);
        c.prepare(own, parent.path());
        // Without privileges the folder still belongs to this user and would rightly be used,
        // which the checks below would report as an error.
        if (getuid() != 0 && std::string(c.what) == "another user's folder")
            continue;
        const std::string folder = qm::shell::MakePrivateTempFolder();
        ASSERT_FALSE(folder.empty());
        EXPECT_NE(folder, own.string());
        // The replacement has to meet the same standard as the usual folder, and TMPDIR has to
        // follow it so that child processes use it as well.
        EXPECT_TRUE(qm::shell::IsPrivateFolder(folder));
        EXPECT_STREQ(std::getenv("TMPDIR"), folder.c_str());
        fs::remove_all(folder, ignored);
    }
}

class DataRoot : public ::testing::Test {
protected:
    qm::test::SavedEnvironment saved{qm::platform::kDataRootVariable};
    qm::test::TempFolder folder{"data-root"};
    // Named but not created, so each test decides what PrepareDataRoot finds there: nothing, a
    // folder with content or a plain file.
    fs::path root = folder.path() / "root";
    fs::path shipped = folder.path() / "Shipped";
    void SetUp() override { setenv(qm::platform::kDataRootVariable, root.c_str(), 1); }
};

TEST_F(DataRoot, ShippedFilesFillOnlyWhatIsMissing)
{
    Write(shipped / "Bin" / "OSP_TeethDefinition.TDF", "shipped teeth");
    Write(shipped / "Bin" / "ConfigurationDefaults.INI", "shipped defaults");
    Write(shipped / "Bin" / "Languages" / "Deutsch.LNG", "sprache");
    // This file exists on both sides with different text, which shows later whether the site's
    // copy survived.
    Write(root / "Bin" / "ConfigurationDefaults.INI", "edited by the site");
    // The link leads back to a folder above itself, so a copy that followed it would go round in
    // circles.
    fs::create_directory_symlink(folder.path(), shipped / "Bin" / "loop");

    std::vector<std::string> copied;
    ASSERT_TRUE(qm::shell::PrepareDataRoot(shipped.string(), &copied));
    for (const char* name : {"Bin", "Configs", "Logs", "Databases"})
        EXPECT_TRUE(fs::is_directory(root / name)) << name;
    EXPECT_EQ(Read(root / "Bin" / "OSP_TeethDefinition.TDF"), "shipped teeth");
    EXPECT_EQ(Read(root / "Bin" / "ConfigurationDefaults.INI"), "edited by the site");
    EXPECT_EQ(Read(root / "Bin" / "Languages" / "Deutsch.LNG"), "sprache");
    // symlink_status looks at the link itself; a plain exists() follows it and would miss a copied
    // link whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "Bin" / "loop")));
    // The teeth definition and the language file. The kept INI file, the folders and the link do
    // not count.
    EXPECT_EQ(copied.size(), 2u);

    // A second start copies nothing.
    copied.clear();
    ASSERT_TRUE(qm::shell::PrepareDataRoot(shipped.string(), &copied));
    EXPECT_TRUE(copied.empty());
}

// Folders and files of the data root are the user's alone, or the group's
// as well with QUILLMOSS_SHARE_WITH_GROUP; a root left open by an earlier
// version is closed, and shipped files readable by all are not copied so.
TEST_F(DataRoot, FoldersAndFilesArePrivateUnlessSharedWithTheGroup)
{
    struct Case {
        const char* share;  // the setting, or null
        mode_t folders;
        mode_t files;
    };
    // Unset and "0" keep the data private; "1" and "yes" open it to the group.
    const Case cases[] = {{nullptr, 0700, 0600}, {"0", 0700, 0600}, {"1", 0770, 0660}, {"yes", 0770, 0660}};
    qm::test::SavedEnvironment share{qm::platform::kShareWithGroupVariable};
    // The umask belongs to the whole process, so the old value is kept for the end. With 022 the
    // shipped files start out readable by others, whatever the caller's setting was.
    const mode_t previous = umask(022);
    Write(shipped / "Bin" / "OSP_TeethDefinition.TDF", "shipped teeth");
    Write(shipped / "Bin" / "Languages" / "Deutsch.LNG", "sprache");
    chmod((shipped / "Bin" / "OSP_TeethDefinition.TDF").c_str(), 0644);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share ? c.share : "unset");
        std::error_code ignored;
        // Files already in the root are not copied again, so without this the later cases would
        // check the modes of the first.
        fs::remove_all(root, ignored);
        if (c.share)
            setenv(qm::platform::kShareWithGroupVariable, c.share, 1);
        else
            unsetenv(qm::platform::kShareWithGroupVariable);
        // An earlier version's root, open to everyone.
        fs::create_directories(root);
        // The mask of the round before is still in force when the root is created, so the open
        // mode is set explicitly.
        chmod(root.c_str(), 0755);
        // Comes after the variable is set, which decides the mask, and before the program creates
        // its first file.
        qm::platform::ApplyDataFileMask();
        ASSERT_TRUE(qm::shell::PrepareDataRoot(shipped.string()));
        // 0755 & 0700 is 0700, but 0755 & 0770 is 0750: sharing does not add the group's write bit
        // to a root that lacked it. Folders made afresh get the full 0770.
        EXPECT_EQ(Mode(root), 0755 & c.folders);  // an earlier root only loses bits
        for (const char* name : {"Bin", "Configs", "Logs", "Databases", "Bin/Languages"})
            EXPECT_EQ(Mode(root / name), c.folders) << name;
        for (const char* name : {"Bin/OSP_TeethDefinition.TDF", "Bin/Languages/Deutsch.LNG"})
            EXPECT_EQ(Mode(root / name), c.files) << name;
        // What the program writes later gets the same modes.
        std::ofstream(root / "Databases" / "new.KRMDB") << "x";
        // Plain library calls name no mode, so the process mask decides: 0777 without 077 is 0700
        // for a folder, and 0666 without 077 is 0600 for the file above.
        fs::create_directory(root / "Databases" / "Images");
        EXPECT_EQ(Mode(root / "Databases" / "new.KRMDB"), c.files);
        EXPECT_EQ(Mode(root / "Databases" / "Images"), c.folders);
    }
    umask(previous);
}

TEST_F(DataRoot, ItsFoldersMayBeLinksWhatIsInThemMayNot)
{
    // A site that put its configuration elsewhere; a link planted among the images.
    const fs::path elsewhere = folder.path() / "site-configs";
    fs::create_directories(elsewhere);
    fs::create_directories(root);
    // This link sits directly under the root, where a site may place one. The two made further
    // down lie one level or more inside Databases.
    fs::create_directory_symlink(elsewhere, root / "Configs");
    const fs::path outside = folder.path() / "outside";
    Write(outside, "not the program's");
    // Written for the sake of its folder, which must exist before a link can be put into it.
    Write(root / "Databases" / "Images" / "placeholder", "");
    fs::create_symlink(outside, root / "Databases" / "Images" / "1.2.3.DIC");
    fs::create_directory_symlink(folder.path() / "site-configs", root / "Databases" / "Elsewhere");
    // Nothing has been written to the shipped folder in this test, so a missing source must not
    // count as a failure, and neither must Configs being a link.
    ASSERT_TRUE(qm::shell::PrepareDataRoot(shipped.string()));

    const fs::path configuration = root / "Configs" / "Configuration.PUBCFG";
    // The file does not exist yet, so opening it creates it behind the link, in the site's own
    // folder, as the check below confirms.
    int fd = _sopen(configuration.c_str(), _O_RDWR | _O_CREAT | _O_BINARY, _SH_DENYNO);
    EXPECT_GE(fd, 0) << qm::platform::LastDataFileRefusal();
    _close(fd);
    EXPECT_TRUE(fs::exists(elsewhere / "Configuration.PUBCFG"));
    for (const fs::path& refused :
         {root / "Databases" / "Images" / "1.2.3.DIC", root / "Databases" / "Elsewhere" / "KRMDatabase.KRMDB"}) {
        SCOPED_TRACE(refused.string());
        // One path ends in a link, the other passes through one on the way. With _O_TRUNC,
        // following the first would empty the outside file, and _O_CREAT would make a new file
        // behind the second.
        EXPECT_EQ(_sopen(refused.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYNO), -1);
        EXPECT_EQ(errno, ELOOP);
        // Found at position 0, so the message has to begin with the refused path.
        EXPECT_EQ(qm::platform::LastDataFileRefusal().find("'" + refused.string() + "' was refused"), 0u);
    }
    EXPECT_EQ(Read(outside), "not the program's");
    EXPECT_FALSE(fs::exists(elsewhere / "KRMDatabase.KRMDB"));
    // The known data folders are kept for the whole process and would otherwise still name this
    // test's root after it is gone.
    qm::platform::ForgetDataFolders();
}

TEST_F(DataRoot, ARootThatCannotBeMadeFails)
{
    // A plain file occupies the path, so neither the root nor a folder below it can be created.
    Write(root, "a file where the root should be");
    EXPECT_FALSE(qm::shell::PrepareDataRoot(shipped.string()));
}

}  // namespace
