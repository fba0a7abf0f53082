/*
 * Exercises the reference counting beneath the library's COM-style objects: raw blocks first, then
 * complete objects, then weak references. A block carries two counts: the strong count decides
 * when the object dies, the allocation count when its memory goes. The last strong release runs
 * the destructor, while a weak reference holds an allocation and so keeps the counts readable
 * afterwards. Failures are also read from a shared error record that later calls overwrite, so the
 * order of calls and checks matters.
 */
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kocore/object_block.h"
#include "test_objects.h"

namespace object_model_tests {

using kotest::IOther;
using kotest::IThing;
using kotest::Sink;
using kotest::Thing;

// Reads the code of the last recorded error. The fallback 0x7FFFFFFF is a value that no test here
// expects, so a missing error object makes a comparison fail instead of dereferencing null.
HRESULT RecordedCode()
{
    Ko::Error error;
    return error.Get() ? error->GetCode() : 0x7FFFFFFF;
}

TEST(ObjectBlock, ZeroSizeGivesUsableFourByteObjectWithBothCountsOne)
{
    void* object = Ko_AllocObject(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Vu::Block::StrongCount(object), 1);
    EXPECT_EQ(Vu::Block::AllocationCount(object), 1);
    // A request for 0 bytes still gives four writable ones. Filling them before the header is read
    // shows that the write does not reach the counts.
    std::memset(object, 0xAB, 4);
    // The counts sit directly before the object.
    LONG header[2];
    std::memcpy(header, static_cast<char*>(object) - 8, sizeof header);
    EXPECT_EQ(header[0], 1);
    EXPECT_EQ(header[1], 1);
    // A raw block ends in two steps: the release takes the strong count to 0, then Ko_FreeObject
    // takes the allocation count to 0. The object must not be touched after the second.
    EXPECT_EQ(Ko_Release(object), 0);
    EXPECT_EQ(Ko_FreeObject(object), 0);
}

TEST(ObjectBlock, NullObjectsAreIgnoredWithoutRecording)
{
    // A marker goes in first; finding 0x1234 still there at the end shows that none of the three
    // null calls recorded an error.
    Ko_SetError(0x1234, nullptr);
    EXPECT_EQ(Ko_AddRef(nullptr), 0);
    EXPECT_EQ(Ko_Release(nullptr), 0);
    EXPECT_EQ(Ko_FreeObject(nullptr), 0);
    EXPECT_EQ(RecordedCode(), 0x1234);
}

TEST(ObjectBlock, ReleaseToZeroKeepsBlockUntilFreeObject)
{
    void* object = Ko_AllocObject(16);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Ko_AddRef(object), 2);
    EXPECT_EQ(Ko_Release(object), 1);
    EXPECT_EQ(Ko_Release(object), 0);
    EXPECT_EQ(Vu::Block::AllocationCount(object), 1);  // still allocated
    EXPECT_EQ(Ko_FreeObject(object), 0);
}

TEST(ObjectBlock, AddRefRefusesToReviveAReleasedObject)
{
    void* object = Ko_AllocObject(8);
    ASSERT_EQ(Ko_Release(object), 0);
    // Clears the record, so the E_POINTER below can come only from the refused AddRef.
    Ko_SetError(0, nullptr);
    EXPECT_EQ(Ko_AddRef(object), 0);
    EXPECT_EQ(Vu::Block::StrongCount(object), 0);
    EXPECT_EQ(RecordedCode(), E_POINTER);
    // A second release of a dead object changes nothing either.
    EXPECT_EQ(Ko_Release(object), 0);
    // The repeated release must not use up the allocation, or Ko_FreeObject would then work on
    // memory already gone.
    EXPECT_EQ(Vu::Block::AllocationCount(object), 1);
    EXPECT_EQ(Ko_FreeObject(object), 0);
}

// Gives each test a Thing with one strong reference. A test may drop that reference itself, but
// has to give back any other it takes.
class LibraryObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        thing = new Thing(21, &destroyed);
        ASSERT_NE(thing, nullptr);
    }
    void TearDown() override
    {
        // Asks the counter and not the object, whose memory may already be gone once a test has
        // released it.
        if (destroyed.load() == 0)
            thing->Release();
    }
    LONG Strong() const { return Vu::Block::StrongCount(thing); }
    LONG Allocations() const { return Vu::Block::AllocationCount(thing); }

    std::atomic<int> destroyed{0};
    Thing* thing = nullptr;
};

