// Variant records: initialisation, ownership of strings, objects and element
// arrays through copy, clone, clear and destroy; the variant object.
#include <atomic>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "test_objects.h"
#include "variant_test_support.h"

namespace variant_value_tests {

using kotest::StrongCount;
using kotest::StringVariant;
using kotest::Text;

// The record is filled with 0xAB first, so that any byte the initialiser leaves unwritten shows
// up. It also means that initialising may not rely on, or release, what the record held before.
// The type takes the first four bytes and is checked by its field; the loop covers the remaining
// bytes from 4 to 15.
TEST(VariantRecord, InitialisationZeroesAllSixteenBytes)
{
    Ko::Variant variant;
    std::memset(static_cast<void*>(&variant), 0xAB, sizeof variant);
    ASSERT_EQ(Ko_InitVariant(&variant, Ko::VariantTypeInt16), S_OK);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&variant);
    EXPECT_EQ(variant.type, Ko::VariantTypeInt16);
    for (std::size_t i = 4; i < sizeof variant; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(Ko_InitVariantFromBool(&variant, 7), S_OK);
    EXPECT_EQ(variant.value.boolean, 7);  // kept as given
    EXPECT_EQ(Ko_InitVariant(nullptr, 0), E_INVALIDARG);
}

// The count follows the owners: 1 for the creator, 2 with first, 3 with second, and back down the
// same way as each variant is destroyed. The final Ko_FreeString gives up the creator's own
// reference, which the variants never took over.
TEST(VariantRecord, StringsAreSharedAndReferenceHeadersCopied)
{
    KoString* owned = kotest::MakeString("shared");
    Ko::Variant first;
    ASSERT_EQ(Ko_InitVariantFromString(&first, owned), S_OK);
    EXPECT_EQ(first.value.string, owned);
    EXPECT_EQ(owned->refCount, 2);
    Ko::Variant second;
    ASSERT_EQ(Ko_CopyVariant(&second, &first), S_OK);
    EXPECT_EQ(owned->refCount, 3);
    Ko_DestroyVariant(&second);
    EXPECT_EQ(second.type, Ko::VariantTypeEmpty);
    EXPECT_EQ(owned->refCount, 2);
    Ko_DestroyVariant(&first);
    EXPECT_EQ(owned->refCount, 1);
    Ko_FreeString(owned);

    // The header of a reference string lies inside the Name object, so a variant that shared it
    // would dangle once the Name is gone. The variant gets a string of its own instead, with
    // isReference at 0.
    kotest::Name borrowed("borrowed");
    Ko::Variant copied;
    ASSERT_EQ(Ko_InitVariantFromString(&copied, borrowed.string), S_OK);
    ASSERT_NE(copied.value.string, borrowed.string);
    EXPECT_EQ(copied.value.string->isReference, 0u);
    EXPECT_EQ(Text(copied.value.string), "borrowed");
}

TEST(VariantRecord, ObjectsGainAndLoseOneReference)
{
    // Declared before the handle, so it is destroyed after it: the object reports its end through
    // this pointer when the handle lets go.
    std::atomic<int> destroyed{0};
    Ko::Handle<kotest::IThing> thing;
    *thing.ReleaseAndGetAddressOf() = new kotest::Thing(1, &destroyed);
    {
        // The handle holds the first reference; variant, copy and clone bring the count to 4.
        // Their destructors at the end of the block take away those three and nothing more.
        Ko::Variant variant;
        ASSERT_EQ(Ko_InitVariantFromUnknown(&variant, thing.Get()), S_OK);
        EXPECT_EQ(StrongCount(thing.Get()), 2);
        Ko::Variant copy(variant);
        EXPECT_EQ(StrongCount(thing.Get()), 3);
        Ko::Variant clone;
        ASSERT_EQ(Ko_CloneVariant(&clone, &variant), S_OK);  // not cloneable: shared
        EXPECT_EQ(clone.value.unknown, variant.value.unknown);
        EXPECT_EQ(StrongCount(thing.Get()), 4);
    }
    EXPECT_EQ(StrongCount(thing.Get()), 1);
    EXPECT_EQ(destroyed.load(), 0);
}

// Clearing releases the value but leaves the type in place, whereas Ko_DestroyVariant turns the
// record into an Empty one. For a vector the count has to go to 0 along with the array, or later
// code would index a null pointer.
TEST(VariantRecord, ClearKeepsTheType)
{
    Ko::Variant variant = StringVariant("gone");
    ASSERT_EQ(Ko_ClearVariant(&variant), S_OK);
    EXPECT_EQ(variant.type, Ko::VariantTypeString);
    EXPECT_EQ(variant.value.string, nullptr);

    Ko::Variant elements[2] = {StringVariant("a"), StringVariant("b")};
    Ko::Variant vector;
    ASSERT_EQ(Ko_InitVariantFromVector(&vector, elements, 2), S_OK);
    ASSERT_EQ(Ko_ClearVariant(&vector), S_OK);
    EXPECT_EQ(vector.type, Ko::VariantTypeVector);
    EXPECT_EQ(vector.count, 0u);
    EXPECT_EQ(vector.value.elements, nullptr);
}

// The count stays at 2, one for the local pointer and one for whichever variant holds the string,
// since a swap only changes which record that is.
TEST(VariantRecord, SwapExchangesWithoutReferences)
{
    KoString* text = kotest::MakeString("t");
    Ko::Variant first;
    Ko_InitVariantFromString(&first, text);
    Ko::Variant second;
    Ko_InitVariantFromInt32(&second, 9);
    ASSERT_EQ(Ko_SwapVariant(&first, &second), S_OK);
    EXPECT_EQ(first.type, Ko::VariantTypeInt32);
    EXPECT_EQ(second.value.string, text);
    EXPECT_EQ(text->refCount, 2);
    Ko_FreeString(text);
}

TEST(VariantRecord, UnknownTypeCodesAreNotCopied)
{
    Ko::Variant strange;
    strange.type = 99;
    Ko::Variant destination;
    Ko_InitVariantFromInt8(&destination, 3);
    // The refused copy must leave the destination as it was, still an Int8.
    EXPECT_EQ(Ko_CopyVariant(&destination, &strange), E_NOTIMPL);
    EXPECT_EQ(destination.type, Ko::VariantTypeInt8);
    // Set back so that the record is destroyed with a known type instead of 99 at the end of the
    // test.
    strange.type = Ko::VariantTypeEmpty;
}

// Each test starts from a vector of a string, an Int32 and an object. The object's end shows in
// m_destroyed, which tells the tests when the elements themselves are released and not just the
// vector record.
class VectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        *m_thing.ReleaseAndGetAddressOf() = new kotest::Thing(5, &m_destroyed);
        Ko::Variant elements[3] = {StringVariant("one"), Ko::Variant(), Ko::Variant()};
        Ko_InitVariantFromInt32(&elements[1], 2);
        Ko_InitVariantFromUnknown(&elements[2], m_thing.Get());
        // The vector needs references of its own, because the local elements are destroyed when
        // SetUp returns.
        ASSERT_EQ(Ko_InitVariantFromVector(&m_vector, elements, 3), S_OK);
        m_thing = nullptr;  // the vector's element holds the only reference now
    }

    // Has to stay the first member: members are destroyed in reverse order, so the counter
    // outlives the handle and the vector, either of which may release the object that writes to
    // it.
    std::atomic<int> m_destroyed{0};
    Ko::Handle<kotest::IThing> m_thing;
    Ko::Variant m_vector;
};

