#include "deferred_query_dataset.h"

#include <algorithm>
#include <array>

namespace {

// Asked for through QueryInterface, a deferred dataset not made yet answers
// with itself, without a reference; every other dataset refuses.
constexpr GUID kPendingDeferredDatasetId = {0x2D0C8B61, 0x7A4E, 0x4F13, {0x9C, 0x58, 0x1E, 0x6B, 0xA4, 0x37, 0xD2, 0x90}};

// The time of a date and the date of a time, for the pairs a study's and
// an image's attributes hold; 0 for any other tag.
uint32_t DateTimePartnerOf(uint32_t tag)
{
    static constexpr uint32_t kPairs[][2] = {{0x00080020, 0x00080030}, {0x00080021, 0x00080031},
                                             {0x00080022, 0x00080032}, {0x00080023, 0x00080033},
                                             {0x00100030, 0x00100032}};
    for (const auto& pair : kPairs) {
        if (pair[0] == tag)
            return pair[1];
        if (pair[1] == tag)
            return pair[0];
    }
    return 0;
}

// The tags told alone of the nodes of each form so far, the first few of
// them: a list reads the same few elements of each of its thousands of
// nodes, and telling them together takes one pass over the answer where
// one a tag takes as many.
class CToldTagsLearned {
public:
    static constexpr int kForms = 8;
    static constexpr size_t kMostTags = 16;

    static CToldTagsLearned& Of()
    {
        static CToldTagsLearned learned;
        return learned;
    }
    // The tags learned for a form, in room of their own: each node read
    // takes a copy of them.
    struct Learned {
        std::array<uint32_t, kMostTags> tags{};
        size_t count = 0;
        const uint32_t* begin() const { return tags.data(); }
        const uint32_t* end() const { return tags.data() + count; }
    };
    // The tags learned for the form, after the tag is learned too.
    Learned Learn(int form, uint32_t tag)
    {
        if (form < 0 || form >= kForms)
            return Learned();
        const std::lock_guard<std::mutex> hold(m_lock);
        Learned& learned = m_learned[form];
        if (learned.count < kMostTags && std::find(learned.begin(), learned.end(), tag) == learned.end())
            learned.tags[learned.count++] = tag;
        return learned;
    }

private:
    std::mutex m_lock;
    Learned m_learned[kForms];
};

}  // namespace

CDeferredQueryDataset::CDeferredQueryDataset(Maker maker, int form, Answer first, PartMaker partMaker)
    : m_form(form), m_maker(maker), m_partMaker(partMaker), m_first(std::move(first))
{
}

Ko::Dicom::Dataset CDeferredQueryDataset::Create(Maker maker, int form, Answer first, PartMaker partMaker)
{
    static const bool installed = (IElementTextSource::Install<CDeferredQueryDataset>(), true);
    (void)installed;
    return Ko::Dicom::Dataset(new CDeferredQueryDataset(maker, form, std::move(first), partMaker));
}

CDeferredQueryDataset* CDeferredQueryDataset::PendingOf(const Ko::Dicom::Dataset& dataset)
{
    void* pending = nullptr;
    if (!dataset || FAILED(dataset.Get()->QueryInterface(kPendingDeferredDatasetId, &pending)))
        return nullptr;
    return static_cast<CDeferredQueryDataset*>(pending);
}

BOOL CDeferredQueryDataset::Add(Answer answer)
{
    const std::lock_guard<Lock> hold(m_lock);
    if (m_made.load(std::memory_order_relaxed) != nullptr || m_told)
        return FALSE;
    // A study or series mostly has a few images: room for them at once
    // rather than growing by one, two and four.
    if (m_later.empty())
        m_later.reserve(4);
    m_later.push_back(std::move(answer));
    return TRUE;
}

void CDeferredQueryDataset::SetMade(Ko::Dicom::Dataset dataset)
{
    // A maker that gives nothing leaves an empty dataset, as any caller may
    // ask a dataset it holds for its elements.
    m_dataset = !dataset ? Ko::Dicom::Dataset() : std::move(dataset);
    // The elements told are the made ones at their tags, and whoever holds
    // one holds the dataset's own.
    if (m_told) {
        for (uint32_t tag : m_told->tags) {
            const Ko::Dicom::Element told = m_told->part.GetElement(tag);
            if (told.Get() != nullptr)
                m_dataset.Insert(told);
        }
        m_told.reset();
    }
    m_first.reset();
    std::vector<Answer>().swap(m_later);
    m_made.store(m_dataset.Get(), std::memory_order_release);
}

Ko::Dicom::IDataset* CDeferredQueryDataset::Made()
{
    if (Ko::Dicom::IDataset* made = m_made.load(std::memory_order_acquire))
        return made;
    const std::lock_guard<Lock> hold(m_lock);
    if (m_made.load(std::memory_order_relaxed) == nullptr)
        SetMade(m_maker(m_form, m_first, m_later));
    return m_made.load(std::memory_order_relaxed);
}

bool CDeferredQueryDataset::HasToldPart()
{
    if (m_partMaker == nullptr || !m_first)
        return false;
    if (!m_told) {
        auto told = std::make_unique<Told>();
        if (!m_partMaker(m_form, m_first, m_later, told->part, told->tags) || !told->part) {
            m_partMaker = nullptr;
            return false;
        }
        m_told = std::move(told);
    }
    return true;
}

bool CDeferredQueryDataset::IsTold(uint32_t tag) const
{
    return m_told && std::find(m_told->tags.begin(), m_told->tags.end(), tag) != m_told->tags.end();
}

