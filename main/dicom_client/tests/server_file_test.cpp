// The definitions file against fixtures written by tests/data's python3
// writer from the documented layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "configuration/dicom_server_list.h"
#include "databases/storage_server_routing.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_client/server_list.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace server_file_test {
namespace {

using qm::test::TempFolder;

// Has the Python writer create the named fixture as <which>.dat in the folder and returns its
// path. A failing script is recorded with EXPECT, so the path comes back even then and the
// caller's load fails as well, with the command in the log.
std::string Fixture(const TempFolder& folder, const std::string& which)
{
    const std::string path = (folder / (which + ".dat")).string();
    const std::string command = "/usr/bin/python3 " + std::string(QM_TEST_DATA_DIR) + "/server_definitions.py " +
                                which + " " + path;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
}

// Reads in binary mode so that comparisons see the bytes exactly as stored. A file that cannot be
// opened gives an empty string.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ServerFile, CurrentFormatReadsEveryFieldAndWritesTheSameBytes)
{
    TempFolder folder;
    const std::string path = Fixture(folder, "current");
    DicomServerList list;
    ASSERT_TRUE(list.Load(path.c_str())) << OSPLastError.GetString();
    ASSERT_EQ(list.GetCount(), 2);
    const CKoDicomServerEntry& e = *list.GetAt(0);
    EXPECT_STREQ(e.m_name, "PACS");
    EXPECT_EQ(e.m_serverType, 1u);
    EXPECT_EQ(e.m_options, 0x185u);
    // The reserved options use the full 64 bits; a reader that narrowed them would lose the upper
    // half, 0x11223344.
    EXPECT_EQ(e.m_reservedOptions, 0x1122334455667788u);
    EXPECT_TRUE(e.m_enabled);
    EXPECT_TRUE(e.m_forwardingTarget);
    EXPECT_STREQ(e.m_serverAeTitle, "PACS_AE");
    EXPECT_STREQ(e.m_host, "10.0.0.5");
    EXPECT_EQ(e.m_port, 104u);
    EXPECT_STREQ(e.m_clientAeTitle, "WS1");
    EXPECT_EQ(e.m_clientPort, 11112u);
    EXPECT_EQ(e.m_encryption, 2u);
    EXPECT_STREQ(e.m_certificateFile, "/certs/ws.pfx");
    EXPECT_STREQ(e.m_nameFormat, "%f %l");
    EXPECT_EQ(e.m_maximumPduLength, 16384u);
    EXPECT_STREQ(e.m_institutionName, "Clinic");
    EXPECT_STREQ(e.m_institutionAddress, "1 Main St");
    EXPECT_STREQ(e.m_departmentName, "Radiology");
    EXPECT_EQ(e.m_overwriteInstitution, 1u);
    EXPECT_EQ(e.m_tagsToRemove, (std::vector<uint32_t>{0x00100030, 0x00101000}));
    EXPECT_EQ(e.m_mandatoryTags, (std::vector<uint32_t>{0x00080050}));
    ASSERT_EQ(e.m_routingRules.size(), 1u);
    EXPECT_EQ(e.m_routingRules[0].tag, 0x00080060u);
    EXPECT_STREQ(e.m_routingRules[0].value, "CR;DX");
    // The second entry is reached correctly only if the reader consumed exactly the first entry's
    // variable parts, its tag lists and rules.
    EXPECT_EQ(list.GetAt(1)->m_routingRules.size(), 2u);

    const std::string copy = (folder / "copy.dat").string();
    ASSERT_TRUE(list.SaveAs(copy.c_str()));
    // Equal bytes mean that writing loses, reorders or normalises nothing that was read, which
    // matters for a file shared with other programs.
    EXPECT_EQ(Bytes(copy), Bytes(path));
    // The copy is also read back, so the comparison by Equals covers the entries as well as the
    // raw bytes.
    DicomServerList again;
    ASSERT_TRUE(again.Load(copy.c_str()));
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_TRUE(again.GetAt(0)->Equals(*list.GetAt(0)));
    EXPECT_TRUE(again.GetAt(1)->Equals(*list.GetAt(1)));
}

// A failed load does not always mean an empty list: "cut" fails with the three entries it has
// read, and "bad_preamble" keeps one. Callers must therefore go by the result and not by the
// count. In the other direction, "count_above" succeeds with the three entries that are there.
TEST(ServerFile, DamagedAndForeignListsTable)
{
    struct Case {
        const char* fixture;
        bool result;
        int count;
        const char* message;  // part of the last error; null: left as it was
    } const cases[] = {
        {"empty_list", true, 0, nullptr},
        {"count_above", true, 3, nullptr},
        {"cut", false, 3, nullptr},
        {"huge_count", false, 0, nullptr},
        {"bad_preamble", false, 1, "definition detected.  Unable to read the DICOM server definition."},
        {"version17_current", false, 0, "newer version"},
        {"unknown_magic", false, 0, "New, unsupported version of the DICOM servers definitions"},
        {"short_header", false, 0, "Unable to read definition preamble."},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = Fixture(folder, c.fixture);
        DicomServerList list;
        // The marker tells a load that reports nothing from one that sets a message. Both "cut"
        // and "huge_count" fail without touching it.
        OSPLastError = "untouched";
        EXPECT_EQ(list.Load(path.c_str()) != FALSE, c.result) << c.fixture;
        EXPECT_EQ(list.GetCount(), c.count) << c.fixture;
        if (c.message)
            EXPECT_NE(OSPLastError.Find(c.message), -1) << c.fixture << ": " << OSPLastError.GetString();
        else
            EXPECT_STREQ(OSPLastError, "untouched") << c.fixture;
    }
}

// A stored rule block may be smaller or larger than the record in memory. The reader has to fill
// what is missing with zeros, skip what is too much, and still arrive at the start of the next
// entry.
TEST(ServerFile, RuleBlocksShorterAndLongerThanTheRecord)
{
    TempFolder folder;
    DicomServerList list;
    ASSERT_TRUE(list.Load(Fixture(folder, "rule_blocks").c_str()));
    ASSERT_EQ(list.GetCount(), 2);
    const auto& rules = list.GetAt(0)->m_routingRules;
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_STREQ(rules[0].value, "SHORTVALUE");
    // The last 32 characters, 96 to 127, must be zero and not whatever the memory held before.
    for (size_t i = 96; i < 128; ++i)
        EXPECT_EQ(rules[0].value[i], 0) << i;
    EXPECT_STREQ(rules[1].value, "LONGVALUE");
    EXPECT_STREQ(list.GetAt(1)->m_name, "After");  // the reader moved past all 200 bytes
}

// Older files lack fields that came with later versions, and the reader supplies or converts them.
// The encryption follows from the code: ABCD0001 gives 1 and ABCD0002 gives 2, while an unrelated
// code such as 12345678 gives 0. Option bits add up over the versions tested: 0x1 at first, 0x21
// from version 3, 0x23 from 4 and 0x2B at 9. Rules and the forwarding flag appear from version 2.
TEST(ServerFile, SecondFormatByVersion)
{
    struct Case {
        int version;
        const char* code;
        uint32_t encryption;
        uint64_t options;
        size_t rules;
    } const cases[] = {
        {1, "ABCD0000", 0, 0x1, 0},     {2, "ABCD0001", 1, 0x1, 1},     {3, "ABCD0002", 2, 0x21, 1},
        {4, "12345678", 0, 0x23, 1},    {9, "ABCD0001", 1, 0x2B, 1},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        DicomServerList list;
        const std::string name = "second_" + std::to_string(c.version) + "_" + c.code;
        ASSERT_TRUE(list.Load(Fixture(folder, name).c_str())) << name;
        ASSERT_EQ(list.GetCount(), 1) << name;
        const CKoDicomServerEntry& e = *list.GetAt(0);
        EXPECT_EQ(e.m_encryption, c.encryption) << name;
        EXPECT_EQ(e.m_options, c.options) << name;
        EXPECT_EQ(e.m_routingRules.size(), c.rules) << name;
        EXPECT_EQ(e.m_serverType, 5u) << name;
        EXPECT_STREQ(e.m_host, "old.host");
        EXPECT_STREQ(e.m_departmentName, "Dept");
        EXPECT_EQ(e.m_maximumPduLength, 32768u);
        // The tags come back in file order, 0x00200010 before 0x00080020; the reader does not sort
        // them.
        EXPECT_EQ(e.m_mandatoryTags, (std::vector<uint32_t>{0x00200010, 0x00080020}));
        EXPECT_EQ(e.m_forwardingTarget, c.version >= 2 ? TRUE : FALSE);
    }
}

// The server type is derived from the stored kind: kind 1 gives type 4, and kinds 0 and 7 give 3.
// Version 1 is the exception, where kind 1 still gives 3. The table also shows where fields begin:
// the institution is filled from version 3 and the mandatory tags from version 6.
TEST(ServerFile, FirstFormatByVersionAndKind)
{
    struct Case {
        int version;
        int kind;
        uint32_t type;
        uint64_t options;
        const char* institution;
        size_t mandatory;
    } const cases[] = {
        {1, 1, 3, 0, "", 0},          {2, 1, 4, 0, "", 0},         {2, 7, 3, 0, "", 0},
        {3, 0, 3, 0, "FInst", 0},     {5, 1, 4, 0x1, "FInst", 0},  {6, 1, 4, 0x1, "FInst", 1},
        {8, 0, 3, 0x3, "FInst", 1},   {9, 0, 3, 0xB, "FInst", 1},  {17, 1, 4, 0xB, "FInst", 1},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        DicomServerList list;
        const std::string name = "first_" + std::to_string(c.version) + "_" + std::to_string(c.kind);
        ASSERT_TRUE(list.Load(Fixture(folder, name).c_str())) << name;
        ASSERT_EQ(list.GetCount(), 1) << name;
        const CKoDicomServerEntry& e = *list.GetAt(0);
        EXPECT_EQ(e.m_serverType, c.type) << name;
        EXPECT_EQ(e.m_options, c.options) << name;
        EXPECT_STREQ(e.m_institutionName, c.institution) << name;
        EXPECT_EQ(e.m_mandatoryTags.size(), c.mandatory) << name;
        EXPECT_EQ(e.m_encryption, 1u) << name;
        EXPECT_EQ(e.m_tagsToRemove, (std::vector<uint32_t>{0x00100010})) << name;
    }
    // Version 17 is accepted here, although the same number in the current format is refused as
    // newer. The version limit therefore depends on the format and cannot be checked before the
    // format is known.
    DicomServerList list;
    ASSERT_TRUE(list.Load(Fixture(folder, "version17_first").c_str()));
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(ServerFile, OwnSaveDoesNotReloadAnotherProcessSaveDoes)
{
    TempFolder folder;
    const std::string path = (folder / "DICOMServersV16.DAT").string();
    DicomServerList list;
    // The load fails but the list remembers the path, and the save made by the following Add
    // depends on that.
    EXPECT_FALSE(list.Load(path.c_str()));  // no file yet: empty, path kept
    CKoDicomServerEntry entry;
    entry.m_name = "Mine";
    // The last argument asks for a save at once; the second, FALSE here, would allow a new name on
    // a clash.
    ASSERT_TRUE(list.Add(entry, FALSE, TRUE));
    // Saving records the file's new time, so the list does not mistake its own write for someone
    // else's. Without that, each save would be followed by a needless reload.
    EXPECT_FALSE(list.ReloadIfChanged());
    EXPECT_EQ(list.GetCount(), 1);
    // Another workstation replaces the file at once.
    const std::string theirs = Fixture(folder, "current");
    // Both paths lie in the same temporary folder, so the rename swaps the file in a single step
    // and no reader can meet a half-written one.
    ASSERT_EQ(std::rename(theirs.c_str(), path.c_str()), 0);
    EXPECT_TRUE(list.ReloadIfChanged());
    ASSERT_EQ(list.GetCount(), 2);
    // The entry "Mine" is gone: a reload replaces what the list holds and does not merge the two.
    EXPECT_STREQ(list.GetAt(0)->m_name, "PACS");
}

TEST(ServerFile, FailedSaveKeepsTheSharedFile)
{
    TempFolder folder;
    const std::string path = Fixture(folder, "current");
    const std::string before = Bytes(path);
    DicomServerList list;
    ASSERT_TRUE(list.Load(path.c_str()));
    const int64_t recorded = list.GetRecordedTime();
    // The folder "missing" does not exist, so the target cannot be opened.
    EXPECT_FALSE(list.SaveAs((folder / "missing" / "x.dat").string().c_str()));
    EXPECT_NE(OSPLastError.Find("Unable to open the specified file"), -1);
    // If a failed save changed the recorded time, the next ReloadIfChanged would compare the
    // shared file with a wrong value.
    EXPECT_EQ(list.GetRecordedTime(), recorded);
    EXPECT_EQ(Bytes(path), before);

    // This list was never given a path by Load, so Save has no target and must say so.
    DicomServerList unnamed;
    EXPECT_FALSE(unnamed.Save());
    EXPECT_STREQ(OSPLastError, "Server definition list filename not specified.");
}

// A clash is settled by adding '_' and the client AE title, then a number starting at 2 if that
// name is taken too. PACS_WS12 is thus PACS_WS1 with a 2 behind it, not a client named WS12.
// Without a client title the number follows the name directly, as in PACS2.
TEST(ServerList, UniqueNamesRemovalAndTemporaryDefinitions)
{
    TempFolder folder;
    DicomServerList list;
    list.Load((folder / "list.dat").string().c_str());
    CKoDicomServerEntry pacs;
    pacs.m_name = "PACS";
    pacs.m_clientAeTitle = "WS1";
    ASSERT_TRUE(list.Add(pacs, TRUE, FALSE));
    EXPECT_FALSE(list.Add(pacs, FALSE, FALSE));
    for (const char* expected : {"PACS_WS1", "PACS_WS12", "PACS_WS13"}) {
        // A new copy is needed on each round because Add writes the name it settled on back into
        // the entry it is given.
        CKoDicomServerEntry copy(pacs);
        ASSERT_TRUE(list.Add(copy, TRUE, FALSE));
        EXPECT_STREQ(copy.m_name, expected);
    }
    CKoDicomServerEntry bare;
    bare.m_name = "PACS";
    ASSERT_TRUE(list.Add(bare, TRUE, FALSE));
    EXPECT_STREQ(bare.m_name, "PACS2");

    CKoDicomServerEntry found;
    found.m_name = "Found";
    // The entries before this one were added without a save. This call saves the whole list,
    // temporary entry included, which is why the list read again further down can find "Found".
    ASSERT_TRUE(list.AddTemporary(found, TRUE));
    EXPECT_TRUE(list.FindByName("Found")->m_temporary);
    const int64_t saved = list.GetRecordedTime();
    list.Remove(list.GetCount(), TRUE);  // past the end: nothing, no save
    EXPECT_EQ(list.GetRecordedTime(), saved);
    // PACS, its three renamed copies, PACS2 and Found make six.
    EXPECT_EQ(list.GetCount(), 6);

    DicomServerList reread;
    ASSERT_TRUE(reread.Load((folder / "list.dat").string().c_str()));
    EXPECT_FALSE(reread.FindByName("Found")->m_temporary);  // the flag never reaches the file
    list.RemoveTemporary();
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.FindByName("Found"), nullptr);
    // Five entries remain at 0 to 4, so 5 is the first index past the end; both it and -1 give
    // null.
    EXPECT_EQ(list.GetAt(5), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

// Types 1, 3 and 5 count as storage servers and type 4 does not. Three storage and two worklist
// servers among four definitions mean that one definition is counted in both groups.
TEST(ServerList, CountsNamesSortAndInstalledInterfaces)
{
    TempFolder folder;
    DicomServerList list;
    list.Load((folder / "list.dat").string().c_str());
    struct Definition {
        const char* name;
        uint32_t type;
        BOOL enabled;
        BOOL forwarding;
    } const definitions[] = {
        {"beta", 1, TRUE, FALSE}, {"Alpha", 5, FALSE, FALSE}, {"gamma", 4, TRUE, TRUE}, {"Delta", 3, TRUE, FALSE}};
    for (const Definition& d : definitions) {
        CKoDicomServerEntry e;
        e.m_name = d.name;
        e.m_serverType = d.type;
        e.m_enabled = d.enabled;
        e.m_forwardingTarget = d.forwarding;
        e.m_serverAeTitle = "AE";
        e.m_host = "h";
        list.Add(e, FALSE, FALSE);
    }
    EXPECT_EQ(list.CountStorageServers(), 3);
    EXPECT_EQ(list.CountWorklistServers(), 2);
    EXPECT_FALSE(list.HasForwardingTarget());  // the forwarding one is no storage server
    CStringArray names;
    // Alpha is disabled and gamma stores nothing, which leaves beta and Delta.
    EXPECT_EQ(list.AppendStorageServerNames(names, TRUE, TRUE), 2);
    EXPECT_STREQ(names[0], "beta (AE, h)");
    // The names are appended and the result is the array's new size: two from the first call plus
    // three now make five. Alpha is the second of the new ones, hence index 3.
    EXPECT_EQ(list.AppendStorageServerNames(names, FALSE, FALSE), 5);
    EXPECT_STREQ(names[3], "Alpha");
    // The sort ignores case. By character code "Delta" would come before "beta", and the index
    // checked below would be 1.
    list.SortByName();
    EXPECT_STREQ(list.GetAt(0)->m_name, "Alpha");
    EXPECT_STREQ(list.GetAt(3)->m_name, "gamma");

    // What the configuration and the transfer queues see.
    IDicomServerList& installed = GetDicomServerList();
    ASSERT_EQ(installed.GetDefinitions().size(), 4u);
    const int index = installed.FindByName("Delta");
    EXPECT_EQ(index, 2);  // after the sort: Alpha, beta, Delta, gamma
    // Delta is a storage server, so its flag counts for the routing, unlike the one gamma already
    // carries.
    ASSERT_TRUE(installed.SetForwarding(index, TRUE));
    EXPECT_TRUE(GetStorageServerRouting().HasForwardingStorageServer());
    // The rule goes into the entry itself; the routing finds it there when asked about Delta's
    // definition.
    list.FindByName("Delta")->AddRoutingRule(0x00080060, "CR");
    Ko::Dicom::Dataset cr;
    SetDicomString(cr, 0x00080060, "CR", TRUE);
    Ko::Dicom::Dataset mr;
    SetDicomString(mr, 0x00080060, "MR", TRUE);
    // A copy, not a reference, so the later change to the host starts from a fixed state.
    const CDicomServerDefinition delta = installed.GetDefinitions()[static_cast<size_t>(index)];
    EXPECT_TRUE(GetStorageServerRouting().AcceptsImage(delta, cr));
    EXPECT_FALSE(GetStorageServerRouting().AcceptsImage(delta, mr));
    CDicomServerDefinition changed = delta;
    changed.host = "new";
    ASSERT_TRUE(installed.Update(index, changed));
    EXPECT_STREQ(list.GetAt(index)->m_host, "new");
    EXPECT_EQ(list.GetAt(index)->m_routingRules.size(), 1u);  // rules the configuration does not see stay
}

// The installed interface refers to a list that someone else owns. When that list is destroyed it
// has to withdraw itself, and callers then see an empty list in place of a dangling one.
TEST(ServerList, DestroyedListIsNoLongerInstalled)
{
    TempFolder folder;
    {
        DicomServerList list;
        list.Load((folder / "list.dat").string().c_str());
        CKoDicomServerEntry e;
        e.m_name = "x";
        list.Add(e, FALSE, FALSE);
        EXPECT_EQ(GetDicomServerList().GetDefinitions().size(), 1u);
    }
    EXPECT_TRUE(GetDicomServerList().GetDefinitions().empty());
    EXPECT_FALSE(GetStorageServerRouting().HasForwardingStorageServer());
}

}  // namespace
}  // namespace server_file_test
