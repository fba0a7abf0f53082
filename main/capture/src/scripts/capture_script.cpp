/*
 * Holds a named, ordered list of capture steps and owns the step objects through raw pointers.
 * Steps enter through AddStep, InsertStep, Read or CopyFrom and are deleted on removal, unless
 * DetachStep hands them to the caller. Read and Write share one fixed field order, and Validate
 * and Describe gather their text from the steps in turn.
 */
#include "capture/capture_script.h"

#include <memory>

#include "utility/buffered_file.h"
#include "utility/identifier_text.h"
#include "utility/translator.h"

namespace qm::capture {

CCaptureScript::CCaptureScript() : m_identifier(OSPNewGuidText()) {}

CCaptureScript::~CCaptureScript() { RemoveAllSteps(); }

CCaptureScriptEntry* CCaptureScript::AddStep(const char* modality, const char* progression, const char* extension)
{
    auto* step = new CCaptureScriptEntry(modality, progression, extension);
    m_steps.Add(step);
    return step;
}

// Takes ownership of the step. An index outside the list, such as -1 or the current count,
// appends; a null step is ignored.
void CCaptureScript::InsertStep(int index, CCaptureScriptEntry* step)
{
    if (!step)
        return;
    if (index < 0 || index >= GetStepCount())
        m_steps.Add(step);
    else
        m_steps.InsertAt(index, step);
}

// The caller becomes the owner of the returned step and has to delete it or insert it again. A bad
// index gives null and changes nothing.
CCaptureScriptEntry* CCaptureScript::DetachStep(int index)
{
    CCaptureScriptEntry* step = GetStep(index);
    if (step)
        m_steps.RemoveAt(index);
    return step;
}

// A bad index is harmless, because deleting the null that DetachStep then returns does nothing.
void CCaptureScript::RemoveStep(int index) { delete DetachStep(index); }

void CCaptureScript::RemoveAllSteps()
{
    for (INT_PTR i = 0; i < m_steps.GetSize(); ++i)
        delete m_steps[i];
    m_steps.RemoveAll();
}

CCaptureScriptEntry* CCaptureScript::GetStep(int index) const
{
    if (index < 0 || index >= GetStepCount())
        return nullptr;
    return m_steps[index];
}

BOOL CCaptureScript::Read(COSPBufferedFile& file, LONG /*version*/)
{
    // Version 1 is the only layout; earlier files were written the same way.
    unsigned int count = 0;
    // The order and the types have to match Write: count, identifier, name, description, then the
    // steps.
    if (!file.Read(count) || !file.ReadString(m_identifier) || !file.ReadString(m_name) ||
        !file.ReadString(m_description))
        return FALSE;
    for (unsigned int i = 0; i < count; ++i) {
        // The smart pointer frees a step whose reading fails; release passes ownership to the list
        // only after a complete read.
        auto step = std::make_unique<CCaptureScriptEntry>();
        if (!step->Read(file))
            return FALSE;
        m_steps.Add(step.release());
    }
    return TRUE;
}

BOOL CCaptureScript::Write(COSPBufferedFile& file) const
{
    if (!file.Write(static_cast<unsigned int>(m_steps.GetSize())) || !file.WriteString(m_identifier) ||
        !file.WriteString(m_name) || !file.WriteString(m_description))
        return FALSE;
    for (INT_PTR i = 0; i < m_steps.GetSize(); ++i)
        if (!m_steps[i]->Write(file))
            return FALSE;
    return TRUE;
}

BOOL CCaptureScript::Validate(CString& message) const
{
    message.Empty();
    if (m_name.IsEmpty()) {
        message = OSPTranslate("A name was not specfiied");
        return FALSE;
    }
    if (m_steps.GetSize() == 0) {
        message = OSPTranslate("There are no capture script steps specified");
        return FALSE;
    }
    BOOL valid = TRUE;
    // The loop goes on after a bad step, so the message collects one line for each failing step
    // and the user sees them together.
    for (INT_PTR i = 0; i < m_steps.GetSize(); ++i)
        if (!m_steps[i]->Validate(message))
            valid = FALSE;
    return valid;
}

CString CCaptureScript::Describe(const char* separator) const
{
    CString text;
    const CString format = OSPTranslate("Step %lu: %s");
    for (INT_PTR i = 0; i < m_steps.GetSize(); ++i) {
        CString part;
        // Numbering starts at 1 for the reader, so the step at index 0 appears as "Step 1: ...".
        // The cast matches the %lu in the format.
        part.Format(format.GetString(), static_cast<unsigned long>(i + 1), m_steps[i]->Describe().GetString());
        if (i > 0)
            text += separator ? separator : "";
        text += part;
    }
    return text;
}

// Returns the index where the step is afterwards, so the caller can select it again: 2 becomes 1,
// while 0 or an invalid index comes back unchanged.
int CCaptureScript::MoveStepUp(int index)
{
    if (GetStepCount() < 2 || index < 0 || index >= GetStepCount())
        return index;
    if (index == 0)
        return 0;
    CCaptureScriptEntry* step = m_steps[index];
    m_steps[index] = m_steps[index - 1];
    m_steps[index - 1] = step;
    return index - 1;
}

// The last step cannot move: with three steps, index 1 gives 2 and index 2 stays 2.
int CCaptureScript::MoveStepDown(int index)
{
    if (GetStepCount() < 2 || index < 0 || index >= GetStepCount() - 1)
        return index;
    CCaptureScriptEntry* step = m_steps[index];
    m_steps[index] = m_steps[index + 1];
    m_steps[index + 1] = step;
    return index + 1;
}

void CCaptureScript::Reset()
{
    RemoveAllSteps();
    m_identifier.Empty();
    m_name.Empty();
    m_description.Empty();
}

void CCaptureScript::CopyFrom(const CCaptureScript& other)
{
    // Without this check, copying a script onto itself would delete its own steps in Reset before
    // they could be read.
    if (&other == this)
        return;
    Reset();
    m_identifier = other.m_identifier;
    m_name = other.m_name;
    m_description = other.m_description;
    // Each step is cloned because both scripts delete their own steps.
    for (INT_PTR i = 0; i < other.m_steps.GetSize(); ++i)
        m_steps.Add(other.m_steps[i]->Clone());
}

// The copy carries the same identifier as the source, since CopyFrom replaces the fresh one made
// by the constructor. The caller owns the result.
CCaptureScript* CCaptureScript::Clone() const
{
    auto* script = new CCaptureScript;
    script->CopyFrom(*this);
    return script;
}

}  // namespace qm::capture