// The count belongs to the array as a whole, and StrongCount finds it eight bytes before the first
// element, as it does for objects. Copying the vector raises that count from 1 to 2 and touches no
// element, so the object dies only when the second of the two records is destroyed.
TEST_F(VectorTest, CopiesShareTheArrayWhichIsFreedOnce)
{
    EXPECT_EQ(m_vector.count, 3u);
    EXPECT_EQ(StrongCount(m_vector.value.elements), 1);
    Ko::Variant copy;
    ASSERT_EQ(Ko_CopyVariant(&copy, &m_vector), S_OK);
    EXPECT_EQ(copy.value.elements, m_vector.value.elements);
    EXPECT_EQ(copy.count, 3u);
    EXPECT_EQ(StrongCount(m_vector.value.elements), 2);
    Ko_DestroyVariant(&m_vector);
    EXPECT_EQ(m_destroyed.load(), 0);
    EXPECT_EQ(Text(copy.value.elements[0].value.string), "one");
    Ko_DestroyVariant(&copy);
    EXPECT_EQ(m_destroyed.load(), 1);
}

// Cloning goes down into the elements: the string is copied, while the object, which offers no
// cloning, is shared between both arrays. The original's array count therefore stays at 1, and the
// object outlives the original vector.
TEST_F(VectorTest, CloneMakesASeparateArray)
{
    Ko::Variant clone;
    ASSERT_EQ(Ko_CloneVariant(&clone, &m_vector), S_OK);
    ASSERT_NE(clone.value.elements, m_vector.value.elements);
    EXPECT_EQ(StrongCount(m_vector.value.elements), 1);
    EXPECT_EQ(clone.count, 3u);
    EXPECT_NE(clone.value.elements[0].value.string, m_vector.value.elements[0].value.string);
    EXPECT_EQ(Text(clone.value.elements[0].value.string), "one");
    EXPECT_EQ(clone.value.elements[1].value.int32, 2);
    Ko_DestroyVariant(&m_vector);
    EXPECT_EQ(m_destroyed.load(), 0);  // the clone's element still holds the object
    Ko_DestroyVariant(&clone);
    EXPECT_EQ(m_destroyed.load(), 1);
}

