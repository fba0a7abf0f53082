// A test extension whose objects describe themselves (Ko::IObjectInfo) and
// hold properties, so that Ko_CreateObject configures them from their class
// configuration file. It uses libKoLib.so for the property set and for the
// module object its factory reports.
#include <dlfcn.h>

#include <cstring>
#include <new>

#include "Ko/Ko.h"
#include "extension_object.h"

namespace {

char g_className[] = "Test Config/Object";
KoString g_name = {g_className, sizeof g_className - 1, 1, 0};
const GUID g_classId = {0x6A1F2C3D, 0x4B5E, 0x4F60, {0x91, 0x82, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10}};

class Factory final : public kotest::CountedObject<Ko::IFactory> {
public:
    // This module, whatever name its file has been given.
    HRESULT GetModule(Ko::System::IModule** out) override
    {
        Dl_info info{};
        // An address of this file: an exported name could resolve to the library's own.
        if (!dladdr(static_cast<void*>(&g_name), &info) || !info.dli_fname)
            return E_FAIL;
        void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            return E_FAIL;
        const HRESULT result = Ko_GetModuleFromHandle(handle, out);
        dlclose(handle);
        return result;
    }
    HRESULT EnumClasses(UINT index, GUID* classId, KoString** name) override;
    HRESULT CreateObject(KoString* name, IUnknown** out) override;
};

// The object: its information here, its properties in a library set, to
// which QueryInterface for the set's interfaces is forwarded.
class Configurable final : public Ko::IObjectInfo, kotest::Counted {
public:
    explicit Configurable(Factory* factory) : m_factory(factory)
    {
        Ko::Property port = m_set.AddProperty("Port", Ko::VariantTypeInt32);
        Ko::Variant value;
        Ko_InitVariantFromInt32(&value, 104);
        port.SetMetadata(Ko::MetadataDefault, value);
        Ko::Property title = m_set.AddProperty("Title", Ko::VariantTypeString);
        title.SetValue(Ko::Variant("Default title"));
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        if (kotest::SameGuid(iid, IUnknown::IID) || kotest::SameGuid(iid, Ko::IObjectInfo::IID)) {
            Add();
            *out = static_cast<Ko::IObjectInfo*>(this);
            return S_OK;
        }
        if (!m_set)
            return E_NOINTERFACE;
        return m_set->QueryInterface(iid, out);
    }
    ULONG AddRef() override { return Add(); }
    ULONG Release() override { return Drop(); }

    HRESULT GetName(KoString** out) override { return Ko_CreateString(g_name.data, g_name.length, out); }
    HRESULT GetKindName(KoString** out) override { return Ko_CreateString("Test", 4, out); }
    HRESULT GetDescription(KoString** out) override { return Ko_CreateString("", 0, out); }
    HRESULT GetFactory(Ko::IFactory** out) override
    {
        if (!out)
            return E_INVALIDARG;
        m_factory->AddRef();
        *out = m_factory.Get();
        return S_OK;
    }

private:
    Ko::Handle<Ko::IFactory> m_factory;
    Ko::PropertySet m_set;
};

HRESULT Factory::EnumClasses(UINT index, GUID* classId, KoString** name)
{
    if (index >= 1)
        return S_FALSE;
    if (!name)
        return E_INVALIDARG;
    if (classId)
        *classId = g_classId;
    *name = &g_name;
    return S_OK;
}

HRESULT Factory::CreateObject(KoString* name, IUnknown** out)
{
    if (!name || !out)
        return E_INVALIDARG;
    if (name->length != g_name.length || std::memcmp(name->data, g_name.data, name->length) != 0)
        return E_NOINTERFACE;
    Configurable* object = new (std::nothrow) Configurable(this);
    if (!object)
        return E_OUTOFMEMORY;
    *out = static_cast<Ko::IObjectInfo*>(object);
    return S_OK;
}

}  // namespace

KO_API HRESULT Ko_GetFactory(Ko::IFactory** out)
{
    if (!out)
        return E_INVALIDARG;
    Factory* factory = new (std::nothrow) Factory();
    if (!factory)
        return E_OUTOFMEMORY;
    *out = factory;
    return S_OK;
}
