// ZIP archives: what we write passes unzip's test (with and without a
// password); archives made by zip and by Python's zipfile (Zip64 records
// too) read and extract; damaged entries, entries reaching outside the folder
// and failed extractions leave the user's files as they were.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Ko/Ko.h"
#include "Ko/Zip.h"
#include "testsupport/peer.h"

namespace zip_archive_test {

namespace fs = std::filesystem;

// Takes over the string: the text is copied by its length, so embedded NULs survive, and only then
// is the KoString freed. Null gives an empty text. The argument must not be used after the call.
std::string Text(KoString* string)
{
    std::string text = string ? std::string(string->data, string->length) : std::string();
    Ko_FreeString(string);
    return text;
}

std::string RecordedMessage()
{
    Ko::Error error;
    if (!error.Get())
        return "<none>";
    KoString* message = nullptr;
    error->GetMessage(&message);
    return Text(message);
}

// True only for exit status 0; a tool that is missing or was killed counts as failure. The
// redirection is appended to the end, so in "cd x && zip ..." it silences only the last command.
// Callers put paths in single quotes themselves.
bool Shell(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// "command -v" is built into the shell, so this works only because std::system goes through one.
// The name is inserted unquoted.
bool HaveTool(const char* name)
{
    return Shell(std::string("command -v ") + name);
}

// A file that is missing or cannot be opened reads as an empty string, so the callers' content
// comparison is what reports it.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so a tool started next sees the
// whole content. An existing file is replaced, but a missing parent folder is not created; tests
// make it first.
void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// Every file under the folder with its content, for before/after checks.
std::vector<std::pair<std::string, std::string>> Snapshot(const fs::path& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    // Directory links are not followed by default, so a link adds one item and nothing from behind
    // it.
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string relative = fs::relative(item.path(), folder).string();
        // The link test has to come first because is_regular_file looks through a link to its
        // target. Folders get an entry too, so even an empty folder left behind changes the
        // snapshot.
        files.emplace_back(relative, item.is_symlink() ? "<link>" : item.is_regular_file() ? ReadFile(item.path()) : "<dir>");
    }
    // The iteration order is unspecified; without sorting, two equal trees could compare as
    // different.
    std::sort(files.begin(), files.end());
    return files;
}

// Gives each test its own new folder under /tmp and removes it afterwards with everything in it,
// so tests may reuse file names without meeting each other's archives.
class ZipArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array, not a pointer to the literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/kolib-zip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        // The overload with an error code does not throw, so a cleanup problem does not turn a
        // passed test into a failed one.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // EXPECT rather than ASSERT, since ASSERT returns without a value and so cannot stand in a
    // function that returns a handle. Callers pass PathOf(x).Get() within one expression, which
    // keeps the temporary handle alive for the call.
    static Ko::Handle<Ko::IPath> PathOf(const fs::path& path)
    {
        Ko::Handle<Ko::IPath> made;
        EXPECT_EQ(Ko_CreatePath(path.c_str(), made.ReleaseAndGetAddressOf()), S_OK);
        return made;
    }
    // The result can be empty when opening fails; callers test Get() or the entry count before
    // using entries.
    Ko::Zip::Archive Open(const fs::path& path) const { return Ko::Zip::Archive::Open(PathOf(path).Get()); }

    // Writes an archive of (name, content) entries; a password for all of them when given.
    void WriteArchive(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& entries,
                      const char* password = nullptr) const
    {
        Ko::Zip::Archive archive = Ko::Zip::Archive::Create(PathOf(path).Get());
        ASSERT_TRUE(archive.Get()) << RecordedMessage();
        // Set before the first entry is created, so that it covers them all.
        if (password) {
            ASSERT_TRUE(archive.SetPassword(password));
        }
        // Each File goes out of scope before the next one is created. Entries are written in the
        // given order, which the reading test relies on when it compares by index. Empty content
        // still goes through Write, with size 0.
        for (const auto& [name, content] : entries) {
            Ko::Zip::File file = archive.CreateFile(name.c_str());
            ASSERT_TRUE(file.Get());
            ASSERT_TRUE(file.Write(content.data(), content.size())) << RecordedMessage();
        }
        // Closed explicitly so that an error while finishing the archive is reported here. A
        // failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(archive.Close()) << RecordedMessage();
    }

    fs::path m_folder;
};

