// Properties, property sets, their metadata and change sinks.
#include <cstdint>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "property_metadata.h"
#include "property_objects.h"
#include "variant_test_support.h"

namespace property_tests {

using kotest::Name;
using kotest::StringVariant;
using kotest::Text;

// Pins down the contract of the metadata map, of single properties and of property sets, partly
// through the holder classes and partly through the raw interfaces, where the exact HRESULT
// matters. The fixture gives each of its tests a new set, and small helpers build variants, sinks
// and event-source handles for them. A write goes through SetValue, is converted to the property's
// type where possible, and then reaches the advised sinks. Several tests also read the recorded
// error code, which outlives the call that set it.
Ko::Variant Int32(int32_t value)
{
    Ko::Variant v;
    Ko_InitVariantFromInt32(&v, value);
    return v;
}

// Keeps the number of notifications and the text of the last value seen. With raises set it throws
// from inside the callback, which lets a test see how the property deals with a failing listener.
class CountingSink final : public Ko::Object<CountingSink, Ko::IPropertyChangedEvent> {
public:
    explicit CountingSink(bool raises = false) : m_raises(raises) {}
    HRESULT OnPropertyChanged(Ko::IProperty* property) override
    {
        // The count goes up before anything can throw, so a call that ends in an exception is
        // still counted.
        ++calls;
        Ko::Variant value;
        property->GetValue(&value);
        lastValue = value.GetString();
        if (m_raises)
            throw std::runtime_error("sink failed");
        return S_OK;
    }
    int calls = 0;
    std::string lastValue;

private:
    bool m_raises;
};

// SetValue through the interface, with its result.
HRESULT SetRaw(const Ko::Property& property, const Ko::Variant& value)
{
    return property->SetValue(&value);
}

// The new object is written straight into the handle's slot instead of being assigned to the
// handle, so the caller gets a handle that already holds it.
Ko::Handle<CountingSink> NewSink(bool raises = false)
{
    Ko::Handle<CountingSink> sink;
    *sink.ReleaseAndGetAddressOf() = new CountingSink(raises);
    return sink;
}

Ko::Handle<Ko::IEventSource> EventsOf(const Ko::Property& property)
{
    Ko::Handle<Ko::IEventSource> events;
    // EXPECT is used because a fatal ASSERT returns without a value and so cannot stand in a
    // function that returns a handle.
    EXPECT_EQ(property->QueryInterface(Ko::IEventSource::IID, reinterpret_cast<void**>(events.ReleaseAndGetAddressOf())),
              S_OK);
    return events;
}

TEST(MetadataMap, HashIsFnv1aOverSignedBytes)
{
    // One round of 32-bit FNV-1a: the offset basis 0x811C9DC5 is XORed with 0x61, then multiplied
    // by 16777619 modulo 2^32.
    EXPECT_EQ(Vu::MetadataMap::Hash("a"), 0xE40C292Cu);
    uint32_t expected = 0x811C9DC5u;
    // As a signed byte 0xC3 is 195 - 256 = -61, and the cast to uint32_t makes it 0xFFFFFFC3. The
    // XOR therefore also flips the upper 24 bits, so hashing unsigned bytes would give another
    // result for names outside ASCII.
    for (const int byte : {0x41, -61, 0x7A}) {  // "A", 0xC3 sign-extended, "z"
        expected ^= static_cast<uint32_t>(byte);
        expected *= 16777619u;
    }
    // The hex escape ends at "z" because that is no hex digit. A letter from a to f in its place
    // would be read as part of the escape.
    EXPECT_EQ(Vu::MetadataMap::Hash("A\xC3z"), expected);
}

// Follows the capacity through 0, 5, 11 and 23. An empty map has no slots, two entries fit into 5,
// the third forces 11, and the five "k" entries push it to 23. The last two steps are each twice
// the old capacity plus one.
TEST(MetadataMap, GrowsToPrimesAndKeepsCapacityOnRemoval)
{
    Vu::MetadataMap map;
    EXPECT_EQ(map.Capacity(), 0u);
    map.Set("one", Int32(1));
    map.Set("two", Int32(2));
    EXPECT_EQ(map.Capacity(), 5u);
    // If a replacement were counted as a new entry, this call would already be the third and the
    // count below would be wrong.
    map.Set("two", Int32(22));  // replacing takes no slot
    EXPECT_EQ(map.Count(), 2u);
    map.Set("three", Int32(3));
    EXPECT_EQ(map.Capacity(), 11u);
    for (int i = 0; i < 5; ++i)
        map.Set("k" + std::to_string(i), Int32(i));
    EXPECT_EQ(map.Count(), 8u);
    EXPECT_EQ(map.Capacity(), 23u);
    // Removing a stored name lowers the count from 8 to 7, while removing an unknown one is
    // silently accepted and changes nothing.
    map.Remove("one");
    map.Remove("absent");
    EXPECT_EQ(map.Capacity(), 23u);
    EXPECT_EQ(map.Count(), 7u);
    ASSERT_NE(map.Find("two"), nullptr);
    // The value is the replacement, 22, which shows that the rebuilds moved the updated entry and
    // not the first one.
    EXPECT_EQ(map.Find("two")->value.int32, 22);
    EXPECT_EQ(map.Find("one"), nullptr);
    // Every entry is found again after the rebuild.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(map.Find("k" + std::to_string(i)), nullptr) << i;
    // The map reports an empty name by throwing. Callers of the SetMetadata interface method get
    // E_INVALIDARG for the same input instead.
    EXPECT_THROW(map.Set("", Int32(0)), std::invalid_argument);
}

// With 300 entries the capacity passes 397, and from there it is simply doubled plus one: 795 is 3
// x 5 x 53, so code that relies on a prime capacity would fail for large maps.
TEST(MetadataMap, LargeTablesGrowPastThePrimeTable)
{
    Vu::MetadataMap map;
    for (int i = 0; i < 300; ++i)
        map.Set("name" + std::to_string(i), Int32(i));
    // 5, 11, 23, 47, 97, 197, 397, then 2 x 397 + 1.
    EXPECT_EQ(map.Capacity(), 795u);
    std::set<std::string> seen;
    std::string_view name;
    const Ko::Variant* value = nullptr;
    // At returns false once the index is past the last entry, which ends the loop. Collecting into
    // a set hides repeats, so a size of 300 means that no entry was left out.
    for (std::size_t i = 0; map.At(i, name, value); ++i)
        seen.emplace(name);
    EXPECT_EQ(seen.size(), 300u);
}

TEST(PropertyMetadata, InterfaceOperations)
{
    Ko::PropertySet set;
    Ko::Property item = set.AddProperty("A", Ko::VariantTypeInt32);
    ASSERT_FALSE(!item);
    const Ko::Variant flag = [] {
        Ko::Variant v;
        Ko_InitVariantFromBool(&v, 0);
        return v;
    }();
    EXPECT_EQ(item->SetMetadata(Name(Ko::MetadataIsSerializable).string, &flag), S_OK);
    // The display name is ordinary metadata under a fixed key, so the holder's setter and the raw
    // GetMetadata below work on the same entry.
    ASSERT_TRUE(item.SetDisplayName("Shown"));
    Ko::Variant value;
    EXPECT_EQ(item->GetMetadata(Name(Ko::MetadataDisplayName).string, &value), S_OK);
    EXPECT_EQ(value.GetString(), "Shown");
    Ko::Variant absent;
    // A name that is not there gives S_FALSE, which passes SUCCEEDED. Callers have to compare with
    // S_OK to know that a value was found.
    EXPECT_EQ(item->GetMetadata(Name("UI-Delta").string, &absent), S_FALSE);
    EXPECT_EQ(item->GetMetadata(nullptr, &absent), E_INVALIDARG);
    EXPECT_EQ(item->SetMetadata(Name("").string, &flag), E_INVALIDARG);
    EXPECT_EQ(item->RemoveMetadata(nullptr), E_INVALIDARG);

    std::set<std::string> names;
    // S_FALSE marks the end of the enumeration. Each name returned before that belongs to the
    // caller and has to be freed.
    for (UINT i = 0;; ++i) {
        KoString* name = nullptr;
        Ko::Variant entry;
        const HRESULT result = item->GetMetadataAt(i, &name, &entry);
        if (result == S_FALSE)
            break;
        ASSERT_EQ(result, S_OK);
        names.insert(Text(name));
        Ko_FreeString(name);
    }
    // Exactly two names are left, so the rejected SetMetadata call stored nothing and the lookup
    // of "UI-Delta" created no entry.
    EXPECT_EQ(names, (std::set<std::string>{"IsSerializable", "UI-DisplayName"}));

    EXPECT_EQ(item->RemoveMetadata(Name("IsSerializable").string), S_OK);
    // Removing the same name again still gives S_OK, so a caller cannot learn from the result
    // whether the entry existed.
    EXPECT_EQ(item->RemoveMetadata(Name("IsSerializable").string), S_OK);
    EXPECT_EQ(item->GetMetadata(Name("IsSerializable").string, &absent), S_FALSE);
}

class PropertyTest : public ::testing::Test {
protected:
    // The set's own name matters as well: the clone test expects "Settings" on the copy.
    Ko::PropertySet m_set{"Settings"};
};

TEST_F(PropertyTest, DefaultIsReportedUntilAValueIsSet)
{
    Ko::Property port = m_set.AddProperty("Port", Ko::VariantTypeInt32);
    port.SetMetadata(Ko::MetadataDefault, Int32(5));
    // A default does not count as a value. HasValue stays false although GetValue already reports
    // 5.
    EXPECT_FALSE(port.HasValue());
    EXPECT_EQ(port.GetValue().value.int32, 5);
    // The text is converted to the declared type on the way in, so "7" is stored as the Int32 7
    // and hides the default from then on.
    EXPECT_EQ(SetRaw(port, StringVariant("7")), S_OK);
    EXPECT_TRUE(port.HasValue());
    const Ko::Variant value = port.GetValue();
    EXPECT_EQ(value.type, Ko::VariantTypeInt32);
    EXPECT_EQ(value.value.int32, 7);
}

// Unlike a value passed to SetValue, a default is not converted. The Int32 2 on a Float64 property
// is passed over and the property reports an empty variant.
TEST_F(PropertyTest, DefaultOfAnotherTypeIsIgnored)
{
    Ko::Property ratio = m_set.AddProperty("Ratio", Ko::VariantTypeFloat64);
    ratio.SetMetadata(Ko::MetadataDefault, Int32(2));
    EXPECT_EQ(ratio.GetValue().type, Ko::VariantTypeEmpty);
}

// Changes a reported vector in place and then asks again. If GetValue handed out the metadata's
// own elements, the second read would show "b" instead of "a".
TEST_F(PropertyTest, VectorDefaultIsReportedAsASeparateCopy)
{
    Ko::Property list = m_set.AddProperty("List", Ko::VariantTypeVector);
    Ko::Variant one = StringVariant("a");
    Ko::Variant vector;
    ASSERT_EQ(Ko_InitVariantFromVector(&vector, &one, 1), S_OK);
    list.SetMetadata(Ko::MetadataDefault, vector);

    Ko::Variant reported = list.GetValue();
    Ko::Handle<Ko::IVariant> editor;
    ASSERT_EQ(Ko_CreateVariant(Ko::VariantTypeVector, editor.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(editor->SetVariant(&reported), S_OK);
    // Wiping the bytes without destroying the variant makes it drop its claim on the elements, so
    // its destructor does not release what was passed to the editor.
    std::memset(static_cast<void*>(&reported), 0, sizeof reported);
    const Ko::Variant changed = StringVariant("b");
    ASSERT_EQ(editor->SetAt(0, &changed), S_OK);

    const Ko::Variant again = list.GetValue();
    ASSERT_EQ(again.count, 1u);
    EXPECT_EQ(Text(again.value.elements[0].value.string), "a");
}

// A notification means that SetValue was called, not that the value differs. Sinks that care about
// real changes have to compare for themselves.
TEST_F(PropertyTest, SetValueNotifiesWhetherOrNotTheValueChanges)
{
    Ko::Property label = m_set.AddProperty("Label", Ko::VariantTypeString);
    const auto sink = NewSink();
    const auto events = EventsOf(label);
    ASSERT_EQ(events->Advise(sink.Get()), S_OK);

    EXPECT_EQ(SetRaw(label, StringVariant("first")), S_OK);
    EXPECT_EQ(sink->calls, 1);
    EXPECT_EQ(sink->lastValue, "first");

    Ko::Variant truth;
    Ko_InitVariantFromBool(&truth, 1);
    // The failed conversion is not reported: the result is S_OK and the sink is called, yet the
    // property keeps "first".
    EXPECT_EQ(label->SetValue(&truth), S_OK);  // Bool has no text form
    EXPECT_EQ(sink->calls, 2);
    EXPECT_EQ(label.GetValue().GetString(), "first");

    EXPECT_EQ(SetRaw(label, StringVariant("first")), S_OK);
    EXPECT_EQ(sink->calls, 3);
    // A null argument is refused without a notification, which the unchanged count of 3 at the end
    // of the test confirms.
    EXPECT_EQ(label->SetValue(nullptr), E_INVALIDARG);

    EXPECT_EQ(events->Unadvise(sink.Get()), S_OK);
    // The first Unadvise took out the only registration, so the second finds none and says so with
    // S_FALSE.
    EXPECT_EQ(events->Unadvise(sink.Get()), S_FALSE);
    SetRaw(label, StringVariant("second"));
    EXPECT_EQ(sink->calls, 3);
}

// An exception from a sink neither reaches the caller of SetValue nor keeps the other sinks from
// being called, and the sink that threw is left out of later notifications. The steady sink has
// two registrations and sees two writes, which makes 4 calls.
TEST_F(PropertyTest, ASinkThatRaisesIsCalledOnce)
{
    Ko::Property level = m_set.AddProperty("Level", Ko::VariantTypeUInt8);
    const auto failing = NewSink(true);
    const auto steady = NewSink();
    const auto events = EventsOf(level);
    events->Advise(failing.Get());
    events->Advise(steady.Get());
    events->Advise(steady.Get());  // twice: called twice
    SetRaw(level, Int32(1));
    SetRaw(level, Int32(2));
    EXPECT_EQ(failing->calls, 1);
    EXPECT_EQ(steady->calls, 4);
}

// One thread keeps adding and removing a sink while the other sets values. The permanently advised
// sink must miss nothing and get nothing twice, so its count is exactly 2000.
TEST_F(PropertyTest, SinksChangeWhileAnotherThreadFires)
{
    Ko::Property level = m_set.AddProperty("Level", Ko::VariantTypeInt32);
    const auto steady = NewSink();
    const auto coming = NewSink();
    const auto events = EventsOf(level);
    events->Advise(steady.Get());
    constexpr int kRounds = 2000;
    std::thread changer([&] {
        for (int i = 0; i < kRounds; ++i) {
            events->Advise(coming.Get());
            events->Unadvise(coming.Get());
        }
    });
    for (int i = 0; i < kRounds; ++i)
        SetRaw(level, Int32(i));
    // The join has to come before the checks and before the locals go away, because the lambda
    // holds them by reference and the counters are plain integers.
    changer.join();
    EXPECT_EQ(steady->calls, kRounds);
    // This count depends on timing, so only an upper bound can be checked. The sink has at most
    // one registration at a time and thus gets at most one call for each write.
    EXPECT_LE(coming->calls, kRounds);
    EXPECT_EQ(events->Unadvise(coming.Get()), S_FALSE);
}

TEST_F(PropertyTest, AdviseWantsAChangeSink)
{
    Ko::Property level = m_set.AddProperty("Level", Ko::VariantTypeUInt8);
    const auto events = EventsOf(level);
    EXPECT_EQ(events->Advise(nullptr), E_INVALIDARG);
    // A set is a valid COM object but does not offer the change-sink interface, so Advise turns it
    // down and also records the code.
    EXPECT_EQ(events->Advise(m_set.Get()), E_NOINTERFACE);
    EXPECT_EQ(kotest::RecordedCode(), E_NOINTERFACE);
}

TEST_F(PropertyTest, SetItemsByName)
{
    Ko::Property first = m_set.AddProperty("A", Ko::VariantTypeInt32);
    // The name alone decides. Even with another type the second "A" is refused, and the holder
    // comes back empty.
    EXPECT_TRUE(!m_set.AddProperty("A", Ko::VariantTypeString));
    // The address is only a marker and is not dereferenced. It shows that AddNew leaves the out
    // pointer alone when it answers S_FALSE, so callers must not use the pointer then.
    Ko::IProperty* untouched = reinterpret_cast<Ko::IProperty*>(0x10);
    EXPECT_EQ(m_set->AddNew(Name("A").string, Ko::VariantTypeString, &untouched), S_FALSE);
    EXPECT_EQ(untouched, reinterpret_cast<Ko::IProperty*>(0x10));

    Ko::PropertySet other;
    Ko::Property second = other.AddProperty("A", Ko::VariantTypeString);
    // A foreign property whose name is taken is refused too, and the item already in the set
    // stays.
    EXPECT_EQ(m_set->Add(second.Get()), S_FALSE);
    EXPECT_EQ(m_set.GetCount(), 1u);
    EXPECT_EQ(m_set.GetAt(0).Get(), first.Get());

    Ko::Property b = other.AddProperty("B", Ko::VariantTypeString);
    EXPECT_EQ(m_set->Add(b.Get()), S_OK);  // the same object now sits in both sets
    EXPECT_EQ(m_set.GetProperty("B").Get(), b.Get());
    Ko::IProperty* found = nullptr;
    EXPECT_EQ(m_set->Find(Name("a").string, &found), S_FALSE);  // names are case-sensitive
    EXPECT_EQ(m_set->Remove(Name("absent").string), S_OK);
    EXPECT_EQ(m_set->Remove(Name("A").string), S_OK);
    EXPECT_EQ(m_set.GetCount(), 1u);
    // Removal closes the gap, so "B" moves from index 1 to index 0 and index 1 is out of bounds in
    // the next check.
    EXPECT_EQ(m_set.GetAt(0).Get(), b.Get());
    EXPECT_EQ(m_set->GetAt(1, &found), E_BOUNDS);
    EXPECT_EQ(kotest::RecordedCode(), E_BOUNDS);
    EXPECT_EQ(m_set->Clear(), S_OK);
    EXPECT_EQ(m_set.GetCount(), 0u);
    EXPECT_EQ(m_set.GetValue("B").type, Ko::VariantTypeEmpty);
}

TEST_F(PropertyTest, AddRefusesObjectsOfOtherKinds)
{
    Ko::Handle<Ko::IVariant> notAProperty;
    ASSERT_EQ(Ko_CreateVariant(Ko::VariantTypeInt32, notAProperty.ReleaseAndGetAddressOf()), S_OK);
    // The cast passes an object of the wrong interface. Add has to ask the object through
    // QueryInterface, since the static type of the pointer proves nothing here.
    EXPECT_EQ(m_set->Add(reinterpret_cast<Ko::IProperty*>(notAProperty.Get())), E_NOINTERFACE);
    EXPECT_EQ(m_set.GetCount(), 0u);
}

// "B" exists on both sides and takes the value 20, while "A" is missing from the source and is
// removed because of the flag. The last check shows that the values are copied and that the
// property objects are not shared.
TEST_F(PropertyTest, CopyFromWithRemovalKeepsOnlyTheSourceItems)
{
    m_set.AddProperty("A", Ko::VariantTypeInt32).SetValue(Int32(1));
    m_set.AddProperty("B", Ko::VariantTypeInt32).SetValue(Int32(2));
    Ko::PropertySet source;
    source.AddProperty("B", Ko::VariantTypeInt32).SetValue(Int32(20));
    EXPECT_EQ(m_set->CopyFrom(source.Get(), Ko::PropertyCopyRemoveMissing), S_OK);
    ASSERT_EQ(m_set.GetCount(), 1u);
    EXPECT_EQ(m_set.GetAt(0).GetName(), "B");
    EXPECT_EQ(m_set.GetValue("B").value.int32, 20);
    EXPECT_NE(m_set.GetProperty("B").Get(), source.GetProperty("B").Get());
}

// Creates target items of the source's types and writes the reported values into them. "Port" has
// only a default of 104 in the source, and that is what GetValue reports and what gets copied.
// Metadata stays behind, so the copy has no default entry.
TEST_F(PropertyTest, CopyFromIntoAnEmptySetCreatesTheItems)
{
    Ko::PropertySet source;
    source.AddProperty("Host", Ko::VariantTypeString).SetValue(Ko::Variant("pacs"));
    Ko::Property port = source.AddProperty("Port", Ko::VariantTypeUInt16);
    port.SetMetadata(Ko::MetadataDefault, [] {
        Ko::Variant v;
        Ko_InitVariantFromUInt16(&v, 104);
        return v;
    }());
    EXPECT_EQ(m_set->CopyFrom(source.Get(), 0), S_OK);
    ASSERT_EQ(m_set.GetCount(), 2u);
    EXPECT_EQ(m_set.GetValue("Host").GetString(), "pacs");
    Ko::Property copiedPort = m_set.GetProperty("Port");
    EXPECT_EQ(copiedPort.GetType(), Ko::VariantTypeUInt16);
    EXPECT_TRUE(copiedPort.HasValue());  // the source's default became a value
    EXPECT_EQ(copiedPort.GetValue().value.uint16, 104);
    Ko::Variant noDefault;
    EXPECT_EQ(copiedPort->GetMetadata(Name(Ko::MetadataDefault).string, &noDefault), S_FALSE);

    Ko::Handle<Ko::IVariant> notASet;
    ASSERT_EQ(Ko_CreateVariant(Ko::VariantTypeInt32, notASet.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(m_set->CopyFrom(reinterpret_cast<Ko::IPropertySet*>(notASet.Get()), 0), E_NOINTERFACE);
}

TEST_F(PropertyTest, CopyFromCopiesIntoNestedSets)
{
    Ko::PropertySet innerTarget("inner");
    innerTarget.AddProperty("X", Ko::VariantTypeInt32).SetValue(Int32(1));
    innerTarget.AddProperty("Keep", Ko::VariantTypeInt32).SetValue(Int32(9));
    Ko::Variant targetValue;
    // The variant refers to this very set, which is why the test can later compare pointers and
    // read the results through innerTarget.
    Ko_InitVariantFromProps(&targetValue, innerTarget.Get());
    m_set.AddProperty("Inner", Ko::VariantTypeProps).SetValue(targetValue);

    Ko::PropertySet innerSource("inner");
    innerSource.AddProperty("X", Ko::VariantTypeInt32).SetValue(Int32(2));
    Ko::PropertySet source;
    Ko::Variant sourceValue;
    Ko_InitVariantFromProps(&sourceValue, innerSource.Get());
    source.AddProperty("Inner", Ko::VariantTypeProps).SetValue(sourceValue);

    ASSERT_EQ(m_set->CopyFrom(source.Get(), 0), S_OK);
    // The nested set is copied into, not replaced.
    EXPECT_EQ(m_set.GetValue("Inner").value.props, innerTarget.Get());
    EXPECT_EQ(innerTarget.GetValue("X").value.int32, 2);
    // "Keep" is missing from the nested source but survives, because the flags are 0 and nothing
    // is removed.
    EXPECT_EQ(innerTarget.GetValue("Keep").value.int32, 9);
}

// A clone carries over names, metadata and values and makes new objects for nested sets as well.
// Unlike CopyFrom it keeps the metadata, and like CopyFrom it turns a reported default into a real
// value.
TEST_F(PropertyTest, CloneIsDeepAndLeavesTheSinksBehind)
{
    m_set.SetDisplayName("Everything");
    Ko::Property port = m_set.AddProperty("Port", Ko::VariantTypeInt32);
    port.SetMetadata(Ko::MetadataDefault, Int32(104));
    port.SetDisplayName("Port number");
    const auto sink = NewSink();
    EventsOf(port)->Advise(sink.Get());
    Ko::PropertySet inner("inner");
    inner.AddProperty("Depth", Ko::VariantTypeInt32).SetValue(Int32(3));
    Ko::Variant nested;
    Ko_InitVariantFromProps(&nested, inner.Get());
    m_set.AddProperty("Inner", Ko::VariantTypeProps).SetValue(nested);
    sink->calls = 0;

    Ko::PropertySet copy = m_set.Clone();
    ASSERT_FALSE(!copy);
    KoString* name = nullptr;
    copy->GetName(&name);
    EXPECT_EQ(Text(name), "Settings");
    Ko_FreeString(name);
    Ko::Property copiedPort = copy.GetProperty("Port");
    ASSERT_FALSE(!copiedPort);
    EXPECT_NE(copiedPort.Get(), port.Get());
    // The original port only had its default of 104, yet the clone counts it as a value.
    EXPECT_TRUE(copiedPort.HasValue());
    EXPECT_EQ(copiedPort.GetValue().value.int32, 104);
    Ko::Variant shown;
    copiedPort->GetMetadata(Name(Ko::MetadataDisplayName).string, &shown);
    EXPECT_EQ(shown.GetString(), "Port number");
    Ko::Variant setShown;  // out places are overwritten, never released
    copy->GetMetadata(Name(Ko::MetadataDisplayName).string, &setShown);
    EXPECT_EQ(setShown.GetString(), "Everything");
    // Writing to the clone must not reach the sink that was advised on the original.
    copiedPort.SetValue(Int32(11));
    EXPECT_EQ(sink->calls, 0);

    // The temporary variant is gone after this statement. The pointer stays usable because the
    // property inside the clone still holds the nested set.
    Ko::IPropertySet* copiedInner = copy.GetValue("Inner").value.props;
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_NE(copiedInner, inner.Get());
    // The original's nested value becomes 4 after the clone was made. A shared inner set would
    // show 4 in the clone too, where 3 is expected.
    inner.GetProperty("Depth").SetValue(Int32(4));
    EXPECT_EQ(Ko::PropertySet(copiedInner).GetValue("Depth").value.int32, 3);

    Ko::Handle<Ko::ICloneable> cloneable;
    ASSERT_EQ(port->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(cloneable.ReleaseAndGetAddressOf())),
              S_OK);
    Ko::Handle<Ko::IProperty> viaCloneable;
    ASSERT_EQ(cloneable->Clone(Ko::IProperty::IID, reinterpret_cast<void**>(viaCloneable.ReleaseAndGetAddressOf())),
              S_OK);
    EXPECT_NE(viaCloneable.Get(), port.Get());
}

TEST_F(PropertyTest, InterfacesAnswered)
{
    Ko::Property item = m_set.AddProperty("A", Ko::VariantTypeInt32);
    void* out = nullptr;
    for (const GUID& iid : {Ko::IProperty::IID, Ko::IPropertyMetadata::IID, IUnknown::IID, Ko::ICloneable::IID,
                            Ko::IEventSource::IID, Ko::IWeakReference::IID}) {
        ASSERT_EQ(item->QueryInterface(iid, &out), S_OK);
        // A successful QueryInterface returns a counted reference, so each one is released before
        // the next overwrites the pointer.
        static_cast<IUnknown*>(out)->Release();
    }
    EXPECT_EQ(item->QueryInterface(Ko::IPropertySet::IID, &out), E_NOINTERFACE);
    for (const GUID& iid : {Ko::IPropertySet::IID, Ko::IPropertyMetadata::IID, Ko::ICloneable::IID}) {
        ASSERT_EQ(m_set->QueryInterface(iid, &out), S_OK);
        static_cast<IUnknown*>(out)->Release();
    }
    // Change notification belongs to the single property. A set has no event source of its own.
    EXPECT_EQ(m_set->QueryInterface(Ko::IEventSource::IID, &out), E_NOINTERFACE);
}

TEST_F(PropertyTest, SortByDisplayOrderIncludingNestedSets)
{
    const auto order = [](UINT value) {
        Ko::Variant v;
        Ko_InitVariantFromUInt32(&v, value);
        return v;
    };
    m_set.AddProperty("none", Ko::VariantTypeInt32);
    m_set.AddProperty("second", Ko::VariantTypeInt32).SetMetadata(Ko::MetadataDisplayOrder, order(2));
    // An Int32 order is ignored. If it were accepted, its 0 would tie with "inner" for first place
    // instead of leaving the item at the end.
    m_set.AddProperty("wrongType", Ko::VariantTypeInt32).SetMetadata(Ko::MetadataDisplayOrder, Int32(0));
    m_set.AddProperty("first", Ko::VariantTypeInt32).SetMetadata(Ko::MetadataDisplayOrder, order(1));
    Ko::PropertySet inner;
    inner.AddProperty("z", Ko::VariantTypeInt32).SetMetadata(Ko::MetadataDisplayOrder, order(9));
    inner.AddProperty("y", Ko::VariantTypeInt32).SetMetadata(Ko::MetadataDisplayOrder, order(3));
    Ko::Variant nested;
    Ko_InitVariantFromProps(&nested, inner.Get());
    Ko::Property holder = m_set.AddProperty("inner", Ko::VariantTypeProps);
    holder.SetMetadata(Ko::MetadataDisplayOrder, order(0));
    holder.SetValue(nested);

    // Sorting is called on the implementing class, hence the cast down from the interface pointer.
    static_cast<Vu::PropertySet*>(m_set.Get())->SortByDisplayOrder();
    EXPECT_EQ(m_set.GetAt(0).GetName(), "inner");
    EXPECT_EQ(m_set.GetAt(1).GetName(), "first");
    EXPECT_EQ(m_set.GetAt(2).GetName(), "second");
    // The two items without a usable order come last, and the test leaves their order among
    // themselves open by comparing them as a set.
    const std::set<std::string> unordered{m_set.GetAt(3).GetName(), m_set.GetAt(4).GetName()};
    EXPECT_EQ(unordered, (std::set<std::string>{"none", "wrongType"}));
    EXPECT_EQ(inner.GetAt(0).GetName(), "y");
}

TEST(PropertySetExport, NameIsSharedOrCopied)
{
    KoString* owned = kotest::MakeString("owned");
    Ko::Handle<Ko::IPropertySet> set;
    ASSERT_EQ(Ko_CreatePropertySet(owned, set.ReleaseAndGetAddressOf()), S_OK);
    // One reference belongs to the test and one to the new set. The name is shared, not copied,
    // and GetName below returns the same pointer with another reference to free.
    EXPECT_EQ(owned->refCount, 2);
    KoString* name = nullptr;
    set->GetName(&name);
    EXPECT_EQ(name, owned);
    Ko_FreeString(name);
    Ko_FreeString(owned);

    // The string inside Name is not shared with the set. The set makes its own copy of the text,
    // so GetName returns a different pointer.
    Name borrowed("borrowed");
    ASSERT_EQ(Ko_CreatePropertySet(borrowed.string, set.ReleaseAndGetAddressOf()), S_OK);
    set->GetName(&name);
    EXPECT_NE(name, borrowed.string);
    EXPECT_EQ(Text(name), "borrowed");
    Ko_FreeString(name);
    EXPECT_EQ(Ko_CreatePropertySet(nullptr, nullptr), E_INVALIDARG);
}

TEST(PropertyHolders, EmptyHoldersRecordPointerErrors)
{
    Ko::PropertySet empty(nullptr);
    // The recorded code is cleared before each call. Otherwise the E_POINTER left by the previous
    // one would satisfy the next check.
    Ko_SetError(S_OK, nullptr);
    EXPECT_TRUE(!empty.GetProperty("A"));
    EXPECT_EQ(kotest::RecordedCode(), E_POINTER);
    Ko_SetError(S_OK, nullptr);
    EXPECT_EQ(empty.GetValue("A").type, Ko::VariantTypeEmpty);
    EXPECT_EQ(kotest::RecordedCode(), E_POINTER);
    Ko::Property none;
    Ko_SetError(S_OK, nullptr);
    EXPECT_FALSE(none.SetDisplayName("x"));
    EXPECT_EQ(kotest::RecordedCode(), E_POINTER);
}

}  // namespace property_tests
