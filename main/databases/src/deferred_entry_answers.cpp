#include "databases/deferred_entry_answers.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "databases/record_text.h"

namespace {

// A UID of digits and dots, as a UI value holds it, reads back from the
// dataset the same; any other text is left to the dataset to say.
bool IsPlainUid(const char* field, size_t width)
{
    size_t length = 0;
    for (; length < width && field[length] != 0; ++length) {
        const char c = field[length];
        if (c != '.' && (c < '0' || c > '9'))
            return false;
    }
    return length > 0;
}

}  // namespace

class CDeferredEntryAnswer final : public IDeferredQueryAnswer {
public:
    CDeferredEntryAnswer(const _KRMImageEntry& entry, CDeferredEntryAnswers::Shared& shared)
        : m_entry(entry), m_shared(shared)
    {
    }

    CString GetStudyUid() const override { return KRMFieldText(m_entry.studyInstanceUid); }
    CString GetSeriesUid() const override { return KRMFieldText(m_entry.seriesInstanceUid); }
    CString GetSopInstanceUid() const override { return KRMFieldText(m_entry.sopInstanceUid); }
    Ko::Dicom::Dataset MakeDataset() const override;

private:
    const _KRMImageEntry m_entry;
    CDeferredEntryAnswers::Shared& m_shared;
};

// The answers lie in blocks of many, each answer owned by the whole: a
// query's thousands of matches are not as many allocations of an entry's
// size, and each answer handed out keeps the whole alive. The blocks are
// released one after the other with no small allocation between them, as
// each release of a large free area makes the allocator sweep up all the
// small ones freed since the last.
struct CDeferredEntryAnswers::Shared {
    static constexpr size_t kBlockAnswers = 64;

    std::mutex lock;  // the builder
    CImageEntryDatasetBuilder builder;
    std::deque<std::vector<CDeferredEntryAnswer>> blocks;  // appended by the query alone
    // The classes and modalities of the entries looked at, and whether their
    // datasets could wait (the query's alone, as the blocks): a study's
    // images often alternate between a few of them.
    struct Kind {
        char sopClass[sizeof(_KRMImageEntry::sopClassUid)];
        char modality[sizeof(_KRMImageEntry::modality)];
        bool sound;
    };
    static constexpr size_t kKindsKept = 16;
    std::vector<Kind> kinds;
};

Ko::Dicom::Dataset CDeferredEntryAnswer::MakeDataset() const
{
    const std::lock_guard<std::mutex> hold(m_shared.lock);
    return m_shared.builder.Build(m_entry);
}

CDeferredEntryAnswers::CDeferredEntryAnswers() : m_shared(std::make_shared<Shared>()) {}

Ko::Dicom::Dataset CDeferredEntryAnswers::Build(const _KRMImageEntry& entry)
{
    const std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_shared->builder.Build(entry);
}

std::shared_ptr<const IDeferredQueryAnswer> CDeferredEntryAnswers::Defer(const _KRMImageEntry& entry)
{
    if (!IsPlainUid(entry.studyInstanceUid, sizeof(entry.studyInstanceUid)) ||
        !IsPlainUid(entry.seriesInstanceUid, sizeof(entry.seriesInstanceUid)) ||
        !IsPlainUid(entry.sopInstanceUid, sizeof(entry.sopInstanceUid)))
        return nullptr;
    // The entries of a query mostly share a few classes and modalities,
    // which alone decide this.
    Shared& shared = *m_shared;
    const Shared::Kind* kind = nullptr;
    for (const Shared::Kind& known : shared.kinds)
        if (std::memcmp(known.sopClass, entry.sopClassUid, sizeof(entry.sopClassUid)) == 0 &&
            std::memcmp(known.modality, entry.modality, sizeof(entry.modality)) == 0) {
            kind = &known;
            break;
        }
    bool sound = false;
    if (kind != nullptr) {
        sound = kind->sound;
    } else {
        {
            const std::lock_guard<std::mutex> hold(shared.lock);
            sound = shared.builder.MakesDatasetWithoutLevel(entry) != FALSE;
        }
        if (shared.kinds.size() < Shared::kKindsKept) {
            Shared::Kind added;
            std::memcpy(added.sopClass, entry.sopClassUid, sizeof(entry.sopClassUid));
            std::memcpy(added.modality, entry.modality, sizeof(entry.modality));
            added.sound = sound;
            shared.kinds.push_back(added);
        }
    }
    if (!sound)
        return nullptr;
    auto& blocks = m_shared->blocks;
    if (blocks.empty() || blocks.back().size() == Shared::kBlockAnswers) {
        blocks.emplace_back();
        blocks.back().reserve(Shared::kBlockAnswers);  // so that no answer moves
    }
    blocks.back().emplace_back(entry, *m_shared);
    return std::shared_ptr<const IDeferredQueryAnswer>(m_shared, &blocks.back().back());
}
