// A fresh temporary folder for each test that needs files, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace kotest {

// SetUp creates the folder before each test and TearDown deletes it with its contents, so tests
// share no files.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kolib-test-XXXXXX";
        // mkdtemp replaces the six X characters in place, so the pattern must be writable and
        // afterwards holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, so cleanup can't fail a test.
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    static void WriteFile(const std::string& path, const std::string& content)
    {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string m_folder;
};

}  // namespace kotest
