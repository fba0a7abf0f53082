#include "imaging/color_reduction.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <thread>
#include <utility>

#include "imaging/image.h"
#include "imaging/row_loop.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/win_messages.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kErrorCap = 0x3FFFFFFF;

// Child index by the upper-half flags of red, green and blue.
constexpr int kChildOf[2][2][2] = {
    // red lower: green lower {blue lower, upper}, green upper {..}
    {{0, 4}, {1, 5}},
    // red upper
    {{3, 7}, {2, 6}},
};

bool Upper(const COIPColorTreeNode& node, int axis, BYTE value)
{
    return !(node.minimum[axis] <= value && value <= node.centre[axis]);
}

int ChildFor(const COIPColorTreeNode& node, BYTE red, BYTE green, BYTE blue)
{
    return kChildOf[Upper(node, 0, red)][Upper(node, 1, green)][Upper(node, 2, blue)];
}

// The walk tables for a tree of `depth` levels below the root, whose node
// ranges halve as NewNode makes them.
COIPColorReduction::ChannelWalks MakeWalks(int depth)
{
    COIPColorReduction::ChannelWalks walks;
    walks.depth = depth;
    walks.squared.assign(size_t(depth + 1) * 256, 0);
    for (int v = 0; v < 256; ++v) {
        BYTE minimum = 0;
        BYTE centre = 128;
        BYTE maximum = 255;
        uint16_t code = 0;
        for (int d = 0; d <= depth; ++d) {
            walks.squared[size_t(d) * 256 + size_t(v)] = uint32_t((v - centre) * (v - centre));
            if (d == depth)
                break;
            const bool upper = !(minimum <= v && v <= centre);
            code = uint16_t(code * 2 + (upper ? 1 : 0));
            if (upper)
                minimum = centre;
            else
                maximum = centre;
            centre = static_cast<BYTE>(minimum + (maximum - minimum) / 2);
        }
        walks.code[v] = code;
    }
    return walks;
}

// Trees this deep or less are walked through the cell tables.
constexpr int kCellDepth = 6;

size_t CellOf(const COIPColorReduction::ChannelWalks& walks, BYTE red, BYTE green, BYTE blue)
{
    return (size_t(walks.code[red]) << (2 * walks.depth)) | (size_t(walks.code[green]) << walks.depth) |
           walks.code[blue];
}

bool ReductionEscapePressed()
{
    return (GetAsyncKeyState(static_cast<int>(VK_ESCAPE)) & 1) != 0;
}

}  // namespace

COIPColorReduction::COIPColorReduction(int treeDepth) : m_treeDepth(treeDepth) {}

COIPColorReduction::~COIPColorReduction() = default;

int32_t COIPColorReduction::NewNode(int32_t parent, int child)
{
    COIPColorTreeNode node;
    if (parent >= 0) {
        const COIPColorTreeNode& above = m_nodes[size_t(parent)];
        node.depth = above.depth + 1;
        node.parent = parent;
        // Child order: red upper for HHL(2), HLL(3), HHH(6), HLH(7); green
        // upper for LHL(1), HHL(2), LHH(5), HHH(6); blue upper for 4..7.
        const bool upper[3] = {child == 2 || child == 3 || child == 6 || child == 7,
                               child == 1 || child == 2 || child == 5 || child == 6, child >= 4};
        for (int axis = 0; axis < 3; ++axis) {
            node.minimum[axis] = upper[axis] ? above.centre[axis] : above.minimum[axis];
            node.maximum[axis] = upper[axis] ? above.maximum[axis] : above.centre[axis];
            node.centre[axis] =
                static_cast<BYTE>(node.minimum[axis] + (node.maximum[axis] - node.minimum[axis]) / 2);
        }
    }
    m_nodes.push_back(node);
    const auto index = static_cast<int32_t>(m_nodes.size() - 1);
    if (parent >= 0)
        m_nodes[size_t(parent)].children[child] = index;
    return index;
}

