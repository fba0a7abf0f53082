/*
 * Checks from the caller's side how the exported object functions manage lifetime, report refusals
 * and keep internal symbols hidden. An object block carries a strong count, which ends the
 * object's life at zero, and an allocation count, which keeps the block readable after that. Weak
 * references hold only the allocation count, so they can still be asked to resolve once the object
 * is gone. Error checks read the calling thread's record, so they come before any further call
 * that could overwrite it.
 */
#include <dlfcn.h>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "caller_objects.h"

namespace object_exports_test {

using exporttest::ISink;
using exporttest::Sink;

TEST(ObjectExports, BlockLifecycleThroughTheExports)
{
    void* object = Ko_AllocObject(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Sink::StrongCount(object), 1);
    EXPECT_EQ(Sink::AllocationCount(object), 1);
    EXPECT_EQ(Ko_AddRef(object), 2);
    EXPECT_EQ(Ko_Release(object), 1);
    EXPECT_EQ(Ko_Release(object), 0);
    // The strong count is 0, but the block's own allocation reference remains, so the calls below
    // still touch live memory until Ko_FreeObject gives it up.
    EXPECT_EQ(Sink::AllocationCount(object), 1);
    // Clearing the record first proves that the E_POINTER below comes from the refused Ko_AddRef.
    Ko_SetError(0, nullptr);
    EXPECT_EQ(Ko_AddRef(object), 0);  // never revived
    EXPECT_EQ(Ko::Error()->GetCode(), E_POINTER);
    EXPECT_EQ(Ko_FreeObject(object), 0);
    EXPECT_EQ(Ko_AddRef(nullptr), 0);
    EXPECT_EQ(Ko_Release(nullptr), 0);
    EXPECT_EQ(Ko_FreeObject(nullptr), 0);
}

TEST(ObjectExports, WeakReferenceToACallerObject)
{
    std::atomic<int> destroyed{0};
    Sink* sink = Sink::Create(11, &destroyed);
    ASSERT_NE(sink, nullptr);
    Ko::Handle<Ko::IWeakReference> weak;
    ASSERT_EQ(Ko_AddWeakRef(sink, weak.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(Sink::AllocationCount(sink), 2);
    {
        // The inner scope drops this strong reference early; otherwise sink->Release() below would
        // leave the count at 1 and destroyed at 0.
        Ko::Handle<ISink> resolved;
        ASSERT_EQ(weak->Resolve(ISink::IID, reinterpret_cast<void**>(resolved.ReleaseAndGetAddressOf())), S_OK);
        EXPECT_EQ(resolved->Token(), 11);
    }
    sink->Release();
    EXPECT_EQ(destroyed.load(), 1);
    // S_FALSE passes a SUCCEEDED check while out keeps its old value, so callers must compare with
    // S_OK before using the pointer.
    ISink* out = reinterpret_cast<ISink*>(0x1);
    EXPECT_EQ(weak->Resolve(ISink::IID, reinterpret_cast<void**>(&out)), S_FALSE);
    EXPECT_EQ(out, reinterpret_cast<ISink*>(0x1));
}

TEST(ObjectExports, WeakReferenceToALibraryObject)
{
    Ko::Handle<Ko::IBuffer> buffer;
    ASSERT_EQ(Ko_AllocBuffer(nullptr, 4, buffer.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::IWeakReference> weak;
    ASSERT_EQ(buffer->QueryInterface(Ko::IWeakReference::IID, reinterpret_cast<void**>(weak.ReleaseAndGetAddressOf())),
              S_OK);
    void* identity = nullptr;
    ASSERT_EQ(buffer->QueryInterface(Ko::ObjectIdentityId, &identity), S_OK);
    EXPECT_EQ(identity, static_cast<void*>(buffer.Get()));
    // The identity query adds no reference, so identity must not be released.
    EXPECT_EQ(Sink::StrongCount(identity), 1);
    Ko::Handle<Ko::IBuffer> again;
    ASSERT_EQ(weak->Resolve(Ko::IBuffer::IID, reinterpret_cast<void**>(again.ReleaseAndGetAddressOf())), S_OK);
    EXPECT_EQ(again, buffer);
    again = nullptr;
    buffer = nullptr;
    void* out = nullptr;
    EXPECT_EQ(weak->Resolve(Ko::IBuffer::IID, &out), S_FALSE);
}

TEST(ObjectExports, RefusalsAreResultCodesNeverExceptions)
{
    Ko::IWeakReference* weak = nullptr;
    EXPECT_EQ(Ko_AddWeakRef(nullptr, &weak), E_INVALIDARG);
    // A memory stream cannot name its identity: the failure comes back as a code.
    Ko::Handle<IStream> stream;
    ASSERT_EQ(Ko_CreateStreamFromMemory("x", 1, stream.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(Ko_AddWeakRef(stream.Get(), &weak), E_FAIL);
    Ko::Error error;
    // The export returns E_FAIL for a raised system error, while the record keeps the identity
    // query's own code.
    EXPECT_EQ(error->GetCode(), E_NOINTERFACE);
    EXPECT_EQ(error->GetCategory(), Ko::ErrorCategorySystem);
}

// Resolving on other threads while the owner drops the last reference.
TEST(ObjectExports, ResolveRacingTheLastReleaseAcrossThreads)
{
    for (int round = 0; round < 100; ++round) {
        std::atomic<int> destroyed{0};
        Sink* sink = Sink::Create(round, &destroyed);
        Ko::IWeakReference* weak = nullptr;
        ASSERT_EQ(Ko_AddWeakRef(sink, &weak), S_OK);
        std::atomic<bool> go{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&] {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < 50; ++i) {
                    ISink* live = nullptr;
                    // S_OK brings a strong reference, so the sink cannot be destroyed between
                    // Token() and the Release below.
                    if (weak->Resolve(ISink::IID, reinterpret_cast<void**>(&live)) == S_OK) {
                        if (live->Token() != round)
                            wrong.fetch_add(1);
                        live->Release();
                    }
                }
            });
        }
        go.store(true);
        sink->Release();
        for (auto& t : threads)
            t.join();
        // Either this thread or a worker may drop the last reference, so the count is settled only
        // after the joins.
        EXPECT_EQ(destroyed.load(), 1);
        EXPECT_EQ(wrong.load(), 0);
        weak->Release();
    }
}

TEST(ObjectExports, OnlyKoExportsAreVisible)
{
    // RTLD_NOLOAD finds the library only if it is already loaded; the handle still counts as a
    // reference, which dlclose returns.
    void* self = dlopen("libKoLib.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(self, nullptr);
    EXPECT_NE(dlsym(self, "Ko_AddRef"), nullptr);
    EXPECT_NE(dlsym(self, "Ko_GetError"), nullptr);
    // Implementation functions and the platform library stay inside.
    EXPECT_EQ(dlsym(self, "_ZN2Vu8SetErrorEiPPN2Ko6IErrorE"), nullptr);
    EXPECT_EQ(dlsym(self, "_Z12GetLastErrorv"), nullptr);
    dlclose(self);
}

}  // namespace object_exports_test
