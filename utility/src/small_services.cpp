#include "utility/small_services.h"

#include "utility/paths_status.h"
#include "utility/stream_cipher.h"

void COSPFileChangeWatch::SetFile(const char* path)
{
    m_path = path != nullptr ? path : "";
    Refresh();
}

void COSPFileChangeWatch::Refresh()
{
    m_modifiedTime = OSPGetFileModifiedTime(m_path);
    m_size = OSPGetFileSize(m_path);
    m_attributes = OSPGetFileAttributes(m_path);
}

BOOL COSPFileChangeWatch::HasChanged() const
{
    return OSPGetFileModifiedTime(m_path) != m_modifiedTime || OSPGetFileSize(m_path) != m_size ||
                   static_cast<DWORD>(OSPGetFileAttributes(m_path)) != m_attributes
               ? TRUE
               : FALSE;
}

DWORD OSPRC4(BYTE* buffer, DWORD length, const BYTE* key, DWORD keyLength)
{
    if (buffer == nullptr || key == nullptr || keyLength < 1)
        return 0;
    COSPStreamCipher cipher(COSPStreamCipher::kRc4StateSize);
    if (!cipher.SetKey(key, keyLength))
        return 0;
    cipher.Apply(buffer, length);
    return length;
}
