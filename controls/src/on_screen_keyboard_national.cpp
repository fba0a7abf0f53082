// The fifteen national layouts of the on-screen keyboard: the ISO key
// arrangement (48 character keys, an Enter two rows high, a short left
// Shift with an extra key beside it) with each country's printed captions.
#include <QString>
#include <QStringList>

#include "controls/on_screen_keyboard.h"
#include "on_screen_keyboard_rows.h"

namespace {

using qm::controls::osk::kBlockColumns;
using qm::controls::osk::kKeyHeight;
using qm::controls::osk::kKeyWidth;
using qm::controls::osk::RowTops;

// Per layout (1 Belgian … 15 Swiss, the order of the preference list) four
// rows of 13, 12, 12 and 11 keys, separated by tabs; each key "normal
// shifted AltGr", the last two optional (a lone lower-case letter shifts to
// its capital, any other lone caption shifts to itself). Where a country's
// table of the key left of "1" or of "1" itself has no entry, the US key
// stands.
struct NationalRows {
    const char* rows[4];
};

const NationalRows kLayouts[15] = {
    // 1 Belgian
    {{"² ³\t& 1 |\té 2 @\t\" 3 #\t' 4\t( 5\t§ 6 ^\tè 7\t! 8\tç 9 {\tà 0 }\t) °\t- _",
      "a A\tz Z\te E €\tr\tt\ty\tu\ti\to\tp\t^ ¨ [\t$ * ]", "q\ts\td\tf\tg\th\tj\tk\tl\tm\tù % ´\tµ £ `",
      "< > \\\tw\tx\tc\tv\tb\tn\t, ?\t; .\t: /\t= + ~"}},
    // 2 Danish
    {{"½ §\t1 !\t2 \" @\t3 # £\t4 ¤ $\t5 % €\t6 &\t7 / {\t8 ( [\t9 ) ]\t0 = }\t+ ?\t´ ` |",
      "q\tw\te E €\tr\tt\ty\tu\ti\to\tp\tå Å\t¨ ^ ~", "a\ts\td\tf\tg\th\tj\tk\tl\tæ Æ\tø Ø\t' *",
      "< > \\\tz\tx\tc\tv\tb\tn\tm M µ\t, ;\t. :\t- _"}},
    // 3 Dutch
    {{"` ~\t1 !\t2 \" ²\t3 # ³\t4 $ ¼\t5 % ½\t6 & ¾\t7 _ £\t8 ( {\t9 ) }\t0 '\t/ ? \\\t° ~ ¸",
      "q\tw\te E €\tr\tt\ty\tu\ti\to\tp\t¨ ^\t* |", "a\ts\td\tf\tg\th\tj\tk\tl\t+ ±\t´ `\t< >",
      "] [ ¦\tz\tx\tc\tv\tb\tn\tm M µ\t, ;\t. ·\t- ="}},
    // 4 Finnish
    {{"` ~\t1 !\t2 \" @\t3 # £\t4 ¤ $\t5 % €\t6 &\t7 / {\t8 ( [\t9 ) ]\t0 = }\t+ ? \\\t´ `",
      "q\tw\te E €\tr\tt\ty\tu\ti\to\tp\tå Å\t¨ ^ ~", "a\ts\td\tf\tg\th\tj\tk\tl\tö Ö\tä Ä\t' *",
      "< > |\tz\tx\tc\tv\tb\tn\tm M µ\t, ;\t. :\t- _"}},
    // 5 French
    {{"` ~\t& 1\té 2 ~\t\" 3 #\t' 4 {\t( 5 [\t- 6 |\tè 7 `\t_ 8 \\\tç 9 ^\tà 0 @\t) ° ]\t= + }",
      "a A\tz Z\te E €\tr\tt\ty\tu\ti\to\tp\t^ ¨\t$ £ ¤", "q\ts\td\tf\tg\th\tj\tk\tl\tm\tù %\t* µ",
      "< >\tw\tx\tc\tv\tb\tn\t, ?\t; .\t: /\t! §"}},
    // 6 German
    {{"^ °\t1 !\t2 \" ²\t3 § ³\t4 $\t5 %\t6 &\t7 / {\t8 ( [\t9 ) ]\t0 = }\tß ? \\\t´ `",
      "q Q @\tw\te E €\tr\tt\tz\tu\ti\to\tp\tü Ü\t+ * ~", "a\ts\td\tf\tg\th\tj\tk\tl\tö Ö\tä Ä\t# '",
      "< > |\ty\tx\tc\tv\tb\tn\tm M µ\t, ;\t. :\t- _"}},
    // 7 Hungarian
    {{"0 §\t1 ' ~\t2 \" ˇ\t3 + ^\t4 ! ˘\t5 % °\t6 / ˛\t7 = `\t8 ( ˙\t9 ) ´\tö Ö ˝\tü Ü ¨\tó Ó ¸",
      "q Q \\\tw W |\te E Ä\tr\tt\tz\tu U €\ti I Í\to\tp\tő Ő ÷\tú Ú ×",
      "a A ä\ts S đ\td D Đ\tf F [\tg G ]\th\tj J í\tk K ł\tl L Ł\té É $\tá Á ß\tű Ű ¤",
      "í Í <\ty Y >\tx X #\tc C &\tv V @\tb B {\tn N }\tm\t, ? ;\t. : >\t- _ *"}},
    // 8 Italian
    {{"\\ |\t1 !\t2 \"\t3 £\t4 $\t5 % €\t6 &\t7 /\t8 (\t9 )\t0 =\t' ?\tì ^",
      "q\tw\te E €\tr\tt\ty\tu\ti\to\tp\tè é [\t+ * ]", "a\ts\td\tf\tg\th\tj\tk\tl\tò ç @\tà ° #\tù §",
      "< >\tz\tx\tc\tv\tb\tn\tm\t, ;\t. :\t- _"}},
    // 9 Irish
    {{"` ~\t1 !\t2 \"\t3 £\t4 $ €\t5 %\t6 ^\t7 &\t8 *\t9 (\t0 )\t- _\t= +",
      "q\tw\te E é\tr\tt\ty\tu U ú\ti I í\to O ó\tp\t[ {\t] }", "a A á\ts\td\tf\tg\th\tj\tk\tl\t; :\t' @\t# ~",
      "\\ |\tz\tx\tc\tv\tb\tn\tm\t, <\t. >\t/ ?"}},
    // 10 Norwegian
    {{"` ~\t1 !\t2 \" @\t3 # £\t4 ¤ $\t5 % €\t6 &\t7 / {\t8 ( [\t9 ) ]\t0 = }\t+ ?\t\\ ` ´",
      "q\tw\te E €\tr\tt\ty\tu\ti\to\tp\tå Å\t¨ ^ ~", "a\ts\td\tf\tg\th\tj\tk\tl\tø Ø\tæ Æ\t' *",
      "< >\tz\tx\tc\tv\tb\tn\tm M µ\t, ;\t. :\t- _"}},
    // 11 Portuguese
    {{"` ~\t1 !\t2 \" @\t3 # £\t4 $ §\t5 % €\t6 &\t7 / {\t8 ( [\t9 ) ]\t0 = }\t' ?\t« »",
      "q\tw\te E €\tr\tt\ty\tu\ti\to\tp\t+ * ¨\t´ `", "a\ts\td\tf\tg\th\tj\tk\tl\tç Ç\tº ª\t~ ^",
      "< >\tz\tx\tc\tv\tb\tn\tm\t, ;\t. :\t- _"}},
    // 12 Slovenian
    {{"` ~\t1 ! ~\t2 \" ˇ\t3 # ^\t4 $ ˘\t5 % °\t6 & ˛\t7 / `\t8 ( ˙\t9 ) ´\t0 = ˝\t' ? ¨\t+ * ¸",
      "q Q \\\tw W |\te E €\tr\tt\tz\tu\ti\to\tp\tš Š ÷\tđ Đ ×",
      "a\ts\td\tf F [\tg G ]\th\tj\tk K ł\tl L Ł\tč Č\tć Ć ß\tž Ž ¤",
      "< >\ty\tx\tc\tv V @\tb B {\tn N }\tm M §\t, ;\t. :\t- _"}},
    // 13 Spanish
    {{"` ~\t1 ! |\t2 \" @\t3 · #\t4 $ ~\t5 % €\t6 & ¬\t7 /\t8 (\t9 )\t0 =\t' ?\t¡ ¿",
      "q\tw\te E €\tr\tt\ty\tu\ti\to\tp\t` ^ [\t+ * ]", "a\ts\td\tf\tg\th\tj\tk\tl\tñ Ñ\t´ ¨ {\tç Ç }",
      "< >\tz\tx\tc\tv\tb\tn\tm\t, ;\t. :\t- _"}},
    // 14 Swedish
    {{"` ~\t1 !\t2 \" @\t3 # £\t4 ¤ $\t5 % €\t6 &\t7 / {\t8 ( [\t9 ) ]\t0 = }\t+ ? \\\t´ `",
      "q\tw\te E €\tr\tt\ty\tu\ti\to\tp\tå Å\t¨ ^ ~", "a\ts\td\tf\tg\th\tj\tk\tl\tö Ö\tä Ä\t' *",
      "< > |\tz\tx\tc\tv\tb\tn\tm M µ\t, ;\t. :\t- _"}},
    // 15 Swiss
    {{"§ °\t1 + |\t2 \" @\t3 * #\t4 ç\t5 %\t6 & ¬\t7 / |\t8 ( ¢\t9 )\t0 =\t' ? ´\t^ ` ~",
      "q\tw\te E €\tr\tt\tz\tu\ti\to\tp\tü è [\t¨ ! ]", "a\ts\td\tf\tg\th\tj\tk\tl\tö é\tä à {\t$ £ }",
      "< > \\\ty\tx\tc\tv\tb\tn\tm\t, ;\t. :\t- _"}},
};

// The US codes of the 48 positions; letters take their own code instead.
constexpr int kPositionCodes[4][13] = {
    {192, 49, 50, 51, 52, 53, 54, 55, 56, 57, 48, 189, 187},
    {81, 87, 69, 82, 84, 89, 85, 73, 79, 80, 219, 221},
    {65, 83, 68, 70, 71, 72, 74, 75, 76, 186, 222, 220},
    {226, 90, 88, 67, 86, 66, 78, 77, 188, 190, 191},
};
constexpr int kRowLengths[4] = {13, 12, 12, 11};

// The code of the key left of "1" where a country's table gives one.
int LeftOfOneCode(int layout)
{
    switch (layout) {
    case 1: return 222;
    case 2:
    case 6:
    case 8: return 220;
    case 7: return 48;
    case 15: return 191;
    default: return 192;
    }
}

struct Position {
    int code;
    QByteArray normal, shifted, altGr;
};

Position PositionOf(int layout, int row, int column)
{
    const QStringList keys = QString::fromUtf8(kLayouts[layout - 1].rows[row]).split(QLatin1Char('\t'));
    const QStringList captions = column < keys.size() ? keys[column].split(QLatin1Char(' ')) : QStringList();
    Position p;
    p.normal = captions.value(0).toUtf8();
    const bool lowerLetter = p.normal.size() == 1 && p.normal[0] >= 'a' && p.normal[0] <= 'z';
    p.shifted = captions.size() > 1 ? captions[1].toUtf8() : lowerLetter ? p.normal.toUpper() : p.normal;
    p.altGr = captions.size() > 2 ? captions[2].toUtf8() : p.normal;
    p.code = lowerLetter ? p.normal[0] - 'a' + 'A' : kPositionCodes[row][column];
    if (row == 0 && column == 0)
        p.code = LeftOfOneCode(layout);
    return p;
}

void AddPosition(COCTRLPOnScreenKeyboard& k, int layout, int row, int column, int x, int y)
{
    const Position p = PositionOf(layout, row, column);
    k.AddKey(p.code, p.normal.constData(), p.shifted.constData(), p.altGr.constData(), FALSE, kKeyWidth, kKeyHeight,
             x, y);
}

void NationalSpecial(COCTRLPOnScreenKeyboard& k, int code, const char* caption, int x, int y, int width, int height = kKeyHeight)
{
    k.AddKey(code, caption, caption, nullptr, TRUE, width, height, x, y);
}

void NationalStandardTypingBlock(COCTRLPOnScreenKeyboard& k, int layout, const RowTops& r)
{
    for (int i = 0; i < kRowLengths[0]; ++i)
        AddPosition(k, layout, 0, i, 5 + 69 * i, r.row1);
    NationalSpecial(k, 8, "Bksp", 902, r.row1, 128);
    NationalSpecial(k, 9, "Tab", 5, r.row2, 101);
    for (int i = 0; i < kRowLengths[1]; ++i)
        AddPosition(k, layout, 1, i, 111 + 69 * i, r.row2);
    NationalSpecial(k, 13, "Ent", 939, r.row2, 91);
    NationalSpecial(k, 20, "Lock", 5, r.row3, 120);
    for (int i = 0; i < kRowLengths[2]; ++i)
        AddPosition(k, layout, 2, i, 130 + 69 * i, r.row3);
    NationalSpecial(k, 13, "Ent", 958, r.row3, 72);
    NationalSpecial(k, 160, "Shft", 5, r.row4, 83);
    for (int i = 0; i < kRowLengths[3]; ++i)
        AddPosition(k, layout, 3, i, 93 + 69 * i, r.row4);
    NationalSpecial(k, 161, "Shft", 852, r.row4, 178);
}

void NationalBlockTypingBlock(COCTRLPOnScreenKeyboard& k, int layout, const RowTops& r)
{
    for (int i = 0; i < kRowLengths[0]; ++i)
        AddPosition(k, layout, 0, i, kBlockColumns[i], r.row1);
    NationalSpecial(k, 8, "Bksp", 922, r.row1, 133);
    NationalSpecial(k, 9, "Tab", 5, r.row2, 133);
    for (int i = 0; i < kRowLengths[1]; ++i)
        AddPosition(k, layout, 1, i, kBlockColumns[i + 2], r.row2);
    NationalSpecial(k, 13, "Ent", 991, r.row2, kKeyWidth, 101);
    NationalSpecial(k, 20, "Lock", 5, r.row3, 133);
    for (int i = 0; i < kRowLengths[2]; ++i)
        AddPosition(k, layout, 2, i, kBlockColumns[i + 2], r.row3);
    NationalSpecial(k, 160, "Shft", 5, r.row4, kKeyWidth);
    for (int i = 0; i < kRowLengths[3]; ++i)
        AddPosition(k, layout, 3, i, kBlockColumns[i + 1], r.row4);
    NationalSpecial(k, 161, "Shft", 853, r.row4, 202);
}

int ValidLayout(int layout)
{
    return layout >= 1 && layout <= 15 ? layout : 0;
}

}  // namespace

