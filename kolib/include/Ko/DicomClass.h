// IOD definitions of the export interface: a SOP class looked up as its IOD,
// the modules that make it up, and filling a new dataset with the attributes
// they require.
#pragma once

#include <cstdint>

#include "Ko/ClientString.h"
#include "Ko/Collection.h"
#include "Ko/DicomDataset.h"
#include "Ko/Export.h"
#include "Ko/String.h"
#include "Ko/Unknown.h"

namespace Ko::Dicom {

// Requirement levels of Populate: 1 mandatory modules and type 1
// attributes, 2 adds type 2 attributes, 3 adds everything else.
enum PopulateLevel : int32_t {
    PopulateRequired = 1,
    PopulateRequiredOrEmpty = 2,
    PopulateAll = 3,
};

// One module of an IOD, with the usage it has there.
struct IModule : IUnknown {
    static constexpr GUID IID = {0x9EBEE854, 0x0B71, 0x4A67, {0xB1, 0x86, 0x5D, 0x65, 0x9A, 0x8B, 0xF0, 0x74}};
    using BaseInterface = IUnknown;

    virtual HRESULT GetName(KoString** out) = 0;
    // Always an empty text.
    virtual HRESULT GetDescription(KoString** out) = 0;
    // Adds the module's attributes whose type is not above the level (a
    // present element keeps its value unless the module gives a fixed one);
    // nothing is removed.
    virtual HRESULT Populate(IUnknown* dataset, int32_t level) = 0;

protected:
    ~IModule() = default;
};

// The IOD of a SOP class.
struct IClass : IUnknown {
    static constexpr GUID IID = {0xA537983F, 0xD3F3, 0x4428, {0xA1, 0x52, 0xF7, 0x21, 0x6A, 0x3C, 0xA1, 0x52}};
    using BaseInterface = IUnknown;

    // The UID the class was looked up with.
    virtual HRESULT GetUid(KoString** out) = 0;
    virtual HRESULT GetName(KoString** out) = 0;
    virtual HRESULT Reserved() = 0;
    // E_BOUNDS when the index is not below the number of modules.
    virtual HRESULT GetModule(UINT index, IModule** out) = 0;
    // Sets the SOP Class UID, then populates every module whose usage is not
    // above the level.
    virtual HRESULT Populate(IUnknown* dataset, int32_t level) = 0;

protected:
    ~IClass() = default;
};

}  // namespace Ko::Dicom

// The IOD of a SOP class: 1 with no object when the UID is null, unknown or
// names no IOD.
KO_API HRESULT Ko_LookupDicomClass(KoString* uid, Ko::Dicom::IClass** out);

namespace Ko::Dicom {

// Holder of a module.
class Module : public Handle<IModule> {
public:
    using Handle<IModule>::Handle;

    String GetName() const noexcept
    {
        String name;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetName(name.ReleaseAndGetAddressOf());
        return name;
    }
    bool Populate(const Dataset& dataset, int32_t level) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Populate(dataset.Get(), level));
    }
};

// Holder of a class; iterating it gives its modules. Empty when the lookup
// found no IOD.
class Class : public Handle<IClass>, public RandomAccessCollection<Class, Module> {
public:
    using Handle<IClass>::Handle;
    Class() noexcept = default;
    explicit Class(const String& uid) noexcept { Ko_LookupDicomClass(uid.Get(), ReleaseAndGetAddressOf()); }

    String GetUid() const noexcept
    {
        String uid;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetUid(uid.ReleaseAndGetAddressOf());
        return uid;
    }
    String GetName() const noexcept
    {
        String name;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetName(name.ReleaseAndGetAddressOf());
        return name;
    }
    // The number of modules (GetModule answers up to it).
    UINT GetCount() const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return 0;
        UINT count = 0;
        IModule* module = nullptr;
        while (m_pointer->GetModule(count, &module) == S_OK) {
            module->Release();
            ++count;
        }
        return count;
    }
    Module GetAt(UINT index) const noexcept
    {
        Module module;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetModule(index, module.ReleaseAndGetAddressOf());
        return module;
    }
    bool Populate(const Dataset& dataset, int32_t level) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Populate(dataset.Get(), level));
    }
};

}  // namespace Ko::Dicom
