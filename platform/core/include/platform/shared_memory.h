// Named shared memory and named mutexes between processes of one computer,
// with the lifetime and wait results of Windows file mappings and mutexes.
//
// Each object is a file "qm-<kind>-<name>" in the user's private runtime
// folder (private_runtime_folder.h), mapped in place of a POSIX shared-memory
// object, so that no other local user can make, read or write one: a leading
// "Local\" or "Global\" is dropped, letters are folded to lower case (Windows
// object names ignore case), and every byte other than a letter, digit, '.',
// '_' or '-' is written as %XX; very long names are cut and completed by a
// hash. The files are opened through OpenOwnedObjectFile (0600, made
// exclusively, another's refused).
//
// Every process that has an object open holds a shared lock on it. The one
// that finds itself alone when opening resets the object (a block left by
// crashed processes starts again zero-filled, as a new Windows mapping would);
// the last one to close removes the name, so an object lives as long as some
// process has it open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win_types.h"

namespace qm::platform {

// The POSIX object name "/qm-<uid>-<kind>-<escaped name>" of a Windows
// object name: the user's, found by the same name from any session, so that
// an outside program can name it from the user ID alone (the named events
// bridges wait on, docs/command-line.md).
std::string SharedObjectName(const char* kind, const char* name);
// The file of the program's own object of that kind and name in the private
// runtime folder; empty (errno set) when there is no such folder.
std::string PrivateObjectPath(const char* kind, const char* name);
// True while some process has the object of that file attached.
bool SharedObjectInUse(const std::string& objectPath);

// A named block of shared memory mapped read and write.
class SharedMemoryRegion {
public:
    SharedMemoryRegion() = default;
    ~SharedMemoryRegion();
    SharedMemoryRegion(const SharedMemoryRegion&) = delete;
    SharedMemoryRegion& operator=(const SharedMemoryRegion&) = delete;

    // Creates the block, or opens it with its present size when it exists
    // (GetLastError is then ERROR_ALREADY_EXISTS, else ERROR_SUCCESS).
    // A size of 0 is refused with ERROR_INVALID_PARAMETER.
    bool Create(const char* name, size_t size);
    // Opens an existing block; ERROR_FILE_NOT_FOUND when there is none.
    bool Open(const char* name);
    void Close();

    bool IsOpen() const { return m_view != nullptr; }
    void* Data() const { return m_view; }
    size_t Size() const { return m_size; }

private:
    friend class NamedMutex;
    bool Attach(const char* name, size_t size, bool create);
    // initialise (may be null) prepares a block that starts afresh, before
    // any other process can see it.
    bool AttachObject(const std::string& objectPath, size_t size, bool create, void (*initialise)(void*));
    // Gives up the attachment; with keepView the bytes stay mapped (for a
    // mutex that a live thread of this process may still own).
    void Release(bool keepView);

    int m_fd = -1;
    void* m_view = nullptr;
    size_t m_size = 0;
    std::string m_objectPath;
};

// A named mutex with the Windows rules: owned by a thread, taken again by
// its owner without blocking (each take needs one release), and abandoned when
// its owner ends while holding it. The next waiter then receives ownership
// with WAIT_ABANDONED; the protected data may be half-changed.
class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Creates the mutex (not owned) or opens the existing one.
    bool Open(const char* name);
    void Close();
    bool IsOpen() const { return m_state != nullptr; }

    // WAIT_OBJECT_0 or WAIT_ABANDONED when the mutex was acquired (both mean
    // ownership), WAIT_TIMEOUT, or WAIT_FAILED. 0 polls, INFINITE never times out.
    DWORD Wait(DWORD milliseconds);
    // FALSE with ERROR_NOT_OWNER when the calling thread does not own it.
    BOOL Release();

private:
    struct State;
    SharedMemoryRegion m_region;
    State* m_state = nullptr;
};

}  // namespace qm::platform
