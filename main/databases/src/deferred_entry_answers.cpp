#include "databases/deferred_entry_answers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "databases/record_text.h"

// An entry as the 16-byte units of it that are not zero, with a mask of
// which: most of an entry's 1 KiB is the padding of its texts, and a query
// keeps thousands of entries until its list lets them go. A unit is two
// words, so that one pass over an entry takes half the steps a word each
// would.
class CCompactEntry {
public:
    static constexpr size_t kUnitWords = 2;
    static constexpr size_t kUnitBytes = kUnitWords * sizeof(uint64_t);
    static constexpr size_t kUnits = sizeof(_KRMImageEntry) / kUnitBytes;
    static constexpr size_t kWords = kUnits * kUnitWords;
    static_assert(kUnits == 64 && sizeof(_KRMImageEntry) % kUnitBytes == 0);

    // The entry's units that are not zero into `kept` (room for kWords), in
    // order, with the mask of which; answers how many words they take. One
    // pass, without a branch a unit; the mask is gathered in a register, not
    // in memory, where every unit would wait for the last one's store.
    static size_t Compact(const _KRMImageEntry& entry, uint64_t* kept, uint64_t& mask)
    {
        const char* const bytes = reinterpret_cast<const char*>(&entry);
        size_t count = 0;
        uint64_t bits = 0;
        for (size_t j = 0; j < kUnits; ++j) {
            uint64_t unit[kUnitWords];
            std::memcpy(unit, bytes + j * kUnitBytes, kUnitBytes);
            std::memcpy(kept + count * kUnitWords, unit, kUnitBytes);
            const uint64_t nonZero = (unit[0] | unit[1]) != 0;
            bits |= nonZero << j;
            count += nonZero;
        }
        mask = bits;
        return count * kUnitWords;
    }
    // An entry compacted already, its units at `words`.
    CCompactEntry(uint64_t mask, const uint64_t* words) : m_mask(mask), m_words(words) {}

    void Expand(_KRMImageEntry& entry) const
    {
        // Only the units kept are visited: most of an entry is zero.
        std::memset(&entry, 0, sizeof(entry));
        char* const out = reinterpret_cast<char*>(&entry);
        size_t kept = 0;
        for (uint64_t bits = m_mask; bits != 0; bits &= bits - 1) {
            const size_t i = static_cast<size_t>(__builtin_ctzll(bits));
            std::memcpy(out + i * kUnitBytes, &m_words[kept++ * kUnitWords], kUnitBytes);
        }
    }
    // The text field at the offset, as KRMFieldText reads it. The kept
    // units of a field lie one after the other: only the first one's place
    // is counted.
    CString Field(size_t offset, size_t width) const
    {
        CString text;
        FieldInto(offset, width, text);
        return text;
    }
    // The same text into one the caller keeps, its room used again.
    void FieldInto(size_t offset, size_t width, CString& text) const
    {
        if (width == 0 || width > kMostFieldBytes) {
            text.Empty();
            return;
        }
        uint64_t words[kUnitWords * (kMostFieldBytes / kUnitBytes + 2)] = {};
        const size_t first = offset / kUnitBytes;
        const size_t last = std::min((offset + width - 1) / kUnitBytes, kUnits - 1);
        size_t kept = static_cast<size_t>(__builtin_popcountll(m_mask & ((uint64_t(1) << first) - 1)));
        for (size_t i = first; i <= last; ++i)
            if ((m_mask >> i & 1) != 0)
                std::memcpy(&words[(i - first) * kUnitWords], &m_words[kept++ * kUnitWords], kUnitBytes);
        KRMFieldTextInto(reinterpret_cast<const char*>(words) + offset % kUnitBytes, width, text);
    }

    uint64_t Mask() const { return m_mask; }
    const uint64_t* Words() const { return m_words; }

private:
    static constexpr size_t kMostFieldBytes = 64;  // the widest field of an entry

    uint64_t m_mask = 0;
    const uint64_t* m_words;
};

