/*
 * Tests the last-error text, which each thread keeps for itself, and the translation of its
 * formats. A translated format is used only if its conversions take the same arguments as the
 * English one; otherwise the English format is used, since printf would read the wrong arguments.
 * Translations come from a language file or a callback, and a table tests the comparison alone.
 * Translator and message outlive a test, so the fixture resets both before and after each one.
 */
#include "utility/last_error.h"
#include "utility/translator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace last_error_test {

namespace fs = std::filesystem;

class LastErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-last-error-XXXXXX").string();
        // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards
        // holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        OSPGetTranslator().Reset();
        OSPLastError.Empty();
    }

    void TearDown() override
    {
        OSPGetTranslator().Reset();
        OSPLastError.Empty();
        fs::remove_all(m_folder);
    }

    // Writes a language file whose first line names the language, followed by one pair of quoted
    // texts per line, English first. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    void LoadLanguage(const std::string& entries)
    {
        const fs::path path = m_folder / "language.txt";
        std::ofstream(path, std::ios::binary) << "Deutsch\n" << entries;
        ASSERT_TRUE(OSPGetTranslator().LoadLanguageFile(path.c_str()));
    }

    fs::path m_folder;
};

TEST_F(LastErrorTest, StartsEmpty)
{
    // The fixture has emptied this thread's message, so only a new thread can show the initial
    // state.
    std::thread([] { EXPECT_TRUE(OSPLastError.IsEmpty()); }).join();
}

TEST_F(LastErrorTest, FormattedMessageUsesTheTranslatedFormat)
{
    LoadLanguage("\"The file %s cannot be opened.\" \"Die Datei %s kann nicht geoeffnet werden.\"\n");
    OSPSetLastErrorFormatted("The file %s cannot be opened.", "/tmp/a.dat");
    EXPECT_STREQ(OSPLastError, "Die Datei /tmp/a.dat kann nicht geoeffnet werden.");
}

TEST_F(LastErrorTest, UntranslatedFormatIsFormattedAsWritten)
{
    // 12.5 as %5.2f gives 12.50, already five characters wide, so no padding appears.
    OSPSetLastErrorFormatted("Error %d in %s (%5.2f%%)", 7, "open", 12.5);
    EXPECT_STREQ(OSPLastError, "Error 7 in open (12.50%)");
}

TEST_F(LastErrorTest, MismatchedTranslationFallsBackToEnglish)
{
    // Each entry breaks the match in its own way: swapped order, a missing argument, an extra one,
    // %n, a width taken from an argument, long double for double, long long for int, and a lone
    // percent sign at the end.
    LoadLanguage("\"Wrote %d of %s\" \"%s: %d geschrieben\"\n"
                 "\"Missing %s\" \"Fehlt\"\n"
                 "\"Code %d\" \"Code %d und %s\"\n"
                 "\"Value %d\" \"Wert %n%d\"\n"
                 "\"Width %d\" \"Breite %*d\"\n"
                 "\"Ratio %f\" \"Verhaeltnis %Lf\"\n"
                 "\"Count %d\" \"Anzahl %lld\"\n"
                 "\"Name %s\" \"Name %\"\n");
    OSPSetLastErrorFormatted("Wrote %d of %s", 3, "a.dat");
    EXPECT_STREQ(OSPLastError, "Wrote 3 of a.dat");
    OSPSetLastErrorFormatted("Missing %s", "a.dat");
    EXPECT_STREQ(OSPLastError, "Missing a.dat");
    OSPSetLastErrorFormatted("Code %d", 5);
    EXPECT_STREQ(OSPLastError, "Code 5");
    OSPSetLastErrorFormatted("Value %d", 5);
    EXPECT_STREQ(OSPLastError, "Value 5");
    OSPSetLastErrorFormatted("Width %d", 5);
    EXPECT_STREQ(OSPLastError, "Width 5");
    OSPSetLastErrorFormatted("Ratio %f", 0.5);
    EXPECT_STREQ(OSPLastError, "Ratio 0.500000");
    OSPSetLastErrorFormatted("Count %d", 9);
    EXPECT_STREQ(OSPLastError, "Count 9");
    OSPSetLastErrorFormatted("Name %s", "x");
    EXPECT_STREQ(OSPLastError, "Name x");
}

TEST_F(LastErrorTest, TranslateFormatKeepsMatchingTranslations)
{
    LoadLanguage("\"%d files (%s)\" \"%5d Dateien (%-10s) 100%%\"\n"
                 "\"%d files\" \"%s Dateien\"\n");
    // Width, alignment and %% take no argument, so this translation still fits an int followed by
    // a string. The second entry would read the int as a string pointer and is turned down.
    EXPECT_STREQ(OSPTranslateFormat("%d files (%s)"), "%5d Dateien (%-10s) 100%%");
    EXPECT_STREQ(OSPTranslateFormat("%d files"), "%d files");
    EXPECT_STREQ(OSPTranslateFormat("No entry %s"), "No entry %s");
    // Null gives an empty text, so callers can use the result without a test.
    EXPECT_STREQ(OSPTranslateFormat(nullptr), "");
    // Plain translation is unaffected by the format check.
    EXPECT_STREQ(OSPTranslate("%d files"), "%s Dateien");
}

