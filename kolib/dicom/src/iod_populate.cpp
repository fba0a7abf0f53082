// Populating a dataset from the IOD definitions: the list walk, conditions
// worked as postfix expressions, and the constants that serve as operands
// and default values.
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "kodicom/dataset.h"
#include "kodicom/iod.h"
#include "kodicom/iod_objects.h"

namespace Vu::Dicom {
namespace {

using ko::dicom::element_value;
using ko::dicom::iod_item;
using ko::dicom::iod_kind;
using ko::dicom::iod_operator;
using ko::dicom::value_type;

// Macros include macros a few levels deep; anything deeper is a loop.
constexpr int kMaxDepth = 64;

// Turns a constant item into a one-value element: int32 for a number or byte, text for a text, and
// an empty value when it carries neither. An item with both number and text is refused as damaged.
element_value IodConstant(const iod_item& item)
{
    if (item.has_number && item.has_text)
        throw std::runtime_error("Invalid IOD expr-item");
    if (item.has_number || item.has_byte) {
        element_value value(value_type::int32, 1);
        value.values<int32_t>()[0] = item.number;
        return value;
    }
    if (item.has_text) {
        element_value value(value_type::text, 1);
        value.values<std::string>()[0] = std::string(item.text);
        return value;
    }
    return element_value();
}

// A first value that is a non-zero number, a non-empty text, an item with
// elements or a non-empty fragment.
bool FirstValueSet(const element_value& value)
{
    // Must come first, since array[0] below needs at least one value.
    if (value.empty())
        return false;
    return value.visit([](const auto& array) -> bool {
        using Array = std::remove_cvref_t<decltype(array)>;
        if constexpr (std::is_same_v<Array, std::monostate>) {
            return false;
        } else {
            // Later values do not count: 0 followed by 5 is unset. A text is judged by length, so
            // "0" is set.
            const auto& first = array[0];
            using T = std::remove_cvref_t<decltype(first)>;
            if constexpr (std::is_same_v<T, std::string>)
                return !first.empty();
            else if constexpr (std::is_arithmetic_v<T>)
                return first != 0;
            else if constexpr (std::is_same_v<T, ko::dicom::item_slot>)
                return first.Get() && first->Size() > 0;
            else
                return first.size() > 0;
        }
    });
}

// The left operand decides the type. A text attribute compared with the number 2 has the 2
// converted to text first.
bool SameValues(const element_value& left, const element_value& right)
{
    if (left.type() == right.type())
        return left.equals(right);
    return left.equals(right.convert_to(left.type()));
}

// An operand: borrowed from the dataset for an attribute (null when the
// dataset lacks it), owned for a constant.
struct Operand {
    // For a constant this points at owned in the same object, so a resolved Operand must not be
    // copied or moved.
    const element_value* value = nullptr;
    element_value owned;
};

// A missing attribute still resolves, with a null value; false means that the item cannot be an
// operand at all.
bool Resolve(const Dataset& dataset, const iod_item& item, Operand& operand)
{
    if (item.kind == iod_kind::attribute) {
        const Element* element = dataset.FindElement(item.tag);
        operand.value = element ? &element->Value() : nullptr;
        return true;
    }
    if (item.kind == iod_kind::constant) {
        operand.owned = IodConstant(item);
        operand.value = &operand.owned;
        return true;
    }
    return false;
}

bool ApplyOperator(const Dataset& dataset, iod_operator op, const iod_item& leftItem, const iod_item& rightItem)
{
    Operand left, right;
    if (!Resolve(dataset, leftItem, left) || !Resolve(dataset, rightItem, right))
        return false;
    const bool isEqual = op == iod_operator::equal;
    // Equality is the one operator that can hold when an attribute is missing, and then only
    // against another missing or typeless value. Comparing an attribute with an empty constant is
    // thus a test for its absence.
    if (!left.value) {
        if (!isEqual)
            return false;
        return !right.value || right.value->type() == value_type::none;
    }
    if (!right.value) {
        if (!isEqual)
            return false;
        return left.value->type() == value_type::none;
    }
    switch (op) {
    case iod_operator::equal:
        return SameValues(*left.value, *right.value);
    case iod_operator::not_equal:
        return !SameValues(*left.value, *right.value);
    default: {
        element_value converted;
        const element_value* other = right.value;
        if (other->type() != left.value->type()) {
            converted = other->convert_to(left.value->type());
            other = &converted;
        }
        if (op == iod_operator::and_)
            return FirstValueSet(*left.value) && FirstValueSet(*other);
        return FirstValueSet(*left.value) || FirstValueSet(*other);
    }
    }
}

// Wraps a result as a number constant, so that it can go back on the stack and serve as an operand
// of the next operator.
iod_item Truth(bool value)
{
    iod_item item{};
    item.kind = iod_kind::constant;
    item.has_number = true;
    item.number = value ? 1 : 0;
    return item;
}

// Walks one list and descends into modules, includes and condition branches. It writes as it goes,
// so a throw part way leaves the elements already written.
void PopulateAt(Dataset& dataset, uint32_t list, int32_t level, int depth)
{
    if (depth > kMaxDepth)
        throw std::runtime_error("Invalid IOD item");
    uint32_t at = list;
    while (at != 0) {
        const iod_item item = iod_item::read(at);
        at = item.next;
        switch (item.kind) {
        case iod_kind::end:
            return;
        case iod_kind::module_use:
            // A module above the level is skipped with all its contents; an include has no such
            // test, and its items are judged one by one.
            if (static_cast<int32_t>(item.level()) <= level)
                PopulateAt(dataset, item.list, level, depth + 1);
            break;
        case iod_kind::include:
            PopulateAt(dataset, item.list, level, depth + 1);
            break;
        case iod_kind::attribute: {
            if (static_cast<int32_t>(item.level()) > level)
                break;
            Element& element = dataset.At(dataset.Require(item.tag, item.vr));
            // A default replaces whatever the element held, while an attribute without one keeps
            // its present value. The default is converted so that the element's type does not
            // change.
            if (item.value) {
                element_value value = IodConstant(iod_item::read(item.value));
                if (value.type() != element.Value().type())
                    value = value.convert_to(element.Value().type());
                element.Value() = std::move(value);
            }
            break;
        }
        case iod_kind::condition: {
            // An empty condition counts as not met and selects the else list.
            const bool empty = iod_item::read(item.condition).kind == iod_kind::end;
            // Tested against the dataset as filled so far, so attributes earlier in the list can
            // decide the branch.
            const bool holds = !empty && EvaluateCondition(dataset, item.condition);
            PopulateAt(dataset, holds ? item.then_list : item.else_list, level, depth + 1);
            break;
        }
        // These have meaning only inside expressions and are passed over in a list.
        case iod_kind::constant:
        case iod_kind::op:
            break;
        }
    }
}

}  // namespace

void PopulateList(Dataset& dataset, uint32_t list, int32_t level)
{
    PopulateAt(dataset, list, level, 0);
}

// Works a postfix list with a stack of items. For A, 1, equal, B, 2, equal, and: the first equal
// replaces A and 1 by a truth value, the second does so for B and 2, and the last operator joins
// the two. Malformed lists yield false, not an exception.
bool EvaluateCondition(const Dataset& dataset, uint32_t list)
{
    std::vector<iod_item> stack;
    uint32_t at = list;
    while (at != 0) {
        const iod_item item = iod_item::read(at);
        at = item.next;
        switch (item.kind) {
        case iod_kind::attribute:
        case iod_kind::constant:
            stack.push_back(item);
            break;
        case iod_kind::op: {
            if (stack.size() < 2)
                return false;
            // The right operand was pushed last and so comes off first; the order matters because
            // conversion follows the left type.
            const iod_item right = stack.back();
            stack.pop_back();
            const iod_item left = stack.back();
            stack.pop_back();
            stack.push_back(Truth(ApplyOperator(dataset, item.op(), left, right)));
            break;
        }
        case iod_kind::end: {
            // Exactly one number must remain. A lone attribute is not a result, so testing for a
            // value takes an operator.
            if (stack.size() != 1 || stack[0].kind != iod_kind::constant || !stack[0].has_number ||
                stack[0].has_text)
                return false;
            const std::optional<int32_t> number = IodConstant(stack[0]).first_int32();
            return number && *number != 0;
        }
        default:
            return false;
        }
    }
    // A list that runs out before its end item gives no result and counts as false.
    return false;
}

}  // namespace Vu::Dicom
