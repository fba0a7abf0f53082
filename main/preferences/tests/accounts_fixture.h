// The page tests over the program's own accounts: a users database of the
// test's own beside the configuration files, opened as the program opens it,
// and the accounts' python readers that judge what the pages wrote.
#pragma once

#include <string>

#include "databases/users.h"
#include "page_files_fixture.h"

namespace qm::test {

class AccountPagesTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        PageFilesTest::SetUp();
        usersPath = (root.Root() / "KRMDatabaseUsers.KRMDB").string();
        ASSERT_TRUE(theUsers.Open(usersPath.c_str(), "Start#123", FALSE, 0));
    }
    void TearDown() override { theUsers.Reset(); }
    std::string RequirementsPath() const { return usersPath + CKRMUsers::kRequirementsSuffix; }
    // "flags minimum expiry history attempts" of the requirements file as
    // python reads it (flags in hex).
    std::string ReadRequirements()
    {
        const auto result = RunCommand({"python3", std::string(QM_ACCOUNTS_READERS_DIR) + "/users.py", "pwreq-dump",
                                        RequirementsPath()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // Size, both identifiers and the version come first.
        const std::string header = "36 23475639 83947569 1 ";
        EXPECT_EQ(result.output.rfind(header, 0), 0u) << result.output;
        std::string fields = result.output.substr(std::min(result.output.size(), header.size()));
        while (!fields.empty() && fields.back() == '\n')
            fields.pop_back();
        return fields;
    }
    std::string WriteRequirements(const std::string& flags, int minimum, int expiry, int history, int attempts)
    {
        const auto result = RunCommand({"python3", std::string(QM_ACCOUNTS_READERS_DIR) + "/users.py", "pwreq",
                                        RequirementsPath(), flags, std::to_string(minimum), std::to_string(expiry),
                                        std::to_string(history), std::to_string(attempts)});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    std::string usersPath;
};

}  // namespace qm::test