// A short text, a long repetitive one of 100,003 bytes and an empty one: small, highly
// compressible and zero-length data.
const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"study.txt", "Study 1.2.3 of Doe^Jane\n"},
    {"images/first.dcm", std::string(100000, 'x') + "end"},
    {"empty.bin", ""},
};

// The Python check passes its any() to sys.exit: False exits with 0, and True, from one entry with
// another method or level flag, exits with 1 and fails the test.
TEST_F(ZipArchive, WhatWeWritePassesUnzipAndReadsBack)
{
    const fs::path path = m_folder / "plain.zip";
    WriteArchive(path, kEntries);
    QM_REQUIRE_PEER(HaveTool("unzip") && HaveTool("python3"), "unzip and python3");
    EXPECT_TRUE(Shell("unzip -t '" + path.string() + "'"));
    // Deflated, at level 6 (zip's "normal" flag bits 1-2 are 0), except nothing for an empty entry.
    EXPECT_TRUE(Shell("python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
                    "sys.exit(any(i.compress_type!=8 or i.flag_bits&6 for i in z.infolist()))\" '" +
                    path.string() + "'"));

    Ko::Zip::Archive archive = Open(path);
    ASSERT_TRUE(archive.Get()) << RecordedMessage();
    // Has to stop the test on a mismatch, because the loop indexes kEntries by the archive's
    // count.
    ASSERT_EQ(archive.GetCount(), kEntries.size());
    for (UINT i = 0; i < archive.GetCount(); ++i) {
        Ko::Zip::File file = archive[i];
        EXPECT_EQ(file.GetName().ToStdString(), kEntries[i].first);
        EXPECT_EQ(file.GetSize(), kEntries[i].second.size());
        Ko::Buffer bytes = file.Read();
        ASSERT_TRUE(bytes.Get()) << RecordedMessage();
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), kEntries[i].second);
        Ko::DateTime when;
        ASSERT_EQ(file->GetTime(&when), S_OK);
        Ko::DateTime now;
        Ko_GetCurrentDateTime(1, &now);
        EXPECT_TRUE(when.IsUtc());
        // The limit is one hour at 10,000,000 ticks per second. The comparison is unsigned, so a
        // stamp later than now becomes a huge number and fails as well; local time from a zone an
        // hour or more away is therefore caught in both directions.
        EXPECT_LT(now.Ticks() - when.Ticks(), 3600ull * 10000000) << "stamped with the current UTC time";
    }
    Ko::Zip::IFile* none = nullptr;
    // The count itself is the first index out of range.
    EXPECT_EQ(archive->GetAt(archive.GetCount(), &none), E_BOUNDS);
    // Writing into an archive opened for reading.
    Ko::Zip::File extra = archive.CreateFile("more.txt");
    // The refusal is checked at Write, not at CreateFile.
    EXPECT_FALSE(extra.Write("x", 1));
    EXPECT_EQ(RecordedMessage(), "invalid parameter");
}

TEST_F(ZipArchive, PasswordEntriesNeedThePasswordHereAndInUnzip)
{
    const fs::path path = m_folder / "locked.zip";
    WriteArchive(path, {{"secret.txt", "PatientName=Doe^Jane"}}, "s3cret");
    QM_REQUIRE_PEER(HaveTool("unzip"), "unzip");
    EXPECT_TRUE(Shell("unzip -P s3cret -t '" + path.string() + "'"));
    // Shows that the entry really is encrypted: a plain one would pass the test with whatever
    // password is given.
    EXPECT_FALSE(Shell("unzip -P wrong -t '" + path.string() + "'"));

    Ko::Zip::Archive archive = Open(path);
    ASSERT_EQ(archive.GetCount(), 1u);
    // Opening and counting work without a password; only reading the content needs it.
    EXPECT_FALSE(archive[0].Read().Get());
    EXPECT_EQ(RecordedMessage(), "Needs password");
    // Accepting a password does not verify it; the wrong one shows up at the next Read.
    ASSERT_TRUE(archive.SetPassword("wrong"));
    EXPECT_FALSE(archive[0].Read().Get()) << "a wrong password never gives bytes";
    // The password can be replaced on the open archive, and the failed reads before it do not
    // spoil this one.
    ASSERT_TRUE(archive.SetPassword("s3cret"));
    Ko::Buffer bytes = archive[0].Read();
    ASSERT_TRUE(bytes.Get()) << RecordedMessage();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), "PatientName=Doe^Jane");

    // An archive zip encrypted reads with its password here.
    QM_REQUIRE_PEER(HaveTool("zip"), "zip");
    WriteFile(m_folder / "note.txt", std::string(3000, 'n') + "end");
    ASSERT_TRUE(Shell("cd '" + m_folder.string() + "' && zip -q -P 'pass word' byzip.zip note.txt"));
    Ko::Zip::Archive byZip = Open(m_folder / "byzip.zip");
    ASSERT_TRUE(byZip.SetPassword("pass word"));
    Ko::Buffer note = byZip[0].Read();
    ASSERT_TRUE(note.Get()) << RecordedMessage();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(note.GetData()), note.GetSize()), std::string(3000, 'n') + "end");
}

