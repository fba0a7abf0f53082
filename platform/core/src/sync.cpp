#include "platform/sync.h"

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/owned_object_file.h"
#include "platform/shared_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

struct SyncObject {
    enum class Kind { Event, Thread, NamedEvent };
    explicit SyncObject(Kind k) : kind(k) {}
    ~SyncObject()
    {
        if (semaphore)
            munmap(semaphore, sizeof(sem_t));
    }
    SyncObject(const SyncObject&) = delete;
    SyncObject& operator=(const SyncObject&) = delete;
    Kind kind;
    // Named events only: the state lives in the semaphore, shared with
    // other processes, not in signalled.
    sem_t* semaphore = nullptr;
    bool signalled = false;
    bool manualReset = true;  // threads stay signalled once they end
    // Threads only.
    DWORD exitCode = STILL_ACTIVE;
    pid_t threadId = 0;
    bool started = false;
};

// One lock and one condition for every object: waits are short and few, and
// one lock makes wait-all atomic without ordering rules between objects.
struct Table {
    std::mutex lock;
    std::condition_variable changed;
    std::unordered_map<uintptr_t, std::shared_ptr<SyncObject>> objects;
    uintptr_t nextNumber = 1;
};

Table& GetTable()
{
    // Never destroyed: detached threads may still end after static teardown.
    static Table* table = new Table;
    return *table;
}

std::shared_ptr<SyncObject> FindLocked(Table& table, HANDLE handle)
{
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

HANDLE AddLocked(Table& table, std::shared_ptr<SyncObject> object)
{
    uintptr_t number = table.nextNumber++;
    table.objects.emplace(number, std::move(object));
    return reinterpret_cast<HANDLE>(number);
}

struct ThreadLaunch {
    std::shared_ptr<SyncObject> object;
    LPTHREAD_START_ROUTINE start;
    void* parameter;
};

void* ThreadMain(void* argument)
{
    std::unique_ptr<ThreadLaunch> launch(static_cast<ThreadLaunch*>(argument));
    Table& table = GetTable();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        launch->object->threadId = static_cast<pid_t>(syscall(SYS_gettid));
        launch->object->started = true;
    }
    table.changed.notify_all();
    DWORD code = launch->start(launch->parameter);
    {
        std::lock_guard<std::mutex> guard(table.lock);
        launch->object->exitCode = code;
        launch->object->signalled = true;
    }
    table.changed.notify_all();
    return nullptr;
}

bool IsReady(const SyncObject& object) { return object.signalled; }

void Take(SyncObject& object)
{
    if (object.kind == SyncObject::Kind::Event && !object.manualReset)
        object.signalled = false;
}

// Waits on the condition until ready() holds or the time is up; true when
// ready() held.
template <typename Ready>
bool WaitLocked(Table& table, std::unique_lock<std::mutex>& guard, DWORD milliseconds, Ready ready)
{
    if (milliseconds == INFINITE) {
        table.changed.wait(guard, ready);
        return true;
    }
    return table.changed.wait_until(guard, Clock::now() + std::chrono::milliseconds(milliseconds), ready);
}

int NiceValueFor(int priority)
{
    if (priority <= THREAD_PRIORITY_IDLE)
        return 19;
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
        return -20;
    return std::clamp(-5 * priority, -20, 19);
}

}  // namespace

