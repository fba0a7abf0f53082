/*
 * Tests the text that COSPLogging writes and its behaviour on open, close, restart and use by
 * several threads. Lines end in CR LF. A message line starts with a 15-character time prefix,
 * while lists and multi-line texts have 15 blanks there, which keeps the columns aligned. The
 * formatting tests go through Written, which marks the start and end of their output and returns
 * the lines between. Output is buffered, so the tests close a log, or ask for flushing, before
 * they expect its text in the file.
 */
#include "utility/logging.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/crt_file.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace logging_test {

// Hours, minutes, seconds and four digits of milliseconds, then two blanks: 09:05:07:0042 and the
// blanks make 15 characters. The 15 in kIndent and in the substr calls below depends on this
// width.
const std::string kStamp = "[0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{4}  ";
const std::string kIndent(15, ' ');

std::string ReadAll(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Lines split at CR LF; a bare line feed anywhere is a format fault.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // For "a\r\nb\r\n" the breaks are found at 1 and 4, and start ends at 6, the size of the text.
    // Anything after the last break leaves start short of the size and fails the check below. An
    // empty text gives no lines.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    for (const std::string& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    return lines;
}

bool Matches(const std::string& line, const std::string& pattern)
{
    // regex_match needs the pattern to cover the whole line, so the patterns carry no anchors and
    // unexpected extra text fails.
    return std::regex_match(line, std::regex(pattern));
}

class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-logging-XXXXXX").string();
        folder = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder); }

    void Open(COSPLogging& log, const char* name = "test.LOG") { log.OpenFile(folder.string().c_str(), name); }

    // Runs body on an open log without timestamps and returns the lines it wrote.
    template <class Body>
    std::vector<std::string> Written(Body body, BOOL timestamps = FALSE)
    {
        {
            // The inner scope ends the log before the file is read; its destructor writes out the
            // buffer and the closing line.
            COSPLogging log;
            Open(log);
            log.SetTimestamps(timestamps);
            // The opening block has been written by now, with time prefixes. The markers separate
            // it and the closing block from the output of body.
            log.Log("<<");
            body(log);
            log.Log(">>");
        }
        const std::vector<std::string> lines = Lines(ReadAll(folder / "test.LOG"));
        std::vector<std::string> inner;
        bool inside = false;
        for (const std::string& line : lines) {
            // The markers are compared without their prefix, so they are found with timestamps on
            // or off. The lines handed back keep theirs.
            const std::string bare = Matches(line, kStamp + ".*") ? line.substr(15) : line;
            if (bare == ">>")
                break;
            if (inside)
                inner.push_back(line);
            // Set after the push, so the opening marker itself is not returned; the closing one
            // leaves the loop before it.
            if (bare == "<<")
                inside = true;
        }
        return inner;
    }

    fs::path folder;
};

TEST_F(LoggingTest, OpeningAndClosingBlocks)
{
    {
        COSPLogging log;
        Open(log);
        EXPECT_TRUE(log.IsOpen());
    }
    const std::vector<std::string> lines = Lines(ReadAll(folder / "test.LOG"));
    ASSERT_GE(lines.size(), 12u);
    EXPECT_TRUE(Matches(lines[0], kStamp + "Logging enabled @ .+; ")) << lines[0];
    // Compared with the log's wording as it stands, "Users's Name" included, so a change of text
    // there needs one here.
    const std::vector<std::string> expected = {
        "Computer's Name: .*", "Client's Name: .*", "Users's Name: .*",
        "Computer's IP: .+",   "Computer's OS: [0-9]+\\.[0-9]+\\.[0-9]+  Platform: [0-9]+",
        "File details:",       "    Filename: .*",
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(Matches(lines[1 + i], kStamp + expected[i])) << lines[1 + i];

    // The program file's details, no module line (this code is in the
    // program), then the shared library's details.
    size_t index = 1 + expected.size();
    EXPECT_TRUE(Matches(lines[index], kStamp + "    File Exists\\? Yes")) << lines[index];
    EXPECT_TRUE(Matches(lines[index + 1], kStamp + "       Created: .+")) << lines[index + 1];
    EXPECT_TRUE(Matches(lines[index + 2], kStamp + "       Modified: .+")) << lines[index + 2];
    EXPECT_TRUE(Matches(lines[index + 3], kStamp + "    Version: .*")) << lines[index + 3];
    index += 4;
    EXPECT_TRUE(Matches(lines[index], kStamp + "DLL details:")) << lines[index];
    EXPECT_TRUE(Matches(lines[index + 1], kStamp + "    Filename: .*/libKoLib\\.so")) << lines[index + 1];
    EXPECT_TRUE(Matches(lines[index + 2], kStamp + "    File Exists\\? (Yes|No)")) << lines[index + 2];
    // The library may be absent, so the number of lines before this point is not fixed and the
    // closing block is counted from the end: a stamped blank, a wholly empty line, then the
    // closing line.
    EXPECT_TRUE(Matches(lines.end()[-3], kStamp + " ")) << lines.end()[-3];
    EXPECT_EQ(lines.end()[-2], "");
    EXPECT_TRUE(Matches(lines.end()[-1], kStamp + "Logging closed @ .+")) << lines.end()[-1];
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("Module details:"), std::string::npos);
}

