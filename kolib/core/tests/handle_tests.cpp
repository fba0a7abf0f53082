/*
 * Follows the reference count of one object while Ko::Handle instances are built, copied,
 * assigned, moved and destroyed. The fixture keeps a reference of its own, so the count is 1 when
 * no handle holds the object and each handle that holds it adds one. The handles are locals of the
 * test bodies and are gone before TearDown gives up the last reference.
 */
#include <utility>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "kocore/object_block.h"
#include "test_objects.h"

namespace handle_tests {

using kotest::IThing;
using kotest::Thing;

class InterfaceHandle : public ::testing::Test {
protected:
    // A new Thing starts with a count of 1, which belongs to the fixture.
    void SetUp() override { raw = new Thing(5, nullptr); }
    void TearDown() override { raw->Release(); }
    LONG Strong() const { return Vu::Block::StrongCount(raw); }
    IThing* Raw() const { return raw; }
    Thing* raw = nullptr;
};

TEST_F(InterfaceHandle, ConstructionAndDestructionBalanceReferences)
{
    {
        Ko::Handle<IThing> held(Raw());
        EXPECT_EQ(Strong(), 2);
        Ko::Handle<IThing> copy(held);
        EXPECT_EQ(Strong(), 3);
        EXPECT_TRUE(copy == held);
        EXPECT_TRUE(copy == Raw());
        EXPECT_EQ(copy->Value(), 5);
    }
    EXPECT_EQ(Strong(), 1);
    Ko::Handle<IThing> empty;
    EXPECT_TRUE(!empty);
    EXPECT_TRUE(empty != Raw());
    EXPECT_EQ(empty.Get(), nullptr);
}

TEST_F(InterfaceHandle, SelfAndSamePointerAssignmentKeepTheCount)
{
    Ko::Handle<IThing> a(Raw());
    Ko::Handle<IThing> b(Raw());
    EXPECT_EQ(Strong(), 3);
    // Neither a self-assignment nor an assignment of the pointer already held may change the
    // balance of references.
    a = a;
    EXPECT_EQ(Strong(), 3);
    a = b;
    EXPECT_EQ(Strong(), 3);
    a = Raw();
    EXPECT_EQ(Strong(), 3);
    a = nullptr;
    EXPECT_EQ(Strong(), 2);
    a = b;
    EXPECT_EQ(Strong(), 3);
}

TEST_F(InterfaceHandle, ReleaseAndGetAddressOfReleasesFirst)
{
    Ko::Handle<IThing> h(Raw());
    EXPECT_EQ(Strong(), 2);
    IThing** slot = h.ReleaseAndGetAddressOf();
    EXPECT_EQ(Strong(), 1);
    // The slot is the handle's own pointer, so whatever is written through it belongs to the
    // handle.
    EXPECT_EQ(*slot, nullptr);
    EXPECT_TRUE(!h);  // an operation that fails without writing leaves it empty
    // An operation that succeeds hands its reference to the handle.
    Raw()->AddRef();
    *slot = Raw();
    // One reference is the fixture's; the other is the one added by hand, which the handle
    // releases at the end of the test.
    EXPECT_EQ(Strong(), 2);
}

TEST_F(InterfaceHandle, MovedFromHoldsNothing)
{
    Ko::Handle<IThing> source(Raw());
    Ko::Handle<IThing> target(std::move(source));
    EXPECT_TRUE(!source);
    EXPECT_EQ(Strong(), 2);
    Ko::Handle<IThing> other;
    other = std::move(target);
    EXPECT_TRUE(!target);
    EXPECT_EQ(Strong(), 2);
    { Ko::Handle<IThing> sink(std::move(other)); }
    // The sink took the reference over and released it when its block ended.
    EXPECT_EQ(Strong(), 1);
}

TEST_F(InterfaceHandle, AsUnknownReachesTheCounts)
{
    Ko::Handle<IThing> h(Raw());
    IUnknown* unknown = Ko::AsUnknown(h);
    // The fixture and the handle hold two references, so AddRef returns 3; the Release that
    // follows restores the balance.
    EXPECT_EQ(unknown->AddRef(), 3u);
    EXPECT_EQ(unknown->Release(), 2u);
}

}  // namespace handle_tests
