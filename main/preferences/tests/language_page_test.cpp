// The language page over language files the test writes into the Bin
// folder: each entry picks its own file (two files may give the same name),
// the note speaks the new language at once, and the pick stays after Cancel
// (field 188 of the per-computer file, read by the layouts' python reader).
// Also the reading of a language's name, and the fuzz target over its seeds.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMouseEvent>

#include <filesystem>
#include <fstream>
#include <set>

#include "preferences/language_file_list.h"
#include "preferences/page_registry.h"
#include "preferences/pages/pref_page_language.h"
#include "preferences/preferences_dlg.h"
#include "preferences_test_support.h"
#include "testsupport/peer_process.h"
#include "utility/translator.h"

namespace language_page_test {
namespace {

extern "C" int FuzzLanguageName(const uint8_t* data, size_t size);

using namespace qm::test;
namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A real click on the list's row at that place.
void ClickRow(CWnd& list, int row)
{
    auto* widget = qobject_cast<QListWidget*>(list.GetWidget());
    ASSERT_NE(widget, nullptr);
    ASSERT_LT(row, widget->count());
    const QPoint centre = widget->visualItemRect(widget->item(row)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(centre), widget->viewport()->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget->viewport(), &event);
    }
}

TEST(LanguageName, IsTheFirstWordOfTheFile)
{
    TempFolder folder{"qm-language-name"};
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"plain", "American_English\n\"OK\" \"OK\"\n", "American_English"},
        {"words after it", "Deutsch Sprache\n", "Deutsch"},
        {"blank lines first", "\n \t\r\nSvenska\n", "Svenska"},
        {"crlf", "Dansk\r\n", "Dansk"},
        {"empty", "", ""},
        {"too long", std::string(3000, 'W') + "\n", std::string(2047, 'W')},
    };
    for (const Case& c : cases) {
        const fs::path path = folder.path() / (std::string(c.name) + ".Phrases");
        Write(path, c.bytes);
        EXPECT_STREQ(ReadLanguageName(path.c_str()).GetString(), c.expected.c_str()) << c.name;
    }
    EXPECT_STREQ(ReadLanguageName(nullptr).GetString(), "");
    EXPECT_STREQ(ReadLanguageName((folder.path() / "missing.Phrases").c_str()).GetString(), "");
}

TEST(LanguageName, TheFuzzTargetTakesItsSeeds)
{
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QM_FUZZ_CORPUS_DIR) / "fuzz_language_name")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(FuzzLanguageName(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
}

class LanguagePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::preferences::RegisterPreferencePages();
        const fs::path bin = theConfiguration.GetBinFolder().GetString();
        german = (bin / "Deutsch.Phrases").string();
        second = (bin / "Zweites.Phrases").string();
        french = (bin / "Francais.Phrases").string();
        Write(german, "Deutsch\n\"NOTE:\\nThe language displayed by this interface will not be displayed in a new "
                      "language until the next time you restart this application.\" \"HINWEIS:\\nNeu starten.\"\n"
                      "\"\\n\\nCurrent language file: %s\" \"\\n\\nSprachdatei: %s\"\n");
        // A second file of the same name: its own entry, its own file.
        Write(second, "Deutsch\n");
        Write(french, "Francais\n");
        // Neither a language file nor in the Bin folder itself.
        Write(bin / "Notes.txt", "Other\n");
        Write(bin / "Sub" / "Hidden.Phrases", "Hidden\n");
    }
    void TearDown() override { OSPGetTranslator().LoadLanguageFile(nullptr); }

    static std::vector<std::string> Rows(CWnd& list)
    {
        auto* widget = qobject_cast<QListWidget*>(list.GetWidget());
        std::vector<std::string> rows;
        for (int i = 0; widget && i < widget->count(); ++i)
            rows.push_back(widget->item(i)->text().toStdString());
        return rows;
    }

    PreferencesRoot root;
    std::string german, second, french;
};

TEST_F(LanguagePageTest, APickLoadsTheLanguageAtOnceAndStaysAfterCancel)
{
    CPreferencesDlg dialog;
    const INT_PTR result = RunModal<CPreferencesDlg>(dialog, [&](CPreferencesDlg& shown) {
        auto* page = dynamic_cast<CPrefPageLanguage*>(shown.GetOptionsList().FindPage(26046));
        ASSERT_NE(page, nullptr);
        CWnd& list = *page->GetDlgItem(CPrefPageLanguage::IDC_LANGUAGES);
        EXPECT_EQ(Rows(list), (std::vector<std::string>{"Deutsch", "Deutsch", "Francais"}));
        EXPECT_EQ(page->GetNote().text.Find("NOTE:\nThe language displayed"), 0);
        // Each of the two "Deutsch" rows chooses its own file.
        std::set<std::string> chosen;
        for (int row : {0, 1}) {
            ClickRow(list, row);
            chosen.insert(theConfiguration.m_languageFile.GetString());
        }
        EXPECT_EQ(chosen, (std::set<std::string>{german, second}));
        // Whichever row holds the translated file, pick it last.
        for (int row : {0, 1}) {
            ClickRow(list, row);
            if (theConfiguration.m_languageFile == german.c_str())
                break;
        }
        ASSERT_STREQ(theConfiguration.m_languageFile.GetString(), german.c_str());
        EXPECT_STREQ(OSPGetTranslator().GetLanguageName().GetString(), "Deutsch");
        // The note is already in the new language, with the new path.
        EXPECT_STREQ(page->GetNote().text.GetString(), ("HINWEIS:\nNeu starten.\n\nSprachdatei: " + german).c_str());
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
    // Cancel still wrote the per-computer file, with the pick in field 188.
    theConfiguration.UnlockComputerFile();
    const auto dump = RunCommand({"python3", std::string(QM_CONFIGURATION_LAYOUTS_DIR) + "/configuration_files.py",
                                  "dump", "computer", root.computerFile});
    ASSERT_EQ(dump.exitCode, 0) << dump.output;
    EXPECT_NE(dump.output.find("\"188\": \"" + german + "\""), std::string::npos) << dump.output.substr(0, 400);
}

TEST_F(LanguagePageTest, AnUnreadableFileIsListedWithoutANameAndResetsTheTranslation)
{
    // A file whose name is listed but which no one can open (even root): a
    // link to nothing.
    fs::remove(french);
    fs::create_symlink(fs::path(french).parent_path() / "gone", french);
    OSPGetTranslator().LoadLanguageFile(german.c_str());
    CPreferencesDlg dialog;
    RunModal<CPreferencesDlg>(dialog, [&](CPreferencesDlg& shown) {
        auto* page = dynamic_cast<CPrefPageLanguage*>(shown.GetOptionsList().FindPage(26046));
        ASSERT_NE(page, nullptr);
        CWnd& list = *page->GetDlgItem(CPrefPageLanguage::IDC_LANGUAGES);
        const auto rows = Rows(list);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0], "");
        ClickRow(list, 0);
        EXPECT_STREQ(theConfiguration.m_languageFile.GetString(), french.c_str());
        EXPECT_FALSE(OSPGetTranslator().IsActive());
        ClickButton(shown.GetOkButton());
    });
}

}  // namespace
}  // namespace language_page_test