void COIPColorReduction::Insert(BYTE red, BYTE green, BYTE blue)
{
    int32_t at = 0;
    for (;;) {
        COIPColorTreeNode& node = m_nodes[size_t(at)];
        if (node.error < kErrorCap) {
            const int dr = red - node.centre[0];
            const int dg = green - node.centre[1];
            const int db = blue - node.centre[2];
            node.error += static_cast<uint32_t>(dr * dr + dg * dg + db * db);
        }
        if (node.depth >= m_treeDepth) {
            ++node.count;
            node.redSum += red;
            node.greenSum += green;
            node.blueSum += blue;
            return;
        }
        const int child = ChildFor(node, red, green, blue);
        int32_t next = node.children[child];
        if (next < 0)
            next = NewNode(at, child);  // may move the nodes: `node` is not used after this
        at = next;
    }
}

BOOL COIPColorReduction::BuildPalette(const COIPImage* image, RGBQUAD* palette, unsigned* count,
                                      OSPPositionCallback progress)
{
    if (image == nullptr) {
        m_nodes.clear();
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    return BuildPalette(image, palette, count, image->GetWidth(), image->GetHeight(), progress);
}

BOOL COIPColorReduction::BuildPalette(const COIPImage* image, RGBQUAD* palette, unsigned* count, DWORD width,
                                      DWORD height, OSPPositionCallback progress)
{
    m_nodes.clear();
    m_palette.clear();
    if (image == nullptr) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    if (image->GetBitsPerPixel() != 24 || !image->IsValid()) {
        OSPSetLastErrorFormatted("Invalid image specified (%s)", OSPTranslate("8-bit image specified").GetString());
        return FALSE;
    }
    width = std::min(width, image->GetWidth());
    height = std::min(height, image->GetHeight());
    m_nodes.reserve(4096);
    NewNode(-1, 0);
    ReductionEscapePressed();  // forget presses from before
    // Pictures of less than a block of rows go one pixel at a time, with Esc
    // and progress after every row.
    const bool cells = m_cellWalks && m_treeDepth >= 0 && m_treeDepth <= kCellDepth &&
                       uint64_t(width) * height > (uint64_t(1) << 20);
    if (cells) {
        if (!InsertByCells(image, width, height, progress)) {
            OSPSetLastErrorFormatted("User abort");
            return FALSE;
        }
    } else {
        for (DWORD r = 0; r < height; ++r) {
            const BYTE* pixel = image->GetBufferRow(r);
            for (DWORD x = 0; x < width; ++x, pixel += 3)
                Insert(pixel[2], pixel[1], pixel[0]);
            if (ReductionEscapePressed()) {
                OSPSetLastErrorFormatted("User abort");
                return FALSE;
            }
            if (progress != nullptr)
                progress(double(r) / double(height));
        }
    }
    MergeUntil256();
    if (count != nullptr)
        *count = 0;
    AssignPalette(palette, count);
    return TRUE;
}

namespace {

// What the pixels of one cell in one block of rows add to the tree: the
// leaf's count and sums, and each depth's distances.
struct CellTotals {
    uint32_t cell = 0;
    uint32_t count = 0;
    uint64_t red = 0;
    uint64_t green = 0;
    uint64_t blue = 0;
    uint64_t error[kCellDepth + 1] = {};
};

// Runs body(block) for blocks [first, last) at once.
template <class Body>
void ForBlocks(size_t first, size_t last, const Body& body)
{
    const auto range = [&body](uint32_t from, uint32_t to) {
        for (uint32_t b = from; b < to; ++b)
            body(b);
    };
#if defined(__SANITIZE_THREAD__)
    oip_detail::SplitForSanitizer(uint32_t(first), uint32_t(last), 1, range);
#else
    tbb::parallel_for(tbb::blocked_range<uint32_t>(uint32_t(first), uint32_t(last), 1),
                      [&range](const tbb::blocked_range<uint32_t>& r) { range(r.begin(), r.end()); });
#endif
}

}  // namespace

bool COIPColorReduction::InsertByCells(const COIPImage* image, DWORD width, DWORD height, OSPPositionCallback progress)
{
    // The same tree as inserting the pixels one by one, rows in order, made
    // from totals per cell and block of rows counted in parallel:
    // - nodes are made in the order of the cells' first pixels (the order in
    //   which Insert meets each new path);
    // - a node's error is the sum of its distances while that sum stays
    //   below the cap; where it reaches the cap, the block of rows holding
    //   that pixel is walked again in order to find the sum it stopped at.
    m_walks = MakeWalks(m_treeDepth);
    const ChannelWalks& walks = m_walks;
    const int depth = m_treeDepth;
    const size_t cellCount = size_t(1) << (3 * depth);
    const DWORD blockRows = std::max<DWORD>(1, DWORD((size_t(1) << 20) / std::max<size_t>(1, width)));
    const size_t blocks = height == 0 ? 0 : (size_t(height) + blockRows - 1) / blockRows;
    std::vector<std::vector<CellTotals>> totals(blocks);  // the cells seen, in the order of their first pixel
    const uint32_t* squared = walks.squared.data();
    const auto countBlock = [&](uint32_t b) {
        std::vector<CellTotals>& cells = totals[b];
        std::vector<int32_t> slot(cellCount, -1);
        const DWORD last = std::min<DWORD>(height, DWORD((b + 1) * size_t(blockRows)));
        for (DWORD r = DWORD(b * size_t(blockRows)); r < last; ++r) {
            const BYTE* pixel = image->GetBufferRow(r);
            for (DWORD x = 0; x < width; ++x, pixel += 3) {
                const BYTE red = pixel[2];
                const BYTE green = pixel[1];
                const BYTE blue = pixel[0];
                const size_t cell = CellOf(walks, red, green, blue);
                if (slot[cell] < 0) {
                    slot[cell] = int32_t(cells.size());
                    cells.emplace_back();
                    cells.back().cell = uint32_t(cell);
                }
                CellTotals& t = cells[size_t(slot[cell])];
                ++t.count;
                t.red += red;
                t.green += green;
                t.blue += blue;
                for (int d = 0; d <= depth; ++d)
                    t.error[d] += squared[size_t(d) * 256 + red] + squared[size_t(d) * 256 + green] +
                                  squared[size_t(d) * 256 + blue];
            }
        }
    };
    // Blocks counted a round at a time, Esc and progress between rounds.
    const size_t round = std::max<size_t>(1, std::thread::hardware_concurrency());
    for (size_t first = 0; first < blocks; first += round) {
        const size_t last = std::min(blocks, first + round);
        ForBlocks(first, last, countBlock);
        if (ReductionEscapePressed())
            return false;
        if (progress != nullptr)
            progress(double(std::min<size_t>(height, last * blockRows) - 1) / double(height));
    }
    // Nodes in first-pixel order; each cell's path from its leaf up.
    std::vector<int32_t> leafOf(cellCount, -1);
    for (size_t b = 0; b < blocks; ++b)
        for (const CellTotals& seen : totals[b]) {
            const uint32_t cell = seen.cell;
            if (leafOf[cell] >= 0)
                continue;
            const size_t mask = (size_t(1) << depth) - 1;
            // A colour of the cell: the codes' bits, replayed through the walk tables.
            BYTE channel[3] = {0, 0, 0};
            for (int axis = 0; axis < 3; ++axis) {
                const size_t code = (cell >> (size_t(2 - axis) * size_t(depth))) & mask;
                int v = 0;
                while (v < 255 && walks.code[v] != code)
                    ++v;
                channel[axis] = BYTE(v);
            }
            int32_t at = 0;
            while (m_nodes[size_t(at)].depth < depth) {
                const int child = ChildFor(m_nodes[size_t(at)], channel[0], channel[1], channel[2]);
                int32_t next = m_nodes[size_t(at)].children[child];
                if (next < 0)
                    next = NewNode(at, child);
                at = next;
            }
            leafOf[cell] = at;
        }
    // Sums over the blocks; errors without the cap.
    std::vector<uint64_t> error(m_nodes.size(), 0);
    for (size_t b = 0; b < blocks; ++b)
        for (const CellTotals& t : totals[b]) {
            const uint32_t cell = t.cell;
            COIPColorTreeNode& leaf = m_nodes[size_t(leafOf[cell])];
            leaf.count += t.count;
            leaf.redSum += t.red;
            leaf.greenSum += t.green;
            leaf.blueSum += t.blue;
            for (int32_t at = leafOf[cell]; at >= 0; at = m_nodes[size_t(at)].parent)
                error[size_t(at)] += t.error[m_nodes[size_t(at)].depth];
        }
    // Nodes that reach the cap: the block where they reach it, and their sum before it.
    std::vector<int32_t> crossingBlock(m_nodes.size(), -1);
    std::vector<uint64_t> before(m_nodes.size(), 0);
    bool anyCapped = false;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (error[i] < kErrorCap)
            m_nodes[i].error = uint32_t(error[i]);
        else
            anyCapped = true;
    }
    if (anyCapped) {
        std::vector<uint64_t> block(m_nodes.size(), 0);
        for (size_t b = 0; b < blocks; ++b) {
            std::vector<int32_t> touched;
            for (const CellTotals& t : totals[b]) {
                for (int32_t at = leafOf[t.cell]; at >= 0; at = m_nodes[size_t(at)].parent) {
                    const size_t i = size_t(at);
                    if (error[i] < kErrorCap || crossingBlock[i] >= 0)
                        continue;
                    if (block[i] == 0)
                        touched.push_back(at);
                    block[i] += t.error[m_nodes[i].depth];
                }
            }
            for (const int32_t at : touched) {
                const size_t i = size_t(at);
                if (before[i] + block[i] >= kErrorCap)
                    crossingBlock[i] = int32_t(b);
                else
                    before[i] += block[i];
                block[i] = 0;
            }
        }
        // Each crossing block walked in pixel order for its own nodes: a
        // node crosses in one block only, so blocks never share a node.
        std::vector<uint32_t> running(m_nodes.size(), 0);
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (crossingBlock[i] >= 0)
                running[i] = uint32_t(before[i]);
        ForBlocks(0, blocks, [&](uint32_t b) {
            const DWORD last = std::min<DWORD>(height, DWORD((b + 1) * size_t(blockRows)));
            bool any = false;
            for (const CellTotals& t : totals[b])
                for (int32_t at = leafOf[t.cell]; at >= 0 && !any; at = m_nodes[size_t(at)].parent)
                    any = crossingBlock[size_t(at)] == int32_t(b);
            if (!any)
                return;
            for (DWORD r = DWORD(b * size_t(blockRows)); r < last; ++r) {
                const BYTE* pixel = image->GetBufferRow(r);
                for (DWORD x = 0; x < width; ++x, pixel += 3) {
                    const BYTE red = pixel[2];
                    const BYTE green = pixel[1];
                    const BYTE blue = pixel[0];
                    for (int32_t at = leafOf[CellOf(walks, red, green, blue)]; at >= 0; at = m_nodes[size_t(at)].parent) {
                        const size_t i = size_t(at);
                        if (crossingBlock[i] != int32_t(b) || running[i] >= kErrorCap)
                            continue;
                        const size_t row = size_t(m_nodes[i].depth) * 256;
                        running[i] += squared[row + red] + squared[row + green] + squared[row + blue];
                    }
                }
            }
        });
        for (size_t i = 0; i < m_nodes.size(); ++i)
            if (crossingBlock[i] >= 0)
                m_nodes[i].error = running[i];
    }
    return true;
}

