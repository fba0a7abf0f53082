// The fitted fonts of the image collection's texts.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi.h"

// A font of the collection's face, normal weight, at the largest size
// (tenths of a point, at most maximum, 3 points at least) at which the text
// fills the rectangle, word-wrapped or on one line.
std::unique_ptr<CFont> OCTRLPFitCollectionFont(CDC* dc, const CRect& rect, const CString& text, int maximum,
                                               BOOL wrap);
