/*
 * Checks loading of language files, lookup of texts and the host callback that can replace the
 * table. Most tests work on one translator shared by the process, which the free functions use
 * too, so the fixture resets it around each test. The first line of a file names the language, and
 * later lines with two quoted strings become entries. Lookup is exact, and a text without an entry
 * comes back as it was. A callback takes precedence over the table until it is removed. The buffer
 * form of translation can itself serve as the callback of another translator.
 */
#include "utility/translator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace translator_test {

namespace fs = std::filesystem;

// Gives a test its own temporary folder and a shared translator without language or callback.
class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // folder name is valid only after the call.
        std::string pattern = (fs::temp_directory_path() / "qm-translator-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        OSPGetTranslator().Reset();
    }

    void TearDown() override
    {
        // Resetting here too keeps a loaded language or callback from reaching tests outside this
        // fixture.
        OSPGetTranslator().Reset();
        fs::remove_all(m_folder);
    }

    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const fs::path path = m_folder / name;
        // Binary mode keeps line ends exactly as given, which the "\r\n" case depends on. The
        // temporary stream closes at the end of the statement, so the content is on disk before
        // the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Writes to the same file name each time, so a second load in one test replaces the earlier
    // content. The temporary path string lives until the load call has returned.
    BOOL Load(const std::string& content)
    {
        return OSPGetTranslator().LoadLanguageFile(WriteFile("language.txt", content).c_str());
    }

    fs::path m_folder;
};

// Uses a translator of its own, which shows the state right after construction without help from
// Reset.
TEST_F(TranslatorTest, StartsResetInAmericanEnglish)
{
    COSPTranslator translator;
    EXPECT_FALSE(translator.IsActive());
    EXPECT_STREQ(translator.GetLanguageName(), "American_English");
    EXPECT_TRUE(translator.GetFilePath().IsEmpty());
    EXPECT_STREQ(translator.Translate("Open"), "Open");
}

TEST_F(TranslatorTest, FirstLineNamesTheLanguageAndIsNeverAnEntry)
{
    // Just the first word becomes the name. The quoted pair behind it has the form of an entry,
    // yet "Open" stays untranslated.
    const std::string path = WriteFile("de.lng", "Deutsch \"Open\" \"Offen\" more words\n\"Save\" \"Speichern\"\n");
    ASSERT_TRUE(OSPGetTranslator().LoadLanguageFile(path.c_str()));
    EXPECT_STREQ(OSPGetTranslator().GetLanguageName(), "Deutsch");
    EXPECT_STREQ(OSPGetTranslator().GetFilePath(), path.c_str());
    EXPECT_TRUE(OSPIsTranslationActive());
    EXPECT_STREQ(OSPTranslate("Open"), "Open");
    EXPECT_STREQ(OSPTranslate("Save"), "Speichern");
}

TEST_F(TranslatorTest, LanguageNameIsCutAfter2023Characters)
{
    ASSERT_TRUE(Load(std::string(3000, 'N') + "\n"));
    EXPECT_EQ(OSPGetTranslator().GetLanguageName().GetLength(), 2023);
}

TEST_F(TranslatorTest, FirstLineWithoutWordKeepsDefaultName)
{
    // An empty first line is still used up as the name line, so entries begin on the second.
    ASSERT_TRUE(Load("\n\"Save\" \"Speichern\"\n"));
    EXPECT_STREQ(OSPGetTranslator().GetLanguageName(), "American_English");
    EXPECT_STREQ(OSPTranslate("Save"), "Speichern");
}

