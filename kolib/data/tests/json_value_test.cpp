// The operations of a JSON value: typed access, containers, refusals and
// deep copies.
#include <gtest/gtest.h>

#include "json_test_support.h"

namespace json_value_test {

using jsontest::New;
using jsontest::Number;
using jsontest::RecordedCode;
using jsontest::Text;
using jsontest::Write;

// Exercises JSON values through both the raw interface, which returns result codes, and the
// holder, which wraps it. Values are made by the support helpers, changed, and then checked by
// reading them back or by writing them as compact text. Refusals are checked twice where it
// matters: by the returned code and by the error recorded for the thread. That record is shared
// state which outlasts a call, so a test that reads it either provokes the error just before or
// resets the record first.
TEST(JsonValue, NewValuesHoldTheirEmptyContent)
{
    // Both start with something other than the expected content, so a getter that returns S_OK
    // without writing is noticed.
    BOOL flag = TRUE;
    double number = 1;
    EXPECT_EQ(New(Ko::Json::ValueTypeBool)->GetBool(&flag), S_OK);
    EXPECT_EQ(flag, FALSE);
    EXPECT_EQ(New(Ko::Json::ValueTypeNumber)->GetNumber(&number), S_OK);
    EXPECT_EQ(number, 0);
    EXPECT_STREQ(New(Ko::Json::ValueTypeString).GetString().c_str(), "");
    // Indexed by type number: types 1 to 3 count as one item even when new, while 0, 4 and 5 have
    // none.
    const UINT counts[] = {0, 1, 1, 1, 0, 0};
    for (UINT type = 0; type <= 5; ++type) {
        const Ko::Json::Value value = New(static_cast<Ko::Json::ValueType>(type));
        ASSERT_TRUE(!!value);
        EXPECT_EQ(value->GetType(), type);
        EXPECT_EQ(value.GetCount(), counts[type]);
    }
}

TEST(JsonValue, TypesOutsideTheTableAreRefused)
{
    // A made-up address that is compared but never followed. It shows that a failed call leaves
    // the out pointer alone, which a null start could not tell from being set to null.
    Ko::Json::IValue* value = reinterpret_cast<Ko::Json::IValue*>(uintptr_t{0x50});
    // The types run from 0 to 5, so 6 is the first one outside.
    EXPECT_EQ(Ko_CreateJsonValue(6, &value), E_INVALIDARG);
    EXPECT_EQ(RecordedCode(), E_INVALIDARG);
    EXPECT_EQ(value, reinterpret_cast<Ko::Json::IValue*>(uintptr_t{0x50}));
}

// Every operation that does not fit the type records E_NOINTERFACE.
TEST(JsonValue, OperationsOfAnotherTypeAreRefused)
{
    const Ko::Json::Value number = Number(1);
    const Ko::Json::Value array = New(Ko::Json::ValueTypeArray);
    BOOL flag = FALSE;
    Ko::String name("a");
    Ko::Json::Value out;
    KoString* key = nullptr;
    // The calls run in the order listed. The second entry checks two things: a null out pointer is
    // reported as E_INVALIDARG even on the wrong type, and only then is SetNumber tried. If the
    // first check fails, S_OK lands in the list and the loop below reports it.
    const HRESULT results[] = {
        number->GetBool(&flag),
        array->GetNumber(nullptr) == E_INVALIDARG ? array->SetNumber(1) : S_OK,
        number->SetString(name.Get()),
        number->GetAt(0, out.ReleaseAndGetAddressOf()),
        array->GetMemberAt(0, &key, out.ReleaseAndGetAddressOf()),
        array->Find(name.Get(), out.ReleaseAndGetAddressOf()),
        array->Contains(name.Get()),
        number->Resize(2),
        number->SetAt(0, number.Get()),
        array->SetMember(name.Get(), number.Get()),
        number->RemoveAt(0, nullptr),
        array->RemoveMember(name.Get(), nullptr),
        number->Clear(),
        array->SetBool(TRUE),
    };
    for (HRESULT result : results)
        EXPECT_EQ(result, E_NOINTERFACE);
    // Reads the error left when the whole list has run; the individual calls are judged by their
    // returned codes.
    EXPECT_EQ(RecordedCode(), E_NOINTERFACE);
}

TEST(JsonValue, IndexesBeyondTheCountRecordBounds)
{
    Ko::Json::Value array = New(Ko::Json::ValueTypeArray);
    array.Append(Number(1));
    Ko::Json::Value out;
    // With one item, index 0 is the last valid one and 1 the first beyond it.
    EXPECT_EQ(array->GetAt(1, out.ReleaseAndGetAddressOf()), E_BOUNDS);
    EXPECT_EQ(RecordedCode(), E_BOUNDS);
    EXPECT_EQ(array->RemoveAt(1, nullptr), E_BOUNDS);
    Ko::Json::Value object = New(Ko::Json::ValueTypeObject);
    EXPECT_EQ(object->SetAt(0, array.Get()), E_BOUNDS);  // objects do not grow by index
    KoString* key = nullptr;
    EXPECT_EQ(object->GetMemberAt(0, &key, out.ReleaseAndGetAddressOf()), E_BOUNDS);
    // The failed call handed out no name, so there is nothing to release.
    EXPECT_EQ(key, nullptr);
}

TEST(JsonValue, ArraysGrowAndShrink)
{
    Ko::Json::Value array = New(Ko::Json::ValueTypeArray);
    // Setting index 3 of an empty array grows it to four slots, of which 0 to 2 stay without a
    // value.
    ASSERT_EQ(array->SetAt(3, Number(4).Get()), S_OK);
    EXPECT_EQ(array.GetCount(), 4u);
    Ko::Json::Value slot;
    // S_FALSE is a success code, so FAILED() does not catch it; a caller has to check the pointer
    // as well.
    EXPECT_EQ(array->GetAt(0, slot.ReleaseAndGetAddressOf()), S_FALSE);  // a slot without a value
    EXPECT_TRUE(!slot);
    ASSERT_EQ(array->SetAt(0, Text("first").Get()), S_OK);
    Ko::Json::Value removed;
    ASSERT_EQ(array->RemoveAt(0, removed.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_STREQ(removed.GetString().c_str(), "first");
    // The later slots move down by one: after "first" is taken out, two empty slots and the 4
    // remain.
    EXPECT_EQ(array.GetCount(), 3u);
    // Shrinking keeps the front, so the 4 is dropped and the one slot left is empty, which is
    // written as null.
    ASSERT_EQ(array->Resize(1), S_OK);
    EXPECT_EQ(Write(array.Get()), "[null]");
    ASSERT_EQ(array.Clear(), true);
    EXPECT_EQ(array.GetCount(), 0u);
}

TEST(JsonValue, ObjectMembersByName)
{
    Ko::Json::Value object = New(Ko::Json::ValueTypeObject);
    object.SetMember("a", Number(1));
    object.SetMember("b", Number(2));
    object.SetMember("a", Number(3));  // replaces the first "a"
    EXPECT_EQ(Write(object.Get()), "{\"a\":3,\"b\":2}");
    EXPECT_TRUE(object.Contains("b"));
    EXPECT_FALSE(object.Contains("z"));

    // Clears the thread's record, so that the code read afterwards can only come from the call
    // under test.
    Ko_SetError(S_OK, nullptr);
    Ko::Json::Value missing;
    Ko::String z("z");
    EXPECT_EQ(object->Find(z.Get(), missing.ReleaseAndGetAddressOf()), S_FALSE);
    EXPECT_EQ(RecordedCode(), S_FALSE);  // Find records its 1, Contains does not
    Ko_SetError(S_OK, nullptr);
    EXPECT_EQ(object->Contains(z.Get()), S_FALSE);
    EXPECT_EQ(RecordedCode(), S_OK);

    // Removing a name that is not there counts as success, unlike an index beyond the count.
    EXPECT_EQ(object->RemoveMember(z.Get(), nullptr), S_OK);
    EXPECT_TRUE(object.RemoveMember("a"));
    EXPECT_EQ(Write(object.Get()), "{\"b\":2}");
    // On an object, an index replaces the value at that position and keeps its name.
    ASSERT_EQ(object->SetAt(0, Text("t").Get()), S_OK);
    EXPECT_EQ(Write(object.Get()), "{\"b\":\"t\"}");
    // Growing an object adds a member with an empty name and no value.
    ASSERT_EQ(object->Resize(2), S_OK);
    EXPECT_EQ(Write(object.Get()), "{\"b\":\"t\",\"\":null}");
}

TEST(JsonValue, FindComparesUpToTheNul)
{
    Ko::Json::Value object = New(Ko::Json::ValueTypeObject);
    object.SetMember("ab", Number(1));
    // The explicit length keeps the NUL and the bytes after it in the name. The member "ab" is
    // found all the same, as the comparison ends at the NUL.
    Ko::String name("ab\0cd", 5);
    Ko::Json::Value found;
    EXPECT_EQ(object->Find(name.Get(), found.ReleaseAndGetAddressOf()), S_OK);
    // A null name is answered with "not found" and not treated as an error.
    EXPECT_EQ(object->Contains(nullptr), S_FALSE);
}

TEST(JsonValue, SubtreesAreSharedAndCopiesAreDeep)
{
    Ko::Json::Value inner = New(Ko::Json::ValueTypeArray);
    inner.Append(Number(1));
    Ko::Json::Value first = New(Ko::Json::ValueTypeObject);
    Ko::Json::Value second = New(Ko::Json::ValueTypeArray);
    first.SetMember("x", inner);
    second.Append(inner);
    // The copy is taken between the two appends. The later 2 shows up in both containers that
    // share inner, but not in the copy, which has its own array.
    const Ko::Json::Value copy = first.Clone();
    inner.Append(Number(2));
    EXPECT_EQ(Write(first.Get()), "{\"x\":[1,2]}");
    EXPECT_EQ(Write(second.Get()), "[[1,2]]");
    EXPECT_EQ(Write(copy.Get()), "{\"x\":[1]}");
    EXPECT_NE(copy.Find("x").Get(), inner.Get());
}

TEST(JsonValue, CloneableFaceAndIdentity)
{
    Ko::Json::Value text = Text("abc");
    Ko::ICloneable* cloneable = nullptr;
    ASSERT_EQ(text->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(&cloneable)), S_OK);
    Ko::Json::IValue* copy = nullptr;
    ASSERT_EQ(cloneable->Clone(Ko::Json::IValue::IID, reinterpret_cast<void**>(&copy)), S_OK);
    cloneable->Release();
    // The holder takes a reference of its own, so the one that Clone returned has to be given up
    // separately. Without that release the copy would never be freed.
    Ko::Json::Value held(copy);
    copy->Release();
    EXPECT_STREQ(held.GetString().c_str(), "abc");
    EXPECT_NE(held.Get(), text.Get());

    void* identity = nullptr;
    ASSERT_EQ(text->QueryInterface(Ko::ObjectIdentityId, &identity), S_OK);
    EXPECT_EQ(identity, static_cast<void*>(text.Get()));
    Ko::IWeakReference* weak = nullptr;
    ASSERT_EQ(text->QueryInterface(Ko::IWeakReference::IID, reinterpret_cast<void**>(&weak)), S_OK);
    weak->Release();
    EXPECT_EQ(text->QueryInterface(Ko::IBuffer::IID, &identity), E_NOINTERFACE);
    // A null out pointer is refused with a code of its own, even for an interface the value does
    // have.
    EXPECT_EQ(text->QueryInterface(Ko::Json::IValue::IID, nullptr), E_INVALIDARG);
}

TEST(JsonValue, StringsKeepEveryByte)
{
    Ko::Json::Value value = New(Ko::Json::ValueTypeString);
    Ko::String bytes("a\0b", 3);
    // Three bytes with a NUL in the middle: the length must stay 3, not end at 1.
    ASSERT_EQ(value->SetString(bytes.Get()), S_OK);
    EXPECT_EQ(value.GetString().GetLength(), 3u);
    // A null string is accepted and stored as an empty one.
    ASSERT_EQ(value->SetString(nullptr), S_OK);
    EXPECT_EQ(value.GetString().GetLength(), 0u);
}

TEST(JsonValue, HolderIteratesOverItems)
{
    const Ko::Json::Value array = Ko::Json::Value::Parse("[1, 2, 3]");
    double sum = 0;
    for (const Ko::Json::Value& item : array) {
        double number = 0;
        ASSERT_TRUE(item.TryGetNumber(number));
        sum += number;
    }
    EXPECT_EQ(sum, 6);
    // A holder without a value can still be asked: it counts 0 items, records E_POINTER for the
    // thread and hands out another empty holder.
    const Ko::Json::Value empty;
    EXPECT_EQ(empty.GetCount(), 0u);
    EXPECT_EQ(RecordedCode(), E_POINTER);
    EXPECT_TRUE(!empty.GetAt(0));
}

}  // namespace json_value_test
