#include "utility/replacing_file.h"

#include "platform/crt_file.h"
#include "platform/replace_file.h"

namespace {
constexpr int kBufferSize = 51200;
// The buffered file needs an open handle to accept writes; the bytes
// themselves never reach it (FlushBuffer collects them).
constexpr const char* kSinkPath = "/dev/null";
}  // namespace

COSPReplacingFile::COSPReplacingFile() : COSPBufferedFile(kBufferSize) {}

COSPReplacingFile::~COSPReplacingFile() { Discard(); }

BOOL COSPReplacingFile::OpenReplace(const char* path)
{
    Discard();
    if (!path || !*path)
        return FALSE;
    if (!OpenWrite(kSinkPath, _SH_DENYNO, FALSE))
        return FALSE;
    m_target = path;
    m_path = path;
    return TRUE;
}

BOOL COSPReplacingFile::FlushBuffer()
{
    if (m_bufferIndex < 1)
        return TRUE;
    if (m_handle == -1 || !m_buffer)
        return FALSE;
    m_bytes.append(reinterpret_cast<const char*>(m_buffer), static_cast<size_t>(m_bufferIndex));
    m_bufferIndex = -1;
    m_bytesInBuffer = 0;
    return TRUE;
}

BOOL COSPReplacingFile::Commit()
{
    if (!IsOpenForWriting())
        return FALSE;
    const BOOL flushed = Flush();
    const std::string target = m_target;
    const std::string bytes = m_bytes;
    Discard();
    if (!flushed)
        return FALSE;
    return qm::platform::ReplaceFileContents(target, bytes.data(), bytes.size()) ? TRUE : FALSE;
}

void COSPReplacingFile::Discard()
{
    if (IsOpen()) {
        DiscardBuffer();
        Close();
    }
    m_bytes.clear();
    m_target.clear();
}
