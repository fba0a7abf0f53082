// COSPInstanceLock: the per-user lock behind the single-instance guard. A
// file in the user's private runtime folder ($XDG_RUNTIME_DIR, else a
// private folder of the user's own: platform/private_runtime_folder.h), mode 0600, held with an
// exclusive flock: the kernel drops the lock when its holder ends however it
// ends, so a killed instance never blocks the next one. The holder writes its
// process id and the window by which later instances find it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/afx.h"

class COSPInstanceLock {
public:
    COSPInstanceLock() = default;
    COSPInstanceLock(const COSPInstanceLock&) = delete;
    COSPInstanceLock& operator=(const COSPInstanceLock&) = delete;
    ~COSPInstanceLock() { Release(); }

    // The folder the lock files live in (PrivateRuntimeFolder); empty (with
    // errno set) when no folder only the user can reach is available.
    static std::string LockFolder();
    // The lock file of a name: characters other than letters, digits, '.',
    // '_' and '-' become '_', so a name can never leave the folder.
    static std::string LockPath(const char* name);

    // Opens the name's lock file and tries to take it. TRUE when opened;
    // IsHeld() tells whether this process is the first.
    BOOL Open(const char* name);
    BOOL IsOpen() const { return m_fd >= 0; }
    BOOL IsHeld() const { return m_held; }
    // The holder records its window (0 for none) next to its process id.
    BOOL PublishWindow(uintptr_t window);
    // Closes the file, giving up the lock when held.
    void Release();

    // The running holder of the name: its process id and published window.
    // FALSE when the file is missing or nobody holds its lock any more.
    static BOOL FindHolder(const char* name, pid_t* processId, uintptr_t* window);

private:
    BOOL WriteRecord(uintptr_t window);

    int m_fd = -1;
    BOOL m_held = FALSE;
};