namespace {

// The semaphore file glibc keeps for a POSIX named semaphore "/<name>",
// where sem_open of a caller finds it.
constexpr const char* kSemaphoreFilePrefix = "/dev/shm/sem.";

sem_t* MapSemaphore(int fd)
{
    void* view = mmap(nullptr, sizeof(sem_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return view == MAP_FAILED ? nullptr : static_cast<sem_t*>(view);
}

// A new named semaphore, made whole in a file of its own first and then
// linked under its name, which fails when the name exists (as sem_open
// does, but with the object's mode whatever the creation mask). Null with
// errno EEXIST when the name is taken.
sem_t* CreateSemaphoreFile(const std::string& path, unsigned value)
{
    std::string scratch = path + ".XXXXXX";
    const int fd = mkostemp(scratch.data(), O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    sem_t* semaphore = nullptr;
    if (fchmod(fd, qm::platform::OwnedObjectMode()) == 0 && ftruncate(fd, sizeof(sem_t)) == 0)
        semaphore = MapSemaphore(fd);
    if (semaphore && sem_init(semaphore, 1, value) == 0 && link(scratch.c_str(), path.c_str()) == 0) {
        unlink(scratch.c_str());
        close(fd);
        return semaphore;
    }
    const int error = errno;
    if (semaphore)
        munmap(semaphore, sizeof(sem_t));
    unlink(scratch.c_str());
    close(fd);
    errno = error;
    return nullptr;
}

// An existing named semaphore, opened through the checks every named object
// gets and mapped as sem_open would; null with the last error set.
sem_t* MapExistingSemaphore(const std::string& path)
{
    const int fd = qm::platform::OpenOwnedObjectFile(path, false);
    if (fd < 0)
        return nullptr;
    struct stat status {};
    sem_t* semaphore = nullptr;
    errno = EINVAL;  // too short to be a semaphore
    if (fstat(fd, &status) == 0 && static_cast<size_t>(status.st_size) >= sizeof(sem_t))
        semaphore = MapSemaphore(fd);
    const int error = errno;
    close(fd);
    if (!semaphore)
        SetLastError(qm::platform::Win32ErrorFromErrno(error));
    return semaphore;
}

HANDLE CreateNamedEvent(BOOL manualReset, BOOL initialState, const char* name)
{
    // A semaphore has no manual-reset form; nothing here needs one.
    if (manualReset) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    // Outside programs wait on these (a bridge's result event): they are
    // the user's, named without the session's tag, where the caller made them.
    const std::string path = kSemaphoreFilePrefix + qm::platform::SharedObjectName("event", name).substr(1);
    DWORD status = ERROR_SUCCESS;
    sem_t* semaphore = nullptr;
    for (int attempt = 0; attempt < 100 && !semaphore; ++attempt) {
        semaphore = CreateSemaphoreFile(path, initialState ? 1u : 0u);
        if (semaphore)
            break;
        if (errno != EEXIST) {
            SetLastError(qm::platform::Win32ErrorFromErrno(errno));
            return nullptr;
        }
        // As with a Windows event, an existing one keeps its state; it is
        // used only when it is the user's own and no one else may touch it.
        semaphore = MapExistingSemaphore(path);
        if (semaphore)
            status = ERROR_ALREADY_EXISTS;
        else if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return nullptr;  // refused; gone since: make it again
    }
    if (!semaphore) {
        SetLastError(ERROR_BUSY);
        return nullptr;
    }
    auto event = std::make_shared<SyncObject>(SyncObject::Kind::NamedEvent);
    event->manualReset = false;
    event->semaphore = semaphore;
    Table& table = GetTable();
    std::lock_guard<std::mutex> guard(table.lock);
    HANDLE handle = AddLocked(table, std::move(event));
    SetLastError(status);
    return handle;
}

std::shared_ptr<SyncObject> FindNamedEvent(HANDLE handle)
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto object = FindLocked(table, handle);
    return object && object->kind == SyncObject::Kind::NamedEvent ? object : nullptr;
}

// An auto-reset event is signalled or not: one post at most, so two sets
// before a wait still wake one waiter once.
void SetNamedEventState(sem_t* semaphore, bool signalled)
{
    if (signalled) {
        int value = 0;
        if (sem_getvalue(semaphore, &value) == 0 && value <= 0)
            sem_post(semaphore);
        return;
    }
    while (sem_trywait(semaphore) == 0) {
    }
}

DWORD WaitNamedEvent(sem_t* semaphore, DWORD milliseconds)
{
    int result;
    if (milliseconds == INFINITE) {
        do
            result = sem_wait(semaphore);
        while (result != 0 && errno == EINTR);
    } else {
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        do
            result = sem_timedwait(semaphore, &deadline);
        while (result != 0 && errno == EINTR);
    }
    if (result == 0)
        return WAIT_OBJECT_0;
    if (errno == ETIMEDOUT)
        return WAIT_TIMEOUT;
    SetLastError(qm::platform::Win32ErrorFromErrno(errno));
    return WAIT_FAILED;
}

}  // namespace

HANDLE CreateEvent(void* /*attributes*/, BOOL manualReset, BOOL initialState, const char* name)
{
    if (name != nullptr && name[0] != '\0')
        return CreateNamedEvent(manualReset, initialState, name);
    auto event = std::make_shared<SyncObject>(SyncObject::Kind::Event);
    event->manualReset = manualReset != FALSE;
    event->signalled = initialState != FALSE;
    Table& table = GetTable();
    std::lock_guard<std::mutex> guard(table.lock);
    return AddLocked(table, std::move(event));
}

static BOOL SetEventState(HANDLE handle, bool signalled)
{
    if (auto named = FindNamedEvent(handle)) {
        SetNamedEventState(named->semaphore, signalled);
        return TRUE;
    }
    Table& table = GetTable();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto object = FindLocked(table, handle);
        if (!object || object->kind != SyncObject::Kind::Event) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        object->signalled = signalled;
    }
    if (signalled)
        table.changed.notify_all();
    return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE CreateThread(void* /*attributes*/, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD /*flags*/, DWORD* threadId)
{
    if (start == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<SyncObject>(SyncObject::Kind::Thread);
    auto* launch = new ThreadLaunch{object, start, parameter};

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, std::max<size_t>(stackSize, PTHREAD_STACK_MIN));

    Table& table = GetTable();
    HANDLE handle;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        handle = AddLocked(table, object);
    }
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, ThreadMain, launch);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        delete launch;
        {
            std::lock_guard<std::mutex> guard(table.lock);
            table.objects.erase(reinterpret_cast<uintptr_t>(handle));
        }
        qm::platform::SetLastErrorFromErrno(error);
        return nullptr;
    }
    // The id (and priority changes) need the thread's kernel id.
    std::unique_lock<std::mutex> guard(table.lock);
    table.changed.wait(guard, [&] { return object->started; });
    if (threadId != nullptr)
        *threadId = static_cast<DWORD>(object->threadId);
    return handle;
}

