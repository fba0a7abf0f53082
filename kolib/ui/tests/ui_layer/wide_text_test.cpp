// The dialogs' UTF-16 texts: Vu::WideText from library strings and windows,
// inline and on the heap, and Vu::FormatText.
#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <string>

#include "Ko/String.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "wide_text.h"

namespace wide_text_test {

std::u16string Of(const Vu::WideText& text)
{
    return std::u16string(text.Text(), text.Length());
}

Vu::WideText* FromUtf8(const std::string& bytes, KoString& header)
{
    KoString* reference = nullptr;
    Ko_CreateStringReference(bytes.data(), static_cast<UINT>(bytes.size()), &header, &reference);
    return new Vu::WideText(reference);
}

TEST(WideText, ConvertsLibraryStringsInlineOrOnTheHeap)
{
    struct Case {
        std::string utf8;
        std::u16string wide;
        bool heap;
    };
    const Case cases[] = {
        {"", u"", false},
        {"Caf\xC3\xA9 \xF0\x9F\x98\x80", u"Caf\u00E9 \U0001F600", false},
        {std::string(64, 'a'), std::u16string(64, u'a'), false},
        {std::string(65, 'b'), std::u16string(65, u'b'), true},
        {"bad \xC3(", u"", false},  // not UTF-8
    };
    for (const Case& c : cases) {
        KoString header{};
        std::unique_ptr<Vu::WideText> text(FromUtf8(c.utf8, header));
        EXPECT_EQ(Of(*text), c.wide) << c.utf8;
        EXPECT_EQ(text->OnHeap(), c.heap) << c.utf8;
        EXPECT_EQ(text->Text()[text->Length()], u'\0');
    }
    Vu::WideText none(nullptr);
    EXPECT_EQ(none.Length(), 0u);
}

TEST(WideText, ReadsWindowTextsOfAnyLength)
{
    qm::platform::ui::EnsureApplication();
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 50, 50), nullptr, 0));
    Vu::WideText text;
    for (const std::string& content : {std::string("short \xC3\xA9"), std::string(300, 'x'), std::string(10, 'y'),
                                       std::string()}) {
        window.SetWindowText(content.c_str());
        text.ReadWindowText(window.GetSafeHwnd());
        EXPECT_EQ(Of(text), QString::fromUtf8(content.c_str()).toStdU16String());
        EXPECT_EQ(text.Text()[text.Length()], u'\0');
    }
    text.ReadWindowText(nullptr);
    EXPECT_EQ(text.Length(), 0u);
}

TEST(FormatText, FormatsUtf16AndNarrowArguments)
{
    EXPECT_EQ(Vu::FormatText(nullptr), u"");
    EXPECT_EQ(Vu::FormatText(u""), u"");
    EXPECT_EQ(Vu::FormatText(u"plain 100%%"), u"plain 100%");
    EXPECT_EQ(Vu::FormatText(u"%s: %d of %u", u"Stud\u00E9", -3, 7u), u"Stud\u00E9: -3 of 7");
    EXPECT_EQ(Vu::FormatText(u"[%5s|%-4s|%.2s]", u"ab", u"c", u"xyz"), u"[   ab|c   |xy]");
    EXPECT_EQ(Vu::FormatText(u"%hs %S", "n\xC3\xA4rrow", "x"), u"n\u00E4rrow x");
    EXPECT_EQ(Vu::FormatText(u"%04X %lx %I64d %lld", 0xABu, 0x1234ul, 1LL << 40, -5LL),
              u"00AB 1234 1099511627776 -5");
    EXPECT_EQ(Vu::FormatText(u"%c%c %.3f %*d", u'\u00E9', u'x', 1.5, 4, 9), u"\u00E9x 1.500    9");
    // Refused conversions give nothing, and nothing is written.
    int written = 0;
    EXPECT_EQ(Vu::FormatText(u"a%n", &written), u"");
    EXPECT_EQ(written, 0);
    EXPECT_EQ(Vu::FormatText(u"dangling %"), u"");
}

TEST(FormatText, KeepsAtMost1024Characters)
{
    const std::u16string long1500(1500, u'z');
    const std::u16string out = Vu::FormatText(u"%s!", long1500.c_str());
    EXPECT_EQ(out, std::u16string(1024, u'z'));
}

}  // namespace wide_text_test
