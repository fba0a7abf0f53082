// The document-format exports (CSV, XML) called with one required pointer
// missing: the documented code, recorded, the out slot left alone, no
// exception across the boundary.
#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "null_case.h"

namespace {

using namespace ko_null_arguments;

struct Peers {
    KoString* text = nullptr;
    Ko::CsvOptions options{',', nullptr, 0};
    Ko::Xml::IDocument* document = nullptr;
};

using NullCase = NullCaseOf<Peers>;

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
};

class NullArgumentsDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char text[] = "<a>1,2</a>";
        ASSERT_EQ(Ko_CreateString(text, sizeof text - 1, &m_peers.text), S_OK);
        ASSERT_EQ(Ko_ReadXml(m_peers.text, &m_peers.document), S_OK);
    }
    void TearDown() override
    {
        if (m_peers.document)
            m_peers.document->Release();
        Ko_FreeString(m_peers.text);
    }
    Peers m_peers;
};

TEST_F(NullArgumentsDocuments, EveryRequiredPointerIsCheckedAndRecorded)
{
    for (const NullCase& c : DocumentCases)
        ExpectCheckedAndRecorded(m_peers, c);
}

}  // namespace
