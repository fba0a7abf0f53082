// The JSON form of a property set: written by the stores' Save, read back
// into a temporary set that their Load merges.
#include <stdexcept>
#include <string_view>
#include <vector>

#include "kocore/error.h"
#include "kocore/strings.h"
#include "property_objects.h"
#include "property_store.h"

namespace Vu {
namespace {

using JsonHandle = Ko::Handle<Ko::Json::IValue>;

// Sets nested in themselves (or absurdly deep) end the save instead of the stack.
constexpr unsigned kMaxNesting = 512;

void Check(HRESULT result)
{
    if (FAILED(result))
        ko::throw_system_error(result);
}

JsonHandle NewJson(Ko::Json::ValueType type)
{
    JsonHandle value;
    Check(Ko_CreateJsonValue(type, value.ReleaseAndGetAddressOf()));
    if (!value)
        throw std::bad_alloc();
    return value;
}

JsonHandle JsonText(std::string_view text)
{
    JsonHandle value = NewJson(Ko::Json::ValueTypeString);
    StringHolder string(NewString(text));
    Check(value->SetString(string.Get()));
    return value;
}

JsonHandle SetForm(Ko::IPropertySet* set, UINT flags, unsigned depth);

// The JSON of a variant; empty for the types that have none.
JsonHandle ValueForm(const Ko::Variant& value, UINT flags, unsigned depth)
{
    switch (value.type) {
    case Ko::VariantTypeEmpty:
        return NewJson(Ko::Json::ValueTypeNull);
    case Ko::VariantTypeBool: {
        JsonHandle json = NewJson(Ko::Json::ValueTypeBool);
        Check(json->SetBool(value.value.boolean != 0));
        return json;
    }
    case Ko::VariantTypeInt8:
    case Ko::VariantTypeUInt8:
    case Ko::VariantTypeInt16:
    case Ko::VariantTypeUInt16:
    case Ko::VariantTypeInt32:
    case Ko::VariantTypeUInt32:
    case Ko::VariantTypeInt64:
    case Ko::VariantTypeUInt64:
    case Ko::VariantTypeFloat32:
    case Ko::VariantTypeFloat64: {
        Ko::Variant number;
        Check(Ko_ConvertVariant(&number, &value, Ko::VariantTypeFloat64));
        JsonHandle json = NewJson(Ko::Json::ValueTypeNumber);
        Check(json->SetNumber(number.value.float64));
        return json;
    }
    case Ko::VariantTypeString:
        return JsonText(StringView(value.value.string));
    case Ko::VariantTypePath: {
        StringHolder text;
        if (value.value.path)
            Check(value.value.path->ToString(text.ReleaseAndGetAddressOf()));
        return JsonText(text.View());
    }
    case Ko::VariantTypeProps:
        if (!value.value.props)
            return NewJson(Ko::Json::ValueTypeNull);
        return SetForm(value.value.props, flags, depth + 1);
    case Ko::VariantTypeVector: {
        JsonHandle array = NewJson(Ko::Json::ValueTypeArray);
        for (UINT i = 0; i < value.count; ++i) {
            JsonHandle element = ValueForm(value.value.elements[i], flags, depth);
            // An element without a JSON form keeps its place as null.
            Check(array->SetAt(i, element.Get() ? element.Get() : NewJson(Ko::Json::ValueTypeNull).Get()));
        }
        return array;
    }
    default:
        return {};  // DateTime, Blob, Unknown and HWND
    }
}

bool MarkedNotSerializable(Ko::IProperty* property)
{
    StringHolder key(NewString(Ko::MetadataIsSerializable));
    Ko::Variant flag;
    return property->GetMetadata(key.Get(), &flag) == S_OK && flag.type == Ko::VariantTypeBool &&
           flag.value.boolean == 0;
}

// The typed member: "Type", "Value", then the metadata in table order.
JsonHandle TypedForm(Ko::IProperty* property, const JsonHandle& value, UINT flags)
{
    JsonHandle object = NewJson(Ko::Json::ValueTypeObject);
    JsonHandle type = NewJson(Ko::Json::ValueTypeNumber);
    Check(type->SetNumber(property->GetType()));
    StringHolder typeKey(NewString("Type"));
    StringHolder valueKey(NewString("Value"));
    Check(object->SetMember(typeKey.Get(), type.Get()));
    Check(object->SetMember(valueKey.Get(), value.Get()));
    for (UINT i = 0;; ++i) {
        StringHolder name;
        Ko::Variant entry;
        if (property->GetMetadataAt(i, name.ReleaseAndGetAddressOf(), &entry) != S_OK)
            break;
        if (name.View() == Ko::MetadataIsSerializable && !(flags & Ko::PropertySaveAll))
            continue;
        JsonHandle form = ValueForm(entry, flags, 0);
        if (form.Get())
            Check(object->SetMember(name.Get(), form.Get()));
    }
    return object;
}

JsonHandle SetForm(Ko::IPropertySet* set, UINT flags, unsigned depth)
{
    if (depth > kMaxNesting)
        throw std::length_error("property sets nested too deeply to save");
    JsonHandle object = NewJson(Ko::Json::ValueTypeObject);
    const UINT count = set->GetCount();
    for (UINT i = 0; i < count; ++i) {
        Ko::Handle<Ko::IProperty> property;
        Check(set->GetAt(i, property.ReleaseAndGetAddressOf()));
        StringHolder name;
        Check(property->GetName(name.ReleaseAndGetAddressOf()));
        if (!name.Get())
            continue;
        if (!(flags & Ko::PropertySaveAll) && MarkedNotSerializable(property.Get()))
            continue;
        Ko::Variant value;
        Check(property->GetValue(&value));  // a default stands in for a missing value
        JsonHandle form = ValueForm(value, flags, depth);
        if (!form)
            continue;
        if (flags & Ko::PropertySaveTyped)
            form = TypedForm(property.Get(), form, flags);
        // Names are unique in a set, so every member is appended in item order.
        Check(object->SetMember(name.Get(), form.Get()));
    }
    return object;
}

}  // namespace

Ko::Handle<Ko::Json::IValue> PropertySetToJson(Ko::IPropertySet* set, UINT flags)
{
    return SetForm(set, flags, 0);
}

}  // namespace Vu

