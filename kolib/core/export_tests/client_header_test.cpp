/*
 * Drives the client header's wrappers for strings, properties, modules, paths, variants and
 * property sets against the library, checking both the values they return and which objects they
 * share. Many wrapper calls report failure as an empty or false result plus an error code in the
 * library's error record. Tests of such failures therefore clear the record, make the call and
 * then read the code, in that order, since a code left by an earlier call would otherwise be
 * mistaken for the new one. The tests that need files work in a temporary folder made before and
 * removed after each of them.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"

namespace client_header_test {

// A default-constructed Ko::Error picks up the current record; an empty one means that no failure
// is recorded and is reported as S_OK.
HRESULT RecordedCode()
{
    Ko::Error error;
    return !error ? S_OK : error->GetCode();
}

// Recording S_OK empties the record, so that a later RecordedCode speaks for the calls made in
// between.
void ClearRecord() { Ko_SetError(S_OK, nullptr); }

// Plain std::string lists let EXPECT_EQ compare the contents piece by piece and print both sides
// on a mismatch.
std::vector<std::string> Texts(const std::vector<Ko::String>& pieces)
{
    std::vector<std::string> texts;
    for (const Ko::String& piece : pieces)
        texts.push_back(piece.ToStdString());
    return texts;
}

TEST(ClientString, CopiesShareAndSelfAssignmentKeepsTheCount)
{
    Ko::String text("abc");
    ASSERT_TRUE(!!text);
    EXPECT_EQ(text.Get()->refCount, 1);
    {
        Ko::String copy(text);
        EXPECT_EQ(copy.Get(), text.Get());
        EXPECT_EQ(text.Get()->refCount, 2);
        // The reference turns the next assignment into a self-assignment. A missing release would
        // leave the count at 3, a missing add at 1.
        const Ko::String& self = copy;
        copy = self;
        EXPECT_EQ(text.Get()->refCount, 2);
    }
    EXPECT_EQ(text.Get()->refCount, 1);
    // A move hands over the pointer and leaves the source null, unlike the copy above, which
    // raised the count.
    Ko::String moved(std::move(text));
    EXPECT_TRUE(!text);
    EXPECT_EQ(moved.ToStdString(), "abc");
}

// A string reference has its header and its characters in the caller's own memory. Sharing it by
// count would leave the holder pointing at storage that is gone after the block, so assignment has
// to produce a string of its own.
TEST(ClientString, AssignmentFromABorrowedReferenceMakesAnOwnedCopy)
{
    Ko::String kept;
    {
        char text[] = "borrowed";
        KoString header{};
        KoString* reference = nullptr;
        ASSERT_EQ(Ko_CreateStringReference(text, 8, &header, &reference), S_OK);
        ASSERT_EQ(reference, &header);
        Ko::String borrowed = Ko::String::Attach(reference);
        kept = borrowed;
        EXPECT_NE(kept.Get(), &header);
        EXPECT_EQ(kept.Get()->isReference, 0u);
        // Overwriting the characters exposes a copy that still points at the caller's buffer: it
        // would read as eight x's.
        std::memset(text, 'x', 8);
    }
    EXPECT_EQ(kept.ToStdString(), "borrowed");
}

TEST(ClientString, EqualityComparesTextUpToTheFirstNul)
{
    const Ko::String absent;
    const Ko::String abc("abc");
    EXPECT_TRUE(absent == Ko::String());
    EXPECT_FALSE(absent == abc);
    EXPECT_FALSE(abc == absent);
    EXPECT_TRUE(abc == Ko::String("abc"));
    EXPECT_FALSE(abc == Ko::String("abd"));
    EXPECT_FALSE(abc == Ko::String("ab"));
    // Both strings are 4 characters long and differ only after the NUL, so neither the length nor
    // the tail takes part.
    EXPECT_TRUE(Ko::String("ab\0x", 4) == Ko::String("ab\0y", 4));
}

TEST(ClientString, FormatPrintsOrGivesTheNullString)
{
    const Ko::String formatted = Ko::String::Format("%s-%03d", "id", 7);
    EXPECT_EQ(formatted.ToStdString(), "id-007");
    EXPECT_EQ(formatted.GetLength(), 6u);
    // A format that prints nothing gives the null string, not an empty one, so callers cannot tell
    // empty output from a null result.
    EXPECT_TRUE(!Ko::String::Format("%s", ""));
}

TEST(ClientString, LeftKeepsAtMostTheLength)
{
    const Ko::String text("abcdef");
    // The counts 6 and 100 both give the whole text, and even then the result must be a new string
    // object and not the source shared.
    const struct {
        UINT count;
        const char* expected;
    } cases[] = {{0, ""}, {1, "a"}, {5, "abcde"}, {6, "abcdef"}, {100, "abcdef"}};
    for (const auto& c : cases) {
        const Ko::String left = text.Left(c.count);
        EXPECT_EQ(left.ToStdString(), c.expected) << c.count;
        EXPECT_NE(left.Get(), text.Get());
    }
    ClearRecord();
    // A null string is a failure with a recorded code, whereas a count of 0 on a real string is a
    // valid request for an empty text.
    EXPECT_TRUE(!Ko::String().Left(3));
    EXPECT_EQ(RecordedCode(), E_POINTER);
}

// A separator closes the piece before it, and what remains after the last separator counts only if
// it is not empty. So "a,," closes "a" and "" and drops the empty rest, "," gives one empty piece,
// and "" gives none.
TEST(ClientString, SplitGivesThePiecesBetweenSeparators)
{
    const struct {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a"}},
        {"a,,", {"a", ""}},
        {"abc", {"abc"}},
        {"", {}},
        {",", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Texts(Ko::String(c.text).Split(',')), c.expected) << c.text;
    ClearRecord();
    // The list is empty for a null string as for "", so only the recorded code tells the two
    // apart.
    EXPECT_TRUE(Ko::String().Split(',').empty());
    EXPECT_EQ(RecordedCode(), E_POINTER);
}

TEST(ClientString, ConcatenationTreatsANullSideAsEmpty)
{
    EXPECT_EQ((Ko::String("ab") + Ko::String("cd")).ToStdString(), "abcd");
    EXPECT_EQ((Ko::String() + Ko::String("cd")).ToStdString(), "cd");
    // Two null sides stay null; the result is not turned into an empty string.
    EXPECT_TRUE(!(Ko::String() + Ko::String()));
}

TEST(ClientString, ATextInFrontIsJoinedByTheLibrary)
{
    const Ko::String extension("dcm");
    const Ko::String joined = "." + extension;
    EXPECT_EQ(joined.ToStdString(), ".dcm");
    EXPECT_NE(joined.Get(), extension.Get());
    EXPECT_EQ(("" + extension).ToStdString(), "dcm");
    // The cast gives the null pointer the type of a text. It counts as empty, but with a null
    // string on the right the result is null, as the last check shows.
    EXPECT_EQ((static_cast<const char*>(nullptr) + extension).ToStdString(), "dcm");
    EXPECT_EQ(("x" + Ko::String()).ToStdString(), "x");
    EXPECT_TRUE(!(static_cast<const char*>(nullptr) + Ko::String()));
}

// A text that knows its own length, shaped as the utility library's text.
struct LengthKnownText {
    const char* text;
    int length;
    const char* GetString() const { return text; }
    int GetLength() const { return length; }
};

TEST(ClientString, CreateStringGivesAnEmptyStringForANullText)
{
    // Here a null text becomes a real string of length 0, unlike Format, where empty output
    // becomes null.
    const Ko::String empty = Ko::CreateString(static_cast<const char*>(nullptr));
    ASSERT_TRUE(!!empty);
    EXPECT_EQ(empty.GetLength(), 0u);
    EXPECT_EQ(Ko::CreateString("abc").ToStdString(), "abc");
    // The object's own length counts, not a terminator.
    const Ko::String sized = Ko::CreateString(LengthKnownText{"a\0bcd", 3});
    EXPECT_EQ(sized.GetLength(), 3u);
    // The explicit length is needed on both sides, since a std::string built from the bare pointer
    // would stop at the NUL after "a".
    EXPECT_EQ(std::string(sized.c_str(), 3), std::string("a\0b", 3));
}

// Reads one metadata value through a borrowed key whose header lives on this stack frame, so the
// key is good only for the duration of the call. The check is an EXPECT because the fatal ASSERT
// form cannot be used in a function that returns a value.
Ko::Variant MetadataOf(const Ko::Property& item, const char* name)
{
    Ko::Variant value;
    KoString header{};
    KoString* key = nullptr;
    Ko_CreateStringReference(name, static_cast<UINT>(std::strlen(name)), &header, &key);
    EXPECT_EQ(item->GetMetadata(key, &value), S_OK) << name;
    return value;
}

TEST(ClientProperty, MetadataSettersStoreTheirNamedValues)
{
    const Ko::PropertySet set;
    const Ko::Property path = set.AddProperty("Path", Ko::VariantTypePath);
    ASSERT_TRUE(!!path);
    Ko::Variant kind;
    Ko_InitVariantFromUInt32(&kind, 1);
    // A braced list of variants makes one variant of vector type, which the setter must store with
    // both of its elements.
    const Ko::Variant optionList{Ko::Variant(".dic"), Ko::Variant(".dcm")};
    ASSERT_EQ(optionList.GetType(), Ko::VariantTypeVector);

    EXPECT_TRUE(path.SetMayBeNull(false));
    EXPECT_TRUE(path.SetIsSerializable(false));
    EXPECT_TRUE(path.SetFolderBrowserType(kind));
    EXPECT_TRUE(path.SetFolderBrowserFilter("ZIP Files\\*.zip"));
    EXPECT_TRUE(path.SetOption(optionList));
    EXPECT_TRUE(path.SetDefault(Ko::Variant("/data")));

    const Ko::Variant mayBeNull = MetadataOf(path, "MayBeNull");
    EXPECT_EQ(mayBeNull.GetType(), Ko::VariantTypeBool);
    // The flag starts as the opposite of the expected value, so a read that leaves it untouched
    // cannot pass.
    bool flag = true;
    EXPECT_TRUE(mayBeNull.TryGetBool(flag));
    EXPECT_FALSE(flag);
    const Ko::Variant serializable = MetadataOf(path, "IsSerializable");
    EXPECT_EQ(serializable.GetType(), Ko::VariantTypeBool);
    flag = true;
    EXPECT_TRUE(serializable.TryGetBool(flag));
    EXPECT_FALSE(flag);
    const Ko::Variant browse = MetadataOf(path, "UI-FolderBrowserType");
    EXPECT_EQ(browse.GetType(), Ko::VariantTypeUInt32);
    EXPECT_EQ(MetadataOf(path, "UI-FolderBrowserFilter").GetString(), "ZIP Files\\*.zip");
    const Ko::Variant stored = MetadataOf(path, "UI-Option");
    EXPECT_EQ(stored.GetType(), Ko::VariantTypeVector);
    ASSERT_EQ(stored.count, 2u);
    EXPECT_EQ(stored.value.elements[1].GetString(), ".dcm");
    EXPECT_EQ(MetadataOf(path, "Default").GetString(), "/data");

    // An empty property has nothing to set the value on: the setter answers false and records why.
    const Ko::Property none;
    ClearRecord();
    EXPECT_FALSE(none.SetMayBeNull(true));
    EXPECT_EQ(RecordedCode(), E_POINTER);
}

TEST(ClientModule, NullNamesTheProgramItself)
{
    const Ko::System::Module program(nullptr);
    ASSERT_TRUE(!!program);
    EXPECT_EQ(program.GetName().ToStdString(), "kolib_export_tests");
    EXPECT_EQ(program.GetPath().ToString(), std::filesystem::canonical("/proc/self/exe").string());

    // The default constructor gives an empty module, which is not the same as passing nullptr,
    // where the running program is meant.
    const Ko::System::Module none;
    ClearRecord();
    EXPECT_TRUE(!none.GetName());
    EXPECT_EQ(RecordedCode(), E_POINTER);
    ClearRecord();
    EXPECT_TRUE(!none.GetVersionString(Ko::System::VersionProductName));
    EXPECT_EQ(RecordedCode(), E_POINTER);
}

class ClientPathFolder : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/client_header_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string m_folder;
};

TEST_F(ClientPathFolder, MakeUniqueNamesAFreshPathInTheFolder)
{
    const Ko::Path folder(m_folder.c_str());
    ASSERT_TRUE(!!folder);
    std::vector<std::string> made;
    // Each round occupies the name it was given, so later rounds have to avoid a growing set of
    // existing files.
    for (int i = 0; i < 20; ++i) {
        const Ko::Path unique = Ko::Path::MakeUnique(folder, "img_", ".dcm");
        ASSERT_TRUE(!!unique);
        const std::string text = unique.ToString();
        const std::string name = std::filesystem::path(text).filename().string();
        EXPECT_EQ(std::filesystem::path(text).parent_path().string(), m_folder);
        // Prefix and suffix take 4 characters each, so more than 8 means that something unique
        // stands between them.
        ASSERT_GT(name.size(), 8u);
        EXPECT_EQ(name.substr(0, 4), "img_");
        EXPECT_EQ(name.substr(name.size() - 4), ".dcm");
        // Only a name is made, not a file; creating it is left to the caller.
        EXPECT_FALSE(unique.Exists());
        for (const std::string& earlier : made)
            EXPECT_NE(earlier, text);
        std::ofstream(text) << "x";  // taken from now on
        made.push_back(text);
    }
}

TEST(ClientPath, MakeUniqueWithoutAFolderRecordsEPointer)
{
    ClearRecord();
    EXPECT_TRUE(!Ko::Path::MakeUnique(Ko::Path(), "a", "b"));
    EXPECT_EQ(RecordedCode(), E_POINTER);
}

// The right side comes back as the very same object, yet the empty left side is still recorded as
// E_POINTER. A caller must not read the record as proof that the result is empty.
TEST(ClientPath, CombineWithAnEmptyLeftSideGivesTheRightSide)
{
    const Ko::Path right("name.txt");
    ClearRecord();
    const Ko::Path combined = Ko::Path().Combine(right);
    EXPECT_EQ(combined.Get(), right.Get());
    EXPECT_EQ(RecordedCode(), E_POINTER);
    EXPECT_EQ((Ko::Path("/data") / "name.txt").ToString(), "/data/name.txt");
}

TEST(ClientVariant, TryGetPathFromAPathOrAString)
{
    const Ko::Path path("/data/a.dcm");
    Ko::Variant pathVariant;
    ASSERT_EQ(Ko_InitVariantFromPath(&pathVariant, path.Get()), S_OK);
    Ko::Path out;
    ASSERT_TRUE(pathVariant.TryGetPath(out));
    // A path variant hands out the path object it holds, while a string variant, below, has a path
    // made from its text.
    EXPECT_EQ(out.Get(), path.Get());

    Ko::Path fromText;
    ASSERT_TRUE(Ko::Variant("/data/b.dcm").TryGetPath(fromText));
    EXPECT_EQ(fromText.ToString(), "/data/b.dcm");

    Ko::Variant number;
    Ko_InitVariantFromInt32(&number, 5);
    ClearRecord();
    // A number is no path: the target keeps its earlier value and nothing is recorded, so a type
    // mismatch shows only in the return value.
    EXPECT_FALSE(number.TryGetPath(out));
    EXPECT_EQ(out.Get(), path.Get());
    EXPECT_EQ(RecordedCode(), S_OK);
}

TEST(ClientVariant, TypedReadersConvertOrLeaveTheTargetUnchanged)
{
    int32_t number = -1;
    EXPECT_TRUE(Ko::Variant("42").TryGetInt32(number));
    EXPECT_EQ(number, 42);

    float real = 0;
    EXPECT_TRUE(Ko::Variant("2.5").TryGetFloat(real));
    EXPECT_FLOAT_EQ(real, 2.5f);

    const Ko::PropertySet set;
    Ko::Variant props;
    ASSERT_EQ(Ko_InitVariantFromProps(&props, set.Get()), S_OK);
    // The values -1 here and 7 below are markers that show whether a refused conversion wrote to
    // its target.
    number = -1;
    EXPECT_FALSE(props.TryGetInt32(number));
    EXPECT_EQ(number, -1);
    real = 7;
    EXPECT_FALSE(props.TryGetFloat(real));
    EXPECT_EQ(real, 7);
    EXPECT_EQ(props.GetPropertySet().Get(), set.Get());
    EXPECT_TRUE(!Ko::Variant("text").GetPropertySet());
}

TEST(ClientPropertySet, SetValueAddsAndTryGetValueReads)
{
    const Ko::PropertySet set("Options");
    ASSERT_TRUE(!!set);
    EXPECT_EQ(set.GetName().ToStdString(), "Options");

    Ko::Variant value;
    Ko_InitVariantFromInt32(&value, 12);
    ASSERT_TRUE(set.SetValue("Width", value));
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.GetProperty("Width").GetType(), Ko::VariantTypeInt32);
    // Setting an existing name replaces its value: the count stays 1 and the later read gives 14,
    // not 12.
    Ko_InitVariantFromInt32(&value, 14);
    ASSERT_TRUE(set.SetValue("Width", value));
    EXPECT_EQ(set.GetCount(), 1u);

    Ko::Variant read("stale");
    ASSERT_TRUE(set.TryGetValue("Width", read));
    int32_t width = 0;
    ASSERT_TRUE(read.TryGetInt32(width));
    EXPECT_EQ(width, 14);

    // A missing name must leave the caller's variant as it was, so a default put there beforehand
    // survives.
    Ko::Variant untouched("keep");
    EXPECT_FALSE(set.TryGetValue("Missing", untouched));
    EXPECT_EQ(untouched.GetString(), "keep");
}

TEST(ClientEmptyWrappers, OperationsRecordEPointer)
{
    const Ko::Path path(nullptr);
    const Ko::PropertySet set(nullptr);
    const Ko::Buffer buffer;
    const Ko::Variant value("v");
    Ko::Variant out;
    // Each entry returns true only if the empty wrapper produced something, so one loop can expect
    // false from all of them whatever their own return types are.
    const std::vector<std::pair<const char*, std::function<bool()>>> table = {
        {"Path::Exists", [&] { return path.Exists(); }},
        {"Path::GetParent", [&] { return !!path.GetParent(); }},
        {"Path::ToString", [&] { return !path.ToString().empty(); }},
        {"PropertySet::GetName", [&] { return !!set.GetName(); }},
        {"PropertySet::SetValue", [&] { return set.SetValue("a", value); }},
        {"PropertySet::TryGetValue", [&] { return set.TryGetValue("a", out); }},
        {"Buffer::GetData", [&] { return buffer.GetData() != nullptr; }},
    };
    for (const auto& [name, call] : table) {
        ClearRecord();
        EXPECT_FALSE(call()) << name;
        EXPECT_EQ(RecordedCode(), E_POINTER) << name;
    }
}

}  // namespace client_header_test
