// The "SysLink" and "ComboBoxEx32" controls made by class name, as dialog
// templates and other binaries make them: link markup, ideal sizes, and
// items inserted with UTF-16 texts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common_control_messages.h"
#include "platform/ui/combo_box_ex.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/dialog_manager.h"
#include "platform/ui/link_ctrl.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/key_events.h"
#include "testsupport/mouse_events.h"

namespace link_and_combo_ex_test {

// Each test gets a shown popup as parent, and the controls are made in it by class name through
// CreateWindowEx, as foreign code would do. Tests then look at a control from two sides: its
// answers to messages, and the Qt widget behind it.
class LinkAndComboExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "Host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override { parent.DestroyWindow(); }
    // For a child window the menu argument carries the control id, here 9 for each control made
    // this way.
    HWND Make(const char* className, const char* text, DWORD style = 0)
    {
        return CreateWindowEx(0, className, text, WS_CHILD | WS_VISIBLE | style, 5, 5, 300, 40, parent.GetSafeHwnd(),
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(9)), nullptr, nullptr);
    }
    // DrawText's single-line width in the window's device context.
    int Calc(HWND window, const char* text)
    {
        // DT_CALCRECT measures without drawing and writes the size into the rectangle. DT_NOPREFIX
        // keeps an ampersand as a character instead of an underline mark.
        CClientDC dc(CWnd::FromHandle(window));
        CRect r;
        dc.DrawText(text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return r.Width();
    }
    CWnd parent;
};

TEST(LinkMarkup, SplitsTextAndLinksWithTheirAttributes)
{
    struct Part {
        std::string text;
        bool link;
        std::string url;
        std::string id;
        // The defaulted comparison lets whole part lists be compared in one expectation.
        bool operator==(const Part&) const = default;
    };
    struct Case {
        const char* markup;
        std::vector<Part> parts;
    };
    // The table fixes how loosely markup is read. Tag and attribute names ignore case, and values
    // may have double, single or no quotes. A link that is never closed runs to the end of the
    // text, but a tag without its closing bracket stays plain text. "abbr" is not taken for a
    // link, nor "notid" for an id, and empty markup gives no parts at all.
    const Case cases[] = {
        {"plain text", {{"plain text", false, "", ""}}},
        {"See <a href=\"https://x.test/a?b=1\">the manual</a>.",
         {{"See ", false, "", ""}, {"the manual", true, "https://x.test/a?b=1", ""}, {".", false, "", ""}}},
        {"<A ID='next' HREF=u>Next</A><a>bare</a>",
         {{"Next", true, "u", "next"}, {"bare", true, "", ""}}},
        {"a < b and <abbr> stay", {{"a < b and <abbr> stay", false, "", ""}}},
        {"open <a href=\"x\">to the end", {{"open ", false, "", ""}, {"to the end", true, "x", ""}}},
        {"broken <a href=\"x\"", {{"broken <a href=\"x\"", false, "", ""}}},
        {"<a notid=\"n\" id=\"y\">t</a>", {{"t", true, "", "y"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<Part> read;
        for (const LinkMarkupPart& p : ReadLinkMarkup(QString::fromUtf8(c.markup)))
            read.push_back({p.text.toStdString(), p.link, p.url.toStdString(), p.id.toStdString()});
        EXPECT_EQ(read, c.parts) << c.markup;
    }
}

TEST_F(LinkAndComboExTest, LinksShowTheirTextKeepTheMarkupAndMeasureWrapped)
{
    const char* markup = "Open the <a href=\"https://example.test\">server list</a> to add a server, then try again.";
    // The class name is given in lower case on purpose: names match without regard to case, and
    // GetClassName gives back the registered spelling.
    const HWND link = Make("syslink", markup);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(CWnd::FromHandle(link)->GetClassName(), CString("SysLink"));
    char text[200] = {};
    // The window text is the markup as it was set, tags included, and the result is its length
    // without the terminator.
    EXPECT_EQ(::SendMessage(link, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)),
              static_cast<LRESULT>(strlen(markup)));
    EXPECT_STREQ(text, markup);
    auto* label = qobject_cast<QLabel*>(CWnd::FromHandle(link)->GetWidget());
    ASSERT_NE(label, nullptr);
    // The label gets rich text made from the markup, so exactly one anchor must be in it.
    EXPECT_EQ(label->text().count("<a "), 1);
    EXPECT_TRUE(label->text().contains(">server list</a>"));

    SIZE wide{};
    // The message takes the largest allowed width and returns the height that the text then needs,
    // also filling in the size. INT_MAX leaves the text on one line; 80 pixels forces it to wrap.
    const LRESULT wideHeight = ::SendMessage(link, LM_GETIDEALSIZE, INT_MAX, reinterpret_cast<LPARAM>(&wide));
    SIZE narrow{};
    const LRESULT narrowHeight = ::SendMessage(link, LM_GETIDEALSIZE, 80, reinterpret_cast<LPARAM>(&narrow));
    EXPECT_GT(wide.cx, 200);
    EXPECT_EQ(wideHeight, wide.cy);
    EXPECT_LE(narrow.cx, 80);
    EXPECT_GE(narrowHeight, 3 * wideHeight);  // wrapped onto several lines
    // The shown text without its tags.
    EXPECT_EQ(wide.cx, Calc(link, "Open the server list to add a server, then try again."));

    CWnd::FromHandle(link)->SetWindowText("<a>only</a>");
    SIZE only{};
    ::SendMessage(link, LM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&only));
    // A maximum of 0 does not squeeze the text: the width is still that of the word "only",
    // without its tags. An empty text then has no height.
    EXPECT_EQ(only.cx, Calc(link, "only"));
    CWnd::FromHandle(link)->SetWindowText("");
    EXPECT_EQ(::SendMessage(link, LM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&only)), 0);
}

