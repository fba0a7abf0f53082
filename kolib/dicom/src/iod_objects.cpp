// The class and module objects over the IOD definitions, and the class lookup
// export.
#include <new>

#include "Ko/DicomClass.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dataset.h"
#include "kodicom/dictionary.h"
#include "kodicom/element.h"
#include "kodicom/iod_objects.h"

namespace Vu::Dicom {
namespace {

HRESULT NameOut(const char* name, KoString** out) noexcept
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = Vu::NewString(name);  // null with E_OUTOFMEMORY recorded when short of memory
    return S_OK;
}

// Flattens an item list into modules in list order. No dataset is at hand to test conditions, so
// both branches are collected, and the result can hold modules that exclude each other.
void Collect(uint32_t list, std::vector<Ko::Handle<Module>>& modules, int depth)
{
    if (depth > 8)
        return;  // conditions nest a level or two; the data holds no deeper ones
    uint32_t at = list;
    // Position 0 ends a list just as an end item does.
    while (at != 0) {
        const ko::dicom::iod_item item = ko::dicom::iod_item::read(at);
        at = item.next;
        if (item.kind == ko::dicom::iod_kind::end)
            return;
        if (item.kind == ko::dicom::iod_kind::module_use) {
            // An item whose module is not in the table is passed over without an error.
            if (const ko::dicom::module_row* row = ko::dicom::find_module(item.list)) {
                Ko::Handle<Module> module = Adopt(new Module(*row, item.level()));
                if (!module)
                    throw std::bad_alloc();
                modules.push_back(std::move(module));
            }
        } else if (item.kind == ko::dicom::iod_kind::condition) {
            Collect(item.then_list, modules, depth + 1);
            Collect(item.else_list, modules, depth + 1);
        }
    }
}

}  // namespace

HRESULT Module::GetName(KoString** out)
{
    return NameOut(m_row->name, out);
}

HRESULT Module::GetDescription(KoString** out)
{
    return NameOut("", out);
}

// Fills in this module whatever its own usage; level filters the attributes inside it.
// Iod::Populate is the one that checks usage.
HRESULT Module::Populate(IUnknown* dataset, int32_t level)
{
    if (!dataset)
        return Vu::SetError(E_INVALIDARG);
    Ko::Handle<Dataset> target;
    if (const HRESULT found = Dataset::From(dataset, target); FAILED(found))
        return found;
    return Vu::Guarded([&] {
        PopulateList(*target.Get(), m_row->items, level);
        return S_OK;
    });
}

// Appends to m_modules, so it must run once per object. Ko_LookupDicomClass calls it before
// handing the class out.
void Iod::CollectModules()
{
    Collect(m_row->items, m_modules, 0);
}

HRESULT Iod::GetUid(KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Ko_DuplicateString(m_uid.Get(), out);
}

HRESULT Iod::GetName(KoString** out)
{
    return NameOut(m_row->name, out);
}

HRESULT Iod::GetModule(UINT index, Ko::Dicom::IModule** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (index >= m_modules.size())
        return Vu::SetError(E_BOUNDS);
    *out = HandOut<Ko::Dicom::IModule>(m_modules[index]);
    return S_OK;
}

HRESULT Iod::Populate(IUnknown* dataset, int32_t level)
{
    // No dataset means nothing to do here, whereas Module::Populate reports it as an error.
    if (!dataset)
        return S_OK;
    Ko::Handle<Dataset> target;
    if (const HRESULT found = Dataset::From(dataset, target); FAILED(found))
        return found;
    return Vu::Guarded([&] {
        Dataset& data = *target.Get();
        // SOP Class UID goes in before the modules, so conditions in their lists can already read
        // it.
        data.At(data.Require(0x00080016, 0)).Value().set_first(m_uid.View());
        for (const Ko::Handle<Module>& module : m_modules)
            if (static_cast<int32_t>(module->Usage()) <= level)
                PopulateList(data, module->Row().items, level);
        return S_OK;
    });
}

}  // namespace Vu::Dicom

// S_FALSE means no UID was given or it names no class with a definition. It passes a FAILED test
// and leaves out unwritten, so callers must check for it.
KO_API HRESULT Ko_LookupDicomClass(KoString* uid, Ko::Dicom::IClass** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (!uid)
        return S_FALSE;
    return Vu::Guarded([&] {
        const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid(Vu::StringView(uid));
        // A known UID need not be a class; an entry without an IOD is treated like an unknown one.
        const ko::dicom::iod_row* row = entry && entry->iod ? ko::dicom::find_iod(entry->iod) : nullptr;
        if (!row)
            return S_FALSE;
        KoString* kept = nullptr;
        if (FAILED(Ko_DuplicateString(uid, &kept)) || !kept)
            return Vu::SetError(E_OUTOFMEMORY);
        Ko::Handle<Vu::Dicom::Iod> iod = Vu::Dicom::Adopt(new Vu::Dicom::Iod(*row, kept));
        if (!iod) {
            // The copy is released by hand only here, where no object was made to take it over.
            Vu::ReleaseString(kept);
            return Vu::SetError(E_OUTOFMEMORY);
        }
        iod->CollectModules();
        *out = Vu::Dicom::HandOut<Ko::Dicom::IClass>(iod);
        return S_OK;
    });
}
