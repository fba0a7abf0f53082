// The US key tables of the on-screen keyboard, in layout units, and the
// blocks right of the typing block that every layout shares.
#include "controls/on_screen_keyboard.h"
#include "on_screen_keyboard_rows.h"

namespace {

using qm::controls::osk::kKeyHeight;
using qm::controls::osk::kKeyWidth;
using qm::controls::osk::RowTops;

constexpr int kSpecial = TRUE;
constexpr int kOrdinary = FALSE;

struct UsKey {
    int code;
    const char* normal;
    const char* shifted;
};

// The 47 character keys of the US layout, row by row.
constexpr UsKey kRow1[] = {{192, "`", "~"}, {49, "1", "!"}, {50, "2", "@"}, {51, "3", "#"}, {52, "4", "$"},
                           {53, "5", "%"},  {54, "6", "^"}, {55, "7", "&"}, {56, "8", "*"}, {57, "9", "("},
                           {48, "0", ")"},  {189, "-", "_"}, {187, "=", "+"}};
constexpr UsKey kRow2[] = {{81, "q", "Q"}, {87, "w", "W"}, {69, "e", "E"}, {82, "r", "R"},   {84, "t", "T"},
                           {89, "y", "Y"}, {85, "u", "U"}, {73, "i", "I"}, {79, "o", "O"},   {80, "p", "P"},
                           {219, "[", "{"}, {221, "]", "}"}};
constexpr UsKey kBackslash = {220, "\\", "|"};
constexpr UsKey kRow3[] = {{65, "a", "A"}, {83, "s", "S"}, {68, "d", "D"}, {70, "f", "F"}, {71, "g", "G"},
                           {72, "h", "H"}, {74, "j", "J"}, {75, "k", "K"}, {76, "l", "L"}, {186, ";", ":"},
                           {222, "'", "\""}};
constexpr UsKey kRow4[] = {{90, "z", "Z"}, {88, "x", "X"}, {67, "c", "C"},   {86, "v", "V"},   {66, "b", "B"},
                           {78, "n", "N"}, {77, "m", "M"}, {188, ",", "<"}, {190, ".", ">"}, {191, "/", "?"}};

void Add(COCTRLPOnScreenKeyboard& k, const UsKey& key, int x, int y, int width = kKeyWidth)
{
    k.AddKey(key.code, key.normal, key.shifted, nullptr, kOrdinary, width, kKeyHeight, x, y);
}

void Special(COCTRLPOnScreenKeyboard& k, int code, const char* caption, int x, int y, int width = kKeyWidth,
             int height = kKeyHeight)
{
    k.AddKey(code, caption, caption, nullptr, kSpecial, width, height, x, y);
}

void Plain(COCTRLPOnScreenKeyboard& k, int code, const char* caption, int x, int y, int width = kKeyWidth,
           int height = kKeyHeight)
{
    k.AddKey(code, caption, caption, nullptr, kOrdinary, width, height, x, y);
}

void StandardTypingBlock(COCTRLPOnScreenKeyboard& k, const RowTops& r)
{
    for (int i = 0; i < 13; ++i)
        Add(k, kRow1[i], 5 + 69 * i, r.row1);
    Special(k, 8, "Bksp", 902, r.row1, 128);
    Special(k, 9, "Tab", 5, r.row2, 101);
    for (int i = 0; i < 12; ++i)
        Add(k, kRow2[i], 111 + 69 * i, r.row2);
    Add(k, kBackslash, 939, r.row2, 91);
    Special(k, 20, "Lock", 5, r.row3, 120);
    for (int i = 0; i < 11; ++i)
        Add(k, kRow3[i], 130 + 69 * i, r.row3);
    Special(k, 13, "Ent", 889, r.row3, 141);
    Special(k, 160, "Shft", 5, r.row4, 152);
    for (int i = 0; i < 10; ++i)
        Add(k, kRow4[i], 162 + 69 * i, r.row4);
    Special(k, 161, "Shft", 852, r.row4, 178);
}

void BlockTypingBlock(COCTRLPOnScreenKeyboard& k, const RowTops& r)
{
    using qm::controls::osk::kBlockColumns;
    for (int i = 0; i < 13; ++i)
        Add(k, kRow1[i], kBlockColumns[i], r.row1);
    Special(k, 8, "Bksp", 922, r.row1, 133);
    Special(k, 9, "Tab", 5, r.row2, 133);
    for (int i = 0; i < 12; ++i)
        Add(k, kRow2[i], kBlockColumns[i + 2], r.row2);
    Add(k, kBackslash, 991, r.row2);
    Special(k, 20, "Lock", 5, r.row3, 133);
    for (int i = 0; i < 11; ++i)
        Add(k, kRow3[i], kBlockColumns[i + 2], r.row3);
    Special(k, 13, "Ent", 922, r.row3, 133);
    Special(k, 160, "Shft", 5, r.row4, 133);
    for (int i = 0; i < 10; ++i)
        Add(k, kRow4[i], kBlockColumns[i + 2], r.row4);
    Special(k, 161, "Shft", 853, r.row4, 202);
}

}  // namespace