// A parent that keeps the links' notifications.
class LinkParent : public CWnd {
public:
    struct Seen {
        UINT code;
        UINT_PTR from;
        int link;
        std::u16string id;
        std::u16string url;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override
    {
        // The header is the first member of NMLINK, so its code can be read before it is known
        // that this is a link notification. The link's own fields are read only after that check.
        const auto* note = reinterpret_cast<const NMLINK*>(lp);
        if (note->hdr.code != NM_CLICK && note->hdr.code != NM_RETURN)
            return FALSE;
        seen.push_back({note->hdr.code, note->hdr.idFrom, note->item.iLink, note->item.szID, note->item.szUrl});
        *result = 0;
        return TRUE;
    }
};

TEST_F(LinkAndComboExTest, ClickedLinksAndEnterNotifyTheParent)
{
    LinkParent host;
    ASSERT_TRUE(host.CreateEx(0, "", "Links", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 100), nullptr, 0));
    const HWND link = CreateWindowEx(0, "SysLink", "<a id=\"roles\" href=\"x:1\">Manage</a> or <a id=\"two\">Second</a>",
                                     WS_CHILD | WS_VISIBLE, 0, 0, 380, 40, host.GetSafeHwnd(),
                                     reinterpret_cast<HMENU>(UINT_PTR{14}), nullptr, nullptr);
    ASSERT_NE(link, nullptr);
    CWnd& control = *CWnd::FromHandle(link);
    auto* label = qobject_cast<QLabel*>(control.GetWidget());
    ASSERT_NE(label, nullptr);
    label->resize(380, 40);
    // The clicks aim at the middle of the first text line, which works for whatever font the label
    // has. The second link starts where "Manage or " ends, and 4 pixels more land inside its first
    // letter.
    const int line = label->fontMetrics().height() / 2 + 1;
    const int before = label->fontMetrics().horizontalAdvance("Manage or ");
    qm::test::Click(control, CPoint(3, line));
    qm::test::Click(control, CPoint(before + 4, line));
    qm::test::Click(control, CPoint(370, line));  // past the text: no link
    // Enter reports the first link, index 0, although the second one was clicked last.
    qm::test::PressKey(label, Qt::Key_Return);
    // Three entries for four actions: the click past the text must not appear. Links are counted
    // from 0 without the plain text between them, and one without an href gives an empty url.
    const std::vector<LinkParent::Seen> expected = {
        {NM_CLICK, 14, 0, u"roles", u"x:1"},
        {NM_CLICK, 14, 1, u"two", u""},
        {NM_RETURN, 14, 0, u"roles", u"x:1"},
    };
    EXPECT_EQ(host.seen, expected);
    host.DestroyWindow();
}