// CEntryElementsComparer::Same for entries compacted: the units its runs
// touch, with the bits of the bytes it weighs in each, so that two entries
// are weighed as they lie, where expanding each first would write its whole
// 1 KiB.
class CCompactEntriesComparer {
public:
    explicit CCompactEntriesComparer(const CEntryElementsComparer& comparer)
    {
        for (const auto& [offset, length] : comparer.Runs())
            Mark(offset, length, m_runs);
        for (const auto& [offset, length] : comparer.ModalityRuns())
            Mark(offset, length, m_modalityRuns);
        Mark(offsetof(_KRMImageEntry, sopClassUid), 1, m_classStart);
        Mark(offsetof(_KRMImageEntry, permanentTeeth), sizeof(_KRMImageEntry::permanentTeeth), m_teeth);
        Mark(offsetof(_KRMImageEntry, deciduousTeeth), sizeof(_KRMImageEntry::deciduousTeeth), m_teeth);
    }
    BOOL Same(const CCompactEntry& a, const CCompactEntry& b) const
    {
        if (Differ(a, b, m_runs))
            return FALSE;
        // The modality is weighed where the first's class field begins with
        // its end or its teeth are set.
        const bool weighModality = !NonZero(a, m_classStart) || NonZero(a, m_teeth);
        return !weighModality || !Differ(a, b, m_modalityRuns) ? TRUE : FALSE;
    }

private:
    // Bytes of an entry: the units they lie in, and each unit's bits of them.
    struct Bytes {
        uint64_t units = 0;
        std::array<std::array<uint64_t, CCompactEntry::kUnitWords>, CCompactEntry::kUnits> bits{};
    };
    static void Mark(size_t offset, size_t length, Bytes& bytes)
    {
        static_assert(std::endian::native == std::endian::little, "a unit's bytes are read from its words");
        for (size_t at = offset; at < offset + length && at < sizeof(_KRMImageEntry); ++at) {
            const size_t unit = at / CCompactEntry::kUnitBytes, inUnit = at % CCompactEntry::kUnitBytes;
            bytes.units |= uint64_t(1) << unit;
            bytes.bits[unit][inUnit / sizeof(uint64_t)] |= uint64_t(0xFF) << (8 * (inUnit % sizeof(uint64_t)));
        }
    }
    // Each in the forms of its definition.
    __attribute__((target_clones("popcnt", "default"))) static bool Differ(const CCompactEntry& a,
                                                                           const CCompactEntry& b, const Bytes& bytes);
    __attribute__((target_clones("popcnt", "default"))) static bool NonZero(const CCompactEntry& a, const Bytes& bytes);

    Bytes m_runs, m_modalityRuns, m_classStart, m_teeth;
};

// Only the units of the bytes that either entry keeps are visited, each
// found among an entry's kept units by counting those before it: a comparer
// mostly weighs a few fields of an entry that keeps dozens of units. The
// count is the processor's own instruction where it has one (the form of
// each of these is chosen once, when the program is loaded).
__attribute__((target_clones("popcnt", "default"))) bool CCompactEntriesComparer::Differ(const CCompactEntry& a,
                                                                                        const CCompactEntry& b,
                                                                                        const Bytes& bytes)
{
    const uint64_t aMask = a.Mask(), bMask = b.Mask();
    static constexpr uint64_t kZeroUnit[CCompactEntry::kUnitWords] = {};
    uint64_t differ = 0;
    for (uint64_t units = bytes.units & (aMask | bMask); units != 0; units &= units - 1) {
        const size_t i = static_cast<size_t>(__builtin_ctzll(units));
        const uint64_t below = (uint64_t(1) << i) - 1;
        const uint64_t* const x =
            (aMask >> i & 1) != 0
                ? a.Words() + static_cast<size_t>(__builtin_popcountll(aMask & below)) * CCompactEntry::kUnitWords
                : kZeroUnit;
        const uint64_t* const y =
            (bMask >> i & 1) != 0
                ? b.Words() + static_cast<size_t>(__builtin_popcountll(bMask & below)) * CCompactEntry::kUnitWords
                : kZeroUnit;
        for (size_t w = 0; w < CCompactEntry::kUnitWords; ++w)
            differ |= (x[w] ^ y[w]) & bytes.bits[i][w];
    }
    return differ != 0;
}

__attribute__((target_clones("popcnt", "default"))) bool CCompactEntriesComparer::NonZero(const CCompactEntry& a,
                                                                                         const Bytes& bytes)
{
    const uint64_t mask = a.Mask();
    uint64_t set = 0;
    for (uint64_t units = bytes.units & mask; units != 0; units &= units - 1) {
        const size_t i = static_cast<size_t>(__builtin_ctzll(units));
        const size_t kept = static_cast<size_t>(__builtin_popcountll(mask & ((uint64_t(1) << i) - 1)));
        const uint64_t* const x = a.Words() + kept * CCompactEntry::kUnitWords;
        for (size_t w = 0; w < CCompactEntry::kUnitWords; ++w)
            set |= x[w] & bytes.bits[i][w];
    }
    return set != 0;
}