void OCTRLPBuildNationalStandardLayout(COCTRLPOnScreenKeyboard& keyboard, UINT sections, int layout)
{
    using namespace qm::controls::osk;
    if (!ValidLayout(layout)) {
        OCTRLPBuildStandardLayout(keyboard, sections);
        return;
    }
    const RowTops r = RowTopsFor(sections);
    FunctionRow(keyboard, sections, false);
    if (sections & OCTRLP_OSK_TYPING) {
        NationalStandardTypingBlock(keyboard, layout, r);
        BottomRow(keyboard, r, false, "AltG");
    }
    RightBlocks(keyboard, sections, r, false);
}

void OCTRLPBuildNationalBlockLayout(COCTRLPOnScreenKeyboard& keyboard, UINT sections, int layout)
{
    using namespace qm::controls::osk;
    if (!ValidLayout(layout)) {
        OCTRLPBuildBlockLayout(keyboard, sections);
        return;
    }
    const RowTops r = RowTopsFor(sections);
    FunctionRow(keyboard, sections, true);
    if (sections & OCTRLP_OSK_TYPING) {
        NationalBlockTypingBlock(keyboard, layout, r);
        BottomRow(keyboard, r, true, "AltG");
    }
    RightBlocks(keyboard, sections, r, true);
}