namespace qm::controls::osk {

RowTops RowTopsFor(UINT sections)
{
    RowTops r;
    r.row1 = (sections & OCTRLP_OSK_FUNCTION_ROW) ? 68 : 5;
    r.row2 = r.row1 + 53;
    r.row3 = r.row1 + 106;
    r.row4 = r.row1 + 159;
    r.row5 = r.row1 + 212;
    return r;
}

void FunctionRow(COCTRLPOnScreenKeyboard& k, UINT sections, bool block)
{
    if (!(sections & OCTRLP_OSK_FUNCTION_ROW))
        return;
    Special(k, 27, "Esc", 5, 5);
    static const char* const names[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    static constexpr int standardX[] = {143, 212, 281, 350, 451, 520, 589, 658, 759, 828, 897, 966};
    static constexpr int blockX[] = {74, 143, 212, 281, 360, 429, 498, 567, 715, 784, 853, 922};
    for (int i = 0; i < 12; ++i) {
        const int x = block ? blockX[i] : standardX[i];
        if (i >= 4 && i < 8)
            Special(k, 112 + i, names[i], x, 5);
        else
            Plain(k, 112 + i, names[i], x, 5);
    }
    if (!(sections & (OCTRLP_OSK_EDITING | OCTRLP_OSK_KEYPAD)))
        return;
    if (block) {
        Special(k, 42, "PSC", 1070, 5);
        Special(k, 145, "SCL", 1139, 5);
        Special(k, 19, "BRK", 1208, 5);
        Special(k, 33, "PGU", 1277, 5);
        Special(k, 34, "PGD", 1346, 5);
    } else {
        Special(k, 42, "PSC", 1040, 5);
        Special(k, 145, "SCL", 1109, 5);
        Special(k, 19, "BRK", 1178, 5);
    }
}

void BottomRow(COCTRLPOnScreenKeyboard& k, const RowTops& r, bool block, const char* rightAlt)
{
    if (block) {
        Special(k, 162, "Ctrl", 5, r.row5, 133);
        Special(k, 91, "", 143, r.row5);
        Special(k, 164, "Alt", 212, r.row5, 133);
        Plain(k, 32, "", 360, r.row5, 340);
        Special(k, 165, rightAlt, 715, r.row5);
        Special(k, 92, "", 784, r.row5);
        Special(k, 93, "", 853, r.row5);
        Special(k, 163, "Ctrl", 922, r.row5, 133);
    } else {
        Special(k, 162, "Ctrl", 5, r.row5, 101);
        Special(k, 91, "", 111, r.row5, 85);
        Special(k, 164, "Alt", 201, r.row5, 85);
        Plain(k, 32, "", 291, r.row5, 377);
        Special(k, 165, rightAlt, 673, r.row5, 85);
        Special(k, 92, "", 763, r.row5, 85);
        Special(k, 93, "", 853, r.row5, 85);
        Special(k, 163, "Ctrl", 943, r.row5, 87);
    }
}

void RightBlocks(COCTRLPOnScreenKeyboard& k, UINT sections, const RowTops& r, bool block)
{
    const int x0 = (sections & OCTRLP_OSK_TYPING) ? (block ? 1070 : 1040) : 5;
    int keypadX = x0;
    if (block) {
        if (sections & (OCTRLP_OSK_EDITING | OCTRLP_OSK_KEYPAD)) {
            Special(k, 144, "Num", x0, r.row1);
            Special(k, 111, "/", x0 + 69, r.row1);
            Special(k, 106, "*", x0 + 138, r.row1);
            Special(k, 109, "-", x0 + 207, r.row1);
            Special(k, 45, "Ins", x0 + 276, r.row1);
            Plain(k, 103, "7", x0, r.row2);
            Plain(k, 104, "8", x0 + 69, r.row2);
            Plain(k, 105, "9", x0 + 138, r.row2);
            Special(k, 107, "+", x0 + 207, r.row2);
            Special(k, 36, "Hm", x0 + 276, r.row2);
            Plain(k, 100, "4", x0, r.row3);
            Plain(k, 101, "5", x0 + 69, r.row3);
            Plain(k, 102, "6", x0 + 138, r.row3);
            Special(k, 46, "Del", x0 + 207, r.row3);
            Special(k, 35, "End", x0 + 276, r.row3);
            Plain(k, 97, "1", x0, r.row4);
            Plain(k, 98, "2", x0 + 69, r.row4);
            Plain(k, 99, "3", x0 + 138, r.row4);
            Special(k, 38, "Up", x0 + 207, r.row4);
            Special(k, 37, "Lft", x0 + 276, r.row4);
            Plain(k, 96, "0", x0, r.row5);
            Plain(k, 110, ".", x0 + 69, r.row5);
            Plain(k, 13, "Ent", x0 + 138, r.row5);
            Special(k, 40, "Dwn", x0 + 207, r.row5);
            Special(k, 39, "Rgt", x0 + 276, r.row5);
            keypadX = x0 + 345;
        }
    } else {
        if (sections & OCTRLP_OSK_EDITING) {
            Special(k, 45, "Ins", x0, r.row1);
            Special(k, 36, "Hm", x0 + 69, r.row1);
            Special(k, 33, "PGU", x0 + 138, r.row1);
            Special(k, 46, "Del", x0, r.row2);
            Special(k, 35, "End", x0 + 69, r.row2);
            Special(k, 34, "PGD", x0 + 138, r.row2);
            Special(k, 38, "Up", x0 + 69, r.row4);
            Special(k, 37, "Lft", x0, r.row5);
            Special(k, 40, "Dwn", x0 + 69, r.row5);
            Special(k, 39, "Rgt", x0 + 138, r.row5);
            keypadX = x0 + 212;
        }
        if (sections & OCTRLP_OSK_KEYPAD) {
            const int x1 = keypadX;
            Special(k, 144, "Num", x1, r.row1);
            Special(k, 111, "/", x1 + 69, r.row1);
            Special(k, 106, "*", x1 + 138, r.row1);
            Special(k, 109, "-", x1 + 207, r.row1);
            static const char* const digits[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3"};
            static constexpr int codes[] = {103, 104, 105, 100, 101, 102, 97, 98, 99};
            const int tops[] = {r.row2, r.row3, r.row4};
            for (int i = 0; i < 9; ++i)
                Plain(k, codes[i], digits[i], x1 + 69 * (i % 3), tops[i / 3]);
            Special(k, 107, "+", x1 + 207, r.row2, kKeyWidth, 101);
            Special(k, 13, "Ent", x1 + 207, r.row4, kKeyWidth, 101);
            Plain(k, 96, "0", x1, r.row5, 133);
            Plain(k, 110, ".", x1 + 138, r.row5);
            keypadX = x1 + 276;
        }
    }
    if (sections & OCTRLP_OSK_SMALL_KEYPAD) {
        // Beside the full keypad when both are asked for, so that no key
        // lies on another.
        const int x = keypadX;
        Special(k, 144, "Num", x, r.row1);
        Special(k, 8, "Bksp", x + 69, r.row1, 133);
        static const char* const digits[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3"};
        static constexpr int codes[] = {103, 104, 105, 100, 101, 102, 97, 98, 99};
        const int tops[] = {r.row2, r.row3, r.row4};
        for (int i = 0; i < 9; ++i)
            Plain(k, codes[i], digits[i], x + 69 * (i % 3), tops[i / 3]);
        Plain(k, 96, "0", x, r.row5);
        Plain(k, 110, ".", x + 69, r.row5);
        Plain(k, 13, "Ent", x + 138, r.row5);
    }
}

}  // namespace qm::controls::osk

void OCTRLPBuildStandardLayout(COCTRLPOnScreenKeyboard& keyboard, UINT sections)
{
    using namespace qm::controls::osk;
    const RowTops r = RowTopsFor(sections);
    FunctionRow(keyboard, sections, false);
    if (sections & OCTRLP_OSK_TYPING) {
        StandardTypingBlock(keyboard, r);
        BottomRow(keyboard, r, false, "Alt");
    }
    RightBlocks(keyboard, sections, r, false);
}

void OCTRLPBuildBlockLayout(COCTRLPOnScreenKeyboard& keyboard, UINT sections)
{
    using namespace qm::controls::osk;
    const RowTops r = RowTopsFor(sections);
    FunctionRow(keyboard, sections, true);
    if (sections & OCTRLP_OSK_TYPING) {
        BlockTypingBlock(keyboard, r);
        BottomRow(keyboard, r, true, "Alt");
    }
    RightBlocks(keyboard, sections, r, true);
}
