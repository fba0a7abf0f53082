// The folder of the program's locks, channels and named objects: the
// session's runtime folder when it is the user's alone, else a private
// folder in the user's cache folder that no other user can make first.
#include "platform/private_runtime_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/known_folders.h"
#include "testsupport/isolated_folders.h"

namespace fs = std::filesystem;

namespace private_runtime_folder_test {

class PrivateRuntimeFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chmod(m_runtime.path().c_str(), 0700);
        chmod(m_home.path().c_str(), 0755);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        setenv("HOME", m_home.path().c_str(), 1);
        unsetenv("XDG_CACHE_HOME");
        setenv("TMPDIR", m_temp.path().c_str(), 1);
    }
    std::string CacheFallback() const
    {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        return (m_home / ".cache" / ("quillmoss-runtime-" + std::string(host))).string();
    }
    static mode_t ModeOf(const std::string& path)
    {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }
    qm::test::SavedEnvironment m_saved{"XDG_RUNTIME_DIR", "HOME", "XDG_CACHE_HOME", "TMPDIR"};
    qm::test::TempFolder m_runtime{"qm-runtime"};
    qm::test::TempFolder m_home{"qm-home"};
    qm::test::TempFolder m_temp{"qm-tmp"};
};

TEST_F(PrivateRuntimeFolderTest, TheSessionsRuntimeFolderWhenPrivate)
{
    EXPECT_EQ(qm::platform::PrivateRuntimeFolder(), m_runtime.path().string());
}

// A runtime folder that is missing, open to others, a link or another
// user's gives way to the same private folder in every process of the user.
TEST_F(PrivateRuntimeFolderTest, OtherwiseAPrivateFolderInTheCache)
{
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& runtime);
    };
    const Case cases[] = {
        {"unset", [](const fs::path&) { unsetenv("XDG_RUNTIME_DIR"); }},
        {"open to others", [](const fs::path& runtime) { chmod(runtime.c_str(), 0707); }},
        {"another user's", [](const fs::path& runtime) { ASSERT_EQ(chown(runtime.c_str(), 65534, 65534), 0); }},
        {"a link", [](const fs::path& runtime) {
             fs::create_directory_symlink(runtime, runtime.string() + ".link");
             setenv("XDG_RUNTIME_DIR", (runtime.string() + ".link").c_str(), 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (geteuid() != 0 && std::string(c.what) == "another user's")
            continue;  // only root can give a folder away
        SetUp();
        c.prepare(m_runtime.path());
        const std::string folder = qm::platform::PrivateRuntimeFolder();
        EXPECT_EQ(folder, CacheFallback());
        EXPECT_EQ(ModeOf(folder), 0700u);
        EXPECT_EQ(qm::platform::PrivateRuntimeFolder(), folder);  // the same again
        fs::remove(m_runtime.path().string() + ".link");
        chown(m_runtime.path().c_str(), geteuid(), getegid());
    }
}

// A fallback folder that others may enter, or a link, is refused, not
// tightened: someone may already be inside.
TEST_F(PrivateRuntimeFolderTest, FallbackOpenToOthersIsRefused)
{
    unsetenv("XDG_RUNTIME_DIR");
    const std::string folder = qm::platform::PrivateRuntimeFolder();
    ASSERT_EQ(folder, CacheFallback());
    chmod(folder.c_str(), 0770);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(qm::platform::PrivateRuntimeFolder(), "");
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(folder), std::string::npos) << message;
    EXPECT_EQ(ModeOf(folder), 0770u);
    fs::remove(folder);
    fs::create_directory_symlink(m_temp.path(), folder);
    EXPECT_EQ(qm::platform::PrivateRuntimeFolder(), "");
}

// A home that others may write in cannot keep a private folder; the user's
// own folder in the temporary folder is taken instead.
TEST_F(PrivateRuntimeFolderTest, WithoutAUsableHomeTheTemporaryFolder)
{
    unsetenv("XDG_RUNTIME_DIR");
    chmod(m_home.path().c_str(), 0777);
    const std::string folder = qm::platform::PrivateRuntimeFolder();
    EXPECT_EQ(folder, (m_temp / ("quillmoss-" + std::to_string(geteuid()))).string());
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_FALSE(fs::exists(m_home / ".cache"));
}

}  // namespace private_runtime_folder_test
