/*
 * Holds the list of reusable phrases and the text label that takes its text from it. The label is
 * a text label with one more fixed record behind the common and text records, and GetRecord and
 * SetRecord must agree on that order. Dragging moves the label's anchor, and releasing the button
 * places it and opens the properties, where ShowProperties first asks for a phrase from the shared
 * database.
 */
#include "annotations/label_predef_text.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "annotations/label_properties.h"
#include "platform/ui/wnd.h"

namespace {

constexpr int kPredefTotal = sizeof(LabelCommonRecord) + sizeof(LabelTextRecord) + sizeof(LabelPredefTextRecord);

}  // namespace

// Compares without regard to case and returns the first match; null text matches nothing and gives
// -1.
int CLabelPredefTextDatabase::FindPhrase(const char* text) const
{
    for (size_t i = 0; i < m_phrases.size(); ++i)
        if (text != nullptr && strcasecmp(m_phrases[i].GetString(), text) == 0)
            return static_cast<int>(i);
    return -1;
}

int CLabelPredefTextDatabase::GetCount() const
{
    return static_cast<int>(m_phrases.size());
}

BOOL CLabelPredefTextDatabase::IsModified() const
{
    return m_modified;
}

void CLabelPredefTextDatabase::SetModified(BOOL modified)
{
    m_modified = modified;
}

CString CLabelPredefTextDatabase::GetPhrase(int index) const
{
    if (index < 0 || index >= GetCount())
        return CString();
    return m_phrases[static_cast<size_t>(index)];
}

// A phrase that differs only in case is overwritten in its old position: adding "HELLO" to a list
// with "Hello" changes the spelling, not the count.
BOOL CLabelPredefTextDatabase::AddPhrase(const char* text)
{
    if (text == nullptr)
        return FALSE;
    m_modified = TRUE;
    const int existing = FindPhrase(text);
    if (existing >= 0)
        m_phrases[static_cast<size_t>(existing)] = text;
    else
        m_phrases.emplace_back(text);
    return TRUE;
}

void CLabelPredefTextDatabase::RemovePhrase(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    // Later phrases move down by one, so indexes taken before this call are stale.
    m_phrases.erase(m_phrases.begin() + index);
    m_modified = TRUE;
}

void CLabelPredefTextDatabase::RemovePhraseText(const char* text)
{
    const int index = FindPhrase(text);
    if (index >= 0)
        RemovePhrase(index);
}

void CLabelPredefTextDatabase::RemoveAll()
{
    m_phrases.clear();
}

// The database is built on the first call, and every caller shares that one object.
CLabelPredefTextDatabase& ThePredefTextDatabase()
{
    static CLabelPredefTextDatabase database;
    return database;
}

LabelPredefTextRecord& CLabelPredefText::DefaultRecord()
{
    static LabelPredefTextRecord defaults{kLabelPredefTextSignature, kLabelRecordVersion};
    return defaults;
}

CLabelPredefText::CLabelPredefText()
{
    m_record.kind = kLabelKindPredefinedText;
    m_type.dynamicEdges = 1;
}

LabelRecordBuffer CLabelPredefText::GetRecord(int& size) const
{
    // Allocation failure gives a null buffer and leaves size as the caller had it.
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[kPredefTotal]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    std::memcpy(buffer.get() + sizeof m_record + sizeof m_type, &m_predef, sizeof m_predef);
    size = kPredefTotal;
    return buffer;
}

int CLabelPredefText::SetRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < kPredefTotal)
        return -1;
    LabelPredefTextRecord read;
    std::memcpy(&read, data + sizeof(LabelCommonRecord) + sizeof(LabelTextRecord), sizeof read);
    // The last record is checked before SetTextRecord runs, so data with another signature or
    // version is refused before it can alter the label.
    if (read.signature != kLabelPredefTextSignature || read.version != kLabelRecordVersion)
        return -1;
    const int used = SetTextRecord(data, size);
    if (used < 0)
        return -1;
    m_predef = read;
    UpdateHandles();
    // The result is the number of bytes consumed.
    return used + static_cast<int>(sizeof read);
}

CLabelObject* CLabelPredefText::Clone() const
{
    // The caller owns the copy, which is null when memory runs out.
    auto* copy = new (std::nothrow) CLabelPredefText;
    if (copy != nullptr) {
        copy->CopyTextLabel(*this);
        copy->m_predef = m_predef;
    }
    return copy;
}

BOOL CLabelPredefText::OnLButtonDown(CWnd* view, UINT, int, int)
{
    if (view != nullptr)
        view->SetCapture();
    return TRUE;
}

BOOL CLabelPredefText::OnLButtonUp(CWnd* view, UINT, int x, int y)
{
    ReleaseCapture();
    m_record.x = x;
    m_record.y = y;
    UpdateHandles();
    return EditProperties(GetViewImage(view));
}

BOOL CLabelPredefText::OnMouseMove(CWnd*, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
    m_record.x = x;
    m_record.y = y;
    UpdateHandles();
    return TRUE;
}

BOOL CLabelPredefText::ShowProperties(const COIPImage* image)
{
    CString phrase;
    // Cancelling here leaves the label as it was; cancelling the text dialog further down does
    // not.
    if (!RunPredefinedTextChoice(ThePredefTextDatabase(), phrase))
        return FALSE;
    DefaultRecord() = m_predef;
    SetText(phrase.GetString());
    m_recalcSize = TRUE;
    if (!RunTextProperties(*this, image))
        return FALSE;  // the new text stays
    // The text dialog worked on this same label, so the flag set by the constructor is set again.
    m_type.dynamicEdges = 1;
    return TRUE;
}
