// The document-format exports (CSV, XML, ZIP) called with one required pointer
// missing: the documented code, recorded, the out slot left alone, no
// exception across the boundary.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Ko/Ko.h"
#include "null_case.h"

namespace null_arguments_documents_test {

using namespace ko_null_arguments;

// Owned by the fixture apart from options, a plain value that lets the CSV row for a missing out
// pointer pass a real address.
struct Peers {
    KoString* text = nullptr;
    Ko::CsvOptions options{',', nullptr, 0};
    Ko::Xml::IDocument* document = nullptr;
    Ko::IPath* path = nullptr;
};

using NullCase = NullCaseOf<Peers>;

// The rows for a missing out pointer in the two ZIP exports share one path, to a file that does
// not exist. Opening and creating must both be refused before the disk is touched.
const NullCase DocumentCases[] = {
    {"Ko_CreateCsvReader options",
     [](const Peers& p, void** out) -> LONG { return Ko_CreateCsvReader(p.text, nullptr, As<Ko::ICsvReader>(out)); },
     E_INVALIDARG},
    {"Ko_CreateCsvReader out",
     [](const Peers& p, void**) -> LONG { return Ko_CreateCsvReader(p.text, &p.options, nullptr); }, E_INVALIDARG},
    {"Ko_ReadXml out", [](const Peers& p, void**) -> LONG { return Ko_ReadXml(p.text, nullptr); }, E_INVALIDARG},
    {"Ko_WriteXml document",
     [](const Peers&, void** out) -> LONG { return Ko_WriteXml(nullptr, As<Ko::IBuffer>(out)); }, E_INVALIDARG},
    {"Ko_WriteXml out", [](const Peers& p, void**) -> LONG { return Ko_WriteXml(p.document, nullptr); },
     E_INVALIDARG},
    {"Ko_OpenZipArchive path",
     [](const Peers&, void** out) -> LONG { return Ko_OpenZipArchive(nullptr, As<Ko::Zip::IArchive>(out)); },
     E_INVALIDARG},
    {"Ko_OpenZipArchive out", [](const Peers& p, void**) -> LONG { return Ko_OpenZipArchive(p.path, nullptr); },
     E_INVALIDARG},
    {"Ko_CreateZipArchive path",
     [](const Peers&, void** out) -> LONG { return Ko_CreateZipArchive(nullptr, As<Ko::Zip::IArchive>(out)); },
     E_INVALIDARG},
    {"Ko_CreateZipArchive out", [](const Peers& p, void**) -> LONG { return Ko_CreateZipArchive(p.path, nullptr); },
     E_INVALIDARG},
};

class NullArgumentsDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One text for two formats: it is well-formed XML for the document below and also serves
        // as the CSV reader's input. It is passed as 10 characters, without the terminating zero.
        const char text[] = "<a>1,2</a>";
        ASSERT_EQ(Ko_CreateString(text, sizeof text - 1, &m_peers.text), S_OK);
        ASSERT_EQ(Ko_ReadXml(m_peers.text, &m_peers.document), S_OK);
        // A path whose archive must never be made: a missing check would
        // create it, and the test looks.
        char pattern[] = "/tmp/ko_null_documents_XXXXXX";
        // mkdtemp writes the unique name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // Copied because pattern ends with SetUp, while TearDown still needs the name.
        m_folder = pattern;
        ASSERT_EQ(Ko_CreatePath((m_folder + "/never.zip").c_str(), &m_peers.path), S_OK);
    }
    // gtest runs TearDown even when a fatal check stopped SetUp halfway, hence the null tests
    // before Release.
    void TearDown() override
    {
        if (m_peers.document)
            m_peers.document->Release();
        Ko_FreeString(m_peers.text);
        if (m_peers.path)
            m_peers.path->Release();
        // Has to come before remove_all, which would delete the evidence. It runs after every test
        // of this fixture, so a stray archive fails the test that made it.
        EXPECT_FALSE(std::filesystem::exists(m_folder + "/never.zip"));
        std::filesystem::remove_all(m_folder);
    }
    Peers m_peers;
    std::string m_folder;
};

TEST_F(NullArgumentsDocuments, EveryRequiredPointerIsCheckedAndRecorded)
{
    for (const NullCase& c : DocumentCases)
        ExpectCheckedAndRecorded(m_peers, c);
}

}  // namespace null_arguments_documents_test
