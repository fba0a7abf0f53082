/*
 * Keeps capture scripts in an array of heap pointers that the collection owns: read from and
 * written to a versioned file, seeded from a built-in table, looked up by name or identifier, and
 * deep-copied between collections. GetCaptureScripts hands out the one instance that the whole
 * program shares. Read and CopyFrom both start with RemoveAll, so a pointer got from a lookup dies
 * when either runs.
 */
#include "capture/capture_scripts.h"

#include <memory>

#include "configuration/program_configuration.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

struct DefaultStep {
    const char* modality;
    const char* progression;
};

struct DefaultScript {
    const char* name;
    const char* description;
    std::initializer_list<DefaultStep> steps;
};

const DefaultScript kDefaults[] = {
    {"FMX and Pan Exam", "Take an FMX followed by a PX", {{"IO", "FMX_18.Progression"}, {"PX", ""}}},
    {"FMX and XC Exam", "Take an FMX followed by an intra-oral camera series",
     {{"IO", "FMX_18.Progression"}, {"XC", ""}}},
    {"PX, DX and XC Exam", "Take a PX, then a DX followed by an intra-oral camera series",
     {{"PX", ""}, {"DX", ""}, {"XC", ""}}},
};

}  // namespace

CCaptureScripts::~CCaptureScripts() { RemoveAll(); }

// The old scripts go before the header is checked, so a refused header leaves the collection
// empty. If the third of five scripts fails, the first two remain in file order, as Sort runs only
// after a full read.
BOOL CCaptureScripts::Read(COSPBufferedFile& file)
{
    RemoveAll();
    LONG version = 0;
    OSPLastError.Empty();
    if (!file.CheckFileHeader(kFileIdentifier1, kFileIdentifier2, kFileVersion, version)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Read Capture Scripts"), "%s", OSPLastError.GetString());
        return FALSE;
    }
    unsigned int count = 0;
    if (!file.Read(count))
        return FALSE;
    for (unsigned int i = 0; i < count; ++i) {
        // Frees a half-read script on the early return; release() hands a whole one to the array.
        auto script = std::make_unique<CCaptureScript>();
        if (!script->Read(file, version))
            return FALSE;  // the scripts read whole so far stay
        m_scripts.Add(script.release());
    }
    Sort();
    return TRUE;
}

void CCaptureScripts::GetFileName(CString& path)
{
    path.Format("%s/%s", theConfiguration.GetBinFolder().GetString(), "CaptureScripts.DAT");
}

// The order must mirror Read: header, count as unsigned int, then the scripts.
BOOL CCaptureScripts::Write(COSPBufferedFile& file)
{
    if (!file.WriteFileHeader(kFileIdentifier1, kFileIdentifier2, kFileVersion) ||
        !file.Write(static_cast<unsigned int>(m_scripts.GetSize())))
        return FALSE;
    for (INT_PTR i = 0; i < m_scripts.GetSize(); ++i)
        if (!m_scripts[i]->Write(file))
            return FALSE;
    return TRUE;
}

void CCaptureScripts::SetDefaults(BOOL& proceed)
{
    proceed = FALSE;
    AddDefaults();
}

void CCaptureScripts::AddDefaults()
{
    // Running this on a filled collection adds nothing, so the defaults cannot appear twice.
    if (!m_scripts.IsEmpty())
        return;
    for (const DefaultScript& source : kDefaults) {
        auto* script = new CCaptureScript;
        script->m_name = source.name;
        script->m_description = source.description;
        for (const DefaultStep& step : source.steps)
            script->AddStep(step.modality, step.progression, "");
        m_scripts.Add(script);
    }
}

void CCaptureScripts::RemoveAll()
{
    for (INT_PTR i = 0; i < m_scripts.GetSize(); ++i)
        delete m_scripts[i];
    m_scripts.RemoveAll();
}

void CCaptureScripts::CopyFrom(const CCaptureScripts& other)
{
    // Without this test RemoveAll would delete the very scripts about to be cloned.
    if (&other == this)
        return;
    RemoveAll();
    for (INT_PTR i = 0; i < other.m_scripts.GetSize(); ++i)
        m_scripts.Add(other.m_scripts[i]->Clone());
}

// Bubble sort by name, ignoring case: c, B, a becomes B, a, c after one pass and a, B, c after the
// second; a third pass without exchanges ends it.
void CCaptureScripts::Sort()
{
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (INT_PTR i = 0; i + 1 < m_scripts.GetSize(); ++i) {
            // Equal names must not count as out of order, or they would be exchanged forever.
            if (m_scripts[i]->m_name.CompareNoCase(m_scripts[i + 1]->m_name) > 0) {
                CCaptureScript* script = m_scripts[i];
                m_scripts[i] = m_scripts[i + 1];
                m_scripts[i + 1] = script;
                exchanged = true;
            }
        }
    }
}

// A null identifier is searched for as an empty one. The first match is returned and stays owned
// by the collection.
CCaptureScript* CCaptureScripts::FindById(const char* identifier) const
{
    for (INT_PTR i = 0; i < m_scripts.GetSize(); ++i)
        if (m_scripts[i]->m_identifier.CompareNoCase(identifier ? identifier : "") == 0)
            return m_scripts[i];
    return nullptr;
}

CCaptureScript* CCaptureScripts::FindByName(const char* name) const
{
    for (INT_PTR i = 0; i < m_scripts.GetSize(); ++i)
        if (m_scripts[i]->m_name.CompareNoCase(name ? name : "") == 0)
            return m_scripts[i];
    return nullptr;
}

CCaptureScript* CCaptureScripts::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_scripts[index];
}

// Takes ownership and appends without sorting, so the new script's index is the old count.
void CCaptureScripts::Add(CCaptureScript* script)
{
    if (script)
        m_scripts.Add(script);
}

void CCaptureScripts::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    delete m_scripts[index];
    m_scripts.RemoveAt(index);
}

CCaptureScripts& GetCaptureScripts()
{
    static CCaptureScripts scripts;
    return scripts;
}

}  // namespace qm::capture