void COIPColorReduction::MergeUntil256()
{
    // Each pass folds every node whose error is the smallest in the tree,
    // with all below it, into its parent. The passes are taken from a heap
    // of the live nodes instead of walking the whole tree each time.
    size_t leaves = 0;
    using Entry = std::pair<uint32_t, int32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> heap;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].count != 0)
            ++leaves;
        heap.emplace(m_nodes[i].error, static_cast<int32_t>(i));
    }
    std::vector<int32_t> pass;
    std::vector<int32_t> stack;
    while (leaves > 256 && !heap.empty()) {
        const uint32_t threshold = heap.top().first;
        pass.clear();
        while (!heap.empty() && heap.top().first == threshold) {
            if (m_nodes[size_t(heap.top().second)].alive)
                pass.push_back(heap.top().second);
            heap.pop();
        }
        // Deepest first, so a node and its parent of equal error both end in the grandparent.
        std::sort(pass.begin(), pass.end(),
                  [this](int32_t a, int32_t b) { return m_nodes[size_t(a)].depth > m_nodes[size_t(b)].depth; });
        for (const int32_t index : pass) {
            COIPColorTreeNode& node = m_nodes[size_t(index)];
            if (!node.alive)
                continue;
            // The node's subtree folds into the node (force), then the node into its parent.
            stack.assign(1, index);
            uint32_t count = 0;
            uint64_t red = 0;
            uint64_t green = 0;
            uint64_t blue = 0;
            while (!stack.empty()) {
                COIPColorTreeNode& below = m_nodes[size_t(stack.back())];
                stack.pop_back();
                if (below.count != 0)
                    --leaves;
                count += below.count;
                red += below.redSum;
                green += below.greenSum;
                blue += below.blueSum;
                below.alive = false;
                for (int32_t child : below.children)
                    if (child >= 0 && m_nodes[size_t(child)].alive)
                        stack.push_back(child);
            }
            if (node.parent < 0) {
                // The root itself: everything becomes one colour.
                node.alive = true;
                for (int32_t& child : node.children)
                    child = -1;
                node.count = count;
                node.redSum = red;
                node.greenSum = green;
                node.blueSum = blue;
                if (count != 0)
                    ++leaves;
                continue;
            }
            COIPColorTreeNode& parent = m_nodes[size_t(node.parent)];
            for (int32_t& child : parent.children)
                if (child == index)
                    child = -1;
            if (parent.count == 0 && count != 0)
                ++leaves;
            parent.count += count;
            parent.redSum += red;
            parent.greenSum += green;
            parent.blueSum += blue;
        }
    }
}

