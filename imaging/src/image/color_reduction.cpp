#include "imaging/color_reduction.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "imaging/image.h"
#include "operations/row_loop.h"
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

bool EscapePressed()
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
    EscapePressed();  // forget presses from before
    // Through the cell tables, pixels in order: a cell's first pixel walks
    // down as Insert does (making the nodes in the same order), later ones
    // go from the cell's leaf up through the parents, each node adding the
    // same distance as Insert's walk would, in the same order.
    const bool cells = m_cellWalks && m_treeDepth >= 0 && m_treeDepth <= kCellDepth;
    std::vector<int32_t> leafOf;
    if (cells) {
        m_walks = MakeWalks(m_treeDepth);
        leafOf.assign(size_t(1) << (3 * m_treeDepth), -1);
    }
    const uint32_t* squared = m_walks.squared.data();
    for (DWORD r = 0; r < height; ++r) {
        const BYTE* pixel = image->GetBufferRow(r);
        if (!cells) {
            for (DWORD x = 0; x < width; ++x, pixel += 3)
                Insert(pixel[2], pixel[1], pixel[0]);
        }
        for (DWORD x = 0; cells && x < width; ++x, pixel += 3) {
            const BYTE red = pixel[2];
            const BYTE green = pixel[1];
            const BYTE blue = pixel[0];
            int32_t& leaf = leafOf[CellOf(m_walks, red, green, blue)];
            if (leaf < 0) {
                Insert(red, green, blue);
                leaf = WalkEnd(red, green, blue);
                continue;
            }
            for (int32_t at = leaf; at >= 0;) {
                COIPColorTreeNode& node = m_nodes[size_t(at)];
                if (node.error < kErrorCap) {
                    const size_t row = size_t(node.depth) * 256;
                    node.error += squared[row + red] + squared[row + green] + squared[row + blue];
                }
                at = node.parent;
            }
            COIPColorTreeNode& end = m_nodes[size_t(leaf)];
            ++end.count;
            end.redSum += red;
            end.greenSum += green;
            end.blueSum += blue;
        }
        if (EscapePressed()) {
            OSPSetLastErrorFormatted("User abort");
            return FALSE;
        }
        if (progress != nullptr)
            progress(double(r) / double(height));
    }
    MergeUntil256();
    if (count != nullptr)
        *count = 0;
    AssignPalette(palette, count);
    return TRUE;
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
    EscapePressed();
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
        if (EscapePressed()) {
            OSPSetLastErrorFormatted("User abort");
            return FALSE;
        }
        if (progress != nullptr)
            progress(double(end - 1) / double(rows));
    }
    return TRUE;
}
