// The pages' answer to a tip's text request: the text, copied into the
// page's own buffer because the tip reads it after the request returns,
// wrapped at the pages' tip width.
#pragma once

#include <algorithm>
#include <cstring>

#include "platform/ui/tool_tip_ctrl.h"

namespace qm::pages {

constexpr int kPageToolTipWidth = 600;

template <size_t N>
void AnswerToolTipText(CToolTipCtrl& tip, LPARAM request, const CString& text, char (&buffer)[N], LRESULT* result)
{
    auto* info = reinterpret_cast<NMTTDISPINFO*>(request);
    tip.SetMaxTipWidth(kPageToolTipWidth);
    const size_t length = std::min(N - 1, static_cast<size_t>(text.GetLength()));
    std::memcpy(buffer, text.GetString(), length);
    buffer[length] = '\0';
    info->lpszText = buffer;
    if (result)
        *result = 0;
}

}  // namespace qm::pages
