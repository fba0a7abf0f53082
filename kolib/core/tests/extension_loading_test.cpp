/*
 * Runs the extension loader against real libraries: a test installs them in its own folder, calls
 * Ko_LoadExtensions on it and reads the outcome back through Ko_EnumExtensions, Ko_EnumObjects and
 * Ko_CreateObject. The loaded set, the aggregate, is shared by the whole process, so the fixture
 * clears it before and after a test. The values that created objects return tell which library
 * served a class. The UntrustedExtensions tests vary owners and permission bits and look for the
 * refusal, its recorded message and the absence of a loaded module. The last test replaces the
 * aggregate while other threads create objects.
 */
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "extension_fixture.h"
#include "extensions/test_extension.h"
#include "factory.h"

namespace extension_loading_test {

// Clears the aggregate around a test and offers helpers that turn the C-style enumeration and
// creation calls into values that can be compared in one expectation.
class ExtensionLoading : public kotest::ExtensionFolderTest {
protected:
    void SetUp() override
    {
        ExtensionFolderTest::SetUp();
        Vu::ReplaceAggregate(nullptr);  // each test starts without extensions
        // The variable is read by the static constructor in kotest_no_entry.so, in this same
        // process, so it has to be set before the load that might run it.
        m_marker = Path("marker");
        setenv("KOTEST_MARKER_FILE", m_marker.c_str(), 1);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so the aggregate no longer refers to this test's
        // extensions when the base class tears down.
        Vu::ReplaceAggregate(nullptr);
        unsetenv("KOTEST_MARKER_FILE");
        ExtensionFolderTest::TearDown();
    }

    // Counts up from index 0 until the call stops giving S_OK. The end must be S_FALSE, so the
    // helper also fails a test that has no aggregate, where the call gives E_NOINTERFACE.
    static std::vector<std::string> LoadedNames()
    {
        std::vector<std::string> names;
        for (UINT i = 0;; ++i) {
            Ko::System::Module module;
            const HRESULT result = Ko_EnumExtensions(i, module.ReleaseAndGetAddressOf());
            if (result != S_OK) {
                EXPECT_EQ(result, S_FALSE);
                return names;
            }
            KoString* name = nullptr;
            EXPECT_EQ(module->GetName(&name), S_OK);
            names.push_back(Text(name));
        }
    }
    // The index runs on across the modules: with alpha and beta loaded, 0 and 1 are alpha's
    // classes, 2 and 3 beta's. The end is E_BOUNDS here, not the S_FALSE of LoadedNames; S_FALSE
    // would mean that there is no aggregate.
    static std::vector<std::string> ClassNames()
    {
        std::vector<std::string> names;
        for (UINT i = 0;; ++i) {
            KoString* name = nullptr;
            GUID id{};
            const HRESULT result = Ko_EnumObjects(i, &id, &name);
            if (result != S_OK) {
                EXPECT_EQ(result, E_BOUNDS);
                return names;
            }
            names.push_back(Text(name));
        }
    }
    // The value of a new object of the class, or -1 with the result in `result`.
    static int Create(const char* name, HRESULT* result = nullptr)
    {
        KoString* className = nullptr;
        Ko_CreateString(name, static_cast<UINT>(strlen(name)), &className);
        IUnknown* object = nullptr;
        const HRESULT created = Ko_CreateObject(className, &object);
        Ko_FreeString(className);
        // Stored before the early return, so a caller that gets -1 can still see why.
        if (result)
            *result = created;
        if (FAILED(created) || !object)
            return -1;
        // An object that does not answer ITestValue also leads to -1, but then with a successful
        // result.
        kotest::ITestValue* value = nullptr;
        int answer = -1;
        if (SUCCEEDED(object->QueryInterface(kotest::ITestValue::IID, reinterpret_cast<void**>(&value)))) {
            answer = value->Value();
            value->Release();
        }
        // The value was copied out before, as this may be the last reference and delete the
        // object.
        object->Release();
        return answer;
    }