#define QM_ENTRY_FIELD(field) offsetof(_KRMImageEntry, field), sizeof(_KRMImageEntry::field)

class CDeferredEntryAnswer final : public IDeferredQueryAnswer {
public:
    CDeferredEntryAnswer(const CCompactEntry& entry, CDeferredEntryAnswers::Shared& shared)
        : m_entry(entry), m_shared(shared)
    {
    }

    CString GetStudyUid() const override { return m_entry.Field(QM_ENTRY_FIELD(studyInstanceUid)); }
    CString GetSeriesUid() const override { return m_entry.Field(QM_ENTRY_FIELD(seriesInstanceUid)); }
    CString GetSopInstanceUid() const override { return m_entry.Field(QM_ENTRY_FIELD(sopInstanceUid)); }
    void ReadUids(CString& study, CString& series, CString& sop) const override
    {
        m_entry.FieldInto(QM_ENTRY_FIELD(studyInstanceUid), study);
        m_entry.FieldInto(QM_ENTRY_FIELD(seriesInstanceUid), series);
        m_entry.FieldInto(QM_ENTRY_FIELD(sopInstanceUid), sop);
    }
    Ko::Dicom::Dataset MakeDataset() const override;
    Ko::Dicom::Dataset MakeDatasetAt(const uint32_t* tags, size_t count) const override;
    BOOL PutElementsAt(const Ko::Dicom::Dataset& into, const uint32_t* tags, size_t count) const override;
    BOOL SameElementsAt(const IDeferredQueryAnswer& other, const uint32_t* tags, size_t count) const override;

    CString GetElementText(uint32_t tag, const char* separator) const override;
    BOOL GetElementTextAt(uint32_t tag, BOOL allValues, const char* separator, CString& text,
                          uint16_t& vr) const override;

private:
    const CCompactEntry m_entry;
    CDeferredEntryAnswers::Shared& m_shared;
};

#undef QM_ENTRY_FIELD

struct CEntryAnswerBatch;

// What the answers of one query share: the builder and what it learned.
struct CDeferredEntryAnswers::Shared {
    std::mutex lock;  // the builder
    CImageEntryDatasetBuilder builder;
    // The batch the query adds its answers to (the query's alone).
    std::shared_ptr<CEntryAnswerBatch> current;
    // The classes and modalities of the entries looked at, and whether their
    // datasets could wait (the query's alone, as the batch being filled): a
    // study's images often alternate between a few of them.
    struct Kind {
        char sopClass[sizeof(_KRMImageEntry::sopClassUid)];
        char modality[sizeof(_KRMImageEntry::modality)];
        bool sound;
    };
    static constexpr size_t kKindsKept = 16;
    std::vector<Kind> kinds;
    // The study's and series' UID fields last found plain (the query's
    // alone): a query's answers come mostly study by study and series by
    // series, so the same bytes are mostly asked again.
    char plainStudyUid[sizeof(_KRMImageEntry::studyInstanceUid)] = {};
    char plainSeriesUid[sizeof(_KRMImageEntry::seriesInstanceUid)] = {};

    // The element texts read of the entries' datasets (under the lock): the
    // many images of a query hold a few modalities, and a text is the same
    // for every entry whose dataset holds the same element.
    struct Text {
        _KRMImageEntry entry;
        uint32_t tag;
        std::string separator;
        CString text;
    };
    static constexpr size_t kTextsKept = 16;
    std::vector<Text> texts;

    // The comparers of the sets of tags asked (under the lock): a list asks
    // the same few of every answer. Each weighs entries expanded, and
    // compacted ones as they lie.
    struct Comparer {
        Comparer(const uint32_t* tags, size_t count) : expanded(tags, count), compact(expanded) {}
        BOOL Same(const _KRMImageEntry& a, const _KRMImageEntry& b) const { return expanded.Same(a, b); }
        BOOL Same(const CCompactEntry& a, const CCompactEntry& b) const { return compact.Same(a, b); }

        CEntryElementsComparer expanded;
        CCompactEntriesComparer compact;
    };
    static constexpr size_t kComparersKept = 8;
    std::vector<Comparer> comparers;
    // The comparer of the tags, kept from now on; null when as many are kept
    // as may be.
    const Comparer* ComparerFor(const uint32_t* tags, size_t count)
    {
        for (const Comparer& comparer : comparers)
            if (comparer.expanded.IsFor(tags, count))
                return &comparer;
        if (comparers.size() >= kComparersKept)
            return nullptr;
        if (comparers.empty())
            comparers.reserve(kComparersKept);
        return &comparers.emplace_back(tags, count);
    }

