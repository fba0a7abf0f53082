#include "imaging/color_reduction.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "imaging/image.h"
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
    for (DWORD r = 0; r < height; ++r) {
        const BYTE* pixel = image->GetBufferRow(r);
        for (DWORD x = 0; x < width; ++x, pixel += 3)
            Insert(pixel[2], pixel[1], pixel[0]);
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

int COIPColorReduction::LookUp(BYTE red, BYTE green, BYTE blue) const
{
    int32_t at = 0;
    while (m_nodes[size_t(at)].depth < m_treeDepth) {
        const int32_t next = m_nodes[size_t(at)].children[ChildFor(m_nodes[size_t(at)], red, green, blue)];
        if (next < 0)
            break;
        at = next;
    }
    const int index = m_nodes[size_t(at)].paletteIndex;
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
    for (DWORD r = 0; r < rows; ++r) {
        const BYTE* pixel = source->GetBufferRow(r);
        BYTE* index = destination->GetBufferRow(r);
        for (DWORD x = 0; x < columns; ++x, pixel += 3)
            index[x] = static_cast<BYTE>(LookUp(pixel[2], pixel[1], pixel[0]));
        if (EscapePressed()) {
            OSPSetLastErrorFormatted("User abort");
            return FALSE;
        }
        if (progress != nullptr)
            progress(double(r) / double(rows));
    }
    return TRUE;
}
