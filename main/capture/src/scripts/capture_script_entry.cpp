/*
 * Represents one step of a capture script as three optional texts: a modality, a progression file
 * and an IXDLL file. An empty text means that this part is not used, but a valid step needs at
 * least one of them. Validate looks for the named files on disk and adds its complaint to a
 * message shared with the other steps, while Describe joins the parts in use into one line.
 */
#include "capture/capture_script_entry.h"

#include "capture/ixdll_manager.h"
#include "configuration/program_configuration.h"
#include "utility/buffered_file.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

void AppendLine(CString& message, const CString& line)
{
    // The line break goes between entries only, so the message neither starts nor ends with one.
    if (!message.IsEmpty())
        message += "\n";
    message += line;
}

// Skips empty values, so that no empty brackets or stray commas appear in the description.
void AppendPart(CString& text, const char* format, const CString& value)
{
    if (value.IsEmpty())
        return;
    CString part;
    part.Format(OSPTranslate(format).GetString(), value.GetString());
    if (!text.IsEmpty())
        text += ", ";
    text += part;
}

}  // namespace

// Null arguments are turned into empty texts, which stand for parts not in use.
CCaptureScriptEntry::CCaptureScriptEntry(const char* modality, const char* progression, const char* extension)
    : m_modality(modality ? modality : ""), m_progression(progression ? progression : ""),
      m_extension(extension ? extension : "")
{
}

BOOL CCaptureScriptEntry::Read(COSPBufferedFile& file)
{
    // The strings carry no tags, so the order has to stay the same as in Write. The chain stops at
    // the first failure and may leave the step partly filled.
    return file.ReadString(m_modality) && file.ReadString(m_progression) && file.ReadString(m_extension);
}

BOOL CCaptureScriptEntry::Write(COSPBufferedFile& file) const
{
    return file.WriteString(m_modality) && file.WriteString(m_progression) && file.WriteString(m_extension);
}

// Reports only the first problem of the step and appends it without clearing the message, which
// lets the script collect the lines of several steps. The modality text itself is not checked.
BOOL CCaptureScriptEntry::Validate(CString& message) const
{
    CString line;
    if (m_modality.IsEmpty() && m_progression.IsEmpty() && m_extension.IsEmpty()) {
        AppendLine(message, OSPTranslate("There was no action specified for this step"));
        return FALSE;
    }
    // Progressions are looked up in the bin folder, IXDLL files in the manager's own program
    // folder, so the stored names carry no path.
    if (!m_progression.IsEmpty() && !OSPFileExistsIn(theConfiguration.GetBinFolder(), m_progression)) {
        line.Format(OSPTranslate("The specified progression file '%s' does not exist or could not be found.")
                        .GetString(),
                    m_progression.GetString());
        AppendLine(message, line);
        return FALSE;
    }
    if (!m_extension.IsEmpty() && !OSPFileExistsIn(CIXDLLManager::GetProgramFolder(), m_extension)) {
        line.Format(OSPTranslate("The specified IXDLL file '%s' does not exist or could not be found.").GetString(),
                    m_extension.GetString());
        AppendLine(message, line);
        return FALSE;
    }
    return TRUE;
}

// With modality "PX", no progression and "abc" as the extension, the untranslated result is
// "Capture modality (PX), IXDLL (abc)".
CString CCaptureScriptEntry::Describe() const
{
    CString text;
    AppendPart(text, "Capture modality (%s)", m_modality);
    AppendPart(text, "Progression (%s)", m_progression);
    AppendPart(text, "IXDLL (%s)", m_extension);
    return text;
}

void CCaptureScriptEntry::CopyFrom(const CCaptureScriptEntry& other)
{
    m_modality = other.m_modality;
    m_progression = other.m_progression;
    m_extension = other.m_extension;
}

CCaptureScriptEntry* CCaptureScriptEntry::Clone() const
{
    auto* step = new CCaptureScriptEntry;
    step->CopyFrom(*this);
    return step;
}

void CCaptureScriptEntry::Reset()
{
    m_modality.Empty();
    m_progression.Empty();
    m_extension.Empty();
}

}  // namespace qm::capture
