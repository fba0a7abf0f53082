/*
 * Runs table-driven checks over functions that turn free text into sizes, version parts, person
 * names and mask matches, and one that rewrites numbered lists in place. The functions report
 * success as a BOOL and deliver results through reference or pointer arguments, so a row pairs the
 * expected flag with the expected outputs. The tests for sizes and names preset those outputs with
 * marker values, which tells an output left alone from one that was cleared. No state passes from
 * one test to the next.
 */
#include "utility/text_parsing.h"

#include <gtest/gtest.h>

#include <string>

namespace text_parsing_test {

TEST(TextParsing, Sizes)
{
    // The zeros in rows with parsed false are fillers: the loop expects the preset value there,
    // not zero.
    struct Case {
        const char* text;
        bool parsed;
        int32_t width;
        int32_t height;
    };
    // Blanks around the numbers and the separator are accepted. "-5,7.9" gives -5 and 7, so a sign
    // is kept and a fraction is cut, not rounded. One number or three numbers fail.
    const Case cases[] = {
        {"640x480", true, 640, 480},
        {"640 x 480", true, 640, 480},
        {"640/480", true, 640, 480},
        {"1024 x 768", true, 1024, 768},
        {"1024;768", true, 1024, 768},
        {"1024\\768", true, 1024, 768},
        {" 800 : 600 ", true, 800, 600},
        {"-5,7.9", true, -5, 7},
        {"1024", false, 0, 0},
        {"1 2 3", false, 0, 0},
        {"1024X768", false, 0, 0},  // "X" is in neither class: the rest is one separator
        {"", false, 0, 0},
        {nullptr, false, 0, 0},
    };
    for (const Case& c : cases) {
        // No row yields -99, so finding it afterwards shows that a failed parse wrote to neither
        // output.
        int32_t width = -99;
        int32_t height = -99;
        EXPECT_EQ(OSPParseSize(c.text, width, height) != FALSE, c.parsed) << (c.text ? c.text : "(null)");
        EXPECT_EQ(width, c.parsed ? c.width : -99) << (c.text ? c.text : "(null)");
        EXPECT_EQ(height, c.parsed ? c.height : -99) << (c.text ? c.text : "(null)");
    }
}

TEST(TextParsing, DottedVersions)
{
    CString a, b, c, d;
    EXPECT_TRUE(OSPSplitDottedVersion("1.2.3.4", &a, &b, &c, &d));
    EXPECT_EQ(a, "1");
    EXPECT_EQ(b, "2");
    EXPECT_EQ(c, "3");
    EXPECT_EQ(d, "4");
    // Three dots make four parts, here "10", "", "x" and "". Parts may be empty or non-numeric,
    // and a null pointer skips a part the caller does not want.
    EXPECT_TRUE(OSPSplitDottedVersion("10..x.", &a, nullptr, &c, nullptr));
    EXPECT_EQ(a, "10");
    EXPECT_EQ(c, "x");

    // These hold two, four, no and no dots; exactly three are needed.
    for (const char* text : {"1.2.3", "1.2.3.4.5", "", "1234"})
        EXPECT_FALSE(OSPIsDottedVersion(text)) << text;
    EXPECT_TRUE(OSPIsDottedVersion("7.2.0.15"));
}

TEST(TextParsing, PersonNames)
{
    struct Case {
        const char* text;
        bool parsed;
        const char* given;
        const char* middle;
        const char* family;
        const char* rest;
    };
    // Three notations are told apart: carets put the family name first, a comma ends the family
    // name, and otherwise the given name leads. In the second row, components four to seven are
    // joined as the rest and the eighth is lost. "Jr." in third place goes to the rest, while
    // "Smith" there is the family name. Empty text succeeds, but blanks alone fail.
    const Case cases[] = {
        {"Doe^John^Paul", true, "John", "Paul", "Doe", ""},
        {" Doe ^ \"John\" ^^Dr.^Jr^III^x^dropped", true, "John", "", "Doe", "Dr.^Jr^III^x"},
        {"Doe^John", true, "John", "", "Doe", ""},
        {"Doe, John Paul Jr", true, "John", "Paul", "Doe", "Jr"},
        {"Doe, John", true, "John", "", "Doe", ""},
        {"Doe,  John  Paul", true, "John", "Paul", "Doe", ""},
        {"Doe, John Paul the  Third ", true, "John", "Paul", "Doe", "the  Third"},
        {"John Smith Jr.", true, "John", "", "Smith", "Jr."},
        {"John Paul Smith", true, "John", "Paul", "Smith", ""},
        {"John P. Sm.ith", true, "John", "P.", "Sm.ith", ""},
        {"John Smith", true, "John", "", "Smith", ""},
        {"Smith", true, "", "", "Smith", ""},
        {"John  Paul  Smith", true, "John", "Paul", "Smith", ""},
        {"John Paul Smith Jr Sr", true, "John", "Paul", "Smith", "Jr"},
        {"", true, "", "", "", ""},
        {"   ", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        // The presets prove that the four outputs are overwritten even when the split fails, as
        // the row of blanks expects empty strings.
        CString given = "x", middle = "x", family = "x", rest = "x";
        EXPECT_EQ(OSPSplitPersonName(c.text, given, middle, family, rest) != FALSE, c.parsed) << c.text;
        EXPECT_EQ(given, c.given) << c.text;
        EXPECT_EQ(middle, c.middle) << c.text;
        EXPECT_EQ(family, c.family) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(TextParsing, Masks)
{
    // The matched text is the part accepted before the first mismatch, and it is filled on failure
    // too. An exact match also needs the text to end with the mask.
    struct Case {
        const char* text;
        const char* mask;
        bool matches;
        const char* matched;
        bool exactly;
    };
    // "AB123" satisfies its mask after four characters, so it matches but not exactly. "Ab12"
    // stops at the lower-case "b" and reports "A"; "AB1" runs out of text and reports all three
    // characters.
    const Case cases[] = {
        {"AB12", "%A%A%N%N", true, "AB12", true},
        {"AB123", "%A%A%N%N", true, "AB12", false},
        {"Ab12", "%A%A%N%N", false, "A", false},
        {"AB1", "%A%A%N%N", false, "AB1", false},
        {"ab-7F", "%a%c-%n%X", true, "ab-7F", true},
        {"aG", "%a%x", false, "a", false},
        {"x9", "%?%?", true, "x9", true},
        {"_9", "%?%?", false, "", false},
        {"50%", "%N%N%%", true, "50%", true},
        {"ID-7", "ID-%N", true, "ID-7", true},
        {"id-7", "ID-%N", false, "", false},
        {"#1", "%#%N", true, "#1", true},
        {"5%", "%N%", true, "5%", true},  // a "%" that ends the mask stands for itself
        {"5x", "%N%", false, "5", false},
        {"anything", "", true, "", false},
        {"", "", true, "", true},
    };
    for (const Case& c : cases) {
        CString matched;
        EXPECT_EQ(OSPMatchMask(c.text, c.mask, &matched) != FALSE, c.matches) << c.text << " " << c.mask;
        EXPECT_EQ(matched, c.matched) << c.text << " " << c.mask;
        EXPECT_EQ(OSPMatchMaskExactly(c.text, c.mask) != FALSE, c.exactly) << c.text << " " << c.mask;
    }
    // The output for the matched text is optional.
    EXPECT_TRUE(OSPMatchMask("A1", "%A%N", nullptr));

    EXPECT_EQ(OSPMaskExample("%A%A-%N%N%N").str(), "AA-111");
    // Letter classes give "a" or "A", the classes that accept digits give "1", and other
    // characters are copied, with "%%" becoming one percent sign.
    EXPECT_EQ(OSPMaskExample("%a%c%C%x%X%?%n 100%%").str(), "aaA1111 100%");
    EXPECT_EQ(OSPMaskExample(nullptr).str(), "");
}

TEST(TextParsing, GroupNumberPrefix)
{
    struct Case {
        const char* text;
        const char* prefix;
        bool grouped;
        const char* result;
    };
    // The first numbered prefix stays, followed by a blank, and later ones are dropped: "Q1, Q2,
    // Q3" becomes "Q 1, 2, 3". A prefix before "0", in another case, or empty changes nothing.
    const Case cases[] = {
        {"Q1, Q2, Q3", "Q", true, "Q 1, 2, 3"},
        {"Teeth Q10, Q1, Q100", "Q", true, "Teeth Q 10, 1, 100"},
        {"A, Q4", "Q", true, "A, Q 4"},
        {"no numbers Q", "Q", false, "no numbers Q"},
        {"Q0", "Q", false, "Q0"},
        {"q1", "Q", false, "q1"},
        {"Q1", "", false, "Q1"},
    };
    for (const Case& c : cases) {
        // The function edits its argument, so the row's text is copied first.
        CString text = c.text;
        EXPECT_EQ(OSPGroupNumberPrefix(text, c.prefix) != FALSE, c.grouped) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

}  // namespace text_parsing_test