TEST_F(TranslatorTest, EntryLinesAndSkippedLines)
{
    // The first two quoted strings of a line form the entry; text before, between or after them is
    // ignored, including a third quoted string. A semicolon as the first character after blanks
    // disables the line. "Cut" has an unclosed translation and is dropped, without disturbing
    // "Paste" on the next line.
    ASSERT_TRUE(Load("Deutsch\n"
                     "\"Open\" \"Offen\"\n"
                     "\"Close\"=\"Schliessen\"\n"
                     " \t  \"Print\" \"Drucken\"  \t\n"
                     "; \"Delete\" \"Loeschen\"\n"
                     "   ; \"Copy\" \"Kopieren\"\n"
                     "\"Cut\" \"Ausschneiden\n"
                     "\"Paste\" \"Einfuegen\"\n"
                     "\n"
                     "   \n"
                     "before \"Undo\" between \"Rueckgaengig\" after\n"
                     "\"Redo\"\"Wiederholen\"\"extra\"\n"
                     "\"Help\" \"Hilfe\"\r\n"));
    struct Case {
        const char* text;
        const char* expected;
    };
    // The last four rows show that case and outer blanks are part of the key.
    const Case cases[] = {
        {"Open", "Offen"},
        {"Close", "Schliessen"},
        {"Print", "Drucken"},
        {"Delete", "Delete"},
        {"Copy", "Copy"},
        {"Cut", "Cut"},
        {"Paste", "Einfuegen"},
        {"Undo", "Rueckgaengig"},
        {"Redo", "Wiederholen"},
        {"Help", "Hilfe"},
        {"open", "open"},
        {"Open ", "Open "},
        {" Open", " Open"},
        {"OPEN", "OPEN"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(OSPTranslate(c.text), c.expected) << c.text;
}

TEST_F(TranslatorTest, BackslashNBecomesLineFeedOtherSequencesStay)
{
    // In the file these are a backslash followed by "n" or "t". The first becomes a line feed in
    // both key and translation, while the second stays two characters. A lookup must therefore use
    // a real line feed, but a literal backslash and "t".
    ASSERT_TRUE(Load("Deutsch\n"
                     "\"Line one\\nLine two\" \"Zeile eins\\nZeile zwei\"\n"
                     "\"&Open\\tCtrl+O\" \"&Offen\\tStrg+O\"\n"
                     "\"C:\\\\path\" \"C:\\\\Pfad\"\n"));
    EXPECT_STREQ(OSPTranslate("Line one\nLine two"), "Zeile eins\nZeile zwei");
    EXPECT_STREQ(OSPTranslate("Line one\\nLine two"), "Line one\\nLine two");
    EXPECT_STREQ(OSPTranslate("&Open\\tCtrl+O"), "&Offen\\tStrg+O");
    EXPECT_STREQ(OSPTranslate("&Open\tCtrl+O"), "&Open\tCtrl+O");
    EXPECT_STREQ(OSPTranslate("C:\\\\path"), "C:\\\\Pfad");
}

TEST_F(TranslatorTest, LaterDuplicateWinsAndEmptyTranslationIsEmpty)
{
    // An empty translation is a valid entry: it yields empty text, not the English original.
    ASSERT_TRUE(Load("Deutsch\n\"Open\" \"Erste\"\n\"Open\" \"Zweite\"\n\"Blank\" \"\"\n"));
    EXPECT_STREQ(OSPTranslate("Open"), "Zweite");
    EXPECT_STREQ(OSPTranslate("Blank"), "");
}

TEST_F(TranslatorTest, LongLinesAreReadIn4095ByteParts)
{
    // The first 4095 bytes form a line of their own, so the quoted pair
    // behind them loads as a separate entry.
    const std::string longPrefix(4095, 'x');
    // An entry that fits within 4095 bytes still loads whole.
    const std::string longEnglish(4000, 'E');
    // An entry cut by the 4095-byte boundary loses its tail quotes.
    const std::string straddling = "\"Cut" + std::string(4100, 'c') + "\" \"Geschnitten\"";
    // The long English entry takes 4009 bytes with its quotes and fits one part. The straddling
    // line leaves one quote in its first part and three in the second, so neither part holds two
    // complete quoted strings.
    ASSERT_TRUE(Load("Deutsch\n" + longPrefix + "\"Split\" \"Geteilt\"\n" + "\"" + longEnglish + "\" \"Lang\"\n" +
                     straddling + "\n\"After\" \"Danach\"\n"));
    EXPECT_STREQ(OSPTranslate("Split"), "Geteilt");
    EXPECT_STREQ(OSPTranslate(longEnglish.c_str()), "Lang");
    const std::string cutEnglish = "Cut" + std::string(4100, 'c');
    EXPECT_EQ(OSPTranslate(cutEnglish.c_str()), CString(cutEnglish));
    EXPECT_STREQ(OSPTranslate("After"), "Danach");
}

TEST_F(TranslatorTest, FileWithOnlyFirstLineLoadsAndTranslatesNothing)
{
    // A missing line feed at the end of the name line does no harm.
    ASSERT_TRUE(Load("Deutsch"));
    EXPECT_TRUE(OSPIsTranslationActive());
    EXPECT_STREQ(OSPTranslate("Open"), "Open");
}

TEST_F(TranslatorTest, FailedLoadLeavesTheModuleUntranslated)
{
    ASSERT_TRUE(Load("Deutsch\n\"Open\" \"Offen\"\n"));
    ASSERT_STREQ(OSPTranslate("Open"), "Offen");

    // A failed load also drops the language that was active before it, so callers fall back to
    // English, not to the old table.
    const std::string missing = (m_folder / "missing.lng").string();
    EXPECT_FALSE(OSPGetTranslator().LoadLanguageFile(missing.c_str()));
    EXPECT_FALSE(OSPIsTranslationActive());
    EXPECT_STREQ(OSPTranslate("Open"), "Open");
    EXPECT_STREQ(OSPGetTranslator().GetLanguageName(), "American_English");
    EXPECT_TRUE(OSPGetTranslator().GetFilePath().IsEmpty());

    // Loading again gives the next failure an active language to clear.
    ASSERT_TRUE(Load("Deutsch\n\"Open\" \"Offen\"\n"));
    // An empty file has no first line and so fails, unlike a file with just a name.
    EXPECT_FALSE(Load(""));
    EXPECT_FALSE(OSPIsTranslationActive());

    ASSERT_TRUE(Load("Deutsch\n\"Open\" \"Offen\"\n"));
    EXPECT_FALSE(OSPGetTranslator().LoadLanguageFile(m_folder.string().c_str()));  // a folder is no file
    EXPECT_FALSE(OSPIsTranslationActive());
}

TEST_F(TranslatorTest, NullOrEmptyPathMeansEnglish)
{
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        ASSERT_TRUE(Load("Deutsch\n\"Open\" \"Offen\"\n"));
        // No path is a successful request for English, so the result is TRUE although nothing is
        // read. The load before it makes the clearing visible.
        EXPECT_TRUE(OSPGetTranslator().LoadLanguageFile(path));
        EXPECT_FALSE(OSPIsTranslationActive());
        EXPECT_STREQ(OSPTranslate("Open"), "Open");
    }
}

TEST_F(TranslatorTest, ResetForgetsEverything)
{
    ASSERT_TRUE(Load("Deutsch\n\"Open\" \"Offen\"\n"));
    // The lambda captures nothing, so it converts to the plain function pointer the callback
    // needs. Had it survived the reset, "Open" would come back as "X".
    OSPSetTranslateCallback([](const char*, char* buffer, int) {
        buffer[0] = 'X';
        return 0;
    });
    OSPGetTranslator().Reset();
    EXPECT_FALSE(OSPIsTranslationActive());
    EXPECT_STREQ(OSPTranslate("Open"), "Open");
    EXPECT_STREQ(OSPGetTranslator().GetLanguageName(), "American_English");
    EXPECT_TRUE(OSPGetTranslator().GetFilePath().IsEmpty());
}

// Four threads look up one text while the main thread switches languages 50 times. The three
// accepted answers are the two translations and the English text, which a worker can get before
// the first load. Anything else would mean that a lookup saw a half-changed table.
TEST_F(TranslatorTest, WorkersTranslateWhileALanguageLoads)
{
    const std::string german = WriteFile("de.lng", "Deutsch\n\"Open\" \"Offen\"\n");
    const std::string french = WriteFile("fr.lng", "Francais\n\"Open\" \"Ouvrir\"\n");
    // Each worker counts in its own element, so the counters need no lock.
    std::vector<int> unexpected(4, 0);
    std::vector<std::thread> workers;
    for (size_t w = 0; w < unexpected.size(); ++w) {
        // The index is captured by value, because the loop changes its variable while the thread
        // runs.
        workers.emplace_back([w, &unexpected] {
            for (int i = 0; i < 2000; ++i) {
                const CString text = OSPTranslate("Open");
                if (text != "Open" && text != "Offen" && text != "Ouvrir")
                    ++unexpected[w];
            }
        });
    }
    for (int i = 0; i < 50; ++i)
        OSPGetTranslator().LoadLanguageFile((i % 2 == 0 ? german : french).c_str());
    // Joining comes before the counts are read and before the vector the workers refer to goes
    // away.
    for (std::thread& worker : workers)
        worker.join();
    for (int count : unexpected)
        EXPECT_EQ(count, 0);
}

// Callback plumbing: what the host's callback saw on its last call.
struct CallbackRecord {
    int calls = 0;
    std::string text;
    int size = 0;
    bool bufferWasZeroed = false;
};
// Global because a callback is a plain function that receives no pointer to a test object.
CallbackRecord g_record;

// Must run before the callback writes its answer, or the check for a zeroed buffer would see that
// answer. It reads the full size, which also exercises the length the caller promised.
void Record(const char* text, const char* buffer, int size)
{
    ++g_record.calls;
    g_record.text = text;
    g_record.size = size;
    g_record.bufferWasZeroed = true;
    for (int i = 0; i < size; ++i)
        g_record.bufferWasZeroed = g_record.bufferWasZeroed && buffer[i] == '\0';
}

int UpperCaseCallback(const char* text, char* buffer, int size)
{
    Record(text, buffer, size);
    int i = 0;
    // Stops one short of the size to keep room for the terminator. The cast matters because
    // toupper is undefined for negative character values.
    for (; text[i] != '\0' && i < size - 1; ++i)
        buffer[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    buffer[i] = '\0';
    return 0;
}

// Leaves the buffer as received, so its zeros read as an empty string.
int SilentCallback(const char* text, char* buffer, int size)
{
    Record(text, buffer, size);
    return 0;
}

int OverfillingCallback(const char* text, char* buffer, int size)
{
    Record(text, buffer, size);
    std::memset(buffer, 'A', static_cast<size_t>(size));  // no room left for a terminator
    return 0;
}

class TranslatorCallbackTest : public TranslatorTest {
protected:
    void SetUp() override
    {
        // The override replaces the base version, so the folder and the reset have to be requested
        // explicitly. The record outlives a test and is cleared for the next one.
        TranslatorTest::SetUp();
        g_record = CallbackRecord();
    }
};

TEST_F(TranslatorCallbackTest, CallbackTranslatesInsteadOfTheTable)
{
    // The German table is loaded first to show that the callback hides it without deleting it:
    // removing the callback brings "Offen" back.
    ASSERT_TRUE(Load("Deutsch\n\"Open\" \"Offen\"\n"));
    OSPSetTranslateCallback(UpperCaseCallback);
    EXPECT_TRUE(OSPIsTranslationActive());
    EXPECT_STREQ(OSPTranslate("Open"), "OPEN");
    EXPECT_EQ(g_record.calls, 1);
    EXPECT_EQ(g_record.text, "Open");
    EXPECT_EQ(g_record.size, 2024);
    EXPECT_TRUE(g_record.bufferWasZeroed);

    OSPSetTranslateCallback(nullptr);
    EXPECT_STREQ(OSPTranslate("Open"), "Offen");
}

TEST_F(TranslatorCallbackTest, CallbackAloneMakesTranslationActive)
{
    EXPECT_FALSE(OSPIsTranslationActive());
    OSPSetTranslateCallback(UpperCaseCallback);
    EXPECT_TRUE(OSPIsTranslationActive());
}

TEST_F(TranslatorCallbackTest, NullAndEmptyTextsNeverReachTheCallback)
{
    // Such texts are answered with empty text before the callback is considered, so the call
    // counter stays at zero.
    OSPSetTranslateCallback(UpperCaseCallback);
    EXPECT_STREQ(OSPTranslate(nullptr), "");
    EXPECT_STREQ(OSPTranslate(""), "");
    EXPECT_EQ(g_record.calls, 0);
}

TEST_F(TranslatorCallbackTest, CallbackWritingNothingGivesEmptyText)
{
    // An empty answer is used as it is; there is no fall back to the original text.
    OSPSetTranslateCallback(SilentCallback);
    EXPECT_STREQ(OSPTranslate("Open"), "");
    EXPECT_EQ(g_record.calls, 1);
}

TEST_F(TranslatorCallbackTest, AnswerFillingTheWholeBufferIsTerminatedInItsLastByte)
{
    OSPSetTranslateCallback(OverfillingCallback);
    // The callback fills 2024 bytes with "A". The last one is overwritten by the terminator, which
    // leaves 2023.
    const CString answer = OSPTranslate("Open");
    EXPECT_EQ(answer.GetLength(), 2023);
    EXPECT_EQ(answer, CString(std::string(2023, 'A')));
}

TEST_F(TranslatorTest, TranslateIntoBufferCopiesWithTruncation)
{
    ASSERT_TRUE(Load("Deutsch\n\"Open\" \"Oeffnen des Bildes\"\n\"Umlaut\" \"\xC3\xB6\xC3\xB6\xC3\xB6\"\n"));
    struct Case {
        const char* text;
        int size;
        int result;
        const char* written;
    };
    // "Oeffnen des Bildes" has 18 characters and needs 19 bytes, so size 18 keeps 17 characters
    // and returns 80. The umlaut text is three characters of two bytes: size 6 leaves room for
    // five bytes, which is cut back to four, the same result as size 5.
    const Case cases[] = {
        {"Open", 64, 0, "Oeffnen des Bildes"},
        {"Open", 19, 0, "Oeffnen des Bildes"},
        {"Open", 18, 80, "Oeffnen des Bilde"},
        {"Open", 6, 80, "Oeffn"},
        {"Open", 1, 80, ""},
        {"Untranslated", 64, 0, "Untranslated"},
        {nullptr, 64, 0, ""},
        {"Umlaut", 6, 80, "\xC3\xB6\xC3\xB6"},  // a cut never splits a character
        {"Umlaut", 5, 80, "\xC3\xB6\xC3\xB6"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        // The filler makes a missing terminator visible, since the comparison would run on into
        // the "#" characters.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(OSPTranslateIntoBuffer(c.text, buffer, c.size), c.result) << c.size;
        EXPECT_STREQ(buffer, c.written) << c.size;
    }
}

TEST_F(TranslatorTest, TranslateIntoBufferRefusesMissingBuffer)
{
    char buffer[4] = {'#', '#', '#', '#'};
    // A null buffer and a size of zero or less are refused with 22, and the buffer keeps its
    // content.
    EXPECT_EQ(OSPTranslateIntoBuffer("Open", nullptr, 16), 22);
    EXPECT_EQ(OSPTranslateIntoBuffer("Open", buffer, 0), 22);
    EXPECT_EQ(OSPTranslateIntoBuffer("Open", buffer, -1), 22);
    EXPECT_EQ(buffer[0], '#');
}

TEST_F(TranslatorTest, HostCallbackFormServesAPluginTranslator)
{
    ASSERT_TRUE(Load("Deutsch\n\"Open\" \"Offen\"\n"));
    // The second translator has no table of its own; its callback hands texts to the shared one.
    // "Save" has no entry there and is copied back unchanged, so the chain gives the original
    // text.
    COSPTranslator plugin;
    plugin.SetCallback(OSPTranslateIntoBuffer);
    EXPECT_STREQ(plugin.Translate("Open"), "Offen");
    EXPECT_STREQ(plugin.Translate("Save"), "Save");
}

TEST_F(TranslatorTest, AddSplitTranslation)
{
    // The combined entries hold both halves in one string, split by a line feed once loaded. The
    // single entries for "Open a file" and "Save" exist beforehand to show which half may replace
    // an older entry.
    ASSERT_TRUE(Load("Deutsch\n"
                     "\"Open a file\\nOpen\" \"Datei oeffnen\\nOeffnen\"\n"
                     "\"Open a file\" \"Eine Datei oeffnen\"\n"
                     "\"Save the file\\nSave\" \"Datei speichern\\nSpeichern\"\n"
                     "\"Save\" \"Sichern\"\n"
                     "\"Print it\\nPrint\" \"Drucken ohne Trenner\"\n"));
    COSPTranslator& translator = OSPGetTranslator();
    // The combined text is translated first; then text and translation are cut at the separator
    // and entered as two pairs, here "Open a file" with "Datei oeffnen" and "Open" with "Oeffnen".
    // A text without an entry, or a translation without the separator, adds nothing.
    translator.AddSplitTranslation("Open a file\nOpen", "\n");
    translator.AddSplitTranslation("Save the file\nSave", "\n");
    translator.AddSplitTranslation("Print it\nPrint", "\n");
    translator.AddSplitTranslation("Unknown\nText", "\n");

    EXPECT_STREQ(OSPTranslate("Open a file"), "Eine Datei oeffnen");  // an existing first part stays
    EXPECT_STREQ(OSPTranslate("Open"), "Oeffnen");
    EXPECT_STREQ(OSPTranslate("Save the file"), "Datei speichern");
    EXPECT_STREQ(OSPTranslate("Save"), "Speichern");  // the second part always replaces
    EXPECT_STREQ(OSPTranslate("Print it"), "Print it");  // translation without separator
    EXPECT_STREQ(OSPTranslate("Print"), "Print");
    EXPECT_STREQ(OSPTranslate("Unknown"), "Unknown");
    EXPECT_STREQ(OSPTranslate("Text"), "Text");
}

}  // namespace translator_test
