// JSON exports: new values, parsing and writing.
#include "Ko/Json.h"
#include "json_reader.h"
#include "json_value.h"
#include "json_writer.h"
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/strings.h"

KO_API HRESULT Ko_CreateJsonValue(UINT type, Ko::Json::IValue** out)
{
    // The type is unsigned, so this one upper bound admits exactly the values 0 to 5.
    if (!out || type > Ko::Json::ValueTypeObject)
        return Vu::SetError(E_INVALIDARG);
    Vu::Json::Value* value = Vu::Json::Value::Create(static_cast<Ko::Json::ValueType>(type));
    // The reference that comes with the new object passes straight to the caller, which is why
    // there is no AddRef here.
    if (!value)
        return E_OUTOFMEMORY;
    *out = value;
    return S_OK;
}

KO_API HRESULT Ko_ReadJsonValue(KoString* text, Ko::Json::IValue** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        // The handle gives up its own reference when the lambda ends, so the caller's has to be
        // added before that. Text that ends too early yields a null value together with S_OK, not
        // an error.
        Ko::Handle<Vu::Json::Value> value = ko::json::read(Vu::StringView(text));
        *out = value.Get();
        if (*out)
            (*out)->AddRef();
        return S_OK;
    });
}

KO_API HRESULT Ko_WriteJsonValue(Ko::Json::IValue* value, BOOL indent, Ko::IBuffer** out)
{
    if (!value || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const std::string text = ko::json::write(value, indent != FALSE);
        Vu::Buffer* buffer = Vu::Buffer::CreateCopy(text.data(), text.size());
        if (!buffer)
            return E_OUTOFMEMORY;
        *out = buffer;
        return S_OK;
    });
}
