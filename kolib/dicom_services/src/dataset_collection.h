// The in-memory data readers and writers of the services: a list of datasets
// that is read in order and written at its end, and a reader and writer over
// a concurrent queue whose null item marks the end.
#pragma once

#include <vector>

#include "Ko/DicomServices.h"
#include "Ko/Sync.h"
#include "kocore/object.h"
#include "kodicom/dataset.h"

namespace Vu::Dicom::Services {

// Belongs to one thread at a time; reading sees datasets appended after it
// started.
class DatasetCollection final
    : public Ko::Object<DatasetCollection, Ko::Dicom::Services::IDataReader, Ko::Dicom::Services::IDataWriter> {
public:
    HRESULT Read(Ko::Dicom::IDataset** out) override;
    HRESULT Reset() override;
    // Only the library's own datasets are kept.
    HRESULT Write(Ko::Dicom::IDataset* dataset) override;
    HRESULT Close() override { return S_OK; }

private:
    std::vector<Ko::Handle<Vu::Dicom::Dataset>> m_datasets;
    UINT m_position = 0;
};

// Safe across threads as the queue is: a service may read on its worker
// thread while another thread pushes.
class QueueSource final
    : public Ko::Object<QueueSource, Ko::Dicom::Services::IDataReader, Ko::Dicom::Services::IDataWriter> {
public:
    explicit QueueSource(Ko::IConcurrentQueue* queue) noexcept : m_queue(queue) {}

    // Waits while the queue is empty; 1 for the null end item.
    HRESULT Read(Ko::Dicom::IDataset** out) override;
    HRESULT Reset() override { return S_OK; }
    HRESULT Write(Ko::Dicom::IDataset* dataset) override;
    // Pushes the end item, so a reader of the same queue sees the end.
    HRESULT Close() override;
    // Own interfaces first, then the queue's.
    HRESULT QueryInterface(const GUID& iid, void** out) override;

private:
    Ko::Handle<Ko::IConcurrentQueue> m_queue;
};

}  // namespace Vu::Dicom::Services
