/*
 * Fills tags in a text through COSPStringReplacer and compares the result. Tags are registered by
 * AddTag, without a value, or by SetValue, and Apply then walks these entries in order over the
 * target, using the fallback for an entry that has no value. Each test builds its own replacer, so
 * entry order and indexes depend only on the calls within it.
 */
#include "utility/string_replacer.h"

#include <gtest/gtest.h>

namespace string_replacer_test {

TEST(StringReplacer, ApplyReplacesEveryOccurrenceOrTheFallback)
{
    COSPStringReplacer replacer;
    replacer.SetValue("<PATIENTNAME>", "Doe^John");
    // A tag added without a value takes the fallback, so "<TAKENDATE>" becomes "-".
    replacer.AddTag("<TAKENDATE>");
    CString page = "<PATIENTNAME> taken <TAKENDATE>; again <PATIENTNAME>";
    replacer.Apply(&page, "-");
    EXPECT_EQ(page, "Doe^John taken -; again Doe^John");
}

TEST(StringReplacer, ApplyCases)
{
    struct Case {
        const char* target;
        const char* fallback;
        const char* expected;
    };
    // Tags: <A> = "x<A>x" (holds its own tag), <B> = "", <b> = "lower".
    const Case cases[] = {
        {"<A>", "?", "x<A>x"},          // a replacement is not replaced again
        {"<B><b>", "?", "?lower"},      // tags are case-sensitive
        {"<B>", nullptr, ""},           // no fallback: empty
        {"none here", "?", "none here"},
        {"", "?", ""},
        {"<A<B>>", "", "<A>"},  // entries apply in order, so a tag formed later stays
    };
    // For "<A<B>>" the <A> entry runs first and finds no match. The <B> entry then removes "<B>",
    // which leaves "<A>" after its entry has already had its turn.
    for (const Case& c : cases) {
        COSPStringReplacer replacer;
        replacer.SetValue("<A>", "x<A>x");
        replacer.AddTag("<B>");
        replacer.SetValue("<b>", "lower");
        CString target = c.target;
        replacer.Apply(&target, c.fallback);
        EXPECT_EQ(target, c.expected) << c.target;
    }
}

TEST(StringReplacer, TagsAreListedOnce)
{
    COSPStringReplacer replacer;
    EXPECT_EQ(replacer.FindTag("<X>"), -1);
    replacer.AddTag("<X>");
    replacer.AddTag("<Y>");
    // Adding a known tag again leaves the count at 2 and keeps its index.
    replacer.AddTag("<X>");
    EXPECT_EQ(replacer.GetCount(), 2);
    EXPECT_EQ(replacer.FindTag("<X>"), 0);
    EXPECT_EQ(replacer.FindTag("<Y>"), 1);
    EXPECT_EQ(replacer.FindTag("<x>"), -1);

    replacer.SetValue("<Y>", "y");  // existing: no new entry
    replacer.SetValue("<Z>", "z");  // new: appended
    EXPECT_EQ(replacer.GetCount(), 3);
    EXPECT_EQ(replacer.FindTag("<Z>"), 2);
    CString target = "<X><Y><Z>";
    replacer.Apply(&target, "_");
    EXPECT_EQ(target, "_yz");
}

TEST(StringReplacer, ClearValuesKeepsTheTags)
{
    COSPStringReplacer replacer;
    replacer.SetValue("<X>", "1");
    replacer.SetValue("<Y>", "2");
    // Only the values go: both entries stay, so Apply still finds the tags and writes the
    // fallback.
    replacer.ClearValues();
    EXPECT_EQ(replacer.GetCount(), 2);
    CString target = "<X>,<Y>";
    replacer.Apply(&target, "n/a");
    EXPECT_EQ(target, "n/a,n/a");
}

TEST(StringReplacer, NullTargetAndRemoveAll)
{
    COSPStringReplacer replacer;
    replacer.SetValue("<X>", "1");
    // A null target has to be accepted and ignored.
    replacer.Apply(nullptr, "fallback");
    replacer.RemoveAll();
    EXPECT_EQ(replacer.GetCount(), 0);
    CString target = "<X>";
    // With no entries left, "<X>" is ordinary text and even the fallback is not used.
    replacer.Apply(&target, "f");
    EXPECT_EQ(target, "<X>");
}

}  // namespace string_replacer_test
