// COTPArray: a long list kept in blocks of at most BLOCK_SIZE elements, so
// that hundreds of thousands of entries never need one contiguous allocation
// and appending never copies earlier elements.
#pragma once

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/collections.h"
#include "platform/win_types.h"

template <class TYPE, class ARG_TYPE = const TYPE&, DWORD BLOCK_SIZE = 10000>
class COTPArray {
public:
    using Block = CArray<TYPE, ARG_TYPE>;
    static constexpr DWORD kBlockSize = BLOCK_SIZE;
    static_assert(BLOCK_SIZE > 0, "a block holds at least one element");

    COTPArray() = default;
    COTPArray(const COTPArray&) = delete;
    COTPArray& operator=(const COTPArray&) = delete;
    ~COTPArray() { RemoveAll(); }

    DWORD GetCount() const { return m_count; }
    DWORD GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }
    DWORD GetBlockSize() const { return kBlockSize; }
    DWORD GetBlockCount() const { return static_cast<DWORD>(m_blocks.GetSize()); }

    // Appends into the last block while it has room, else into a new block.
    // Returns the new element's index.
    DWORD Add(ARG_TYPE element)
    {
        const INT_PTR blockCount = m_blocks.GetSize();
        Block* last = blockCount > 0 ? m_blocks[blockCount - 1] : nullptr;
        if (last && last->GetSize() < static_cast<INT_PTR>(kBlockSize)) {
            // A first block that has grown to an eighth of a block holds a
            // long list: it takes its whole room now instead of doubling
            // three more times, each time copying its elements and leaving
            // the room it grew out of to the allocator, resident but unused.
            if (blockCount == 1 && last->GetSize() == static_cast<INT_PTR>(kBlockSize / 8))
                last->SetSize(last->GetSize(), static_cast<INT_PTR>(kBlockSize) - last->GetSize());
            last->Add(element);
            return m_count++;
        }
        // The new block is listed only once it holds its element, so a failed
        // allocation never leaves an empty block behind.
        Block* fresh = nullptr;
        if (!m_spareBlocks.empty()) {
            fresh = m_spareBlocks.back();
            m_spareBlocks.pop_back();
        } else {
            fresh = new Block;
        }
        try {
            // A list that has filled a block is a long one: each further
            // block takes its whole room at once instead of growing (and
            // copying its elements) a dozen times on the way. The first
            // block grows as it fills, so that the many short lists keep
            // small allocations.
            if (blockCount > 0)
                fresh->SetSize(0, static_cast<INT_PTR>(kBlockSize));
            fresh->Add(element);
            m_blockStarts.push_back(m_count);
            try {
                m_blocks.Add(fresh);
            } catch (...) {
                m_blockStarts.pop_back();
                throw;
            }
        } catch (...) {
            delete fresh;
            throw;
        }
        return m_count++;
    }

    // Inserts before the element at index, inside that element's block (which
    // may then grow beyond the block size). An index at or beyond the count
    // inserts nothing.
    void InsertAt(DWORD index, ARG_TYPE element)
    {
        DWORD inBlock = 0;
        DWORD blockNumber = 0;
        Block* block = LocateElement(index, &inBlock, &blockNumber);
        if (!block)
            return;
        block->InsertAt(inBlock, element);
        ++m_count;
        for (size_t b = blockNumber + 1; b < m_blockStarts.size(); ++b)
            ++m_blockStarts[b];
    }

    // The block that holds the element at index and its place inside that
    // block; null when the index is at or beyond the count.
    Block* LocateElement(DWORD index, DWORD* indexInBlock, DWORD* blockNumber = nullptr)
    {
        return const_cast<Block*>(std::as_const(*this).LocateElement(index, indexInBlock, blockNumber));
    }
    const Block* LocateElement(DWORD index, DWORD* indexInBlock, DWORD* blockNumber = nullptr) const
    {
        if (index >= m_count)
            return nullptr;
        // Block starts ascend strictly (no block is empty): the block is the
        // last one starting at or before index.
        const auto after = std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), index);
        const size_t number = static_cast<size_t>(after - m_blockStarts.begin()) - 1;
        if (indexInBlock)
            *indexInBlock = index - m_blockStarts[number];
        if (blockNumber)
            *blockNumber = static_cast<DWORD>(number);
        return m_blocks[static_cast<INT_PTR>(number)];
    }

    const TYPE& GetAt(DWORD index) const
    {
        DWORD inBlock = 0;
        const Block* block = LocateElement(index, &inBlock);
        if (!block)
            throw std::out_of_range("COTPArray index out of range");
        return block->ElementAt(inBlock);
    }
    TYPE& GetAt(DWORD index) { return const_cast<TYPE&>(std::as_const(*this).GetAt(index)); }
    // Hands every element to visit in order, a block at a time: a walk over
    // a long list by GetAt would search for each element's block.
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (const Block* block : m_blocks) {
            const INT_PTR size = block->GetSize();
            for (INT_PTR i = 0; i < size; ++i)
                visit(block->ElementAt(i));
        }
    }
    TYPE& operator[](DWORD index) { return GetAt(index); }
    const TYPE& operator[](DWORD index) const { return GetAt(index); }

    // Removes the element at index; a block that becomes empty is freed.
    // Nothing happens for an index at or beyond the count.
    void RemoveAt(DWORD index)
    {
        DWORD inBlock = 0;
        DWORD blockNumber = 0;
        Block* block = LocateElement(index, &inBlock, &blockNumber);
        if (!block)
            return;
        block->RemoveAt(inBlock);
        --m_count;
        size_t firstShifted = blockNumber + 1;
        if (block->IsEmpty()) {
            delete block;
            m_blocks.RemoveAt(blockNumber);
            m_blockStarts.erase(m_blockStarts.begin() + blockNumber);
            firstShifted = blockNumber;
        }
        for (size_t b = firstShifted; b < m_blockStarts.size(); ++b)
            --m_blockStarts[b];
    }

    // Frees every block. Elements that are pointers are not freed: their
    // owner frees what they point to before.
    void RemoveAll()
    {
        RemoveAllKeepingRoom();
        for (Block* block : m_spareBlocks)
            delete block;
        m_spareBlocks.clear();
    }

    // Empties the list but keeps its blocks' room for the elements added
    // next, as a list filled again and again (a search's results) would
    // otherwise have its memory handed back and taken anew, page by page,
    // at every filling. RemoveAll (and the destructor) frees the room.
    void RemoveAllKeepingRoom()
    {
        for (Block* block : m_blocks) {
            block->RemoveAll();
            try {
                m_spareBlocks.push_back(block);
            } catch (...) {
                delete block;
            }
        }
        m_blocks.RemoveAll();
        m_blockStarts.clear();
        m_count = 0;
    }

private:
    CArray<Block*, Block*> m_blocks;
    DWORD m_count = 0;
    // Index of each block's first element, kept beside the blocks so that an
    // element is found by bisection instead of a walk over every block.
    std::vector<DWORD> m_blockStarts;
    // Emptied blocks that keep their room (RemoveAllKeepingRoom).
    std::vector<Block*> m_spareBlocks;
};
