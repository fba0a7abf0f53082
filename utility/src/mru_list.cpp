#include "utility/mru_list.h"

#include <algorithm>
#include <cstring>

#include "platform/crt_file.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

constexpr int kFileBufferSize = 51200;

void SetError(const char* text) { OSPLastError = OSPTranslate(text); }

}  // namespace

BOOL COSPMRUTracker::LoadFromFile(COSPBufferedFile* file)
{
    RemoveAll();
    if (file == nullptr || !file->IsOpen()) {
        SetError("Invalid parameter specified.");
        return FALSE;
    }
    int count = 0;
    if (!file->Read(count)) {
        SetError("Invalid file detected: unable to read the number of entries.");
        return FALSE;
    }
    // Entries are read one by one: a count beyond the data fails at the first
    // missing entry rather than reserving room for it.
    for (int i = 0; i < count; ++i) {
        CString entry;
        if (!file->ReadString(entry)) {
            SetError("Invalid file detected: unable to read all of the MRU entries.");
            return FALSE;
        }
        m_entries.Add(entry);
    }
    return TRUE;
}

BOOL COSPMRUTracker::Load(const char* path)
{
    COSPBufferedFile file(kFileBufferSize);
    if (path == nullptr || !file.OpenRead(path, _SH_DENYNO)) {
        OSPSetLastErrorFormatted("Unable to open the file: %s", path != nullptr ? path : "");
        return FALSE;
    }
    BOOL loaded = LoadFromFile(&file);
    file.Close();
    return loaded;
}

BOOL COSPMRUTracker::SaveToFile(COSPBufferedFile* file)
{
    if (file == nullptr || !file->IsOpen()) {
        SetError("Invalid parameter specified.");
        return FALSE;
    }
    if (!file->Write(GetCount())) {
        SetError("Invalid file detected: unable to write the number of entries.");
        return FALSE;
    }
    for (int i = 0; i < GetCount(); ++i) {
        if (!file->WriteString(GetAt(i))) {
            SetError("Invalid file detected: unable to write all of the MRU entries.");
            return FALSE;
        }
    }
    return TRUE;
}

BOOL COSPMRUTracker::Save(const char* path)
{
    COSPBufferedFile file(kFileBufferSize);
    if (path == nullptr || !file.OpenWrite(path, _SH_DENYNO, TRUE)) {
        OSPSetLastErrorFormatted("Unable to open the file: %s", path != nullptr ? path : "");
        return FALSE;
    }
    BOOL saved = SaveToFile(&file);
    // The entries reach the disk when the buffer is flushed at the close.
    if (!file.Close() && saved) {
        SetError("Invalid file detected: unable to write all of the MRU entries.");
        saved = FALSE;
    }
    return saved;
}

void COSPMRUTracker::RemoveAll() { m_entries.RemoveAll(); }

int COSPMRUTracker::Find(const char* text) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i).Compare(text) == 0)
            return i;
    }
    return -1;
}

void COSPMRUTracker::Trim()
{
    while (GetCount() > std::max(m_maximumEntries, 0))
        m_entries.RemoveAt(GetCount() - 1);
}

int COSPMRUTracker::Add(const char* text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    Remove(text);
    m_entries.InsertAt(0, text);
    Trim();
    return static_cast<int>(std::strlen(text));
}

int COSPMRUTracker::Append(const char* text)
{
    if (text == nullptr || *text == '\0')
        return 0;
    Remove(text);
    m_entries.Add(text);
    Trim();
    return static_cast<int>(std::strlen(text));
}

void COSPMRUTracker::AddList(const char* const* texts, int count)
{
    for (int i = 0; texts != nullptr && i < count; ++i)
        Add(texts[i]);
}

void COSPMRUTracker::Remove(const char* text)
{
    const int index = text != nullptr ? Find(text) : -1;
    if (index >= 0)
        m_entries.RemoveAt(index);
}

BOOL COSPMRUTracker::Contains(const char* text) const
{
    return text != nullptr && *text != '\0' && Find(text) >= 0;
}

int COSPMRUTracker::GetMenuItemCount(int mostItems) const
{
    if (m_firstCommandId == 0 || m_lastCommandId == 0)
        return 0;
    if (GetCount() == 0)
        return 1;
    long long count = std::min<long long>(GetCount(), static_cast<long long>(m_lastCommandId) - m_firstCommandId + 1);
    if (mostItems != 0)
        count = std::min<long long>(count, mostItems);
    return static_cast<int>(std::max<long long>(count, 0));
}