    // Path of the file that appears if the library without an entry point is ever loaded.
    std::string m_marker;
};

// Without an aggregate the two calls answer differently from an enumeration that has run out:
// E_NOINTERFACE instead of S_FALSE for modules, S_FALSE instead of E_BOUNDS for classes.
TEST_F(ExtensionLoading, BeforeAnyLoadThereAreNoExtensionsOrClasses)
{
    Ko::System::Module module;
    EXPECT_EQ(Ko_EnumExtensions(0, module.ReleaseAndGetAddressOf()), E_NOINTERFACE);
    GUID id{};
    KoString* name = nullptr;
    EXPECT_EQ(Ko_EnumObjects(0, &id, &name), S_FALSE);
    EXPECT_EQ(name, nullptr);
}

TEST_F(ExtensionLoading, LoadsTheModulesThatExportTheEntryPointAndRunsNoOtherCode)
{
    Install("kotest_alpha.so");
    Install("kotest_beta.so");
    const std::string noEntry = Install("kotest_no_entry.so");
    // The entry point of this library exists but fails. That costs the module its place, not the
    // load its success: the result below is still S_OK.
    Install("kotest_failing.so");
    WriteFile(Path("garbage.so"), "not a shared object");
    Install("kotest_alpha.so", "alpha.so.txt");  // not matched by "*.so"

    ASSERT_EQ(Ko_LoadExtensions(Folder().Get()), S_OK) << RecordedMessage();

    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"kotest_alpha", "kotest_beta"}));
    // The marker also catches a library that was loaded and unloaded again, which the IsLoaded
    // check alone would miss.
    EXPECT_FALSE(std::filesystem::exists(m_marker)) << "the library without Ko_GetFactory was run";
    EXPECT_FALSE(IsLoaded(noEntry));
    EXPECT_FALSE(IsLoaded(Path("kotest_failing.so"))) << "a failing entry point's module stays loaded";
    EXPECT_TRUE(IsLoaded(Path("kotest_alpha.so")));

    // Both registered the shared class: listed twice, served by the later one.
    EXPECT_EQ(ClassNames(), (std::vector<std::string>{"Test.Alpha", "Test.Shared", "Test.Beta", "Test.Shared"}));
    // A library's own class adds 100 to its value, the shared class adds nothing: alpha gives 1 +
    // 100 = 101 and beta 2 + 100 = 102. The plain 2 for the shared name is therefore beta's.
    EXPECT_EQ(Create("Test.Alpha"), 101);
    EXPECT_EQ(Create("Test.Beta"), 102);
    EXPECT_EQ(Create(kotest::kSharedClassName), 2);

    HRESULT result = S_OK;
    EXPECT_EQ(Create("Test.Nobody", &result), -1);
    EXPECT_EQ(result, E_NOINTERFACE);
    // Class names are compared with their case, so a lower-case spelling is an unknown class.
    EXPECT_EQ(Create("test.alpha", &result), -1);
    EXPECT_EQ(result, E_NOINTERFACE);
}