    // The last entries of these answers expanded (under the lock): a
    // study's images are weighed against its first and each other several
    // times over. An answer's words stay where they are while this lasts.
    struct Expanded {
        const CCompactEntry* of = nullptr;
        _KRMImageEntry entry;
    };
    static constexpr size_t kExpandedKept = 8;
    std::array<Expanded, kExpandedKept> expanded{};
    size_t nextExpanded = 0;

    // The entry expanded, in a place that stays until the next call but one
    // (the place of `keep`, a place this gave, is not taken).
    const _KRMImageEntry& ExpandedOf(const CCompactEntry& compact, const _KRMImageEntry* keep = nullptr)
    {
        for (const Expanded& known : expanded)
            if (known.of == &compact)
                return known.entry;
        Expanded* slot = &expanded[nextExpanded++ % kExpandedKept];
        if (&slot->entry == keep)
            slot = &expanded[nextExpanded++ % kExpandedKept];
        compact.Expand(slot->entry);
        slot->of = &compact;
        return slot->entry;
    }

    BOOL SameElements(const _KRMImageEntry& a, const _KRMImageEntry& b, const uint32_t* tags, size_t count)
    {
        const Comparer* const comparer = ComparerFor(tags, count);
        return comparer != nullptr ? comparer->Same(a, b) : SameEntryDatasetElements(a, b, tags, count);
    }

    CString ElementText(const _KRMImageEntry& entry, uint32_t tag, const char* separator)
    {
        const std::string joint = separator ? separator : "";
        CString told;
        uint16_t vr = 0;
        if (builder.TextAt(entry, tag, TRUE, joint.c_str(), told, vr))
            return told;
        for (const Text& known : texts)
            if (known.tag == tag && known.separator == joint && SameElements(known.entry, entry, &tag, 1))
                return known.text;
        const CString text = GetDicomString(builder.Build(entry), tag, TRUE, joint.c_str());
        if (texts.size() < kTextsKept)
            texts.push_back({entry, tag, joint, text});
        return text;
    }
};

// The answers lie in batches of many, their words in chunks of many, each
// answer owned by its batch: a query's thousands of matches are not as many
// allocations. A batch, and the query's shared part with it, stays as long
// as one of its answers is held. A list lets go of its nodes study by study,
// and so of the batches one after the other: each release of a batch's large
// chunks makes the allocator sweep up the small blocks freed since the last,
// a few thousand still in the processor's cache, where one release at the
// end would have it sweep up the whole tree's from memory.
struct CEntryAnswerBatch {
    static constexpr size_t kAnswers = 1024;
    static constexpr size_t kChunkWords = 32768;

    explicit CEntryAnswerBatch(std::shared_ptr<CDeferredEntryAnswers::Shared> of) : shared(std::move(of))
    {
        answers.reserve(kAnswers);  // so that no answer moves
    }
    // Its answers' entries expanded are no longer the shared part's: another
    // batch may come to lie where this one did.
    ~CEntryAnswerBatch()
    {
        const std::lock_guard<std::mutex> hold(shared->lock);
        const auto first = reinterpret_cast<std::uintptr_t>(answers.data());
        const std::uintptr_t end = first + answers.size() * sizeof(CDeferredEntryAnswer);
        for (auto& known : shared->expanded) {
            const auto at = reinterpret_cast<std::uintptr_t>(known.of);
            if (at >= first && at < end)
                known.of = nullptr;
        }
    }
    bool Full() const { return answers.size() == kAnswers; }
    // Room for up to `most` words that stay where they are, of which Take
    // then keeps as many as were written: an entry is packed in place.
    uint64_t* Room(size_t most)
    {
        if (chunks.empty() || chunkUsed + most > kChunkWords) {
            chunks.emplace_back(new uint64_t[kChunkWords]);
            chunkUsed = 0;
        }
        return chunks.back().get() + chunkUsed;
    }
    void Take(size_t count) { chunkUsed += count; }

    const std::shared_ptr<CDeferredEntryAnswers::Shared> shared;
    std::vector<CDeferredEntryAnswer> answers;
    std::vector<std::unique_ptr<uint64_t[]>> chunks;
    size_t chunkUsed = 0;
};

Ko::Dicom::Dataset CDeferredEntryAnswer::MakeDataset() const
{
    const std::lock_guard<std::mutex> hold(m_shared.lock);
    return m_shared.builder.Build(m_shared.ExpandedOf(m_entry));
}

