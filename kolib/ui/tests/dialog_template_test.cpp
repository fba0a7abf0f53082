// In-memory dialog templates: the bytes Ko_CreateDialogTemplate and
// AddControl write against an independent writer of the layout, the items
// windres makes of the same dialog, growth, the loader and its refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Ko/Dialogs.h"
#include "Ko/Error.h"
#include "platform/dialog_template.h"
#include "platform/resources.h"
#include "platform/win_error.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace fs = std::filesystem;

namespace dialog_template_test {

// Style bit that announces a font block. It is masked out where a template with a font is compared
// with one that has none.
constexpr DWORD kSetFont = 0x40;

std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    // Binary mode and stream buffer iterators keep every byte, including whitespace and zeros. A
    // file that cannot be opened gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The bytes of a template up to the end of its last item, padded as the
// object keeps them.
std::vector<uint8_t> BytesOf(Ko::IDialogTemplate* dialog)
{
    const void* start = nullptr;
    if (FAILED(dialog->GetTemplate(&start)))
        return {};
    const auto* bytes = static_cast<const uint8_t*>(start);
    const auto parsed = qm::platform::ReadDialogTemplateEx(std::span<const uint8_t>(bytes, 1 << 20));
    // An empty vector stands for a template that could not be read, so comparing it with a
    // nonempty expectation fails in the ordinary way.
    if (!parsed)
        return {};
    // Rounds the parsed size up to a multiple of 4: 61 becomes 64, and 64 stays 64.
    return {bytes, bytes + ((parsed->size + 3) & ~size_t{3})};
}

// Arguments of one AddControl call. A null className or title is a different case from an empty
// string, and id is wider than 16 bits so that a test can pass a value that must be cut down.
struct Control {
    const char16_t* className;
    const char16_t* title;
    DWORD style, exStyle;
    int16_t x, y, cx, cy;
    UINT id;
};

std::string Json(const char16_t* text)
{
    if (!text)
        return "null";
    std::string out = "\"";
    for (const char16_t* p = text; *p; ++p) {
        // One escape takes six characters and a terminator, seven bytes in all.
        char unit[8];
        std::snprintf(unit, sizeof unit, "\\u%04x", static_cast<unsigned>(*p));
        out += unit;
    }
    return out + "\"";
}

// GoogleTest builds a new fixture for each test, so files written by one test are not seen by
// another.
class DialogTemplateTest : public ::testing::Test {
protected:
    qm::test::TempFolder folder{"ko-dialog-template"};
};

// Feeds the same description to Ko::DialogTemplate and, as JSON, to a Python script, then compares
// the two results byte for byte. A difference in padding or in a count shows up as well as a wrong
// field.
TEST_F(DialogTemplateTest, WritesTheLayoutAnIndependentWriterWrites)
{
    struct Case {
        const char16_t* title;
        DWORD style, exStyle;
        std::vector<Control> controls;
    };
    // The first case gathers the awkward values: a non-ASCII title, a null title beside an empty
    // one, a null class, negative coordinates, an id of 0xFFFF and one that does not fit in 16
    // bits.
    const Case cases[] = {
        {u"Server \u00e4\u6b6f", 0x80C80000, 0x1,
         {{u"Button", u"OK", 0x50010001, 0, 7, 99, 50, 14, 1},
          {u"Edit", nullptr, 0x50810080, 0x200, 7, 7, 186, 14, 0x12345},
          {nullptr, u"Untitled", 0x50000000, 0, -3, -4, 60, 9, 0xFFFF},
          {u"KoSlider", u"", 0x50000000, 0, 0, 0, 0, 0, 1004}}},
        // A child dialog without a title: a lone 0, no font block.
        {nullptr, WS_CHILD | 0x0400 /* DS_CONTROL */, 0x10000, {}},
        // A title of odd length: the header is padded before the first item.
        {u"abc", WS_POPUP, 0, {{u"Static", u"x", 0x50000000, 0, 1, 2, 3, 4, 5}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The null font and the numbers 10, 20, 200 and 120 are repeated as literals in the JSON
        // text below; the two must be changed together.
        Ko::DialogTemplate dialog(c.title, c.style, c.exStyle, nullptr, 10, 20, 200, 120);
        ASSERT_TRUE(dialog.Get());
        std::string json = "{\"title\": " + Json(c.title) + ", \"style\": " + std::to_string(c.style) +
                           ", \"exStyle\": " + std::to_string(c.exStyle) +
                           ", \"x\": 10, \"y\": 20, \"cx\": 200, \"cy\": 120, \"font\": null, \"controls\": [";
        for (size_t i = 0; i < c.controls.size(); ++i) {
            const Control& k = c.controls[i];
            // The control goes to the object and to the JSON in the same turn, so both list the
            // controls in the same order.
            dialog.AddControl(k.className, k.title, k.style, k.exStyle, k.x, k.y, k.cx, k.cy, k.id);
            // The separator is left out before the first control only. The int16_t coordinates are
            // promoted to int, so -3 is written as -3.
            json += std::string(i ? ", " : "") + "{\"class\": " + Json(k.className) + ", \"title\": " +
                    Json(k.title) + ", \"style\": " + std::to_string(k.style) + ", \"exStyle\": " +
                    std::to_string(k.exStyle) + ", \"x\": " + std::to_string(k.x) + ", \"y\": " +
                    std::to_string(k.y) + ", \"cx\": " + std::to_string(k.cx) + ", \"cy\": " +
                    std::to_string(k.cy) + ", \"id\": " + std::to_string(k.id) + "}";
        }
        json += "]}";
        const fs::path description = folder / ("case" + std::to_string(n) + ".json");
        const fs::path expected = folder / ("case" + std::to_string(n) + ".bin");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the script opens it.
        std::ofstream(description) << json;
        const auto ran = qm::test::Shell("/usr/bin/python3 " + qm::test::Quote(fs::path(QM_TEST_DATA_DIR) /
                                                                               "dialog_template_writer.py") +
                                         " " + qm::test::Quote(description) + " " + qm::test::Quote(expected));
        // Without a successful run there is no expected file to compare with, so the test stops
        // here and shows what the script printed.
        ASSERT_EQ(ran.status, 0) << ran.output;
        EXPECT_EQ(BytesOf(dialog.Get()), ReadBytes(expected));
        ++n;
    }
}

TEST_F(DialogTemplateTest, KeepsTheFieldsTheEdgeCasesName)
{
    Ko::DialogTemplate dialog(nullptr, WS_CHILD | 0x0400, 0, nullptr, 0, 0, 10, 10);
    // The id is stored in 16 bits: 0x12345 is read back as 0x2345.
    dialog.AddControl(nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0x12345);
    const auto parsed = qm::platform::ReadDialogTemplateEx(BytesOf(dialog.Get()));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->title.empty());
    EXPECT_FALSE(parsed->hasFont);
    ASSERT_EQ(parsed->items.size(), 1u);
    EXPECT_EQ(parsed->items[0].id, 0x2345u);
    // A null class name reads back as neither a name nor an ordinal.
    EXPECT_TRUE(parsed->items[0].windowClass.name.empty());
    EXPECT_FALSE(parsed->items[0].windowClass.IsOrdinal());

    EXPECT_EQ(dialog.GetStyle(), DWORD(WS_CHILD | 0x0400));
    // The styles are changed after an item has been added, so the setters have to work on a
    // template that is already filled.
    dialog.SetStyle(WS_POPUP);
    dialog.SetExStyle(0x8);
    EXPECT_EQ(dialog.GetStyle(), DWORD(WS_POPUP));
    EXPECT_EQ(dialog.GetExStyle(), 0x8u);
}

TEST_F(DialogTemplateTest, GrowsAndKeepsCountingWhenTheReservationIsExhausted)
{
    Ko::DialogTemplate dialog(u"Many", WS_POPUP, 0, nullptr, 0, 0, 300, 200);
    // Kept for comparison alone. AddControl may move the block, so a pointer from GetTemplate has
    // to be fetched again after controls are added.
    const void* first = dialog.GetTemplate();
    // The title has 26 characters, 54 bytes with its terminator, so the titles of the 100 controls
    // alone take 5400 bytes.
    for (int i = 0; i < 100; ++i)
        dialog.AddControl(u"Button", u"A button with a long title", 0x50010000, 0, 0, 0, 10, 10,
                          static_cast<UINT>(i));
    const void* moved = dialog.GetTemplate();
    EXPECT_NE(first, moved);
    // Dialog templates must start on a 4-byte boundary, and the new block has to keep that.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 4, 0u);
    const auto parsed = qm::platform::ReadDialogTemplateEx(BytesOf(dialog.Get()));
    ASSERT_TRUE(parsed);
    // The reader takes the number of items from the header, so 100 shows that counting went on
    // across the move. The last item, with id 99, shows that the items before it are still laid
    // out correctly.
    ASSERT_EQ(parsed->items.size(), 100u);
    EXPECT_EQ(parsed->items[99].id, 99u);
    EXPECT_EQ(parsed->items[99].title.name, u"A button with a long title");
}

TEST_F(DialogTemplateTest, AnswersItsInterfacesAndRefusesNullOutputs)
{
    Ko::IDialogTemplate* raw = nullptr;
    EXPECT_EQ(Ko_CreateDialogTemplate(u"x", 0, 0, nullptr, 0, 0, 1, 1, nullptr), E_INVALIDARG);
    ASSERT_EQ(Ko_CreateDialogTemplate(u"x", 0, 0, nullptr, 0, 0, 1, 1, &raw), S_OK);
    // The new object comes with one reference. Writing the raw pointer into the holder takes that
    // reference over without adding one, so raw must not be released once more at the end.
    Ko::DialogTemplate dialog;
    *dialog.ReleaseAndGetAddressOf() = raw;

    void* out = nullptr;
    // This query adds a reference, which the Release below gives back, so the count is 1 again.
    EXPECT_EQ(raw->QueryInterface(Ko::IDialogTemplate::IID, &out), S_OK);
    EXPECT_EQ(out, raw);
    raw->Release();
    // The identity query is expected to add no reference: the count is 1 before it, and the AddRef
    // after it must return 2, not 3. No Release may therefore be paired with it.
    EXPECT_EQ(raw->QueryInterface(Ko::ObjectIdentityId, &out), S_OK);
    EXPECT_EQ(raw->AddRef(), 2u);
    EXPECT_EQ(raw->Release(), 1u);
    EXPECT_EQ(raw->QueryInterface(GUID{0x1, 0x2, 0x3, {}}, &out), E_NOINTERFACE);
    EXPECT_EQ(raw->QueryInterface(Ko::IDialogTemplate::IID, nullptr), E_INVALIDARG);
    EXPECT_EQ(raw->GetTemplate(nullptr), E_INVALIDARG);

    Ko::DialogTemplate empty;
    // An empty holder has no object to ask. It returns null and leaves E_POINTER as the last
    // error.
    EXPECT_EQ(empty.GetTemplate(), nullptr);
    EXPECT_EQ(Ko::Error()->GetCode(), E_POINTER);
}

// A resource table the test registers as a program's generated table would.
class RegisteredDialogs {
public:
    // Builds the entries over the byte vectors held in m_dialogs without copying them, so
    // m_dialogs must not change afterwards. The list must hold at least one dialog, because the
    // first one is registered a second time.
    explicit RegisteredDialogs(std::vector<std::pair<UINT, std::vector<uint8_t>>> dialogs)
        : m_dialogs(std::move(dialogs))
    {
        for (const auto& [id, bytes] : m_dialogs)
            m_entries.push_back({"RT_DIALOG", id, bytes.data(), bytes.size(), nullptr});
        // The same bytes as the first dialog, reachable by name instead of by number. The test
        // asks for "named" in lower case, so the lookup has to ignore case.
        m_entries.push_back({"RT_DIALOG", 0, m_dialogs[0].second.data(), m_dialogs[0].second.size(), "NAMED"});
        // Set after the last push_back, since a growing vector would move the entries away from
        // the address stored here.
        m_table = {"dialog_template_test", m_entries.data(), m_entries.size()};
        // The table is registered by its address inside this object, so the object has to stay
        // where it is until the destructor unregisters it.
        qm::platform::RegisterResourceTable(&m_table);
    }
    ~RegisteredDialogs() { qm::platform::UnregisterResourceTable(&m_table); }

private:
    std::vector<std::pair<UINT, std::vector<uint8_t>>> m_dialogs;
    std::vector<qm::platform::ResourceEntry> m_entries;
    qm::platform::ResourceTable m_table{};
};

// Brings the two ways of naming a standard class to one form, so that ordinal 0x80 and the name
// "Button" both become "button". Ordinal 0x82 selects index 2, "static". Other classes give their
// name with ASCII letters in lower case.
std::u16string ClassName(const qm::platform::DialogTemplateName& name)
{
    static const char16_t* const kOrdinals[] = {u"button", u"edit", u"static", u"listbox", u"scrollbar",
                                                u"combobox"};
    if (name.IsOrdinal() && name.ordinal >= 0x80 && name.ordinal <= 0x85)
        return kOrdinals[name.ordinal - 0x80];
    std::u16string lower = name.name;
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

TEST_F(DialogTemplateTest, MakesTheItemsWindresMakesOfTheSameDialogAndLoadsItsResource)
{
    QM_REQUIRE_PEER(qm::test::HaveTool("x86_64-w64-mingw32-windres"), "x86_64-w64-mingw32-windres");
    const fs::path res = folder / "controls.res";
    auto ran = qm::test::Shell("x86_64-w64-mingw32-windres --preprocessor=cpp -O res -i " +
                               qm::test::Quote(fs::path(QM_TEST_DATA_DIR) / "controls.rc") + " -o " +
                               qm::test::Quote(res));
    ASSERT_EQ(ran.status, 0) << ran.output;
    // The script splits the .res file into one file per dialog; dialog101.bin and dialog102.bin
    // are read below.
    ran = qm::test::Shell("/usr/bin/python3 " + qm::test::Quote(fs::path(QM_TEST_DATA_DIR) / "res_dialogs.py") +
                          " " + qm::test::Quote(res) + " " + qm::test::Quote(folder / "dialog"));
    ASSERT_EQ(ran.status, 0) << ran.output;
    const std::vector<uint8_t> windres = ReadBytes(folder / "dialog101.bin");
    const auto theirs = qm::platform::ReadDialogTemplateEx(windres);
    ASSERT_TRUE(theirs);

    Ko::DialogTemplate dialog(u"Controls", 0x80C80000, 1, nullptr, 10, 20, 200, 120);
    // These controls must match controls.rc in order and in values, since the comparison goes item
    // by item.
    const Control controls[] = {
        {u"Button", u"OK", 0x50010001, 0, 7, 99, 50, 14, 1},
        {u"Button", u"Cancel", 0x50010000, 0, 62, 99, 50, 14, 2},
        {u"Edit", u"", 0x50810080, 0x200, 7, 7, 186, 14, 1000},
        {u"Static", u"Name:", 0x50000000, 0, 7, 25, 60, 9, 1001},
        {u"ComboBox", u"", 0x50210003, 0, 7, 40, 100, 60, 1002},
        {u"ListBox", u"", 0x50A10001, 0, 110, 40, 80, 40, 1003},
        {u"msctls_trackbar32", u"", 0x50010000, 0, 7, 80, 100, 15, 1004},
    };
    for (const Control& k : controls)
        dialog.AddControl(k.className, k.title, k.style, k.exStyle, k.x, k.y, k.cx, k.cy, k.id);
    const auto ours = qm::platform::ReadDialogTemplateEx(BytesOf(dialog.Get()));
    ASSERT_TRUE(ours);
    // The template from windres has a font and so carries the font bit; ours was created with a
    // null font. The bit is removed from their side before comparing.
    EXPECT_EQ(theirs->style & ~kSetFont, ours->style);
    EXPECT_EQ(theirs->exStyle, ours->exStyle);
    EXPECT_EQ(theirs->title, ours->title);
    EXPECT_EQ(theirs->typeface, u"Tahoma");
    EXPECT_EQ(theirs->pointSize, 9);
    EXPECT_EQ(theirs->weight, 700);
    ASSERT_EQ(theirs->items.size(), ours->items.size());
    // Compares parsed fields, not bytes, because the two sides may write a standard class
    // differently, as an ordinal or as a name.
    for (size_t i = 0; i < ours->items.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& a = theirs->items[i];
        const auto& b = ours->items[i];
        EXPECT_EQ(ClassName(a.windowClass), ClassName(b.windowClass));
        EXPECT_EQ(a.title.name, b.title.name);
        EXPECT_EQ(a.style, b.style);
        EXPECT_EQ(a.exStyle, b.exStyle);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(std::tie(a.x, a.y, a.cx, a.cy), std::tie(b.x, b.y, b.cx, b.cy));
    }

    // The resource as a program's table holds it, unpadded (windres's data
    // size need not be a multiple of 4): by number and by name.
    std::vector<uint8_t> unpadded(windres.begin(), windres.begin() + static_cast<std::ptrdiff_t>(theirs->size));
    // Number 101 is also the entry found by name, being first in the list. Number 103 is four
    // bytes that do not start an extended template.
    RegisteredDialogs registered({{101, unpadded}, {102, ReadBytes(folder / "dialog102.bin")}, {103, {1, 0, 0, 0}}});
    // A resource number travels in the pointer itself: 101 is a value to look up, not an address
    // to read.
    for (const char16_t* name : {reinterpret_cast<const char16_t*>(101), static_cast<const char16_t*>(u"named")}) {
        Ko::DialogTemplate loaded;
        ASSERT_EQ(Ko_LoadDialogTemplate(nullptr, name, loaded.ReleaseAndGetAddressOf()), S_OK);
        const auto bytes = BytesOf(loaded.Get());
        EXPECT_EQ(bytes.size() % 4, 0u);
        // Compares over the length of the unpadded resource, so padding added at the end of the
        // copy is left out.
        EXPECT_TRUE(std::equal(unpadded.begin(), unpadded.end(), bytes.begin()));
        // A control appended after the copy reads back as the template's last.
        loaded.AddControl(u"Button", u"More", 0x50010000, 0, 1, 2, 3, 4, 77);
        const auto grown = qm::platform::ReadDialogTemplateEx(BytesOf(loaded.Get()));
        ASSERT_TRUE(grown);
        // Seven controls from the resource and the one just added.
        ASSERT_EQ(grown->items.size(), 8u);
        EXPECT_EQ(grown->items[7].id, 77u);
    }
    struct Refusal {
        const char16_t* name;
        HRESULT expected;
    };
    const Refusal refusals[] = {
        {reinterpret_cast<const char16_t*>(103), E_INVALIDARG},  // a classic template
        {reinterpret_cast<const char16_t*>(104), HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND)},
        {u"missing", HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND)},
    };
    for (const Refusal& r : refusals) {
        Ko::IDialogTemplate* out = nullptr;
        EXPECT_EQ(Ko_LoadDialogTemplate(nullptr, r.name, &out), r.expected);
        // A refused load must leave the output null.
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(Ko_LoadDialogTemplate(nullptr, reinterpret_cast<const char16_t*>(101), nullptr), E_INVALIDARG);
}

}  // namespace dialog_template_test