TEST_F(ZipArchive, ADamagedEntryFailsWithACrcErrorInsteadOfReadingAsGood)
{
    QM_REQUIRE_PEER(HaveTool("zip"), "zip");
    WriteFile(m_folder / "report.txt", "Findings: none. Findings: none. Findings: none.\n");
    const fs::path path = m_folder / "stored.zip";
    // -0 stores the text uncompressed, so it can be found and altered in the archive's bytes.
    ASSERT_TRUE(Shell("cd '" + m_folder.string() + "' && zip -0 -q stored.zip report.txt"));
    // Flip one byte of the stored data.
    std::string bytes = ReadFile(path);
    const size_t at = bytes.find("Findings") + 5;
    ASSERT_LT(at, bytes.size());
    // Turns the "n" (0x6E) of "Findings" into "N" (0x4E). Length and headers stay valid, so the
    // archive still opens and only the checksum can reveal the change.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    WriteFile(path, bytes);
    Ko::Zip::Archive archive = Open(path);
    ASSERT_EQ(archive.GetCount(), 1u);
    EXPECT_FALSE(archive[0].Read().Get());
    EXPECT_EQ(RecordedMessage(), "crc error");
}

TEST_F(ZipArchive, ArchivesOfZipAndOfPythonExtractIntoTheFolder)
{
    QM_REQUIRE_PEER(HaveTool("zip") && HaveTool("python3"), "zip and python3");
    const fs::path tree = m_folder / "tree";
    fs::create_directories(tree / "series1");
    WriteFile(tree / "index.txt", "index");
    WriteFile(tree / "series1" / "a.dcm", std::string(5000, 'a'));
    WriteFile(tree / "series1" / "b.dcm", "b");
    // -D leaves out folder entries, so extraction has to make series1 from the file's path alone.
    // The archive goes beside the tree so that it does not become part of it.
    ASSERT_TRUE(Shell("cd '" + tree.string() + "' && zip -r -D -q ../byzip.zip ."));
    ASSERT_TRUE(Shell("python3 -c \"import zipfile,sys\n"
                    "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                    "  for name, data in [('index.txt', b'index'), ('series1/a.dcm', b'a'*5000), ('series1/b.dcm', b'b')]:\n"
                    "    with z.open(name, 'w', force_zip64=True) as f: f.write(data)\n\" '" +
                    (m_folder / "bypython.zip").string() + "'"));
    for (const char* name : {"byzip.zip", "bypython.zip"}) {
        SCOPED_TRACE(name);
        const fs::path out = m_folder / (std::string("out-") + name);
        Ko::Zip::Archive archive = Open(m_folder / name);
        ASSERT_TRUE(archive.Get()) << RecordedMessage();
        // The output folder does not exist yet; extraction makes it.
        ASSERT_TRUE(archive.ExtractAll(PathOf(out).Get())) << RecordedMessage();
        EXPECT_EQ(Snapshot(out), Snapshot(tree));
    }
}

TEST_F(ZipArchive, EntriesReachingOutsideAreRefusedAndLeaveTheFolderAsItWas)
{
    QM_REQUIRE_PEER(HaveTool("python3"), "python3");
    const fs::path outside = m_folder / "outside";
    fs::create_directories(outside);
    const fs::path folder = m_folder / "target";
    fs::create_directories(folder);
    WriteFile(folder / "keep.txt", "the user's own file");
    fs::create_directory_symlink(outside, folder / "link");
    const auto before = Snapshot(folder);
    // The names climb out directly, start at the root, pass through the link, and climb out after
    // first going down. The harmless keep.txt comes before each of them, so the unchanged snapshot
    // also proves that it was not left replaced.
    for (const char* evil : {"../escaped.txt", "/tmp/absolute-escape.txt", "link/through.txt", "sub/../../up.txt"}) {
        SCOPED_TRACE(evil);
        const fs::path path = m_folder / "evil.zip";
        ASSERT_TRUE(Shell(std::string("python3 -c \"import zipfile,sys\n"
                                    "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                    "  z.writestr('keep.txt', b'replaced')\n"
                                    "  z.writestr(zipfile.ZipInfo(sys.argv[2]), b'bad')\n\" '") +
                        path.string() + "' '" + evil + "'"));
        Ko::Zip::Archive archive = Open(path);
        ASSERT_EQ(archive.GetCount(), 2u) << RecordedMessage();
        EXPECT_FALSE(archive.ExtractAll(PathOf(folder).Get()));
        EXPECT_EQ(Snapshot(folder), before);
        // Needs its own check, as the snapshot records the link but not what lies behind it.
        EXPECT_TRUE(fs::is_empty(outside));
        EXPECT_FALSE(fs::exists(m_folder / "escaped.txt"));
        EXPECT_FALSE(fs::exists("/tmp/absolute-escape.txt"));
    }
}