Ko::Dicom::IDataset* CDeferredQueryDataset::ToldWith(uint32_t tag)
{
    if (!HasToldPart())
        return nullptr;
    if (IsTold(tag))
        return m_told->part.Get();
    // A date is read with its time, and each is made with the other: both
    // are told at once. So are the tags asked of other nodes of the form
    // before, which this one will mostly be asked next: the tag and the
    // learned ones, each with its partner at most.
    std::array<uint32_t, 2 * (CToldTagsLearned::kMostTags + 1)> asked;
    size_t askedCount = 0;
    const auto isAsked = [&](uint32_t t) {
        return std::find(asked.begin(), asked.begin() + askedCount, t) != asked.begin() + askedCount;
    };
    const auto ask = [&](uint32_t t) {
        if (IsTold(t) || isAsked(t))
            return;
        asked[askedCount++] = t;
        const uint32_t partner = DateTimePartnerOf(t);
        if (partner != 0 && !IsTold(partner) && !isAsked(partner))
            asked[askedCount++] = partner;
    };
    ask(tag);
    for (uint32_t learned : CToldTagsLearned::Of().Learn(m_form, tag))
        ask(learned);
    if (!m_first->PutElementsAt(m_told->part, asked.data(), askedCount))
        return nullptr;
    m_told->tags.insert(m_told->tags.end(), asked.begin(), asked.begin() + askedCount);
    return m_told->part.Get();
}

HRESULT CDeferredQueryDataset::QueryInterface(const GUID& iid, void** out)
{
    if (out == nullptr)
        return E_POINTER;
    if (Ko::SameId(iid, kPendingDeferredDatasetId)) {
        const std::lock_guard<Lock> hold(m_lock);
        if (m_made.load(std::memory_order_acquire) != nullptr || m_told) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        return S_OK;
    }
    if (Ko::SameId(iid, IUnknown::IID) || Ko::SameId(iid, Ko::Dicom::IDataset::IID)) {
        *out = static_cast<Ko::Dicom::IDataset*>(this);
        AddRef();
        return S_OK;
    }
    // The library's own questions (its class, identity, comparison, copy)
    // are the made dataset's to answer.
    return Made()->QueryInterface(iid, out);
}

ULONG CDeferredQueryDataset::AddRef() { return m_references.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG CDeferredQueryDataset::Release()
{
    const ULONG left = m_references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

UINT CDeferredQueryDataset::GetCount() { return Made()->GetCount(); }

HRESULT CDeferredQueryDataset::GetAt(UINT index, Ko::Dicom::IElement** out) { return Made()->GetAt(index, out); }

BOOL CDeferredQueryDataset::Contains(uint32_t tag)
{
    if (m_made.load(std::memory_order_acquire) == nullptr) {
        const std::lock_guard<Lock> hold(m_lock);
        if (m_made.load(std::memory_order_relaxed) == nullptr)
            if (Ko::Dicom::IDataset* told = ToldWith(tag))
                return told->Contains(tag);
    }
    return Made()->Contains(tag);
}

HRESULT CDeferredQueryDataset::Find(uint32_t tag, Ko::Dicom::IElement** out)
{
    if (m_made.load(std::memory_order_acquire) == nullptr) {
        const std::lock_guard<Lock> hold(m_lock);
        if (m_made.load(std::memory_order_relaxed) == nullptr)
            if (Ko::Dicom::IDataset* told = ToldWith(tag))
                return told->Find(tag, out);
    }
    return Made()->Find(tag, out);
}

BOOL CDeferredQueryDataset::GetElementTextAt(uint32_t tag, BOOL allValues, const char* separator, CString& text,
                                             uint16_t& vr)
{
    if (m_made.load(std::memory_order_acquire) != nullptr)
        return FALSE;
    const std::lock_guard<Lock> hold(m_lock);
    // The node's part tells where it is not its first answer's; an element
    // told may have been changed since. Either is read as in any dataset.
    if (m_made.load(std::memory_order_relaxed) != nullptr || !HasToldPart() || IsTold(tag))
        return FALSE;
    return m_first->GetElementTextAt(tag, allValues, separator, text, vr);
}

HRESULT CDeferredQueryDataset::Insert(Ko::Dicom::IElement* element) { return Made()->Insert(element); }

HRESULT CDeferredQueryDataset::GetOrCreate(uint32_t tag, uint16_t vr, Ko::Dicom::IElement** out)
{
    return Made()->GetOrCreate(tag, vr, out);
}

void CDeferredQueryDataset::Remove(uint32_t tag, Ko::Dicom::IElement** out) { Made()->Remove(tag, out); }

void CDeferredQueryDataset::Clear()
{
    {
        // Emptied before it is made, the node's dataset is an empty one:
        // its answers need not be made first.
        const std::lock_guard<Lock> hold(m_lock);
        if (m_made.load(std::memory_order_relaxed) == nullptr) {
            m_told.reset();
            SetMade(Ko::Dicom::Dataset());
            return;
        }
    }
    Made()->Clear();
}

HRESULT CDeferredQueryDataset::GetImage(Ko::Dicom::IImage** out) { return Made()->GetImage(out); }

HRESULT CDeferredQueryDataset::CreateImage(INT width, INT height, UINT pixelFormat, double dpiX, double dpiY,
                                           Ko::Dicom::IImage** out)
{
    return Made()->CreateImage(width, height, pixelFormat, dpiX, dpiY, out);
}

HRESULT CDeferredQueryDataset::GetPath(Ko::IPath** out) { return Made()->GetPath(out); }

HRESULT CDeferredQueryDataset::SetPath(Ko::IPath* path) { return Made()->SetPath(path); }

HRESULT CDeferredQueryDataset::Clone(Ko::Dicom::IDataset** out) { return Made()->Clone(out); }
