// The dataset of a query-result node whose answers came without their
// datasets: it keeps the answers and makes the node's dataset the first time
// anything asks it for its elements, an interface or a copy, and from then on
// is that dataset. A study query of the local database finds thousands of
// images, and most of the nodes are never read. Where the node can tell some
// elements without the rest, an element asked for by its tag (found or
// looked for) is told alone (a date with its time) and kept; the dataset
// made later holds those very elements, as they may have been changed since.
// The text of an element not told is read of the first answer, without an
// element, where that one can say.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "Ko/DicomDataset.h"
#include "databases/query_result_sink.h"
#include "dicom_adapters/element_text_source.h"
#include "dicom_client/query_node_pool.h"

class CDeferredQueryDataset final : public Ko::Dicom::IDataset, public IElementTextSource {
public:
    using Answer = std::shared_ptr<const IDeferredQueryAnswer>;
    // Makes the node's dataset from its first answer and those that came after.
    using Maker = Ko::Dicom::Dataset (*)(int form, const Answer& first, const std::vector<Answer>& later);

    // The node's elements at some tags (`tags`), told without the others,
    // in `part` (a tag of them it lacks the node lacks too); every other
    // element of the node is the first answer's. FALSE when it cannot be
    // told so.
    using PartMaker = BOOL (*)(int form, const Answer& first, const std::vector<Answer>& later,
                               Ko::Dicom::Dataset& part, std::vector<uint32_t>& tags);

    static Ko::Dicom::Dataset Create(Maker maker, int form, Answer first, PartMaker partMaker = nullptr);
    // Made for each of a query's thousands of nodes, with the nodes.
    static void* operator new(size_t size) { return AllocateQueryNode(size); }
    static void operator delete(void* dataset) noexcept { FreeQueryNode(dataset); }
    // The deferred dataset a holder holds while it is not made yet and has
    // told none of its elements; null for any other dataset.
    static CDeferredQueryDataset* PendingOf(const Ko::Dicom::Dataset& dataset);
    // One more answer for the node; FALSE when the dataset is already made
    // or has told an element.
    BOOL Add(Answer answer);

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    UINT GetCount() override;
    HRESULT GetAt(UINT index, Ko::Dicom::IElement** out) override;
    BOOL Contains(uint32_t tag) override;
    HRESULT Find(uint32_t tag, Ko::Dicom::IElement** out) override;
    HRESULT Insert(Ko::Dicom::IElement* element) override;
    HRESULT GetOrCreate(uint32_t tag, uint16_t vr, Ko::Dicom::IElement** out) override;
    void Remove(uint32_t tag, Ko::Dicom::IElement** out) override;
    void Clear() override;
    HRESULT GetImage(Ko::Dicom::IImage** out) override;
    HRESULT CreateImage(INT width, INT height, UINT pixelFormat, double dpiX, double dpiY,
                        Ko::Dicom::IImage** out) override;
    HRESULT GetPath(Ko::IPath** out) override;
    HRESULT SetPath(Ko::IPath* path) override;
    HRESULT Clone(Ko::Dicom::IDataset** out) override;
    // Before the dataset is made, the text of an element not told is its
    // first answer's, where that one can say.
    BOOL GetElementTextAt(uint32_t tag, BOOL allValues, const char* separator, CString& text,
                          uint16_t& vr) override;

private:
    CDeferredQueryDataset(Maker maker, int form, Answer first, PartMaker partMaker);
    ~CDeferredQueryDataset() = default;
    Ko::Dicom::IDataset* Made();
    void SetMade(Ko::Dicom::Dataset dataset);
    // Whether the node can tell its elements alone, its first part told
    // (under the lock, before the dataset is made).
    bool HasToldPart();
    // Whether the element at the tag was told (under the lock).
    bool IsTold(uint32_t tag) const;
    // The elements told so far, with the tag's told now (under the lock,
    // before the dataset is made); null when the node cannot tell it alone.
    Ko::Dicom::IDataset* ToldWith(uint32_t tag);

    // A lock of one byte: a query holds one of these for each of its
    // thousands of nodes, and a mutex would be most of one's size. A thread
    // that waits sleeps, as at a mutex.
    class Lock {
    public:
        void lock() noexcept
        {
            while (m_held.test_and_set(std::memory_order_acquire))
                m_held.wait(true, std::memory_order_relaxed);
        }
        void unlock() noexcept
        {
            m_held.clear(std::memory_order_release);
            m_held.notify_one();
        }

    private:
        std::atomic_flag m_held;
    };

    std::atomic<ULONG> m_references{0};
    const int m_form;
    Lock m_lock;
    std::atomic<Ko::Dicom::IDataset*> m_made{nullptr};  // held by m_dataset
    Ko::Dicom::Dataset m_dataset{nullptr};
    const Maker m_maker;
    PartMaker m_partMaker;  // null once it could not tell
    Answer m_first;
    std::vector<Answer> m_later;
    // The elements told, at their tags: only the few nodes read hold them,
    // of the thousands that are kept.
    struct Told {
        Ko::Dicom::Dataset part{nullptr};
        std::vector<uint32_t> tags;
    };
    std::unique_ptr<Told> m_told;
};