// A count without element data gives that many Empty elements, ready to be filled. A count of 0
// gives no array at all, so a valid vector may have a null elements pointer and must be walked by
// its count.
TEST(VariantVector, WithoutElementsAllAreEmpty)
{
    Ko::Variant vector;
    ASSERT_EQ(Ko_InitVariantFromVector(&vector, nullptr, 4), S_OK);
    ASSERT_NE(vector.value.elements, nullptr);
    for (UINT i = 0; i < 4; ++i)
        EXPECT_EQ(vector.value.elements[i].type, Ko::VariantTypeEmpty);
    Ko::Variant none;
    ASSERT_EQ(Ko_InitVariantFromVector(&none, nullptr, 0), S_OK);
    EXPECT_EQ(none.type, Ko::VariantTypeVector);
    EXPECT_EQ(none.value.elements, nullptr);
}

TEST(VariantVector, SizesBeyondThirtyTwoBitsAreRefused)
{
    // 16 bytes per element: these counts overflow a 32-bit byte size, and
    // must be refused rather than given a truncated array.
    for (const UINT count : {0x10000000u, 0x10000001u, 0xFFFFFFFFu}) {
        // In 32 bits, 0x10000000 * 16 wraps to 0 and 0x10000001 * 16 to 16, room for a single
        // element, while 0xFFFFFFFF * 16 becomes 0xFFFFFFF0, which is large but still too small.
        SCOPED_TRACE(count);
        Ko::Variant vector;
        // Resets the recorded error on each pass, so that the code read below comes from this call
        // and not from the previous count.
        Ko_SetError(S_OK, nullptr);
        EXPECT_EQ(Ko_InitVariantFromVector(&vector, nullptr, count), E_OUTOFMEMORY);
        EXPECT_EQ(kotest::RecordedCode(), E_OUTOFMEMORY);
        // The failed call still leaves a consistent empty vector, which the destructor can handle.
        EXPECT_EQ(vector.type, Ko::VariantTypeVector);
        EXPECT_EQ(vector.value.elements, nullptr);
        EXPECT_EQ(vector.count, 0u);
    }
    Ko::Handle<Ko::IVariant> object;
    ASSERT_EQ(Ko_CreateVariant(Ko::VariantTypeVector, object.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(object->ResizeVector(2), S_OK);
    // A refused resize must not disturb the vector, which keeps its two elements.
    EXPECT_EQ(object->ResizeVector(0x10000000u), E_OUTOFMEMORY);
    EXPECT_EQ(object->GetCount(), 2u);
}

// The pointer comparisons show that each clone is a new object, and the content comparisons that
// nothing was lost on the way. Without the first, a clone that merely shared the value would pass.
TEST(VariantClone, StringsBlobsAndSetsAreCopied)
{
    const Ko::Variant text = StringVariant("deep");
    Ko::Variant textClone;
    ASSERT_EQ(Ko_CloneVariant(&textClone, &text), S_OK);
    EXPECT_NE(textClone.value.string, text.value.string);
    EXPECT_EQ(Text(textClone.value.string), "deep");

    Ko::Buffer buffer;
    ASSERT_EQ(Ko_AllocBuffer(nullptr, 3, buffer.ReleaseAndGetAddressOf()), S_OK);
    std::memcpy(buffer.GetData(), "xyz", 3);
    Ko::Variant blob;
    Ko_InitVariantFromBlob(&blob, buffer.Get());
    Ko::Variant blobClone;
    ASSERT_EQ(Ko_CloneVariant(&blobClone, &blob), S_OK);
    ASSERT_NE(blobClone.value.blob, buffer.Get());
    ASSERT_EQ(blobClone.value.blob->GetSize(), 3u);
    EXPECT_EQ(std::memcmp(blobClone.value.blob->GetData(), "xyz", 3), 0);

    Ko::PropertySet set("outer");
    set.AddProperty("A", Ko::VariantTypeInt32).SetValue(Ko::Variant("4"));
    Ko::Variant props;
    Ko_InitVariantFromProps(&props, set.Get());
    Ko::Variant propsClone;
    ASSERT_EQ(Ko_CloneVariant(&propsClone, &props), S_OK);
    ASSERT_NE(propsClone.value.props, set.Get());
    Ko::PropertySet copy(propsClone.value.props);
    int32_t a = 0;
    // Reading 4 from the copy shows that the clone carries the property's value and not just an
    // empty set.
    ASSERT_TRUE(copy.GetValue("A").TryGetInt32(a));
    EXPECT_EQ(a, 4);

    // An Unknown that offers cloning is cloned, not shared.
    Ko::Variant unknown;
    Ko_InitVariantFromUnknown(&unknown, set.Get());
    Ko::Variant unknownClone;
    ASSERT_EQ(Ko_CloneVariant(&unknownClone, &unknown), S_OK);
    EXPECT_NE(unknownClone.value.unknown, unknown.value.unknown);

    // Null is a value to be cloned, not an error: the result is S_OK, with the type kept and the
    // pointer null.
    Ko::Variant nullSet;
    Ko_InitVariantFromProps(&nullSet, nullptr);
    Ko::Variant nullClone;
    ASSERT_EQ(Ko_CloneVariant(&nullClone, &nullSet), S_OK);
    EXPECT_EQ(nullClone.type, Ko::VariantTypeProps);
    EXPECT_EQ(nullClone.value.props, nullptr);
}

// EXPECT is used because ASSERT returns without a value and so compiles only in functions
// returning void. A failed creation is therefore reported here while the caller goes on with the
// handle.
Ko::Handle<Ko::IVariant> NewVariantObject(UINT type)
{
    Ko::Handle<Ko::IVariant> object;
    EXPECT_EQ(Ko_CreateVariant(type, object.ReleaseAndGetAddressOf()), S_OK);
    return object;
}

TEST(VariantObject, TypedSettersConvertIntoTheHeldType)
{
    const auto object = NewVariantObject(Ko::VariantTypeInt32);
    EXPECT_EQ(object->SetString(kotest::Name("12").string), S_OK);
    int32_t value = 0;
    EXPECT_EQ(object->GetInt32(&value), S_OK);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(object->SetString(kotest::Name("x").string), S_OK);
    EXPECT_EQ(object->GetInt32(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(object->SetFloat64(3.75), S_OK);
    EXPECT_EQ(object->GetType(), Ko::VariantTypeInt32);
    EXPECT_EQ(object->GetInt32(&value), S_OK);
    EXPECT_EQ(value, 3);
    // A setter whose value does not convert leaves the type with a zero value.
    EXPECT_EQ(object->SetInt32(41), S_OK);
    EXPECT_EQ(object->SetBlob(nullptr), E_NOTIMPL);
    EXPECT_EQ(object->GetInt32(&value), S_OK);
    EXPECT_EQ(value, 0);

    // An Empty object accepts the call too but does not take on the type of the value.
    const auto empty = NewVariantObject(Ko::VariantTypeEmpty);
    EXPECT_EQ(empty->SetInt32(5), S_OK);
    EXPECT_EQ(empty->GetType(), Ko::VariantTypeEmpty);
}

TEST(VariantObject, GettersConvertOutOfTheHeldType)
{
    const auto object = NewVariantObject(Ko::VariantTypeInt32);
    object->SetInt32(300);
    int8_t narrow = 0;
    // 300 is 0x12C, and its low byte 0x2C is 44. The result 1 is S_FALSE, a success code, so a
    // caller that tests only for failure does not notice the lost bits.
    EXPECT_EQ(object->GetInt8(&narrow), 1);
    EXPECT_EQ(narrow, 44);
    KoString* text = nullptr;
    EXPECT_EQ(object->GetString(&text), S_OK);
    EXPECT_EQ(Text(text), "300");
    Ko_FreeString(text);
    EXPECT_EQ(object->GetString(nullptr), E_INVALIDARG);
    // A marker value that is only compared, never followed: it shows that a failed GetBlob leaves
    // the caller's pointer unwritten.
    Ko::IBuffer* buffer = reinterpret_cast<Ko::IBuffer*>(0x1);
    EXPECT_EQ(object->GetBlob(&buffer), E_NOTIMPL);
    EXPECT_EQ(buffer, reinterpret_cast<Ko::IBuffer*>(0x1));
    HWND window = nullptr;
    Ko_SetError(S_OK, nullptr);
    EXPECT_EQ(object->GetHWND(&window), E_NOTIMPL);
    EXPECT_EQ(kotest::RecordedCode(), E_NOTIMPL);
}

// Unlike SetInt32, SetHWND does change the type of an Empty object. An Int32 object refuses the
// handle and keeps its type, since there is no conversion between the two.
TEST(VariantObject, HandlesOnlyForEmptyAndHandleObjects)
{
    HWND window = reinterpret_cast<HWND>(0x1234);
    const auto empty = NewVariantObject(Ko::VariantTypeEmpty);
    EXPECT_EQ(empty->SetHWND(window), S_OK);
    EXPECT_EQ(empty->GetType(), Ko::VariantTypeHWND);
    HWND back = nullptr;
    EXPECT_EQ(empty->GetHWND(&back), S_OK);
    EXPECT_EQ(back, window);
    const auto number = NewVariantObject(Ko::VariantTypeInt32);
    EXPECT_EQ(number->SetHWND(window), E_NOTIMPL);
    EXPECT_EQ(number->GetType(), Ko::VariantTypeInt32);
}

TEST(VariantObject, VectorOperations)
{
    const auto vector = NewVariantObject(Ko::VariantTypeVector);
    ASSERT_EQ(vector->ResizeVector(3), S_OK);
    EXPECT_EQ(vector->GetCount(), 3u);
    const Ko::Variant text = StringVariant("kept");
    EXPECT_EQ(vector->SetAt(1, &text), S_OK);
    Ko_SetError(S_OK, nullptr);
    // After ResizeVector(3) the valid indexes are 0 to 2, so 3 is the first one to be refused.
    EXPECT_EQ(vector->SetAt(3, &text), E_BOUNDS);
    EXPECT_EQ(kotest::RecordedCode(), E_BOUNDS);
    // Shrinking drops the elements from the new count upwards and keeps those below it: index 1
    // still has its text, and index 2 is now out of bounds.
    ASSERT_EQ(vector->ResizeVector(2), S_OK);
    Ko::Variant element;
    ASSERT_EQ(vector->GetAt(1, &element), S_OK);
    EXPECT_EQ(Text(element.value.string), "kept");
    EXPECT_EQ(element.value.string->refCount, 3);  // `text`, the vector's element and `element`
    EXPECT_EQ(vector->GetAt(2, &element), E_BOUNDS);

    // On an object that is not a vector the calls differ in their answer: ResizeVector and SetAt
    // share one code, GetAt gives E_NOTIMPL, and GetCount gives 0 without any error.
    const auto number = NewVariantObject(Ko::VariantTypeInt32);
    EXPECT_EQ(number->ResizeVector(2), static_cast<HRESULT>(0x800710DDu));
    EXPECT_EQ(number->SetAt(0, &text), static_cast<HRESULT>(0x800710DDu));
    EXPECT_EQ(number->GetAt(0, &element), E_NOTIMPL);
    EXPECT_EQ(number->GetCount(), 0u);
}

// The record is moved in and viewed without a change to the count, which stays at 1 with three
// records having named the string. Whoever calls SetVariant or GetVariant must therefore not
// destroy their own record afterwards. The two memsets see to that here: a destructor that
// released the string would free it while the object still holds it.
TEST(VariantObject, SetVariantTakesOverTheRecord)
{
    const auto object = NewVariantObject(Ko::VariantTypeEmpty);
    Ko::Variant given = StringVariant("moved");
    KoString* string = given.value.string;
    ASSERT_EQ(object->SetVariant(&given), S_OK);
    std::memset(static_cast<void*>(&given), 0, sizeof given);  // the object owns it now
    Ko::Variant view;
    ASSERT_EQ(object->GetVariant(&view), S_OK);
    EXPECT_EQ(view.value.string, string);
    EXPECT_EQ(string->refCount, 1);
    std::memset(static_cast<void*>(&view), 0, sizeof view);  // a borrowed view
    EXPECT_EQ(object->GetType(), Ko::VariantTypeString);
}

TEST(VariantHolder, TypedReaders)
{
    int32_t number = -1;
    EXPECT_TRUE(Ko::Variant("42").TryGetInt32(number));
    EXPECT_EQ(number, 42);
    Ko::PropertySet set;
    Ko::Variant props;
    Ko_InitVariantFromProps(&props, set.Get());
    // The value -1 makes a write visible: a reader that returns false must leave its output alone.
    number = -1;
    EXPECT_FALSE(props.TryGetInt32(number));
    EXPECT_EQ(number, -1);
    // Starts out without a set, so the pointer compared below can only have come from props. It is
    // the same set, not a clone.
    Ko::PropertySet back(nullptr);
    EXPECT_TRUE(props.TryGetPropertySet(back));
    EXPECT_EQ(back.Get(), set.Get());
    bool flag = false;
    // The text true does not count as a bool for this reader, although the text 42 is read as a
    // number above.
    EXPECT_FALSE(Ko::Variant("true").TryGetBool(flag));
    EXPECT_EQ(Ko::Variant("text").GetString(), "text");
    Ko::Variant seven;
    Ko_InitVariantFromUInt16(&seven, 7);
    EXPECT_EQ(seven.GetString(), "7");
    // GetString has no way to report a failure: a value without a text form, such as a property
    // set, gives an empty string.
    EXPECT_EQ(props.GetString(), "");
}

}  // namespace variant_value_tests
