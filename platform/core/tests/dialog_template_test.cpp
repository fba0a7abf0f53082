// The extended dialog template reader: what it takes and what it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog_template.h"

namespace dialog_template_test {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first, the order in which the template stores its numbers: 0x80C8 becomes
// C8 80.
void Word(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Dword(Bytes& b, uint32_t v)
{
    Word(b, static_cast<uint16_t>(v));
    Word(b, static_cast<uint16_t>(v >> 16));
}
// Writes UTF-16 units and a closing zero word, so an empty text is a single zero word.
void Text(Bytes& b, const std::u16string& t)
{
    for (char16_t c : t)
        Word(b, c);
    Word(b, 0);
}
// Fills up to the next multiple of 4, counted from the start of the template, where an item has to
// begin.
void Pad(Bytes& b)
{
    while (b.size() % 4)
        b.push_back(0);
}

// A header with the font block and one item whose class is an ordinal and
// which carries 3 bytes of creation data.
Bytes OneItemTemplate()
{
    Bytes b;
    // Version 1 followed by 0xFFFF marks the extended form; a classic template starts with its
    // style instead.
    Word(b, 1);
    Word(b, 0xFFFF);
    Dword(b, 7);
    Dword(b, 0x8);
    Dword(b, 0x80C80040);
    Word(b, 1);
    for (uint16_t v : {1, 2, 300, 200})
        Word(b, v);
    Word(b, 0xFFFF);  // menu by ordinal
    Word(b, 5);
    Text(b, u"Class");
    Text(b, u"Title \u00e4");
    Word(b, 9);
    Word(b, 700);
    b.push_back(1);
    b.push_back(2);
    Text(b, u"Tahoma");
    // The typeface ends at byte 78, so two zeros bring the item to byte 80.
    Pad(b);
    Dword(b, 0);
    Dword(b, 0x200);
    Dword(b, 0x50010000);
    for (uint16_t v : {7, 8, 50, 14})
        Word(b, v);
    Dword(b, 1);
    Word(b, 0xFFFF);
    Word(b, 0x80);
    Text(b, u"OK");
    // Length in bytes of the creation data that follows, without this word itself.
    Word(b, 3);
    b.insert(b.end(), {9, 8, 7});
    return b;
}

TEST(DialogTemplateReader, ReadsEveryFieldOfAnExtendedTemplate)
{
    const Bytes bytes = OneItemTemplate();
    const auto dialog = qm::platform::ReadDialogTemplateEx(bytes);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->helpId, 7u);
    EXPECT_EQ(dialog->style, 0x80C80040u);
    EXPECT_EQ(dialog->cx, 300);
    EXPECT_EQ(dialog->menu.ordinal, 5);
    EXPECT_EQ(dialog->windowClass.name, u"Class");
    EXPECT_EQ(dialog->title, u"Title \u00e4");
    EXPECT_TRUE(dialog->hasFont);
    EXPECT_EQ(dialog->pointSize, 9);
    EXPECT_EQ(dialog->weight, 700);
    EXPECT_EQ(dialog->italic, 1);
    EXPECT_EQ(dialog->charset, 2);
    EXPECT_EQ(dialog->typeface, u"Tahoma");
    ASSERT_EQ(dialog->items.size(), 1u);
    EXPECT_EQ(dialog->items[0].windowClass.ordinal, 0x80);
    EXPECT_EQ(dialog->items[0].title.name, u"OK");
    EXPECT_EQ(dialog->items[0].creationData, (std::vector<uint8_t>{9, 8, 7}));
    // The size reaches to the last byte of the creation data: 119, not rounded up to 120.
    EXPECT_EQ(dialog->size, bytes.size());
}

TEST(DialogTemplateReader, RefusesWhatIsNoWholeExtendedTemplate)
{
    const Bytes whole = OneItemTemplate();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"a classic template", {0xC0, 0x00, 0xC8, 0x80, 0, 0, 0, 0}});
    // The item still announces 3 bytes of data, but only 2 are left.
    cases.push_back({"cut in the last item's data", Bytes(whole.begin(), whole.end() - 1)});
    // 20 bytes end inside the dialog's position and size, after the first of the four words.
    cases.push_back({"cut in the header", Bytes(whole.begin(), whole.begin() + 20)});
    // The name starts at byte 30, so 34 bytes keep just its first two letters and no zero word.
    Bytes noTerminator(whole.begin(), whole.begin() + 34);  // inside the class name
    cases.push_back({"a name without its terminator", noTerminator});
    Bytes moreItems = whole;
    // Byte 16 is the low byte of the item count.
    moreItems[16] = 2;  // a second item that is not there
    cases.push_back({"more items than bytes", moreItems});
    Bytes zeroOrdinal = whole;
    zeroOrdinal[28] = 0;  // menu ordinal 0
    zeroOrdinal[29] = 0;
    cases.push_back({"an ordinal 0", zeroOrdinal});
    for (const Case& c : cases)
        EXPECT_FALSE(qm::platform::ReadDialogTemplateEx(c.bytes)) << c.what;
}

}  // namespace dialog_template_test