namespace Vu {
namespace {

// A variant of a JSON value read by the plain rules; `depth` bounds nesting.
void ReadVariant(Ko::Json::IValue* json, Ko::Variant& out, unsigned depth);

Ko::Handle<PropertySet> ReadSet(Ko::Json::IValue* object, unsigned depth)
{
    if (depth > kMaxNesting)
        throw std::length_error("JSON object nested too deeply to load");
    Ko::Handle<PropertySet> set;
    *set.ReleaseAndGetAddressOf() = PropertySet::Create(nullptr);
    if (!set)
        throw std::bad_alloc();
    const UINT count = object->GetCount();
    for (UINT i = 0; i < count; ++i) {
        StringHolder name;
        JsonHandle member;
        Check(object->GetMemberAt(i, name.ReleaseAndGetAddressOf(), member.ReleaseAndGetAddressOf()));
        Ko::Variant value;
        ReadVariant(member.Get(), value, depth);
        const Ko::Handle<Property> item = set->AppendNew(name.Get(), value.type);
        if (!item)
            throw std::bad_alloc();
        if (value.type != Ko::VariantTypeEmpty)
            Check(item->SetValue(&value));
    }
    return set;
}

void ReadVariant(Ko::Json::IValue* json, Ko::Variant& out, unsigned depth)
{
    switch (json ? json->GetType() : Ko::Json::ValueTypeNull) {
    case Ko::Json::ValueTypeBool: {
        BOOL flag = FALSE;
        Check(json->GetBool(&flag));
        Check(Ko_InitVariantFromBool(&out, flag));
        break;
    }
    case Ko::Json::ValueTypeNumber: {
        double number = 0;
        Check(json->GetNumber(&number));
        Check(Ko_InitVariantFromFloat64(&out, number));
        break;
    }
    case Ko::Json::ValueTypeString: {
        StringHolder text;
        Check(json->GetString(text.ReleaseAndGetAddressOf()));
        Check(Ko_InitVariantFromString(&out, text.Get()));
        break;
    }
    case Ko::Json::ValueTypeArray: {
        if (depth > kMaxNesting)
            throw std::length_error("JSON array nested too deeply to load");
        const UINT count = json->GetCount();
        std::vector<Ko::Variant> elements(count);
        for (UINT i = 0; i < count; ++i) {
            JsonHandle element;
            Check(json->GetAt(i, element.ReleaseAndGetAddressOf()));
            ReadVariant(element.Get(), elements[i], depth + 1);
        }
        Check(Ko_InitVariantFromVector(&out, elements.data(), count));
        break;
    }
    case Ko::Json::ValueTypeObject: {
        const Ko::Handle<PropertySet> nested = ReadSet(json, depth + 1);
        Check(Ko_InitVariantFromProps(&out, nested.Get()));
        break;
    }
    default:
        break;  // null: Empty
    }
}

}  // namespace

HRESULT MergeJsonIntoSet(Ko::Json::IValue* object, Ko::IPropertySet* set, UINT flags)
{
    if (!object || object->GetType() != Ko::Json::ValueTypeObject)
        return SetError(E_FAIL);
    return Guarded([&] {
        const Ko::Handle<PropertySet> stored = ReadSet(object, 0);
        return set->CopyFrom(stored.Get(), (flags & Ko::PropertyLoadExact) ? Ko::PropertyCopyRemoveMissing : 1u);
    });
}

}  // namespace Vu