TEST_F(LoggingTest, TimePrefixIsUniversalTime)
{
    // A zone far from UTC tells universal from local time.
    const char* oldZone = getenv("TZ");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = oldZone ? oldZone : "";
    // In a POSIX zone text a minus sign means east of Greenwich, so local time is five and a half
    // hours ahead. The half hour makes the minutes differ as well.
    setenv("TZ", "QMT-5:30", 1);
    tzset();
    // The log reads the precise clock; time() reads the coarse one, which may
    // still show the second before, so the bounds read the same clock as the log.
    const auto now = [] {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    const time_t before = now();
    {
        COSPLogging log;
        Open(log);
        log.LogText("now");
    }
    const time_t after = now();
    if (oldZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // The zone is restored before the first assertion that can leave the test, so a failure does
    // not carry it into other tests.
    tzset();

    std::string stamp;
    // Keeps hours, minutes and seconds; the milliseconds are not compared.
    for (const std::string& line : Lines(ReadAll(folder / "test.LOG")))
        if (line.size() > 15 && line.substr(15) == "now")
            stamp = line.substr(0, 8);
    ASSERT_FALSE(stamp.empty());
    bool found = false;
    // Tries each second between the bounds, as the line may have been stamped in any of them.
    // Converting each one whole also handles a run across midnight.
    for (time_t t = before; t <= after; ++t) {
        tm utc{};
        gmtime_r(&t, &utc);
        char expected[16];
        std::snprintf(expected, sizeof(expected), "%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
        found = found || stamp == expected;
    }
    EXPECT_TRUE(found) << stamp;
}

TEST_F(LoggingTest, MessageLineBreaksBecomeSemicolons)
{
    const auto lines = Written(
        [](COSPLogging& log) {
            // CR LF counts as one break. In the next call, "a\r\n\r\nb\n" has three breaks and
            // becomes "a; ; b; ", with the one at the end replaced too.
            log.Log("first\r\nsecond\nthird");
            log.LogText("a\r\n\r\nb\n");
            log.Log("%d%%", 50);
            log.LogIndented(3, "%s", "in");
            log.LogTextIndented(2, "x\ny");
        },
        TRUE);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(Matches(lines[0], kStamp + "first; second; third")) << lines[0];
    EXPECT_TRUE(Matches(lines[1], kStamp + "a; ; b; ")) << lines[1];
    EXPECT_TRUE(Matches(lines[2], kStamp + "50%")) << lines[2];
    EXPECT_TRUE(Matches(lines[3], kStamp + "   in")) << lines[3];
    EXPECT_TRUE(Matches(lines[4], kStamp + "  x; y")) << lines[4];
}

TEST_F(LoggingTest, NoLineEndVariantsContinueTheLine)
{
    const auto lines = Written([](COSPLogging& log) {
        log.LogNoLineEnd("a%d", 1);
        log.LogIndentedNoLineEnd(2, "b");
        log.LogText("c");
    });
    // The indentation of 2 is applied in the middle of the line, and only LogText ends it.
    EXPECT_EQ(lines, (std::vector<std::string>{"a1  bc"}));
}

TEST_F(LoggingTest, TimestampsOffLeaveOnlyTheMessage)
{
    const auto lines = Written([](COSPLogging& log) {
        log.LogText("plain");
        log.LogMultiLine("one\ntwo");
        CStringArray items;
        items.Add("x");
        log.LogStringArray(1, &items, FALSE);
    });
    // Switching timestamps off also drops the 15 blanks of continuation lines; the one blank
    // before x is the list's own indentation.
    EXPECT_EQ(lines, (std::vector<std::string>{"plain", "one", "two", " x"}));
}

TEST_F(LoggingTest, MultiLineTextsAreContinuationLines)
{
    const auto lines = Written(
        [](COSPLogging& log) {
            log.LogMultiLineIndented(2, "a\r\n\r\nb\n");
            log.LogMultiLine("");
            log.LogMultiLine("last");
        },
        TRUE);
    // The empty line in the middle is kept and consists of indentation only. The break at the end
    // adds no line, and an empty text writes nothing at all.
    EXPECT_EQ(lines, (std::vector<std::string>{kIndent + "  a", kIndent + "  ", kIndent + "  b", kIndent + "last"}));
}

TEST_F(LoggingTest, StringArraysNumberedAndEmpty)
{
    CStringArray items;
    items.Add("alpha");
    items.Add("beta");
    items.Add("gamma");
    CStringArray none;
    const auto lines = Written(
        [&](COSPLogging& log) {
            log.LogStringArray(3, &items, TRUE);
            log.LogStringArray(0, &none, TRUE);
            log.LogStringArray(1, nullptr, FALSE);
        },
        TRUE);
    // An indentation of 3 puts four blanks before a one-digit number, since the number brings a
    // blank of its own. A null array reads like an empty one.
    EXPECT_EQ(lines, (std::vector<std::string>{kIndent + "    1: alpha", kIndent + "    2: beta",
                                               kIndent + "    3: gamma", kIndent + "<Empty List>",
                                               kIndent + " <Empty List>"}));
}

TEST_F(LoggingTest, BannersAndTitledLists)
{
    CStringArray items;
    items.Add("x");
    const std::string rule(40, '=');
    const auto lines = Written([&](COSPLogging& log) {
        log.LogBanner("Title");
        log.LogTwoLineBanner("One", "Two");
        log.LogStringListTitled("", &items);
        log.LogStringListTitled("Mine", nullptr);
        log.LogYesNo("Ready", TRUE);
        log.LogYesNo("Done", FALSE);
    });
    // A banner is two lines with one blank each, a rule, the title and another rule. An empty
    // title becomes "String List", and titled lists are indented by 5.
    EXPECT_EQ(lines, (std::vector<std::string>{" ", " ", rule, "Title", rule, " ", " ", rule, "One", "Two", rule,
                                               " ", " ", rule, "String List", rule, "      1: x", " ", " ", rule,
                                               "Mine", rule, "     <Empty List>", "Ready: Yes", "Done: No"}));
}

TEST_F(LoggingTest, TextFileCopies)
{
    const fs::path text = folder / "notes.txt";
    // Mixes CR LF and LF and leaves the last line without an end; the copy must give four separate
    // lines all the same.
    std::ofstream(text, std::ios::binary) << "first\r\nsecond\n\nlast";
    const fs::path longText = folder / "long.txt";
    std::ofstream(longText, std::ios::binary) << std::string(5000, 'x') << "\n";
    const std::string rule(40, '=');
    const auto lines = Written(
        [&](COSPLogging& log) {
            log.LogTextFile(2, text.string().c_str());
            log.LogTextFile(1, (folder / "missing.txt").string().c_str());
            log.LogTextFileTitled("", text.string().c_str());
            log.LogTextFile(0, longText.string().c_str());
        },
        TRUE);
    // Four lines of notes, one for the missing file, six of banner, four of notes again and two of
    // the long line. The banner thus takes 5 to 10, with its title at 8 and the path at 9, and the
    // second copy starts at 11.
    ASSERT_EQ(lines.size(), 4u + 1u + 6u + 4u + 2u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5),
              (std::vector<std::string>{"  first", "  second", "  ", "  last", " Unable to open file"}));
    EXPECT_TRUE(Matches(lines[8], kStamp + "File")) << lines[8];
    EXPECT_TRUE(Matches(lines[9], kStamp + ".*notes\\.txt")) << lines[9];
    EXPECT_EQ(lines[11], "     first");
    EXPECT_EQ(lines[14], "     last");
    // A line is copied in pieces of at most 4095 characters: 5000 = 4095 + 905. Nothing is lost,
    // but one long line becomes two.
    EXPECT_EQ(lines[15], std::string(4095, 'x'));
    EXPECT_EQ(lines[16], std::string(905, 'x'));
}

TEST_F(LoggingTest, FileLists)
{
    const fs::path listed = folder / "listed";
    fs::create_directory(listed);
    std::ofstream(listed / "a.dat") << "1";
    // A folder whose name fits the mask; the expected list has only a.dat, so folders are left
    // out.
    fs::create_directory(listed / "sub.dat");
    const std::string rule(40, '=');
    const std::string where = listed.string();
    const auto lines = Written([&](COSPLogging& log) {
        log.LogFileList("Data", where.c_str(), "*.dat");
        log.LogFileList("", where.c_str(), "*.none");
    });
    EXPECT_EQ(lines, (std::vector<std::string>{" ", " ", rule, "Data('" + where + "', '*.dat')", rule,
                                               "     1: " + where + "/a.dat", " ", " ", rule,
                                               "File List('" + where + "', '*.none')", rule,
                                               "     No Files Were Found"}));
}

TEST_F(LoggingTest, SilentWhenNotStartedOrWhenTheFileCannotBeOpened)
{
    COSPLogging idle;
    // A log that was never opened accepts calls and ignores them, so callers need no test of their
    // own.
    idle.Log("nothing");
    idle.LogMultiLine("nothing");
    idle.Close();
    EXPECT_FALSE(idle.IsOpen());

    COSPLogging log;
    // The log does not create the folder; with the log manager that is the manager's work.
    log.OpenFile((folder / "no-such-folder").string().c_str(), "x.LOG");
    EXPECT_FALSE(log.IsOpen());
    log.Log("lost");
    log.Close();
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
}

TEST_F(LoggingTest, WithoutAFolderTheNameIsRelative)
{
    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process. It is put back below before TearDown
    // deletes this one.
    fs::current_path(folder);
    {
        COSPLogging log;
        log.OpenFile("", "relative.LOG");
        EXPECT_TRUE(log.IsOpen());
    }
    fs::current_path(previous);
    EXPECT_TRUE(fs::exists(folder / "relative.LOG"));
}

TEST_F(LoggingTest, RestartingClosesThePreviousFile)
{
    COSPLogging log;
    Open(log, "first.LOG");
    log.LogText("one");
    Open(log, "second.LOG");
    log.LogText("two");
    // The first file can be read while log is still in use, because opening the second one closed
    // it and wrote its last line.
    const std::vector<std::string> first = Lines(ReadAll(folder / "first.LOG"));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(Matches(first.back(), kStamp + "Logging closed @ .+"));
    EXPECT_EQ(ReadAll(folder / "first.LOG").find("two"), std::string::npos);
    log.Close();
    EXPECT_FALSE(log.IsOpen());
}

TEST_F(LoggingTest, HandedFileStaysTheOutputAfterClose)
{
    const fs::path path = folder / "handed.LOG";
    // Declared before the log, so it is destroyed after it: the log works on this object and must
    // not outlive it.
    COSPBufferedFile file(512);
    ASSERT_TRUE(file.OpenWrite(path.string().c_str(), _SH_DENYNO, TRUE));
    COSPLogging log;
    log.StartOnFile(&file);
    EXPECT_TRUE(log.IsOpen());
    log.LogText("kept");
    log.Close();
    // Closing the log closes the file that was handed in as well, and later text does not open it
    // again.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(log.IsOpen());
    const std::string before = ReadAll(path);
    log.LogText("after close");
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_NE(before.find("kept"), std::string::npos);
}

TEST_F(LoggingTest, FlushEachLineReachesTheDisk)
{
    COSPLogging log;
    Open(log);
    log.LogText("buffered");
    // Shows that a short line stays in the buffer; without this the check after switching the flag
    // would prove nothing.
    EXPECT_EQ(ReadAll(folder / "test.LOG").find("buffered"), std::string::npos);
    log.SetFlushEachLine(TRUE);
    log.LogText("flushed");
    EXPECT_NE(ReadAll(folder / "test.LOG").find("flushed"), std::string::npos);
}

TEST_F(LoggingTest, ConcurrentLinesStayWhole)
{
    // Threads may alternate between lines but not within one. Each pass writes one message and one
    // list line, so 4 times 300 gives 1200 of each; a torn line matches neither pattern and lowers
    // a count.
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    {
        COSPLogging log;
        Open(log);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i) {
                    log.Log("thread %d line %d", t, i);
                    CStringArray items;
                    items.Add("item");
                    log.LogStringArray(0, &items, TRUE);
                }
            });
        // Joined inside the scope, because the threads use log by reference and it closes at the
        // end of the block.
        for (std::thread& thread : threads)
            thread.join();
    }
    int messages = 0, items = 0;
    for (const std::string& line : Lines(ReadAll(folder / "test.LOG"))) {
        if (Matches(line, kStamp + "thread [0-9] line [0-9]+"))
            ++messages;
        else if (line == kIndent + " 1: item")
            ++items;
    }
    EXPECT_EQ(messages, kThreads * kLines);
    EXPECT_EQ(items, kThreads * kLines);
}