TEST_F(ZipArchive, AFailedExtractionKeepsTheUsersFilesAndRemovesWhatItMade)
{
    QM_REQUIRE_PEER(HaveTool("python3"), "python3");
    const fs::path folder = m_folder / "target";
    fs::create_directories(folder);
    WriteFile(folder / "a.txt", "the user's a.txt");
    const auto before = Snapshot(folder);
    struct Case {
        const char* name;
        const char* script;  // writes the archive sys.argv[1]
    };
    // Each failing entry follows good ones, so there is something to undo. In the last case p and
    // then p/q are made before p/q/r/s fails for two missing levels; the inner folder has to go
    // before the outer one can.
    const Case cases[] = {
        {"a directory entry is read like a file",
         "z.writestr('a.txt', b'new'); z.writestr('made/b.txt', b'b'); z.writestr('dir/', b'')"},
        {"two missing folder levels", "z.writestr('a.txt', b'new'); z.writestr('x/y/c.txt', b'c')"},
        {"a made folder inside a made folder",
         "z.writestr('p/one.txt', b'1'); z.writestr('p/q/two.txt', b'2'); z.writestr('p/q/r/s/no.txt', b'')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = m_folder / "bad.zip";
        ASSERT_TRUE(Shell(std::string("python3 -c \"import zipfile,sys\nwith zipfile.ZipFile(sys.argv[1], 'w') as z: ") +
                        c.script + "\" '" + path.string() + "'"));
        Ko::Zip::Archive archive = Open(path);
        ASSERT_TRUE(archive.Get()) << RecordedMessage();
        EXPECT_FALSE(archive.ExtractAll(PathOf(folder).Get()));
        // The same snapshot serves all cases, so each one must leave the folder ready for the
        // next.
        EXPECT_EQ(Snapshot(folder), before);
    }
    // One missing level made by an earlier entry lets the next go one deeper.
    const fs::path path = m_folder / "good.zip";
    ASSERT_TRUE(Shell("python3 -c \"import zipfile,sys\nwith zipfile.ZipFile(sys.argv[1], 'w') as z: "
                    "z.writestr('a.txt', b'new'); z.writestr('p/one.txt', b'1'); z.writestr('p/q/two.txt', b'2')\" '" +
                    path.string() + "'"));
    ASSERT_TRUE(Open(path).ExtractAll(PathOf(folder).Get())) << RecordedMessage();
    EXPECT_EQ(ReadFile(folder / "a.txt"), "new") << "a successful extraction replaces the file";
    EXPECT_EQ(ReadFile(folder / "p" / "q" / "two.txt"), "2");
}

TEST_F(ZipArchive, EntryTimesKeepTheFormatsTwoSecondStepsWithoutAZoneChange)
{
    struct Case {
        Ko::DateTimeInfo set;
        Ko::DateTimeInfo expected;
    };
    // year, month, day, weekday (ignored), hour, minute, second, millisecond, UTC flag, reserved
    const Case cases[] = {
        {{2024, 2, 29, 0, 13, 45, 59, 900, 1, 0}, {2024, 2, 29, 0, 13, 45, 58, 0, 1, 0}},
        {{1980, 1, 1, 0, 0, 0, 1, 0, 0, 0}, {1980, 1, 1, 0, 0, 0, 0, 0, 1, 0}},
        {{2107, 12, 31, 0, 23, 59, 58, 0, 1, 0}, {2107, 12, 31, 0, 23, 59, 58, 0, 1, 0}},
        {{1979, 12, 31, 0, 12, 0, 0, 0, 1, 0}, {1980, 1, 1, 0, 0, 0, 0, 0, 1, 0}},  // before the format's range
    };
    const fs::path path = m_folder / "times.zip";
    {
        Ko::Zip::Archive archive = Ko::Zip::Archive::Create(PathOf(path).Get());
        for (const Case& c : cases) {
            Ko::DateTime when;
            ASSERT_EQ(Ko_MakeDateTime(&c.set, &when), S_OK);
            // All entries share one name; they are told apart by index only.
            Ko::Zip::File file = archive.CreateFile("t.txt");
            // The time is set before the first byte is written.
            ASSERT_EQ(file->SetTime(when), S_OK);
            ASSERT_TRUE(file.Write("t", 1));
        }
        ASSERT_TRUE(archive.Close());
    }
    Ko::Zip::Archive archive = Open(path);
    ASSERT_EQ(archive.GetCount(), std::size(cases));
    for (UINT i = 0; i < archive.GetCount(); ++i) {
        SCOPED_TRACE(i);
        Ko::DateTime read;
        ASSERT_EQ(archive[i]->GetTime(&read), S_OK);
        Ko::DateTimeInfo info{};
        ASSERT_EQ(Ko_GetDateTimeInfo(read, &info), S_OK);
        const Ko::DateTimeInfo& e = cases[i].expected;
        // Weekday and reserved are left out of the comparison.
        EXPECT_EQ(std::vector<int>({info.Year, info.Month, info.Day, info.Hour, info.Minute, info.Second,
                                    info.Millisecond, info.IsUtc}),
                  std::vector<int>({e.Year, e.Month, e.Day, e.Hour, e.Minute, e.Second, e.Millisecond, e.IsUtc}));
    }
}

// Found by fuzzing: memory was taken for the size the directory claims before
// any byte came, so a few bytes of archive could ask for gigabytes.
TEST_F(ZipArchive, AClaimedSizeFarBeyondTheDataFailsWithoutTakingThatMemory)
{
    QM_REQUIRE_PEER(HaveTool("python3"), "python3");
    for (const char* method : {"zipfile.ZIP_STORED", "zipfile.ZIP_DEFLATED"}) {
        SCOPED_TRACE(method);
        const fs::path path = m_folder / "claims.zip";
        // The uncompressed size of the local header (offset 22) and of the
        // central directory entry (offset 24) claim 3.75 GiB.
        ASSERT_TRUE(Shell(std::string("python3 -c \"import zipfile,struct,sys\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w', ") + method + ") as z: z.writestr('x.txt', b'abc'*10)\n"
                          "b=bytearray(open(sys.argv[1],'rb').read()); c=b.find(b'PK\\x01\\x02')\n"
                          "struct.pack_into('<I', b, 22, 0xF0000000); struct.pack_into('<I', b, c+24, 0xF0000000)\n"
                          "open(sys.argv[1],'wb').write(b)\" '" + path.string() + "'"));
        Ko::Zip::Archive archive = Open(path);
        ASSERT_EQ(archive.GetCount(), 1u) << RecordedMessage();
        // The claimed size is passed on as it stands in the directory. 0xF0000000 stays below
        // 0xFFFFFFFF, the value that would send readers to a Zip64 record instead.
        EXPECT_EQ(archive[0].GetSize(), 0xF0000000u);
        rusage before{};
        // Taken after opening, so that only the Read is measured.
        getrusage(RUSAGE_SELF, &before);
        EXPECT_FALSE(archive[0].Read().Get());
        EXPECT_EQ(RecordedMessage(), "data error");
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is the process's peak, in kilobytes on Linux, so the difference is how far
        // Read raised it; the limit is 256 MiB against the 3.75 GiB claimed.
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes taken for a 30-byte entry";
    }
}

TEST_F(ZipArchive, BytesThatAreNoArchiveAreABadZipFile)
{
    // Begins with a local header's signature but has no central directory, so a check of the first
    // bytes alone would accept it.
    WriteFile(m_folder / "not.zip", "PK\x03\x04 but nothing more");
    EXPECT_FALSE(Open(m_folder / "not.zip").Get());
    EXPECT_EQ(RecordedMessage(), "bad zip file");
    EXPECT_FALSE(Open(m_folder / "missing.zip").Get());
    // A missing file records the same message as a malformed one, so callers cannot tell the two
    // apart by the text.
    EXPECT_EQ(RecordedMessage(), "bad zip file");
}

}  // namespace zip_archive_test
