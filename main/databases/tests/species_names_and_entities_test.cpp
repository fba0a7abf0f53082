/*
 * Checks two text helpers: species numbers turned into display names, and characters turned into
 * named entities or looked up by their code. Species names pass through the process-wide
 * translator, so the translated case loads a small language file and its fixture resets the
 * translator afterwards, which keeps the English expectations of other tests valid. The entity
 * cases need no set-up.
 */
#include "databases/species_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "databases/character_entities.h"
#include "testsupport/isolated_folders.h"
#include "utility/translator.h"

namespace {

TEST(SpeciesNames, KnownAndUnknownSpecies)
{
    EXPECT_STREQ(GetSpeciesName(0), "Human");
    EXPECT_STREQ(GetSpeciesName(8), "Porcine");
    EXPECT_STREQ(GetSpeciesName(9), "<Unknown species 9>");
}

// The language is unloaded again however the test ends.
class SpeciesNamesTranslated : public ::testing::Test {
protected:
    void TearDown() override { OSPGetTranslator().Reset(); }
    qm::test::TempFolder m_folder;
};

TEST_F(SpeciesNamesTranslated, ShownInTheLoadedLanguage)
{
    const std::string path = (m_folder / "language.txt").string();
    // The pattern is translated before the number goes in, so the file holds %lu and species 9
    // comes out as "<Espèce inconnue 9>".
    std::ofstream(path) << "Testish\n"
                           "\"Feline\" \"Félin\"\n"
                           "\"<Unknown species %lu>\" \"<Espèce inconnue %lu>\"\n";
    ASSERT_TRUE(OSPGetTranslator().LoadLanguageFile(path.c_str()));
    EXPECT_STREQ(GetSpeciesName(2), "Félin");
    EXPECT_STREQ(GetSpeciesName(9), "<Espèce inconnue 9>");
}

TEST(CharacterEntities, EscapesAndLookups)
{
    EXPECT_STREQ(EscapeCharacterEntities("a & b <c> \"d\" 'e'"), "a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;");
    EXPECT_STREQ(EscapeCharacterEntities("caf\xE9"), "caf&eacute;");        // a Latin-1 byte
    EXPECT_STREQ(EscapeCharacterEntities("caf\xC3\xA9"), "caf&eacute;");    // the same in UTF-8
    EXPECT_STREQ(EscapeCharacterEntities("\xA0\xAD\x80"), "\xA0\xAD\x80");
    EXPECT_STREQ(EscapeCharacterEntities("\xC2\xA0\xC2\xAD"), "\xC2\xA0\xC2\xAD");
    // The euro sign lies beyond the 256 codes looked up below and stays as it is, while U+00FF,
    // the last of them, gets its name.
    EXPECT_STREQ(EscapeCharacterEntities("\xE2\x82\xAC \xC3\xBF"), "\xE2\x82\xAC &yuml;");
    EXPECT_STREQ(EscapeCharacterEntities(nullptr), "");
    const char* name = nullptr;
    ASSERT_TRUE(LookupCharacterEntity(0xA1, &name));
    EXPECT_STREQ(name, "iexcl");
    int count = 0;
    for (unsigned int c = 0; c < 256; ++c)
        count += LookupCharacterEntity(c) ? 1 : 0;
    EXPECT_EQ(count, kCharacterEntityCount);
}

}  // namespace
