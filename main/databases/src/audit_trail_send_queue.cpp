/*
 * Holds audit packets in the order they were added and mirrors them in a cache file, from which
 * ReadCache can load them after a restart. The file is a 12-byte header followed by packets, each
 * after its 4-byte length. A sender takes a packet with PeekFirst and drops it with RemoveFirst.
 * m_mutex guards the entries and the file work, and m_cacheInStep tells whether the file matches
 * the entries, so that Add may append instead of writing everything again.
 */
#include "databases/audit_trail_send_queue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "databases/audit_trail_packet.h"
#include "platform/data_folders.h"
#include "platform/known_folders.h"
#include "utility/file_header.h"
#include "utility/folders_names.h"
#include "utility_ui/message_box.h"
#include "utility_ui/packet_assembly.h"
#include "utility/translator.h"

CAuditTrailSendQueue theAuditTrailSendQueue;

namespace {

// Lowest byte first on every machine: 0x01020304 is stored as 04 03 02 01.
void Put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

uint32_t Get32(const unsigned char* bytes)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a high byte moved by 24
    // would run into the sign bit.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// A read may return fewer bytes than asked for, so it repeats until length is reached. The end of
// the file before that counts as failure, just like an error.
bool ReadFully(int file, void* into, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t got = read(file, static_cast<char*>(into) + done, length - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

// The computer name in the file name keeps stations that share one program folder apart.
CString CAuditTrailSendQueue::GetCacheFileName()
{
    CString path;
    path.Format("%s/%s_AuditTrailCache.DAT", qm::platform::ProgramFolder(qm::platform::kBinFolderName).c_str(),
                OSPGetComputerName(TRUE).GetString());
    return path;
}

void CAuditTrailSendQueue::SetCachePath(const char* path)
{
    std::lock_guard lock(m_mutex);
    m_path = path ? path : "";
}

// Takes no lock itself: the callers here already hold m_mutex. An empty m_path selects the default
// file.
CString CAuditTrailSendQueue::GetCachePath() const
{
    return m_path.IsEmpty() ? GetCacheFileName() : m_path;
}

// Replaces whatever is in memory. A file that can't be opened counts as an empty queue and gives
// TRUE; only a bad header gives FALSE, with a message box unless quiet is set.
BOOL CAuditTrailSendQueue::ReadCache(BOOL quiet)
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_cacheInStep = false;  // the file may hold damaged bytes after what loaded
    const CString path = GetCachePath();
    const int file = qm::platform::OpenDataFile(path, O_RDONLY | O_CLOEXEC, 0);
    if (file < 0)
        return TRUE;
    unsigned char header[12];
    // The starting value covers a file shorter than 12 bytes, for which the header check below
    // never runs.
    OSPFileHeaderFault fault = OSPFileHeaderFault::IdentifierUnreadable;
    LONG version = 0;
    if (ReadFully(file, header, sizeof(header))) {
        const ULONGLONG identifier = OSPMakeFileIdentifier(Get32(header), Get32(header + 4));
        version = static_cast<LONG>(Get32(header + 8));
        fault = OSPCheckFileHeaderFields(identifier, version, kIdentifierFirst, kIdentifierSecond, kVersion);
    }
    if (fault != OSPFileHeaderFault::None) {
        close(file);
        OSPReportFileHeaderFault(fault, version);
        if (!quiet)
            OSPMessageBoxWarning(OSPTranslate("Unable To Read Audit Trail Cache"), "%s", OSPLastError.GetString());
        return FALSE;
    }
    for (;;) {
        // The normal end of the file and a length cut short both end the loop here, and the
        // packets read so far are kept.
        unsigned char lengthBytes[4];
        if (!ReadFully(file, lengthBytes, 4))
            break;
        // Read as signed, so a damaged FF FF FF FF becomes -1 and fails the minimum test. Both
        // limits are tested before the length is used to allocate memory.
        const int32_t length = static_cast<int32_t>(Get32(lengthBytes));
        // A damaged length ends the reading; what came before stays.
        if (length < static_cast<int32_t>(kAuditTrailPacketMinimumSize) ||
            static_cast<uint32_t>(length) > OCP_MAX_PACKET_LENGTH)
            break;
        std::vector<BYTE> packet(static_cast<size_t>(length));
        if (!ReadFully(file, packet.data(), packet.size()))
            break;
        m_entries.push_back(std::move(packet));
    }
    close(file);
    return TRUE;
}

// The caller holds m_mutex. An empty queue still gives a valid file, made of the header alone.
BOOL CAuditTrailSendQueue::WriteCacheLocked()
{
    const CString path = GetCachePath();
    std::string bytes;
    Put32(bytes, kIdentifierFirst);
    Put32(bytes, kIdentifierSecond);
    Put32(bytes, static_cast<uint32_t>(kVersion));
    for (const auto& entry : m_entries) {
        Put32(bytes, static_cast<uint32_t>(entry.size()));
        bytes.append(reinterpret_cast<const char*>(entry.data()), entry.size());
    }
    const std::string folder = std::string(path.GetString()).substr(0, std::string(path.GetString()).rfind('/'));
    qm::platform::CreateFolderPath(folder);
    // Written beside the cache and renamed over it: a crash mid-write never
    // leaves a cut cache that would lose the packets after the cut.
    std::string temporary = std::string(path.GetString()) + ".XXXXXX";
    // mkstemp replaces the X characters with the name it picked, so the string is the real file
    // name for the rename and unlink below. The file is in the cache's own folder because rename
    // can't cross file systems.
    const int file = mkstemp(temporary.data());
    if (file < 0)
        return FALSE;
    fchmod(file, S_IRUSR | S_IWUSR);
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        if (ok)
            done += static_cast<size_t>(wrote);
    }
    // close stands first in the test so that the file is closed even after a failed write; an
    // error it reports also stops the rename.
    ok = close(file) == 0 && ok;
    if (!ok || rename(temporary.c_str(), path) != 0) {
        unlink(temporary.c_str());
        m_cacheInStep = false;
        return FALSE;
    }
    m_cacheInStep = true;
    return TRUE;
}

// The caller holds m_mutex. The flags do not ask for a missing file to be created, since it would
// lack the header; the open fails and Add writes the whole file instead.
BOOL CAuditTrailSendQueue::AppendCacheLocked(const std::vector<BYTE>& entry)
{
    const int file = qm::platform::OpenDataFile(GetCachePath(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0);
    if (file < 0)
        return FALSE;
    std::string bytes;
    Put32(bytes, static_cast<uint32_t>(entry.size()));
    bytes.append(reinterpret_cast<const char*>(entry.data()), entry.size());
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        if (ok)
            done += static_cast<size_t>(wrote);
    }
    return close(file) == 0 && ok;
}

// TRUE means the packet is held in memory, even if the disk write failed. After ReadCache the
// first Add writes the whole file; once that succeeds, the next one only appends its own packet.
BOOL CAuditTrailSendQueue::Add(const BYTE* data, DWORD length)
{
    if (data == nullptr || length == 0)
        return FALSE;
    std::lock_guard lock(m_mutex);
    m_entries.emplace_back(data, data + length);
    // While the file holds exactly the queue before this entry, the entry is
    // appended; a cut append is dropped at the next read with nothing
    // before it lost. Otherwise the whole file is written again.
    m_cacheInStep = (m_cacheInStep && AppendCacheLocked(m_entries.back())) || WriteCacheLocked();
    return TRUE;
}

void CAuditTrailSendQueue::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    // The file still holds the old packets, and appending to it would bring them back at the next
    // read. The next Add therefore writes a new file.
    m_cacheInStep = false;
}

// Copies the packet and leaves it queued, so a failed send loses nothing. With an empty queue the
// caller's vector is left untouched.
BOOL CAuditTrailSendQueue::PeekFirst(std::vector<BYTE>& packet)
{
    std::lock_guard lock(m_mutex);
    if (m_entries.empty())
        return FALSE;
    packet = m_entries.front();
    return TRUE;
}

BOOL CAuditTrailSendQueue::RemoveFirst()
{
    std::lock_guard lock(m_mutex);
    if (m_entries.empty())
        return FALSE;
    m_entries.pop_front();
    // A packet can't be cut from the front of the file, so each removal writes all the remaining
    // ones again.
    WriteCacheLocked();
    return TRUE;
}

int CAuditTrailSendQueue::GetCount()
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}
