#include "IoBuffer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "RefCounted.h"

namespace Orvane::Io {
namespace {

TEST(IoBufferTest, GrowsByDoublingWithAFloor) {
    const std::vector<uint8_t> bytes(9000, 'x');
    IoBuffer buffer;
    buffer.Append(bytes.data(), 10);
    EXPECT_EQ(buffer.capacity, 4096u);
    buffer.Append(bytes.data(), 5000);
    EXPECT_EQ(buffer.capacity, 8192u);
    EXPECT_EQ(buffer.size, 5010u);
    buffer.Release();

    IoBuffer hundred;
    hundred.Append(bytes.data(), 100);
    ASSERT_EQ(hundred.capacity, 4096u);
    hundred.Append(bytes.data(), 9000);
    EXPECT_EQ(hundred.capacity, 9100u);
    hundred.Release();

    IoBuffer receive;
    receive.SetSize(100, 65536);
    EXPECT_EQ(receive.capacity, 65536u);
    receive.Release();
}

TEST(IoBufferTest, FromBytesConsumeAndSetSizeKeepContent) {
    IoBuffer buffer = IoBuffer::FromBytes("abcdef", 6);
    EXPECT_EQ(buffer.capacity, 6u);
    buffer.Consume(2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data), buffer.size), "cdef");
    buffer.SetSize(5000);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data), 4), "cdef");
    buffer.SetSize(4);
    buffer.Consume(4);
    EXPECT_EQ(buffer.size, 0u);
    EXPECT_EQ(buffer.capacity, 5000u);
    buffer.Release();
}

TEST(IoBufferTest, MisuseRaises) {
    IoBuffer buffer = IoBuffer::FromBytes("ab", 2);
    try {
        buffer.Consume(3);
        ADD_FAILURE() << "consumed more than held";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "!");
    }
    buffer.Release();

    char outside[4] = {};
    IoBuffer borrowed;
    borrowed.data = reinterpret_cast<uint8_t*>(outside);
    borrowed.capacity = sizeof(outside);
    borrowed.borrowed = true;
    EXPECT_THROW(borrowed.Append("12345", 5), std::logic_error);
    borrowed.Release();  // never frees memory it does not own
}

class Counted : public RefCounted {
public:
    explicit Counted(bool* destroyed) : destroyed_(destroyed) {}

protected:
    ~Counted() override { *destroyed_ = true; }

private:
    bool* destroyed_;
};

TEST(RefCountedTest, LastReleaseDestroys) {
    bool destroyed = false;
    auto* object = new Counted(&destroyed);
    EXPECT_EQ(object->References(), 1);
    object->AddRef();
    object->Release();
    EXPECT_FALSE(destroyed);
    object->Release();
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace Orvane::Io
