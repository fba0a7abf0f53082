/*
 * Holds one installed dataset type with its cast, and applies the cast only to datasets of exactly
 * that dynamic type, not of a class derived from it.
 */
#include "dicom_adapters/element_text_source.h"

#include <atomic>

namespace {

std::atomic<const std::type_info*> installedType{nullptr};
std::atomic<IElementTextSource* (*)(Ko::Dicom::IDataset*)> installedCast{nullptr};

}  // namespace

void IElementTextSource::Install(const std::type_info& type, Cast cast)
{
    installedCast.store(cast, std::memory_order_relaxed);
    // Stored last with release, so a reader that sees the type also sees the cast.
    installedType.store(&type, std::memory_order_release);
}

IElementTextSource* IElementTextSource::Of(Ko::Dicom::IDataset* dataset)
{
    const std::type_info* const type = installedType.load(std::memory_order_acquire);
    if (dataset == nullptr || type == nullptr || typeid(*dataset) != *type)
        return nullptr;
    return installedCast.load(std::memory_order_relaxed)(dataset);
}