TEST_F(LinkAndComboExTest, ExtendedComboBoxesTakeItemsByMessage)
{
    const HWND combo = Make("COMBOBOXEX32", "", CBS_DROPDOWNLIST);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(CWnd::FromHandle(combo)->GetClassName(), CString("ComboBoxEx32"));
    struct Case {
        INT_PTR index;
        UINT mask;
        std::u16string text;
        LPARAM data;
        LRESULT answer;
    };
    // Index -1 appends and the answer is the row the item got. The first two land at 0 and 1, then
    // "Query" at 0 pushes them down, so the order becomes Query, Verification, Storage. Index 5 is
    // past the three rows and -2 has no meaning, so both are refused with -1 and leave the list as
    // it is.
    const Case cases[] = {
        {-1, CBEIF_TEXT, u"Verification", 0, 0},
        {-1, CBEIF_TEXT | CBEIF_LPARAM, u"Storage \u00e9", 77, 1},
        {0, CBEIF_TEXT, u"Query", 0, 0},
        {5, CBEIF_TEXT, u"past the end", 0, -1},
        {-2, CBEIF_TEXT, u"bad index", 0, -1},
    };
    for (const Case& c : cases) {
        // The item structure wants a writable text pointer, so each case works on its own copy.
        std::u16string text = c.text;
        COMBOBOXEXITEMW item{};
        item.mask = c.mask;
        item.iItem = c.index;
        item.pszText = text.data();
        item.lParam = c.data;
        EXPECT_EQ(::SendMessage(combo, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), c.answer);
    }
    // A message without an item is answered with -1 and adds no row.
    EXPECT_EQ(::SendMessage(combo, CBEM_INSERTITEMW, 0, 0), -1);
    EXPECT_EQ(::SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
    auto* widget = qobject_cast<QComboBox*>(CWnd::FromHandle(combo)->GetWidget());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->itemText(0), "Query");
    EXPECT_EQ(widget->itemText(2), QString::fromUtf16(u"Storage \u00e9"));
    // The item data moved with its text when "Query" went in before it: inserted as row 1, it is
    // now row 2.
    EXPECT_EQ(::SendMessage(combo, CB_GETITEMDATA, 2, 0), 77);
    EXPECT_EQ(::SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(widget->currentText(), "Verification");
}

// A template dialog holding both controls, as a library dialog would make
// it; with QM_UI_DOC_DIR set the picture goes there.
TEST_F(LinkAndComboExTest, ATemplateDialogHoldsBothControls)
{
    std::vector<uint8_t> bytes;
    // The template is a packed stream of little-endian 16-bit words, so each value is written low
    // byte first, and the longer values and texts are built from this.
    const auto word = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto dword = [&](uint32_t v) {
        word(static_cast<uint16_t>(v));
        word(static_cast<uint16_t>(v >> 16));
    };
    // Texts are UTF-16 and end with a zero word. An empty text is therefore one zero word and not
    // nothing.
    const auto text = [&](const std::u16string& t) {
        for (char16_t c : t)
            word(c);
        word(0);
    };
    const auto item = [&](const std::u16string& className, const std::u16string& title, DWORD style, short x,
                          short y, short cx, short cy, uint16_t id) {
        // Each item must start on a 4-byte boundary. The texts before it can end on an odd word,
        // and a reader that aligns would then take the fields from the wrong place.
        while (bytes.size() % 4)
            bytes.push_back(0);
        // Fields of an extended dialog item: help id and extended style, both 0, then the style.
        // Unlike in the plain template, the style comes third and the id takes 32 bits.
        dword(0);
        dword(0);
        dword(style | WS_CHILD | WS_VISIBLE);
        for (short v : {x, y, cx, cy})
            word(static_cast<uint16_t>(v));
        dword(id);
        text(className);
        text(title);
        // No creation data follows the title.
        word(0);
    };
    // The words 1 and 0xFFFF mark the extended template format. Help id, extended style and style
    // come next.
    word(1);
    word(0xFFFF);
    dword(0);
    dword(0);
    dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
    // The item count must match the number of item calls below; adding a control means raising it.
    word(4);
    for (int v : {0, 0, 200, 84})
        word(static_cast<uint16_t>(v));
    // Two zero words: no menu and the default dialog class. The title follows them.
    word(0);
    word(0);
    text(u"Server");
    // These font fields, size 9, weight 400, not italic, character set 1 and the face name, are
    // present only because the style has DS_SETFONT. Without that flag they would be read as the
    // first item.
    word(9);
    word(400);
    bytes.push_back(0);
    bytes.push_back(1);
    text(u"DejaVu Sans");
    item(u"SysLink", u"No certificate is chosen. <a href=\"store\">Open the certificate store</a> to import one.",
         0, 7, 7, 186, 20, 100);
    // The height of 60 follows the Windows custom that a drop-down box is given room for its
    // opened list.
    item(u"ComboBoxEx32", u"", CBS_DROPDOWNLIST | WS_TABSTOP, 7, 32, 186, 60, 101);
    item(u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 89, 62, 50, 14, IDOK);
    item(u"Button", u"Cancel", WS_TABSTOP, 143, 62, 50, 14, IDCANCEL);
    while (bytes.size() % 4)
        bytes.push_back(0);

    const HWND dialog = CreateDialogIndirectParamW(nullptr, bytes.data(), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    CWnd* window = CWnd::FromHandle(dialog);
    // The later steps find the controls by the ids written into the template, 101 for the combo
    // box and 100 for the link.
    const HWND combo = window->GetDlgItem(101)->GetSafeHwnd();
    EXPECT_EQ(CWnd::FromHandle(combo)->GetClassName(), CString("ComboBoxEx32"));
    // The names are copied into the loop variable because the item needs a writable pointer.
    for (std::u16string name : {std::u16string(u"Lab (CN=Lab)"), std::u16string(u"Clinic (CN=Clinic Root)")}) {
        COMBOBOXEXITEMW entry{};
        entry.mask = CBEIF_TEXT;
        entry.iItem = -1;
        entry.pszText = name.data();
        ::SendMessage(combo, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
    }
    ::SendMessage(combo, CB_SETCURSEL, 0, 0);
    auto* link = dynamic_cast<CLinkCtrl*>(window->GetDlgItem(100));
    ASSERT_NE(link, nullptr);
    // Three parts: the text before the link, the link itself and the text after it.
    ASSERT_EQ(link->GetParts().size(), 3u);
    EXPECT_EQ(link->GetParts()[1].url, "store");
    window->ShowWindow(SW_SHOW);

    // The folder object lives until the end of the test, so the picture is still there when it is
    // read back.
    qm::test::TempFolder temp;
    const char* docs = std::getenv("QM_UI_DOC_DIR");
    // An unset and an empty variable both mean the temporary folder; otherwise an empty one would
    // put the picture at the root of the file system.
    const std::string png = (docs && *docs ? std::string(docs) : temp.path().string()) + "/ui-layer-link-and-combo-ex.png";
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(window, png));
    // Reading the file back shows that a real picture was written and not just that the call
    // reported success.
    const QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 200);
    DestroyWindow(dialog);
}

}  // namespace link_and_combo_ex_test