// An independent reader of the log format: every line ends with CR LF and is
// empty, a time-stamped line with a valid UTC time between the two given
// instants, or a continuation line; the first and last lines are the banners.
constexpr const char* kFormatChecker = R"PY(
import re, sys, datetime
data = open(sys.argv[1], 'rb').read()
before, after = float(sys.argv[2]), float(sys.argv[3])
assert data.endswith(b'\r\n'), 'no final CR LF'
lines = data[:-2].split(b'\r\n')
assert all(b'\n' not in l and b'\r' not in l for l in lines), 'bare line break'
stamp = re.compile(rb'^(\d\d):(\d\d):(\d\d):(\d{4})  ')
day = lambda t: datetime.datetime.fromtimestamp(t, datetime.timezone.utc).replace(hour=0, minute=0, second=0, microsecond=0)
kinds = []
for l in lines:
    m = stamp.match(l)
    if m:
        h, mi, s, ms = map(int, m.groups())
        assert h < 24 and mi < 60 and s < 60 and ms < 1000, l
        ok = False
        for base in {day(before), day(after)}:
            t = (base + datetime.timedelta(hours=h, minutes=mi, seconds=s, milliseconds=ms)).timestamp()
            ok = ok or (int(before) - 1 <= t <= after + 1)
        assert ok, b'time outside the run: ' + l
        kinds.append('T')
    elif l == b'':
        kinds.append('E')
    else:
        assert l.startswith(b' ' * 15), b'neither stamped nor continued: ' + l
        kinds.append('C')