TEST_F(LibraryObject, LivesInAnObjectBlockWhosePrimaryInterfaceIsTheIdentity)
{
    EXPECT_EQ(Strong(), 1);
    EXPECT_EQ(Allocations(), 1);
    void* identity = nullptr;
    // The identity query hands out a bare pointer, so nothing is released here; a Release would
    // destroy the object early.
    ASSERT_EQ(thing->QueryInterface(Ko::ObjectIdentityId, &identity), S_OK);
    EXPECT_EQ(identity, static_cast<void*>(thing));
    EXPECT_EQ(identity, static_cast<void*>(static_cast<IThing*>(thing)));
    EXPECT_EQ(Strong(), 1);  // identity adds no reference
}

TEST_F(LibraryObject, QueryInterfaceAnswersEachInterfaceWithOneMoreReference)
{
    IOther* other = nullptr;
    ASSERT_EQ(thing->QueryInterface(IOther::IID, reinterpret_cast<void**>(&other)), S_OK);
    EXPECT_EQ(other->Twice(), 42);
    EXPECT_EQ(Strong(), 2);
    // Through the second interface, IUnknown still answers the primary one.
    IUnknown* unknown = nullptr;
    ASSERT_EQ(other->QueryInterface(IUnknown::IID, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(static_cast<void*>(unknown), static_cast<void*>(static_cast<IThing*>(thing)));
    EXPECT_EQ(Strong(), 3);
    unknown->Release();
    EXPECT_EQ(other->Release(), 1u);
}

TEST_F(LibraryObject, QueryInterfaceRefusals)
{
    // The marker 0x1 tells an untouched out parameter from one set to null.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(thing->QueryInterface(kotest::IUnanswered::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(RecordedCode(), E_NOINTERFACE);
    EXPECT_EQ(thing->QueryInterface(IThing::IID, nullptr), E_INVALIDARG);
    EXPECT_EQ(RecordedCode(), E_INVALIDARG);
    EXPECT_EQ(Strong(), 1);
}

TEST_F(LibraryObject, WeakReferenceResolvesWhileAlive)
{
    Ko::IWeakReference* weak = nullptr;
    ASSERT_EQ(Ko_AddWeakRef(static_cast<IThing*>(thing), &weak), S_OK);
    // The weak reference adds an allocation, 1 to 2, and no strong reference; the strong count
    // rises to 2 only through Resolve.
    EXPECT_EQ(Allocations(), 2);
    IOther* other = nullptr;
    ASSERT_EQ(weak->Resolve(IOther::IID, reinterpret_cast<void**>(&other)), S_OK);
    EXPECT_EQ(other->Twice(), 42);
    EXPECT_EQ(Strong(), 2);
    other->Release();
    weak->Release();
    EXPECT_EQ(Allocations(), 1);
}

TEST_F(LibraryObject, WeakReferenceOutlivesTheObjectAndHoldsOnlyItsMemory)
{
    Ko::IWeakReference* weak = nullptr;
    ASSERT_EQ(thing->QueryInterface(Ko::IWeakReference::IID, reinterpret_cast<void**>(&weak)), S_OK);
    EXPECT_EQ(Strong(), 1);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(destroyed.load(), 1);  // destructor ran at the last release
    // Reading counts through thing works only because weak still holds the block; after the last
    // line of this test the pointer is dead.
    EXPECT_EQ(Vu::Block::StrongCount(thing), 0);
    EXPECT_EQ(Vu::Block::AllocationCount(thing), 1);  // memory held by the weak reference
    void* out = reinterpret_cast<void*>(0x1);
    // S_FALSE is a success code, so SUCCEEDED() would accept a dead target. Compare with S_OK
    // before using the result.
    EXPECT_EQ(weak->Resolve(IThing::IID, &out), S_FALSE);
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(weak->Release(), 0u);  // frees the block
}

TEST_F(LibraryObject, WeakReferenceAnswersOnlyItselfAndIUnknown)
{
    Ko::IWeakReference* weak = nullptr;
    ASSERT_EQ(Ko_AddWeakRef(static_cast<IThing*>(thing), &weak), S_OK);
    Ko::IWeakReference* same = nullptr;
    ASSERT_EQ(weak->QueryInterface(Ko::IWeakReference::IID, reinterpret_cast<void**>(&same)), S_OK);
    EXPECT_EQ(same, weak);
    EXPECT_EQ(weak->Release(), 1u);  // the query added exactly one reference
    void* out = nullptr;
    EXPECT_EQ(weak->QueryInterface(Ko::ObjectIdentityId, &out), E_NOINTERFACE);
    EXPECT_EQ(weak->QueryInterface(Ko::IWeakReference::IID, nullptr), E_INVALIDARG);
    same->Release();
}

TEST(WeakReference, RefusedArgumentsAndTargetsWithoutIdentity)
{
    Ko::IWeakReference* weak = reinterpret_cast<Ko::IWeakReference*>(0x1);
    EXPECT_EQ(Ko_AddWeakRef(nullptr, &weak), E_INVALIDARG);
    kotest::NoIdentity target;
    EXPECT_EQ(Ko_AddWeakRef(&target, nullptr), E_INVALIDARG);
    // The identity query's failure is raised as a system error.
    EXPECT_EQ(Ko_AddWeakRef(&target, &weak), E_FAIL);
    EXPECT_EQ(weak, reinterpret_cast<Ko::IWeakReference*>(0x1));
    // Return value and record differ: the caller gets E_FAIL, and the cause, E_NOINTERFACE, is
    // found only in the record.
    Ko::Error error;
    EXPECT_EQ(error->GetCode(), E_NOINTERFACE);
    EXPECT_EQ(error->GetCategory(), Ko::ErrorCategorySystem);
}

TEST(CallerObject, BuiltOnAllocObjectWithWeakReference)
{
    std::atomic<int> destroyed{0};
    Sink* sink = Sink::Create(&destroyed);
    ASSERT_NE(sink, nullptr);
    Ko::IWeakReference* weak = nullptr;
    ASSERT_EQ(sink->QueryInterface(Ko::IWeakReference::IID, reinterpret_cast<void**>(&weak)), S_OK);
    IThing* resolved = nullptr;
    ASSERT_EQ(weak->Resolve(IThing::IID, reinterpret_cast<void**>(&resolved)), S_OK);
    EXPECT_EQ(resolved->Value(), 7);
    resolved->Release();
    EXPECT_EQ(sink->Release(), 0u);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(Vu::Block::AllocationCount(sink), 1);
    EXPECT_EQ(weak->Resolve(IThing::IID, reinterpret_cast<void**>(&resolved)), S_FALSE);
    weak->Release();
}

// Resolving on several threads while the last strong reference goes: every
// resolve either gets a live object or S_FALSE, and the object dies once.
TEST(WeakReference, ResolveRacingTheLastRelease)
{
    for (int round = 0; round < 100; ++round) {
        std::atomic<int> destroyed{0};
        auto* thing = new Thing(round, &destroyed);
        Ko::IWeakReference* weak = nullptr;
        ASSERT_EQ(Ko_AddWeakRef(static_cast<IThing*>(thing), &weak), S_OK);
        std::atomic<bool> go{false};
        std::atomic<int> wrongValues{0};
        std::vector<std::thread> resolvers;
        for (int t = 0; t < 3; ++t) {
            // The lambda captures this round's locals by reference, so the threads have to be
            // joined before the round ends.
            resolvers.emplace_back([&] {
                // Waiting for the flag lets the resolves overlap the release below instead of
                // finishing before it.
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < 50; ++i) {
                    IThing* live = nullptr;
                    if (weak->Resolve(IThing::IID, reinterpret_cast<void**>(&live)) == S_OK) {
                        if (live->Value() != round)
                            wrongValues.fetch_add(1);
                        live->Release();
                    }
                }
            });
        }
        go.store(true);
        // A resolver may hold the last reference for a moment, so the object can die on another
        // thread. That is why destroyed is checked after the joins.
        thing->Release();
        for (auto& t : resolvers)
            t.join();
        EXPECT_EQ(destroyed.load(), 1);
        EXPECT_EQ(wrongValues.load(), 0);
        void* out = nullptr;
        EXPECT_EQ(weak->Resolve(IThing::IID, &out), S_FALSE);
        weak->Release();
    }
}

}  // namespace object_model_tests