int SwappingCallback(const char*, char* buffer, int size)
{
    // The outer "%s" copies the answer literally; used as the format itself, its conversions would
    // be carried out here.
    snprintf(buffer, static_cast<size_t>(size), "%s", "%s then %d");
    return 0;
}

TEST_F(LastErrorTest, MismatchedCallbackAnswerFallsBackToEnglish)
{
    OSPSetTranslateCallback(SwappingCallback);
    // With the callback's answer "%s then %d", printf would take the number 1 for a string
    // pointer.
    OSPSetLastErrorFormatted("%d then %s", 1, "two");
    EXPECT_STREQ(OSPLastError, "1 then two");
}

TEST(FormatConversionsMatch, ComparesTheArgumentsConsumed)
{
    // Two formats match when they take the same argument types in the same order. Flags, digits
    // for width or precision and the literal text do not count, so "%d %s %5.2f" matches "%i:
    // %-20s %.1f".
    struct Case {
        const char* english;
        const char* translated;
        BOOL match;
    };
    // char and short are promoted to int when passed, so %c and %hd match %d, while %ld does not.
    // A star takes an int of its own and must stand on both sides. Numbered arguments match in the
    // same order only, and not against plain ones. %n is refused even against itself, because it
    // writes through its argument. %m takes no argument, so leaving it in or out of position
    // changes nothing.
    const Case cases[] = {
        {"plain", "schlicht", TRUE},
        {"%s", "%s", TRUE},
        {"%d %s %5.2f", "%i: %-20s %.1f", TRUE},
        {"%d %s", "%s %d", FALSE},
        {"%d", "%d %d", FALSE},
        {"%d %d", "%d", FALSE},
        {"100%% of %s", "%s zu 100%%", TRUE},
        {"100%%", "100 %", FALSE},
        {"%x", "%X", TRUE},
        {"%u", "%d", TRUE},
        {"%hd", "%d", TRUE},
        {"%ld", "%d", FALSE},
        {"%lld", "%I64d", FALSE},
        {"%lld", "%qd", TRUE},
        {"%zu", "%Zu", TRUE},
        {"%f", "%g", TRUE},
        {"%f", "%Lf", FALSE},
        {"%c", "%d", TRUE},
        {"%s", "%ls", FALSE},
        {"%p", "%s", FALSE},
        {"%*d", "%d", FALSE},
        {"%*d", "%*d", TRUE},
        {"%.*s", "%.*s", TRUE},
        {"%s %d", "%1$s %2$d", FALSE},
        {"%1$s %2$d", "%1$s %2$d", TRUE},
        {"%1$s %2$d", "%2$d %1$s", FALSE},
        {"%d", "%n", FALSE},
        {"%n", "%n", FALSE},
        {"%s", "%y", FALSE},
        {"%s", "trailing %", FALSE},
        {"%s: %m", "%s %m", TRUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSPFormatConversionsMatch(c.english, c.translated), c.match) << c.english << " | " << c.translated;
    EXPECT_FALSE(OSPFormatConversionsMatch(nullptr, "%s"));
    EXPECT_FALSE(OSPFormatConversionsMatch("%s", nullptr));
}

TEST_F(LastErrorTest, CurrentMessageMayBeAnArgument)
{
    OSPLastError = "disk full";
    // The argument points into the very message being replaced, so the new text must be complete
    // before the old one is overwritten.
    OSPSetLastErrorFormatted("Saving failed: %s", OSPLastError.GetString());
    EXPECT_STREQ(OSPLastError, "Saving failed: disk full");
}

TEST_F(LastErrorTest, EachThreadHasItsOwnMessage)
{
    LoadLanguage("\"Worker %d failed at step %d\" \"Arbeiter %d scheiterte bei Schritt %d\"\n");
    // Set on the main thread and compared again at the end: the 16000 messages of the workers must
    // not reach it.
    OSPLastError = "user-interface thread";
    constexpr int kThreads = 8;
    constexpr int kSteps = 2000;
    // One counter per thread: distinct elements may be written at the same time without a lock,
    // and they are read only after the joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied, because the loop changes it while the threads run.
        threads.emplace_back([t, &mismatches] {
            for (int step = 0; step < kSteps; ++step) {
                OSPSetLastErrorFormatted("Worker %d failed at step %d", t, step);
                CString expected;
                // Built from the German text, so a lookup in the shared translator that failed
                // under load would count as a mismatch too.
                expected.Format("Arbeiter %d scheiterte bei Schritt %d", t, step);
                if (OSPLastError != expected)
                    ++mismatches[static_cast<size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(mismatches[static_cast<size_t>(t)], 0) << "thread " << t;
    EXPECT_STREQ(OSPLastError, "user-interface thread");
}

}  // namespace last_error_test
