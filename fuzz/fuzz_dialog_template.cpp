// Arbitrary bytes as an extended dialog template: a template that reads
// reads the same from exactly the bytes it used, and not at all from one
// byte fewer (every field it took was checked against the end).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/dialog_template.h"

namespace {

bool SameName(const qm::platform::DialogTemplateName& a, const qm::platform::DialogTemplateName& b)
{
    return a.name == b.name && a.ordinal == b.ordinal;
}

bool Same(const qm::platform::DialogTemplate& a, const qm::platform::DialogTemplate& b)
{
    if (a.style != b.style || a.exStyle != b.exStyle || a.title != b.title || a.typeface != b.typeface ||
        a.items.size() != b.items.size() || a.size != b.size || !SameName(a.menu, b.menu))
        return false;
    for (size_t i = 0; i < a.items.size(); ++i) {
        const auto& x = a.items[i];
        const auto& y = b.items[i];
        if (x.id != y.id || x.style != y.style || !SameName(x.windowClass, y.windowClass) ||
            !SameName(x.title, y.title) || x.creationData != y.creationData)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const auto dialog = qm::platform::ReadDialogTemplateEx(bytes);
    if (!dialog)
        return 0;
    if (dialog->size > size)
        std::abort();
    const auto exact = qm::platform::ReadDialogTemplateEx(bytes.first(dialog->size));
    if (!exact || !Same(*dialog, *exact))
        std::abort();
    if (qm::platform::ReadDialogTemplateEx(bytes.first(dialog->size - 1)))
        std::abort();
    return 0;
}