void COIPColorReduction::AssignPalette(RGBQUAD* palette, unsigned* count)
{
    unsigned made = 0;
    std::vector<int32_t> stack{0};
    while (!stack.empty()) {
        COIPColorTreeNode& node = m_nodes[size_t(stack.back())];
        stack.pop_back();
        if (node.count != 0 && made < 256) {
            RGBQUAD entry{};
            if (palette != nullptr)
                entry.rgbReserved = palette[made].rgbReserved;
            entry.rgbRed = static_cast<BYTE>(node.redSum / node.count);
            entry.rgbGreen = static_cast<BYTE>(node.greenSum / node.count);
            entry.rgbBlue = static_cast<BYTE>(node.blueSum / node.count);
            if (palette != nullptr)
                palette[made] = entry;
            m_palette.push_back(entry);
            node.paletteIndex = static_cast<int>(made);
            ++made;
        }
        for (int i = 7; i >= 0; --i)  // pushed in reverse: popped in child order
            if (node.children[i] >= 0)
                stack.push_back(node.children[i]);
    }
    if (count != nullptr)
        *count = made;
}

int32_t COIPColorReduction::WalkEnd(BYTE red, BYTE green, BYTE blue) const
{
    int32_t at = 0;
    while (m_nodes[size_t(at)].depth < m_treeDepth) {
        const int32_t next = m_nodes[size_t(at)].children[ChildFor(m_nodes[size_t(at)], red, green, blue)];
        if (next < 0)
            break;
        at = next;
    }
    return at;
}

