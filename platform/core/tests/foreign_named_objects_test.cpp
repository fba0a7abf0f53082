// Named objects while another local user (uid 65534, through setpriv) made
// an object first under every name the program used to give them: the
// program's own objects still work, what they carry never reaches the other
// user's object, and the other user's object is neither read nor written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/shared_memory.h"
#include "platform/sync.h"
#include "platform/win_error.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/other_user.h"

namespace fs = std::filesystem;

namespace foreign_named_objects_test {

using qm::platform::SharedMemoryRegion;

using qm::test::kOtherUser;
constexpr size_t kForeignSize = 64;
const char kForeignText[] = "FOREIGN OBJECT OF ANOTHER USER";

#define REQUIRE_OTHER_USER() QM_REQUIRE_OTHER_USER()

// The names the program gave its objects in /dev/shm before they were
// private: "/qm-<uid>[-<hash of the runtime folder>]-<kind>-<name>". Test
// names are letters and digits only, so the escaping is folding the case.
std::string FormerObjectName(const char* kind, const std::string& name, bool perSession)
{
    std::string tag;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (perSession && runtime && *runtime) {
        uint32_t hash = 2166136261u;
        for (const char* p = runtime; *p; ++p)
            hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
        char text[12];
        std::snprintf(text, sizeof text, "-%08x", hash);
        tag = text;
    }
    std::string lower;
    for (char ch : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return "qm-" + std::to_string(getuid()) + tag + "-" + kind + "-" + lower;
}

// A file the other user made in /dev/shm, mode 0666, holding kForeignText.
class ForeignObject : public qm::test::OtherUsersFile {
public:
    explicit ForeignObject(const std::string& fileName, size_t size = kForeignSize)
        : OtherUsersFile("/dev/shm/" + fileName, Padded(size))
    {
    }

private:
    static std::string Padded(size_t size)
    {
        std::string content(kForeignText);
        content.resize(size, '\0');
        return content;
    }
};

std::string UniqueName(const char* base) { return std::string(base) + std::to_string(getpid()); }

class ForeignNamedObjects : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // With and without a runtime folder: each gave other former names.
        if (GetParam())
            setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        setenv("HOME", m_home.path().c_str(), 1);
        chmod(m_runtime.path().c_str(), 0700);
    }
    qm::test::SavedEnvironment m_saved{"XDG_RUNTIME_DIR", "HOME", "QUILLMOSS_SHARE_WITH_GROUP"};
    qm::test::TempFolder m_runtime{"qm-foreign-runtime"};
    qm::test::TempFolder m_home{"qm-foreign-home"};
};

TEST_P(ForeignNamedObjects, SharedMemoryBlockStaysOwnAndPrivate)
{
    REQUIRE_OTHER_USER();
    const std::string name = UniqueName("QMForeignBlock");
    ForeignObject foreign(FormerObjectName("shm", name, true));
    ASSERT_TRUE(foreign.Made());

    SharedMemoryRegion creator;
    ASSERT_TRUE(creator.Create(name.c_str(), 1312));
    // A block of its own, new: not the other user's bytes.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    ASSERT_EQ(creator.Size(), 1312u);
    EXPECT_EQ(std::string(static_cast<const char*>(creator.Data())), "");
    const char command[] = "PFL DOE^JOHN::QM-61;event;/tmp/answer.txt";
    std::memcpy(creator.Data(), command, sizeof command);

    SharedMemoryRegion opener;
    ASSERT_TRUE(opener.Open(name.c_str()));
    EXPECT_STREQ(static_cast<const char*>(opener.Data()), command);
    opener.Close();
    creator.Close();
    EXPECT_EQ(foreign.Content(), foreign.Original());
}

TEST_P(ForeignNamedObjects, NamedMutexStaysOwn)
{
    REQUIRE_OTHER_USER();
    const std::string name = UniqueName("QMForeignMutex");
    ForeignObject foreign(FormerObjectName("mutex", name, true));
    ASSERT_TRUE(foreign.Made());
    ForeignObject foreignBlockMutex(FormerObjectName("mutex", name + "Mutex", true));
    ASSERT_TRUE(foreignBlockMutex.Made());

    qm::platform::NamedMutex mutex;
    ASSERT_TRUE(mutex.Open(name.c_str()));
    EXPECT_EQ(mutex.Wait(0), WAIT_OBJECT_0);
    EXPECT_TRUE(mutex.Release());
    mutex.Close();
    EXPECT_EQ(foreign.Content(), foreign.Original());
}

// The events callers wait on keep their documented name, so the other
// user's semaphore under it is refused: never signalled, never waited on.
TEST_P(ForeignNamedObjects, EventOfAnotherUserIsRefused)
{
    REQUIRE_OTHER_USER();
    const std::string name = UniqueName("QMForeignEvent");
    // 32 zero bytes are a process-shared semaphore holding 0.
    ForeignObject foreign("sem." + FormerObjectName("event", name, false), 32);
    ASSERT_TRUE(foreign.Made());

    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, name.c_str());
    const DWORD error = GetLastError();
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(foreign.Content(), foreign.Original());
}

