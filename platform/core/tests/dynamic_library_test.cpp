/*
 * Loads small test modules through the Windows-style calls and checks symbol separation, load
 * counting, error codes and the loader's message. Results show in two ways: the value an exported
 * function returns, and the last error with its text, both read right after the call they belong
 * to. Modules stay mapped for the whole process, so every test frees what it loaded; a load left
 * open would carry its state into the next test.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win_error.h"

namespace dynamic_library_test {

using AnswerFunction = int (*)();

// Returns -1 for a missing export, so a failed lookup shows up as a wrong answer instead of a
// crash. The export must take no arguments and return int, as the cast checks nothing.
int Call(HMODULE module, const char* name)
{
    FARPROC entry = GetProcAddress(module, name);
    if (!entry)
        return -1;
    return reinterpret_cast<AnswerFunction>(entry)();
}

class DynamicLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep the folders of concurrent runs and of different tests
        // apart.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qm_dynamic_library_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder_ / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before a caller loads it.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(DynamicLibraryTest, ModulesExportingOneNameKeepTheirOwnCode)
{
    HMODULE a = LoadLibrary(QM_LOADABLE_MODULE_A);
    HMODULE b = LoadLibrary(QM_LOADABLE_MODULE_B);
    ASSERT_NE(a, nullptr) << GetModuleLoadErrorText();
    ASSERT_NE(b, nullptr) << GetModuleLoadErrorText();
    EXPECT_NE(a, b);
    EXPECT_EQ(Call(a, "module_answer"), 17);
    EXPECT_EQ(Call(b, "module_answer"), 29);
    // Loaded locally: the name is not visible to a global lookup.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "module_answer"), nullptr);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_TRUE(FreeLibrary(b));
}

TEST_F(DynamicLibraryTest, LoadsAreCountedUntilTheLastFree)
{
    HMODULE first = LoadLibrary(QM_LOADABLE_MODULE_A);
    ASSERT_NE(first, nullptr);
    // Each call raises a counter kept inside the module and returns it, so the value tells whether
    // the module stayed mapped in between.
    const int before = Call(first, "module_calls");
    HMODULE second = LoadLibrary(QM_LOADABLE_MODULE_A);
    ASSERT_EQ(second, first);
    EXPECT_TRUE(FreeLibrary(second));
    // Still mapped with its state: the counter goes on.
    EXPECT_EQ(Call(first, "module_calls"), before + 1);
    EXPECT_TRUE(FreeLibrary(first));
    // After the last free the next load starts over with fresh state.
    HMODULE again = LoadLibrary(QM_LOADABLE_MODULE_A);
    ASSERT_NE(again, nullptr);
    // Counting from 1 again needs the earlier loads of this module to be freed, those of other
    // tests in the process included.
    EXPECT_EQ(Call(again, "module_calls"), 1);
    EXPECT_TRUE(FreeLibrary(again));
}

TEST_F(DynamicLibraryTest, FailedLoadsSayWhy)
{
    const std::string text = Write("not_a_module.so", "this is plain text, not an ELF object\n");
    const std::string unreadable = Write("unreadable.so", "x");
    // The rights go only after the writing, which they would otherwise prevent.
    chmod(unreadable.c_str(), 0);
    const bool root = geteuid() == 0;
    struct Case {
        std::string path;
        DWORD error;
    } cases[] = {
        {(folder_ / "missing.so").string(), ERROR_MOD_NOT_FOUND},
        {(folder_ / "no_folder" / "missing.so").string(), ERROR_MOD_NOT_FOUND},
        {text, ERROR_BAD_EXE_FORMAT},
        {QM_UNRESOLVED_MODULE, ERROR_BAD_EXE_FORMAT},
        {"", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Cleared so that an error left by the previous case cannot pass for this one's.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibrary(c.path.c_str()), nullptr) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        if (!c.path.empty()) {
            EXPECT_FALSE(GetModuleLoadErrorText().empty()) << c.path;
        }
    }
    // The unresolved module fails because of its missing function, and says so.
    LoadLibrary(QM_UNRESOLVED_MODULE);
    // The loop ended on the empty path, so the module is loaded again just before its text is
    // read.
    EXPECT_NE(GetModuleLoadErrorText().find("function_that_no_library_defines"), std::string::npos)
        << GetModuleLoadErrorText();
    if (!root) {  // root reads any file
        EXPECT_EQ(LoadLibrary(unreadable.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(LoadLibrary(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(DynamicLibraryTest, MissingExportsAndBadArgumentsAreRefused)
{
    HMODULE module = LoadLibrary(QM_LOADABLE_MODULE_A);
    ASSERT_NE(module, nullptr);
    struct Case {
        HMODULE module;
        const char* name;
        DWORD error;
    } cases[] = {
        {module, "module_answer_missing", ERROR_PROC_NOT_FOUND},
        {module, "Module_Answer", ERROR_PROC_NOT_FOUND},  // names are case-sensitive
        {module, "", ERROR_INVALID_PARAMETER},
        {module, nullptr, ERROR_INVALID_PARAMETER},
        {nullptr, "module_answer", ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetProcAddress(c.module, c.name), nullptr) << (c.name ? c.name : "(null)");
        EXPECT_EQ(GetLastError(), c.error) << (c.name ? c.name : "(null)");
    }
    // The handle still finds its export after the refused lookups.
    EXPECT_NE(GetProcAddress(module, "module_answer"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(DynamicLibraryTest, LoaderTextIsKeptPerThread)
{
    EXPECT_EQ(LoadLibrary((folder_ / "missing.so").string().c_str()), nullptr);
    const std::string mine = GetModuleLoadErrorText();
    // Starts out non-empty, so that an empty text afterwards proves the thread stored what it
    // read.
    std::string theirs = "unset";
    // Joined before the check, so the string is not read while the thread writes it.
    std::thread([&] { theirs = GetModuleLoadErrorText(); }).join();
    EXPECT_TRUE(theirs.empty());
    // The other thread's read leaves this thread's text in place.
    EXPECT_EQ(GetModuleLoadErrorText(), mine);
}

}  // namespace dynamic_library_test
