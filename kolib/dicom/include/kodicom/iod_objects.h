// Vu::Dicom::Iod and Vu::Dicom::Module, the class and module objects over the
// IOD definitions, and the walk that populates a dataset from an item list.
#pragma once

#include <cstdint>
#include <vector>

#include "Ko/DicomClass.h"
#include "kocore/object.h"
#include "kocore/strings.h"
#include "kodicom/iod.h"

namespace Vu::Dicom {

class Dataset;

// Adds what the list requires at the level (Vu::Dicom::PopulateList).
void PopulateList(Dataset& dataset, uint32_t list, int32_t level);
// The postfix expression list evaluated against the dataset.
bool EvaluateCondition(const Dataset& dataset, uint32_t list);

class Module final : public Ko::Object<Module, Ko::Dicom::IModule> {
public:
    Module(const ko::dicom::module_row& row, unsigned usage) noexcept : m_row(&row), m_usage(usage) {}

    unsigned Usage() const noexcept { return m_usage; }
    const ko::dicom::module_row& Row() const noexcept { return *m_row; }

    HRESULT GetName(KoString** out) override;
    HRESULT GetDescription(KoString** out) override;
    HRESULT Populate(IUnknown* dataset, int32_t level) override;

private:
    const ko::dicom::module_row* m_row;
    unsigned m_usage;
};

class Iod final : public Ko::Object<Iod, Ko::Dicom::IClass> {
public:
    // Takes over the UID string (one reference).
    Iod(const ko::dicom::iod_row& row, KoString* uid) noexcept : m_row(&row), m_uid(uid) {}

    // Appends a module object for every module use of the IOD's list, both
    // branches of a condition included, in list order.
    void CollectModules();
    size_t ModuleCount() const noexcept { return m_modules.size(); }

    HRESULT GetUid(KoString** out) override;
    HRESULT GetName(KoString** out) override;
    HRESULT Reserved() override { return S_OK; }
    HRESULT GetModule(UINT index, Ko::Dicom::IModule** out) override;
    HRESULT Populate(IUnknown* dataset, int32_t level) override;

private:
    const ko::dicom::iod_row* m_row;
    Vu::StringHolder m_uid;
    std::vector<Ko::Handle<Module>> m_modules;
};

}  // namespace Vu::Dicom