// The program's own objects: made by the user, readable and writable by
// the user alone (and the group when the data is shared with it).
TEST_P(ForeignNamedObjects, OwnObjectsAreTheUsersAlone)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared with the group" : "private");
        if (shared)
            setenv("QUILLMOSS_SHARE_WITH_GROUP", "1", 1);
        else
            unsetenv("QUILLMOSS_SHARE_WITH_GROUP");
        const mode_t wanted = shared ? 0660 : 0600;
        const std::string name = UniqueName("QMOwnObject");
        SharedMemoryRegion block;
        ASSERT_TRUE(block.Create(name.c_str(), 64));
        qm::platform::NamedMutex mutex;
        ASSERT_TRUE(mutex.Open(name.c_str()));
        HANDLE event = CreateEvent(nullptr, FALSE, FALSE, name.c_str());
        ASSERT_NE(event, nullptr);
        const std::string files[] = {qm::platform::PrivateObjectPath("shm", name.c_str()),
                                     qm::platform::PrivateObjectPath("mutex", name.c_str()),
                                     "/dev/shm/sem." + qm::platform::SharedObjectName("event", name.c_str()).substr(1)};
        for (const std::string& file : files) {
            struct stat status {};
            ASSERT_EQ(lstat(file.c_str(), &status), 0) << file;
            EXPECT_TRUE(S_ISREG(status.st_mode)) << file;
            EXPECT_EQ(status.st_uid, geteuid()) << file;
            EXPECT_EQ(status.st_mode & 07777, wanted) << file;
        }
        struct stat folder {};
        ASSERT_EQ(stat(fs::path(files[0]).parent_path().c_str(), &folder), 0);
        EXPECT_EQ(folder.st_uid, geteuid());
        EXPECT_EQ(folder.st_mode & 077, 0u);
        CloseHandle(event);
        sem_unlink(qm::platform::SharedObjectName("event", name.c_str()).c_str());
    }
}

// Whatever stands under an object's name without being the user's own,
// private file is refused with a message naming it, and left as it is; a
// leftover of the user's own is used again.
TEST_P(ForeignNamedObjects, OnlyTheUsersOwnPrivateFileIsUsed)
{
    REQUIRE_OTHER_USER();
    const std::string name = UniqueName("QMPlanted");
    const std::string path = qm::platform::PrivateObjectPath("shm", name.c_str());
    ASSERT_FALSE(path.empty());
    struct Case {
        const char* what;
        bool refused;
        void (*plant)(const std::string& path);
    };
    const Case cases[] = {
        {"another user's file", true, [](const std::string& path) { ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0); }},
        {"the user's file open to others", true, [](const std::string& path) { chmod(path.c_str(), 0666); }},
        {"the user's file others may read", true, [](const std::string& path) { chmod(path.c_str(), 0644); }},
        {"a link to the user's file", true, [](const std::string& path) {
             fs::rename(path, path + ".target");
             fs::create_symlink(path + ".target", path);
         }},
        {"the user's leftover", false, [](const std::string&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::string content(kForeignText);
            content.resize(kForeignSize, '\0');
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
            ::close(fd);
        }
        c.plant(path);
        ::testing::internal::CaptureStderr();
        SharedMemoryRegion block;
        const bool attached = block.Create(name.c_str(), 1312);
        const DWORD error = GetLastError();
        const std::string message = ::testing::internal::GetCapturedStderr();
        if (c.refused) {
            EXPECT_FALSE(attached);
            EXPECT_EQ(error, ERROR_ACCESS_DENIED);
            EXPECT_NE(message.find(path), std::string::npos) << message;
            SharedMemoryRegion opener;
            EXPECT_FALSE(opener.Open(name.c_str()));
            const std::string target = fs::is_symlink(path) ? path + ".target" : path;
            EXPECT_EQ(fs::file_size(target), kForeignSize);
        } else {
            ASSERT_TRUE(attached);
            EXPECT_EQ(block.Size(), 1312u);
            EXPECT_EQ(static_cast<const char*>(block.Data())[0], '\0');  // starts again
            EXPECT_EQ(message, "");
        }
        block.Close();
        fs::remove(path);
        fs::remove(path + ".target");
    }
}

// The caller's own event is used as docs/command-line.md tells callers to
// make it; one that others may use is refused like another user's.
TEST_P(ForeignNamedObjects, CallersEventOnlyWhenPrivate)
{
    const std::string name = UniqueName("QMCallerEvent");
    const std::string objectName = qm::platform::SharedObjectName("event", name.c_str());
    for (const mode_t mode : {0600, 0666}) {
        SCOPED_TRACE(mode);
        sem_unlink(objectName.c_str());
        const mode_t mask = umask(0);
        sem_t* caller = sem_open(objectName.c_str(), O_CREAT | O_EXCL, mode, 0);
        umask(mask);
        ASSERT_NE(caller, SEM_FAILED);
        HANDLE event = CreateEvent(nullptr, FALSE, FALSE, name.c_str());
        if (mode == 0600) {
            ASSERT_NE(event, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
            EXPECT_TRUE(SetEvent(event));
            EXPECT_EQ(sem_trywait(caller), 0);
            CloseHandle(event);
        } else {
            EXPECT_EQ(event, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
            EXPECT_NE(sem_trywait(caller), 0);
        }
        sem_close(caller);
    }
    sem_unlink(objectName.c_str());
}

INSTANTIATE_TEST_SUITE_P(RuntimeFolder, ForeignNamedObjects, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithRuntimeFolder" : "WithoutRuntimeFolder";
                         });

}  // namespace foreign_named_objects_test
