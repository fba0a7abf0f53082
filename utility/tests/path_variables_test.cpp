/*
 * Checks how a variable such as %Temp% at the start of a path is swapped for the folder it names.
 * The fixture points the environment at a temporary folder and clears the folder cache around each
 * of its tests, so expected paths can be built with Under. The last test needs no fixture, because
 * it hands the replacement folder in itself.
 */
#include "utility/path_variables.h"

#include <gtest/gtest.h>

#include "redirected_user_folders.h"

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "utility/folders_names.h"

namespace path_variables_test {

class PathVariablesTest : public ::testing::Test {
protected:
    RedirectedUserFolders m_folder{"qm-pathvars", "tmp"};

    void SetUp() override
    {
        OSPClearFolderCache();
    }
    void TearDown() override
    {
        // This runs while the variables are still redirected, since m_folder is destroyed only
        // after TearDown.
        OSPClearFolderCache();
    }
    std::string Under(const char* relative) const { return (m_folder / relative).string(); }
};

TEST_F(PathVariablesTest, ALeadingVariableBecomesItsFolder)
{
    const std::string temp = Under("tmp");
    const std::string windows = Under("root");
    const std::string app = OSPGetApplicationFolder().GetString();
    // Once a variable is replaced, the rest is tidied too: backslashes become slashes and blanks
    // after the variable and at the end go. Text without a known leading variable comes back
    // unchanged, backslashes included.
    const struct {
        const char* text;
        std::string expected;
    } table[] = {
        {"%TEMP%\\Images", temp + "/Images"},
        {"%temp%\\Images", temp + "/Images"},
        {"%Temp%", temp},
        {"%Tmp%\\\\\\Images", temp + "/Images"},  // extra separators go
        {"%Temp%  \\Images\\Day 1  ", temp + "/Images/Day 1"},
        {"%Temp%/Images", temp + "/Images"},
        {"%Win%", windows},
        {"%Windows%\\Fonts", windows + "/Fonts"},
        {"%Sys%", windows + "/Bin"},
        {"%System%\\x", windows + "/Bin/x"},
        {"%App%", app},
        {"%Application%\\Configs", app + "/Configs"},
        {"%EXE%\\Bin", app + "/Bin"},
        {"%ProgramData%\\Orvane", Under("data/Orvane")},
        {"%CommonAppData%", Under("data")},
        {"%UserAppData%\\x", Under("config/x")},
        {"%Favorites%\\x", "./x"},
        // Only the beginning counts; anything else stays.
        {"D:\\Data\\%Temp%", "D:\\Data\\%Temp%"},
        {"%Temp%\\a\\%Temp%", temp + "/a/%Temp%"},
        {"%Unknown%\\x", "%Unknown%\\x"},
        {"%SystemRoot%\\x", "%SystemRoot%\\x"},
        {" %Temp%", " %Temp%"},
        {"", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(OSPExpandPathVariables(row.text), row.expected.c_str());
    }
    EXPECT_EQ(OSPExpandPathVariables(nullptr), "");
}

TEST(PathVariableTest, ReplacingOneVariable)
{
    // The folder's trailing separators are cut before joining, so "/srv/data/" and "\\x" give
    // "/srv/data/x". A bare "/" must survive that cut, yet give "/x" and not "//x".
    const struct {
        const char* text;
        const char* folder;
        BOOL replaced;
        const char* expected;
    } table[] = {
        {"%Data%\\x", "/srv/data/", TRUE, "/srv/data/x"},
        {"%DATA%", "/srv/data//", TRUE, "/srv/data"},
        {"%Data%\\", "/", TRUE, "/"},
        {"%Data%\\x", "/", TRUE, "/x"},
        {"x%Data%", "/srv", FALSE, "x%Data%"},
        {"%Dat", "/srv", FALSE, "%Dat"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.text);
        CString text = row.text;
        EXPECT_EQ(OSPReplacePathVariable(text, "%Data%", row.folder), row.replaced);
        EXPECT_EQ(text, row.expected);
    }
}

}  // namespace path_variables_test