int COIPColorReduction::LookUp(BYTE red, BYTE green, BYTE blue) const
{
    const int index = m_nodes[size_t(WalkEnd(red, green, blue))].paletteIndex;
    if (index >= 0)
        return index;
    // A colour the palette was not built from can end at a node without an
    // entry: it takes the nearest entry instead.
    int best = 0;
    int bestDistance = -1;
    for (size_t i = 0; i < m_palette.size(); ++i) {
        const int dr = m_palette[i].rgbRed - red;
        const int dg = m_palette[i].rgbGreen - green;
        const int db = m_palette[i].rgbBlue - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

BOOL COIPColorReduction::Reduce(const COIPImage* source, COIPImage* destination, OSPPositionCallback progress)
{
    if (source == nullptr) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    if (source->GetBitsPerPixel() != 24 || !source->IsValid()) {
        OSPSetLastErrorFormatted("Invalid image specified (%s)", OSPTranslate("8-bit image specified").GetString());
        return FALSE;
    }
    if (m_nodes.empty()) {
        OSPSetLastErrorFormatted("No color tree information available for color reduction");
        return FALSE;
    }
    if (destination == nullptr || !destination->IsValid() || destination->GetBitsPerPixel() != 8) {
        OSPSetLastErrorFormatted("NULL image pointer specified");
        return FALSE;
    }
    ReductionEscapePressed();
    const DWORD columns = std::min(source->GetWidth(), destination->GetWidth());
    const DWORD rows = std::min(source->GetHeight(), destination->GetHeight());
    // Colours of one cell end their walk at one node: its entry is looked up
    // once per cell. A node without an entry (a colour the palette was not
    // built from) sends the pixel to LookUp's nearest entry.
    const bool cells = m_cellWalks && m_treeDepth >= 0 && m_treeDepth <= kCellDepth;
    std::vector<int16_t> entryOf;
    if (cells) {
        if (m_walks.depth != m_treeDepth || m_walks.squared.empty())
            m_walks = MakeWalks(m_treeDepth);
        entryOf.assign(size_t(1) << (3 * m_treeDepth), -2);  // -2: not yet looked up
    }
    const ChannelWalks& walks = m_walks;
    const auto reduceRow = [&](DWORD r) {
        const BYTE* pixel = source->GetBufferRow(r);
        BYTE* index = destination->GetBufferRow(r);
        for (DWORD x = 0; x < columns; ++x, pixel += 3) {
            const BYTE red = pixel[2];
            const BYTE green = pixel[1];
            const BYTE blue = pixel[0];
            if (!cells) {
                index[x] = static_cast<BYTE>(LookUp(red, green, blue));
                continue;
            }
            int entry = entryOf[CellOf(walks, red, green, blue)];
            if (entry == -2)
                entry = m_nodes[size_t(WalkEnd(red, green, blue))].paletteIndex;
            index[x] = static_cast<BYTE>(entry >= 0 ? entry : LookUp(red, green, blue));
        }
    };
    if (cells) {
        // A representative colour of each cell: the first value of each code.
        std::vector<int> firstWith(size_t(1) << m_treeDepth, -1);
        for (int v = 255; v >= 0; --v)
            firstWith[walks.code[v]] = v;
        const size_t mask = firstWith.size() - 1;
        for (size_t cell = 0; cell < entryOf.size(); ++cell) {
            const int red = firstWith[(cell >> (2 * m_treeDepth)) & mask];
            const int green = firstWith[(cell >> m_treeDepth) & mask];
            const int blue = firstWith[cell & mask];
            if (red >= 0 && green >= 0 && blue >= 0)
                entryOf[cell] = int16_t(m_nodes[size_t(WalkEnd(BYTE(red), BYTE(green), BYTE(blue)))].paletteIndex);
        }
    }
    // Rows in blocks over the workers; Esc and progress between blocks.
    const DWORD blockRows = std::max<DWORD>(1, DWORD((size_t(1) << 21) / std::max<size_t>(1, columns)));
    for (DWORD r = 0; r < rows; r += blockRows) {
        const DWORD end = std::min(rows, r + blockRows);
        const auto rowsOf = [&](uint32_t from, uint32_t to) {
            for (DWORD row = from; row < to; ++row)
                reduceRow(row);
        };
#if defined(__SANITIZE_THREAD__)
        oip_detail::SplitForSanitizer(r, end, 1, rowsOf);
#else
        tbb::parallel_for(tbb::blocked_range<DWORD>(r, end),
                          [&](const tbb::blocked_range<DWORD>& range) { rowsOf(range.begin(), range.end()); });
#endif
        if (ReductionEscapePressed()) {
            OSPSetLastErrorFormatted("User abort");
            return FALSE;
        }
        if (progress != nullptr)
            progress(double(end - 1) / double(rows));
    }
    return TRUE;
}