DWORD GetCurrentThreadId()
{
    return static_cast<DWORD>(syscall(SYS_gettid));
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    Table& table = GetTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto object = FindLocked(table, thread);
    if (!object || object->kind != SyncObject::Kind::Thread || exitCode == nullptr) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->signalled ? object->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    pid_t threadId = 0;
    {
        Table& table = GetTable();
        std::lock_guard<std::mutex> guard(table.lock);
        auto object = FindLocked(table, thread);
        if (!object || object->kind != SyncObject::Kind::Thread) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (object->signalled) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        threadId = object->threadId;
    }
    // On Linux a thread's nice value is its own (setpriority on its id).
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), NiceValueFor(priority)) != 0) {
        qm::platform::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    // The named event is held, so closing its handle meanwhile frees nothing
    // the wait uses.
    if (auto named = FindNamedEvent(handle))
        return WaitNamedEvent(named->semaphore, milliseconds);
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    Table& table = GetTable();
    std::unique_lock<std::mutex> guard(table.lock);
    // The objects are held here, so closing a handle during the wait does not
    // end the wait early or free what it looks at.
    std::vector<std::shared_ptr<SyncObject>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto object = FindLocked(table, handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (object->kind == SyncObject::Kind::NamedEvent) {
            if (count == 1) {
                guard.unlock();
                return WaitNamedEvent(object->semaphore, milliseconds);
            }
            SetLastError(ERROR_NOT_SUPPORTED);
            return WAIT_FAILED;
        }
        if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }

    if (waitAll) {
        auto allReady = [&] {
            return std::all_of(objects.begin(), objects.end(), [](const auto& o) { return IsReady(*o); });
        };
        if (!WaitLocked(table, guard, milliseconds, allReady))
            return WAIT_TIMEOUT;
        for (auto& object : objects)
            Take(*object);
        return WAIT_OBJECT_0;
    }

    DWORD index = 0;
    auto anyReady = [&] {
        for (DWORD i = 0; i < count; ++i) {
            if (IsReady(*objects[i])) {
                index = i;
                return true;
            }
        }
        return false;
    };
    if (!WaitLocked(table, guard, milliseconds, anyReady))
        return WAIT_TIMEOUT;
    Take(*objects[index]);
    return WAIT_OBJECT_0 + index;
}

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<SyncObject> released;  // freed after the lock is left
    Table& table = GetTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    released = std::move(it->second);
    table.objects.erase(it);
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == INFINITE) {
        for (;;)
            pause();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void InitializeCriticalSection(CRITICAL_SECTION* /*section*/) {}
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) { return section->mutex.try_lock() ? TRUE : FALSE; }
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }
void DeleteCriticalSection(CRITICAL_SECTION* /*section*/) {}
