/*
 * Checks the argument splitting on real processes: first on this program's own arguments, then on
 * a second start of the same program with awkward ones. The child runs only the ReportArguments
 * test, which writes what it sees to a file named in an environment variable. The parent waits for
 * it, reads the file and compares. In a normal run the variable is not set and the reporting test
 * skips itself.
 */
#include "utility/command_line_args.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace command_line_args_test {

namespace fs = std::filesystem;

constexpr const char* kReportVariable = "QM_COMMAND_LINE_REPORT";

TEST(CommandLineArguments, ArgumentZeroNamesThisProgram)
{
    COSPCommandLineArguments arguments;
    ASSERT_TRUE(arguments.Parse());
    const char* program = arguments.GetArgument(0);
    ASSERT_NE(program, nullptr);
    // Only the file names are compared, since a program may be started by a relative path.
    EXPECT_EQ(fs::path(program).filename(), fs::read_symlink("/proc/self/exe").filename());
    EXPECT_TRUE(arguments.Parse());
    EXPECT_EQ(arguments.GetArgument(0), program);  // split once, handed out again
    EXPECT_EQ(arguments.GetArgument(-1), nullptr);
}

TEST(CommandLineArguments, ModuleInstanceParsesOnFirstUse)
{
    EXPECT_NE(OSPGetCommandLineArguments().GetArgument(0), nullptr);
    EXPECT_EQ(&OSPGetCommandLineArguments(), &OSPGetCommandLineArguments());
}

// Runs only inside the child process started below: writes every argument,
// each followed by a NUL, to the file the parent names.
TEST(CommandLineArgumentsChild, ReportArguments)
{
    const char* report = std::getenv(kReportVariable);
    if (report == nullptr)
        GTEST_SKIP() << "runs as the child of CommandLineArguments.ChildSeesItsArgumentsAsStarted";
    COSPCommandLineArguments arguments;
    std::ofstream out(report, std::ios::binary);
    // An empty argument is a non-null pointer to an empty text, so the loop passes over it and
    // ends only at null.
    for (int i = 0; const char* argument = arguments.GetArgument(i); ++i)
        out << argument << '\0';
}

TEST(CommandLineArguments, ChildSeesItsArgumentsAsStarted)
{
    std::string folder = (fs::temp_directory_path() / "qm-command-line-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string report = folder + "/report.bin";
    const std::string program = fs::read_symlink("/proc/self/exe").string();

    // The last literal is in two pieces because the b of "byte" is a hex digit and would join the
    // escape.
    const std::vector<std::string> startArguments = {
        program, "--gtest_filter=CommandLineArgumentsChild.ReportArguments", "plain", "with space", "",
        "caf\xC3\xA9 \"quoted\" back\\slash", "bad\xFF" "byte",
    };
    // Holds pointers into startArguments, which must not change until the child has started.
    std::vector<char*> argv;
    for (const std::string& argument : startArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string_view(*variable).substr(0, 6) != "GTEST_")  // keep the parent's test output its own
            environment.emplace_back(*variable);
    }
    environment.push_back(std::string(kReportVariable) + "=" + report);
    // Filled only when environment is complete, as a growing vector may move its strings and leave
    // these pointers dangling.
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A skipped report test also exits with 0, so only the comparison below shows that the report
    // was written.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream in(report, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> seen;
    // Each argument has its own NUL, so an empty one shows up as an empty entry.
    for (size_t start = 0; start < bytes.size();) {
        const size_t end = bytes.find('\0', start);
        ASSERT_NE(end, std::string::npos);
        seen.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    // The filter flag is expected as well, although gtest removes the flags it knows from the argv
    // passed to its setup.
    std::vector<std::string> expected = startArguments;
    expected.back() = "bad\xEF\xBF\xBD" "byte";  // not valid text: the replacement character
    EXPECT_EQ(seen, expected);
    fs::remove_all(folder);
}

}  // namespace command_line_args_test
