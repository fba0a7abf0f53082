// KoLib's named mutexes, semaphores and signals while another local user
// (uid 65534) made an object first under every name they were once given
// in /dev/shm: each still works between the program's own handles, and the
// other user's objects are neither read nor written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Ko/Ko.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/other_user.h"

namespace foreign_named_objects_tests {

// The former names: "/dev/shm/qm-<uid>[-<hash of the runtime folder>]-<kind>-<name in lower case>".
std::string FormerObjectPath(const char* kind, const std::string& name, const char* runtime)
{
    // The tag stays empty when runtime is null or empty. For uid 1000 a mutex called "Abc" then
    // gives "/dev/shm/qm-1000-mutex-abc"; with a folder, the hash stands between the uid and the
    // kind.
    std::string tag;
    if (runtime && *runtime) {
        // Folds the folder's bytes with 32-bit FNV-1a. The cast to unsigned char in the loop keeps
        // bytes from 0x80 up from being sign-extended into the hash.
        uint32_t hash = 2166136261u;
        for (const char* p = runtime; *p; ++p)
            hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
        // Ten bytes are needed: a dash, eight digits padded by %08x, and the NUL.
        char text[12];
        std::snprintf(text, sizeof text, "-%08x", hash);
        tag = text;
    }
    std::string lower;
    // std::tolower is undefined for negative values other than EOF, hence the cast of each char
    // before the call.
    for (char ch : name)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return "/dev/shm/qm-" + std::to_string(getuid()) + tag + "-" + kind + "-" + lower;
}

// Holds one library string for the length of a scope and gives its reference back at the end. It
// is used as a const local and not copied, because every instance frees the pointer it holds.
class Name {
public:
    explicit Name(const std::string& text) { Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &m_string); }
    ~Name() { Ko_FreeString(m_string); }
    KoString* Get() const { return m_string; }

private:
    KoString* m_string = nullptr;
};

TEST(ForeignNamedKernelObjects, MutexSemaphoreAndSignalStayOwn)
{
    QM_REQUIRE_OTHER_USER();
    qm::test::SavedEnvironment saved{"XDG_RUNTIME_DIR"};
    qm::test::TempFolder runtime{"qm-ko-runtime"};
    for (const bool session : {true, false}) {
        SCOPED_TRACE(session ? "with a runtime folder" : "without one");
        if (session)
            setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        // The process id keeps parallel runs apart, and the last letter keeps the two rounds
        // apart, so the second round cannot meet an object of the first.
        const std::string name = "KoForeign" + std::to_string(getpid()) + (session ? "s" : "u");
        // Read after the change above: it is null in the second round, which FormerObjectPath
        // turns into a path without a tag.
        const char* tag = std::getenv("XDG_RUNTIME_DIR");
        // Declared before the handles, so the foreign files outlive them and are still there for
        // the comparison at the end of the round.
        std::vector<std::unique_ptr<qm::test::OtherUsersFile>> foreign;
        for (const std::string& path :
             {FormerObjectPath("mutex", name + "mutex", tag), FormerObjectPath("shm", "ko.kernel." + name + "semaphore", tag),
              FormerObjectPath("shm", "ko.kernel." + name + "signal", tag)}) {
            foreign.push_back(std::make_unique<qm::test::OtherUsersFile>(path, std::string(64, '\x7f')));
            // Without the foreign object in place the rest of the round would prove nothing, so
            // the test stops here.
            ASSERT_TRUE(foreign.back()->Made()) << path;
        }

        const Name mutexName(name + "mutex");
        Ko::Handle<Ko::IMutex> mutex;
        ASSERT_EQ(Ko_CreateMutex(mutexName.Get(), mutex.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(mutex->TryLock(), S_OK);
        EXPECT_EQ(mutex->Unlock(), S_OK);

        const Name semaphoreName(name + "semaphore");
        Ko::Handle<Ko::IMutex> semaphore;
        // A second handle opened by the same name. The permit given back through it must be seen
        // by the first handle, which shows that both reach one semaphore.
        Ko::Handle<Ko::IMutex> again;
        ASSERT_EQ(Ko_CreateSemaphore(semaphoreName.Get(), 2, semaphore.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(Ko_CreateSemaphore(semaphoreName.Get(), 2, again.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(semaphore->TryLock(), S_FALSE);  // a named semaphore starts with no permits
        EXPECT_EQ(again->Unlock(), S_OK);
        EXPECT_EQ(semaphore->TryLock(), S_OK);

        const Name signalName(name + "signal");
        Ko::Handle<Ko::ISignal> setter;
        Ko::Handle<Ko::ISignal> waiter;
        ASSERT_EQ(Ko_CreateSignal(signalName.Get(), FALSE, setter.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(Ko_CreateSignal(signalName.Get(), FALSE, waiter.ReleaseAndGetAddressOf()), S_OK);
        // A timeout of zero asks for the state without blocking: S_FALSE before the other handle
        // sets the signal, S_OK after it.
        EXPECT_EQ(waiter->Wait(0), S_FALSE);
        EXPECT_EQ(setter->Set(), S_OK);
        EXPECT_EQ(waiter->Wait(0), S_OK);

        // Compared last, once every named object has been created and used, so a write by any of
        // those calls would show.
        for (const auto& file : foreign)
            EXPECT_EQ(file->Content(), file->Original()) << file->Path();
    }
}

}  // namespace foreign_named_objects_tests