TEST_F(ExtensionLoading, EnumerationReportsIdentifiersAndBounds)
{
    // With alpha alone there are two classes but one module, so the first index past the end is 2
    // for objects and 1 for extensions.
    Install("kotest_alpha.so");
    ASSERT_EQ(Ko_LoadExtensions(Folder().Get()), S_OK);
    GUID id{};
    KoString* name = nullptr;
    EXPECT_EQ(Ko_EnumObjects(0, &id, &name), S_OK);
    EXPECT_TRUE(Ko::SameId(id, kotest::kOwnClassId));
    EXPECT_EQ(Text(name), "Test.Alpha");
    EXPECT_EQ(Ko_EnumObjects(1, nullptr, &name), S_OK);  // no identifier wanted
    EXPECT_EQ(Text(name), "Test.Shared");
    // The identifier is optional, the name is not, even when the index is valid.
    EXPECT_EQ(Ko_EnumObjects(0, &id, nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko_EnumObjects(2, &id, &name), E_BOUNDS);
    EXPECT_EQ(Ko::Error()->GetCode(), E_BOUNDS);

    Ko::System::Module module;
    EXPECT_EQ(Ko_EnumExtensions(1, module.ReleaseAndGetAddressOf()), S_FALSE);
    EXPECT_EQ(Ko_EnumExtensions(0, module.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(module.HasProc("Ko_GetFactory"));
    EXPECT_TRUE(module.GetPath().Equals(Ko::Path(Path("kotest_alpha.so"))));
}

TEST_F(ExtensionLoading, AnEmptyFolderGivesAnAggregateWithoutModules)
{
    // Loading nothing is a success and still installs an aggregate. The two helpers check that as
    // well, since without one their end codes would differ.
    ASSERT_EQ(Ko_LoadExtensions(Folder().Get()), S_OK);
    EXPECT_TRUE(LoadedNames().empty());
    EXPECT_TRUE(ClassNames().empty());
    HRESULT result = S_OK;
    Create("Test.Alpha", &result);
    EXPECT_EQ(result, E_NOINTERFACE);
}

TEST_F(ExtensionLoading, AFileInPlaceOfAFolderIsRefusedAndTheCurrentAggregateStays)
{
    // A good load comes first, so that the refused ones have something they could wrongly replace.
    Install("kotest_alpha.so");
    ASSERT_EQ(Ko_LoadExtensions(Folder().Get()), S_OK);
    EXPECT_EQ(Ko_LoadExtensions(Ko::Path(Path("kotest_alpha.so")).Get()), E_INVALIDARG);
    EXPECT_EQ(Ko_LoadExtensions(Ko::Path(Path("missing")).Get()), E_INVALIDARG);
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"kotest_alpha"}));
}

// Adds nothing to the fixture; the separate name makes the permission and ownership tests a suite
// that can be selected by itself.
class UntrustedExtensions : public ExtensionLoading {};

TEST_F(UntrustedExtensions, AFolderOthersCanWriteIsRefusedWithTheReason)
{
    Install("kotest_alpha.so");
    ASSERT_EQ(Ko_LoadExtensions(Folder().Get()), S_OK);
    // One foreign write bit is enough: 0775 opens the folder to the group alone, 0757 to others
    // alone, 0777 to both.
    for (mode_t mode : {0777, 0775, 0757}) {
        chmod(Path("").c_str(), mode);
        EXPECT_EQ(Ko_LoadExtensions(Folder().Get()), E_ACCESSDENIED) << std::oct << mode;
        const std::string message = RecordedMessage();
        EXPECT_NE(message.find("can be written by other users"), std::string::npos) << message;
        EXPECT_EQ(Ko::Error()->GetCode(), E_ACCESSDENIED);
    }
    chmod(Path("").c_str(), 0700);
    // The aggregate loaded before is still in place.
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"kotest_alpha"}));
}

TEST_F(UntrustedExtensions, AnExtensionOthersCanWriteIsRefusedAndNothingOfItRuns)
{
    Install("kotest_alpha.so");
    const std::string beta = Install("kotest_beta.so");
    // The folder stays acceptable and alpha is untouched, so beta's group write bit is the one
    // cause of the refusal.
    chmod(beta.c_str(), 0775);
    EXPECT_EQ(Ko_LoadExtensions(Folder().Get()), E_ACCESSDENIED);
    const std::string message = RecordedMessage();
    EXPECT_NE(message.find("kotest_beta.so"), std::string::npos) << message;
    EXPECT_FALSE(IsLoaded(beta));
    Ko::System::Module module;
    // One refused file stops the whole load: alpha is not installed either, and there is still no
    // aggregate.
    EXPECT_EQ(Ko_EnumExtensions(0, module.ReleaseAndGetAddressOf()), E_NOINTERFACE);

    // A library without the entry point is never loaded, whoever can write it.
    chmod(beta.c_str(), 0755);
    const std::string noEntry = Install("kotest_no_entry.so");
    chmod(noEntry.c_str(), 0777);
    EXPECT_EQ(Ko_LoadExtensions(Folder().Get()), S_OK) << RecordedMessage();
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"kotest_alpha", "kotest_beta"}));
}

