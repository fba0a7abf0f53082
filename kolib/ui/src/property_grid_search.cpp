// Finding a child row, the incremental search over the whole tree and the
// sorting of a row's children. Search handles are numbers kept in the
// grid's table: destroying rows sends every live search back to its start,
// and a number the grid did not hand out, or one already ended, is refused.
#include <algorithm>
#include <cctype>

#include "kocore/error.h"
#include "property_grid.h"

namespace Vu {
namespace {

std::string SearchStringOf(const KoString* string)
{
    // A null string or one without data becomes empty text. Otherwise exactly `length` bytes are
    // copied, so zero bytes inside the text survive.
    return string && string->data ? std::string(string->data, string->length) : std::string();
}

std::string SearchLower(std::string text)
{
    // Folding works byte by byte under the C locale, so a multi-byte UTF-8 character is not folded
    // as a unit. The cast to unsigned char is needed because tolower is undefined for negative
    // values.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool TextMatches(const PropertyGridSearch& search, const std::string& candidate)
{
    const bool ignoreCase = (search.flags & Ko::PGSS_IGNORECASE) != 0;
    const std::string text = ignoreCase ? SearchLower(candidate) : candidate;
    const std::string wanted = ignoreCase ? SearchLower(search.text) : search.text;
    // The whole-text flag wins when the prefix flag is set too, and with neither the text may
    // occur anywhere: "ab" is found in "xaby" by default but not as a prefix.
    if (search.flags & Ko::PGSS_WHOLE)
        return text == wanted;
    if (search.flags & Ko::PGSS_PREFIX)
        return text.compare(0, wanted.size(), wanted) == 0;
    return text.find(wanted) != std::string::npos;
}

std::string NameOf(const PropertyGridRow& row)
{
    KoString* name = nullptr;
    if (row.property.Get())
        row.property->GetName(&name);
    std::string text = SearchStringOf(name);
    // The bytes were copied into `text` above, so the string can be released here and the result
    // stays valid.
    Ko_FreeString(name);
    return text;
}

}  // namespace

LRESULT PropertyGrid::FindChild(PropertyGridRow& row, const Ko::PGFIND& find)
{
    // The kind picks a single test, and an unknown kind accepts no row.
    const uint32_t kind = find.flags & Ko::PGFF_KINDMASK;
    const std::string text = SearchStringOf(find.text);
    const std::string name = SearchStringOf(find.name);
    const auto accepts = [&](const PropertyGridRow& child) {
        switch (kind) {
        case Ko::PGFF_TEXT: return child.text == text;
        case Ko::PGFF_NAME: return NameOf(child) == name;
        case Ko::PGFF_DATA: return child.data == find.value;
        // Properties are compared by their IUnknown pointer, not by content, and a row without a
        // property matches the value 0.
        case Ko::PGFF_PROPERTY:
            return reinterpret_cast<LPARAM>(static_cast<IUnknown*>(child.property.Get())) == find.value;
        case Ko::PGFF_CALLBACK: return find.callback && find.callback(window, child.id, &find) != 0;
        default: return false;
        }
    };
    // Index mode looks at direct children only, whatever the subtree flag says, and answers a
    // zero-based position with -1 for none. The other mode answers a row number with 0 for none.
    if (find.flags & Ko::PGFF_INDEX) {
        if (kind == Ko::PGFF_PROPERTY)
            return -1;
        for (size_t i = 0; i < row.children.size(); ++i)
            if (accepts(*row.children[i]))
                return static_cast<LRESULT>(i);
        return -1;
    }
    // A callback may change the tree: walk by numbers, not by pointers.
    std::vector<Ko::PropertyGridRow> order;
    for (const auto& child : row.children)
        order.push_back(child->id);
    // Each number is resolved again just before use, so a row that a callback removed meanwhile is
    // passed over.
    for (Ko::PropertyGridRow id : order)
        if (PropertyGridRow* child = RowOf(id, false); child && accepts(*child))
            return child->id;
    // Every direct child has been tested before a subtree is entered, so a matching second child
    // wins over a matching grandchild under the first.
    if (find.flags & Ko::PGFF_SUBTREE)
        for (Ko::PropertyGridRow id : order)
            if (PropertyGridRow* child = RowOf(id, false))
                if (const LRESULT found = FindChild(*child, find))
                    return found;
    return 0;
}

LRESULT PropertyGrid::BeginSearch(WPARAM flags, KoString* text)
{
    if (!text) {
        SetError(E_INVALIDARG);
        return 0;
    }
    PropertyGridSearch search;
    search.flags = static_cast<uint32_t>(flags);
    search.text = SearchStringOf(text);
    // Index -1 stands before the first child, so the first forward step lands on child 0.
    search.stack.emplace_back(root.get(), -1);
    const LPARAM handle = static_cast<LPARAM>(nextId++);
    searches.emplace(handle, std::move(search));
    return handle;
}

LRESULT PropertyGrid::EndSearch(LPARAM handle) noexcept
{
    // Erasing an unknown number does nothing, so ending a search twice also answers 0 and sets no
    // error.
    searches.erase(handle);
    return 0;
}

void PropertyGrid::ForgetRowsInSearches() noexcept
{
    // The stacks hold raw row pointers and child indexes, which go stale when rows are destroyed
    // or reordered. Each search keeps its text and flags and only loses its position.
    for (auto& [handle, search] : searches) {
        search.stack.clear();
        search.stack.emplace_back(root.get(), -1);
        search.foundRow = 0;
        search.foundColumn = 0;
    }
}

namespace {

// The column where the row matches: 0 its display text, n cell n; -1 none.
int MatchColumn(const PropertyGrid& grid, const PropertyGridSearch& search, const PropertyGridRow& row)
{
    // The display text is tried first, so a row matching in both its text and a cell reports
    // column 0.
    if ((search.flags & Ko::PGSS_TEXT) && TextMatches(search, row.text))
        return 0;
    if (search.flags & Ko::PGSS_CELLS) {
        // Outside mode 0 only the first cell takes part.
        const size_t slotCount = grid.mode == 0 ? row.cells.size() : std::min<size_t>(row.cells.size(), 1);
        for (size_t i = 0; i < slotCount; ++i)
            if (row.cells[i].present && TextMatches(search, row.cells[i].text))
                return static_cast<int>(i + 1);
    }
    return -1;
}

bool Found(PropertyGridSearch& search, const PropertyGridRow& row, int column)
{
    search.foundRow = row.id;
    search.foundColumn = column;
    return true;
}

bool Next(const PropertyGrid& grid, PropertyGridSearch& search)
{
    while (!search.stack.empty()) {
        // These references point into the stack, and the push below may move its entries. They are
        // therefore fetched again each round and not used after the push.
        auto& [row, index] = search.stack.back();
        ++index;
        if (static_cast<size_t>(index) >= row->children.size()) {
            search.stack.pop_back();
            return false;
        }
        PropertyGridRow& child = *row->children[static_cast<size_t>(index)];
        // A hit leaves the stack as it is, so the next call goes on from this child.
        if (const int column = MatchColumn(grid, search, child); column >= 0)
            return Found(search, child, column);
        // Children are entered only below rows of the group type, after the row itself was tested.
        if (child.EffectiveType() == Ko::VariantTypeProps) {
            search.stack.emplace_back(&child, -1);
            if (Next(grid, search))
                return true;
        }
    }
    // Once the root has been popped the stack stays empty, and each later call misses until
    // ForgetRowsInSearches puts the root back.
    return false;
}

bool Previous(const PropertyGrid& grid, PropertyGridSearch& search)
{
    while (!search.stack.empty()) {
        auto& [row, index] = search.stack.back();
        --index;
        if (index < 0) {
            search.stack.pop_back();
            return false;
        }
        PropertyGridRow& child = *row->children[std::min(static_cast<size_t>(index), row->children.size() - 1)];
        if (const int column = MatchColumn(grid, search, child); column >= 0)
            return Found(search, child, column);
        if (child.EffectiveType() == Ko::VariantTypeProps) {
            search.stack.emplace_back(&child, -1);
            if (Next(grid, search))
                return true;
        }
    }
    return false;
}

}  // namespace

LRESULT PropertyGrid::Search(LPARAM handle, Ko::PGSEARCHRESULT* result, bool forward)
{
    const auto found = searches.find(handle);
    if (found == searches.end()) {
        SetError(E_INVALIDARG);
        return 0;
    }
    PropertyGridSearch& search = found->second;
    // A level that shrank since the last step is clamped to its end.
    for (auto& [row, index] : search.stack)
        index = std::min(index, static_cast<int>(row->children.size()));
    const bool hit = forward ? Next(*this, search) : Previous(*this, search);
    // The result is filled on a miss too and then repeats the last hit, or zeros if the search was
    // reset since.
    if (result) {
        result->row = search.foundRow;
        result->column = search.foundColumn;
    }
    return hit ? 1 : 0;
}

void PropertyGrid::Sort(PropertyGridRow& row, const Ko::PGSORT* sort)
{
    // A null record means by text, descending, through the whole subtree. The recursion passes the
    // same null on, so deeper levels get the same defaults.
    const uint32_t flags = sort ? sort->flags : (Ko::PGSF_TEXT | Ko::PGSF_DESCENDING | Ko::PGSF_SUBTREE);
    const uint32_t kind = flags & Ko::PGSF_KINDMASK;
    const bool descending = (flags & Ko::PGSF_DESCENDING) != 0;
    const Ko::PGSORTINFO info{kind, sort ? sort->callback : nullptr, sort ? sort->data : 0};
    const auto compare = [&](const std::unique_ptr<PropertyGridRow>& a, const std::unique_ptr<PropertyGridRow>& b) {
        // Callback kind without a callback leaves every pair equal, and the stable sort then
        // changes nothing.
        int order = 0;
        if (kind == Ko::PGSF_TEXT)
            order = a->text.compare(b->text);
        else if (kind == Ko::PGSF_CALLBACK && info.callback)
            order = info.callback(window, a->id, b->id, &info);
        // Both directions are strict comparisons, so equal rows keep their present order even when
        // descending.
        return descending ? order > 0 : order < 0;
    };
    // Any other kind leaves this level as it is, but the subtree flag is still followed below.
    if (kind == Ko::PGSF_TEXT || kind == Ko::PGSF_CALLBACK)
        std::stable_sort(row.children.begin(), row.children.end(), compare);  // safe with any callback
    if (flags & Ko::PGSF_SUBTREE)
        for (auto& child : row.children)
            Sort(*child, sort);
    // The search positions are indexes into the old order.
    ForgetRowsInSearches();
}

}  // namespace Vu
