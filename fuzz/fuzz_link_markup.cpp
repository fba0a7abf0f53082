// libFuzzer target for link markup: any text splits into parts whose shown
// texts are pieces of the markup in order, never more than the markup holds.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/link_ctrl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString markup = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype shown = 0;
    qsizetype from = 0;
    for (const LinkMarkupPart& part : ReadLinkMarkup(markup)) {
        if (part.text.isEmpty() && !part.link)
            abort();  // no empty plain parts
        const qsizetype at = markup.indexOf(part.text, from);
        if (at < 0)
            abort();
        from = at + part.text.size();
        shown += part.text.size();
    }
    if (shown > markup.size())
        abort();
    return 0;
}