assert re.match(rb'^.{15}Logging enabled @ .+; $', lines[0]), lines[0]
assert re.match(rb'^.{15}Logging closed @ .+$', lines[-1]), lines[-1]
assert kinds[-2] == 'E', 'no empty line before the closing line'
assert b'               continued' in lines, 'continuation line missing'
)PY";

TEST_F(LoggingTest, IndependentReaderAcceptsTheFormat)
{
    // The run's bounds from the precise clock: time() reads the coarse one,
    // which may still show the previous second when a line is stamped just
    // after a second begins.
    const auto now = [] { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); };
    // The stamps carry no date, so the script tries the day of both bounds; a run across midnight
    // is still accepted.
    const double before = now();
    {
        COSPLogging log;
        Open(log);
        log.Log("a\r\nb");
        // The script insists on a continuation line reading "continued", so this text and the
        // script must change together.
        log.LogMultiLine("continued\nlines");
        CStringArray items;
        items.Add("one");
        log.LogStringListTitled("List", &items);
        log.LogTimeBanner();
    }
    const double after = now();
    const fs::path script = folder / "check_log.py";
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // on disk before Python reads it.
    std::ofstream(script) << kFormatChecker;
    qm::platform::ChildProcess checker;
    ASSERT_EQ(checker.Start({"python3", script.string(), (folder / "test.LOG").string(), std::to_string(before),
                             std::to_string(after)}),
              ERROR_SUCCESS);
    ASSERT_EQ(checker.Wait(INFINITE), WAIT_OBJECT_0);
    // Starts as a failure, so that a code that was not filled in cannot pass for success. A failed
    // assert in the script also ends Python with 1.
    DWORD code = 1;
    ASSERT_TRUE(checker.GetExitCode(code));
    EXPECT_EQ(code, 0u);
}

TEST(LoggingTexts, LocalTimeAndAddress)
{
    const CString now = OSPGetLocalTimeText();
    // The day has no leading zero, and neither has the hour, which runs from 1 to 12.
    EXPECT_TRUE(std::regex_match(now.str(), std::regex("[A-Za-z]+, [A-Za-z]+ [1-9][0-9]?, [0-9]{4}  "
                                                       "(1[0-2]|[1-9]):[0-5][0-9]:[0-5][0-9](AM|PM)")))
        << now.str();
    const CString address = OSPGetIPAddressText();
    // The two fixed texts stand in where no address can be found, so the test also passes on a
    // machine without a usable host name.
    EXPECT_TRUE(std::regex_match(address.str(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+")) ||
                address == "<Unknown IP Address>" || address == "Unable to obtain host-by-name")
        << address.str();
}

}  // namespace logging_test
