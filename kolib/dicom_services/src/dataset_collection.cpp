/*
 * Implements the two in-memory ends of a service's data flow. The collection keeps its datasets
 * and moves a position over them, while the queue version passes one reference per item from the
 * writing to the reading side. Both report the end of data with 1, a success code, so callers must
 * compare and not just test for failure.
 */
#include "dataset_collection.h"

#include "kocore/error.h"

namespace Vu::Dicom::Services {

HRESULT DatasetCollection::Read(Ko::Dicom::IDataset** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // The end is not final: after two writes the third Read returns 1, but another Write makes the
    // next Read succeed.
    if (m_position >= m_datasets.size())
        return 1;
    *out = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(m_datasets[m_position++]);
    return S_OK;
}

HRESULT DatasetCollection::Reset()
{
    m_position = 0;
    return S_OK;
}

HRESULT DatasetCollection::Write(Ko::Dicom::IDataset* dataset)
{
    if (!dataset)
        return Vu::SetError(E_INVALIDARG);
    Ko::Handle<Vu::Dicom::Dataset> ours;
    const HRESULT found = Vu::Dicom::Dataset::From(dataset, ours);
    if (FAILED(found))
        return found;
    return Vu::Guarded([&] {
        m_datasets.push_back(std::move(ours));
        return S_OK;
    });
}

HRESULT QueueSource::Read(Ko::Dicom::IDataset** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    uintptr_t item = 0;
    const HRESULT popped = m_queue->Pop(&item);
    if (FAILED(popped))
        return popped;
    // Taking the end item removes it from the queue, so one Close ends one reader.
    if (item == 0)
        return 1;
    // The queue's reference passes to the caller.
    *out = reinterpret_cast<Ko::Dicom::IDataset*>(item);
    return S_OK;
}

HRESULT QueueSource::Write(Ko::Dicom::IDataset* dataset)
{
    if (!dataset)
        return Vu::SetError(E_INVALIDARG);
    // The reference for the queue is added before the push, because a reader on another thread may
    // pop and release the item before Push returns.
    dataset->AddRef();
    const HRESULT pushed = m_queue->Push(reinterpret_cast<uintptr_t>(dataset));
    if (FAILED(pushed))
        dataset->Release();
    return pushed;
}

HRESULT QueueSource::Close()
{
    return m_queue->Push(0);
}

HRESULT QueueSource::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // IUnknown is answered here and not by the queue, so the object keeps an identity of its own.
    if (Ko::detail::InterfaceMatches<Ko::Dicom::Services::IDataReader>(iid) ||
        Ko::detail::InterfaceMatches<Ko::Dicom::Services::IDataWriter>(iid) || Ko::SameId(iid, IUnknown::IID))
        return QueryObject(iid, out, true);
    return m_queue->QueryInterface(iid, out);
}

}  // namespace Vu::Dicom::Services