TEST_F(UntrustedExtensions, AnExtensionOwnedByAnotherUserIsRefused)
{
    // Changing the owner would fail for an ordinary user, so the test is skipped instead of
    // failing.
    if (geteuid() != 0)
        GTEST_SKIP() << "handing a file to another user needs root";
    const std::string alpha = Install("kotest_alpha.so");
    ASSERT_EQ(chown(alpha.c_str(), 65534, 65534), 0);
    EXPECT_EQ(Ko_LoadExtensions(Folder().Get()), E_ACCESSDENIED);
    EXPECT_NE(RecordedMessage().find("owned by user 65534"), std::string::npos);
    // Now the other way round: the folder belongs to the other user and the file is handed back to
    // user 0, so the second refusal can come from the folder's owner only.
    ASSERT_EQ(chown(Path("").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown(alpha.c_str(), 0, 0), 0);
    EXPECT_EQ(Ko_LoadExtensions(Folder().Get()), E_ACCESSDENIED);
    EXPECT_NE(RecordedMessage().find("owned by user 65534"), std::string::npos);
}

// The link sits in a folder with mode 0700, its target in one with mode 0777. The message must
// name the target's folder, so the loader has to judge the place the link leads to, not just the
// place it is found in.
TEST_F(UntrustedExtensions, ALinkToAnExtensionInAFolderOthersCanWriteIsRefused)
{
    std::filesystem::create_directory(Path("shared"));
    const std::string real = Install("kotest_alpha.so", "shared/kotest_alpha.so");
    chmod(Path("shared").c_str(), 0777);
    std::filesystem::create_directory(Path("extensions"));
    chmod(Path("extensions").c_str(), 0700);
    std::filesystem::create_symlink(real, Path("extensions/kotest_alpha.so"));
    EXPECT_EQ(Ko_LoadExtensions(Ko::Path(Path("extensions")).Get()), E_ACCESSDENIED);
    EXPECT_NE(RecordedMessage().find("shared"), std::string::npos);
}

TEST_F(ExtensionLoading, ReplacingTheAggregateIsSafeWhileOtherThreadsCreateObjects)
{
    Install("kotest_alpha.so");
    Install("kotest_beta.so");
    ASSERT_EQ(Ko_LoadExtensions(Folder().Get()), S_OK);
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> created{0};
    std::vector<std::thread> creators;
    // The threads use the class that every load provides again, so a moment without it, or with a
    // half-replaced aggregate, shows up as a wrong answer.
    for (int t = 0; t < 3; ++t) {
        creators.emplace_back([&] {
            while (!stop.load()) {
                HRESULT result = S_OK;
                if (Create("Test.Alpha", &result) != 101 || result != S_OK)
                    wrong.fetch_add(1);
                // Counts failed attempts too, so the wait below ends even when creation goes
                // wrong.
                created.fetch_add(1);
            }
        });
    }
    for (int round = 0; round < 30; ++round)
        EXPECT_EQ(Ko_LoadExtensions(Folder().Get()), S_OK);
    // The 30 loads may be over before the threads have done much, so the test goes on until at
    // least 100 creations were tried.
    while (created.load() < 100)
        std::this_thread::yield();
    stop = true;
    // The threads refer to the local counters, so they must have ended before the counters are
    // read for the verdict and destroyed.
    for (std::thread& thread : creators)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace extension_loading_test