Ko::Dicom::Dataset CDeferredEntryAnswer::MakeDatasetAt(const uint32_t* tags, size_t count) const
{
    const std::lock_guard<std::mutex> hold(m_shared.lock);
    return m_shared.builder.BuildAt(m_shared.ExpandedOf(m_entry), tags, count);
}

BOOL CDeferredEntryAnswer::PutElementsAt(const Ko::Dicom::Dataset& into, const uint32_t* tags, size_t count) const
{
    const std::lock_guard<std::mutex> hold(m_shared.lock);
    return m_shared.builder.BuildInto(m_shared.ExpandedOf(m_entry), into, tags, count);
}

BOOL CDeferredEntryAnswer::SameElementsAt(const IDeferredQueryAnswer& other, const uint32_t* tags, size_t count) const
{
    // The class is final: its type alone tells an entry's answer, without
    // the search of a cast.
    if (typeid(other) != typeid(CDeferredEntryAnswer) || tags == nullptr)
        return FALSE;
    const auto* answer = static_cast<const CDeferredEntryAnswer*>(&other);
    const std::lock_guard<std::mutex> hold(m_shared.lock);
    // Entries are weighed as they lie, unexpanded, also another query's
    // (every query compacts them alike): a study's images are weighed
    // against its first and each other.
    if (const CDeferredEntryAnswers::Shared::Comparer* comparer = m_shared.ComparerFor(tags, count))
        return comparer->Same(m_entry, answer->m_entry);
    const _KRMImageEntry& mine = m_shared.ExpandedOf(m_entry);
    // An answer of another query is expanded here: only this one's stay.
    if (&answer->m_shared != &m_shared) {
        _KRMImageEntry theirs;
        answer->m_entry.Expand(theirs);
        return m_shared.SameElements(mine, theirs, tags, count);
    }
    return m_shared.SameElements(mine, m_shared.ExpandedOf(answer->m_entry, &mine), tags, count);
}

CString CDeferredEntryAnswer::GetElementText(uint32_t tag, const char* separator) const
{
    const std::lock_guard<std::mutex> hold(m_shared.lock);
    return m_shared.ElementText(m_shared.ExpandedOf(m_entry), tag, separator);
}

BOOL CDeferredEntryAnswer::GetElementTextAt(uint32_t tag, BOOL allValues, const char* separator, CString& text,
                                            uint16_t& vr) const
{
    const std::lock_guard<std::mutex> hold(m_shared.lock);
    return m_shared.builder.TextAt(m_shared.ExpandedOf(m_entry), tag, allValues, separator, text, vr);
}

CDeferredEntryAnswers::CDeferredEntryAnswers() : m_shared(std::make_shared<Shared>()) {}

// The batch being filled holds the shared part, which held the batch until
// now: the answers handed out hold both from here on.
CDeferredEntryAnswers::~CDeferredEntryAnswers() { m_shared->current.reset(); }

Ko::Dicom::Dataset CDeferredEntryAnswers::Build(const _KRMImageEntry& entry)
{
    const std::lock_guard<std::mutex> hold(m_shared->lock);
    return m_shared->builder.Build(entry);
}

std::shared_ptr<const IDeferredQueryAnswer> CDeferredEntryAnswers::Defer(const _KRMImageEntry& entry)
{
    Shared& shared = *m_shared;
    // An empty field is not plain, so the empty fields the cache starts
    // with never pass.
    const auto plainAsBefore = [](auto& kept, const auto& field) {
        static_assert(sizeof(kept) == sizeof(field));
        if (std::memcmp(kept, field, sizeof(field)) == 0 && kept[0] != 0)
            return true;
        if (!KRMFieldIsPlainUid(field))
            return false;
        std::memcpy(kept, field, sizeof(field));
        return true;
    };
    if (!plainAsBefore(shared.plainStudyUid, entry.studyInstanceUid) ||
        !plainAsBefore(shared.plainSeriesUid, entry.seriesInstanceUid) || !KRMFieldIsPlainUid(entry.sopInstanceUid))
        return nullptr;
    // The entries of a query mostly share a few classes and modalities,
    // which alone decide this.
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
    if (!shared.current || shared.current->Full())
        shared.current = std::make_shared<CEntryAnswerBatch>(m_shared);
    CEntryAnswerBatch& batch = *shared.current;
    uint64_t* const place = batch.Room(CCompactEntry::kWords);
    uint64_t mask = 0;
    batch.Take(CCompactEntry::Compact(entry, place, mask));
    batch.answers.emplace_back(CCompactEntry(mask, place), shared);
    return std::shared_ptr<const IDeferredQueryAnswer>(shared.current, &batch.answers.back());
}
