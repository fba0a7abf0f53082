// EnumFontFamiliesEx over the fonts Qt knows (QFontDatabase): one call per
// family, with TRUETYPE_FONTTYPE for a scalable family and RASTER_FONTTYPE
// otherwise. A pattern face name limits the calls to that family (compared
// without regard to case); the pattern's character set is reported back.
#pragma once

#include "platform/ui/gdi_types.h"

constexpr DWORD RASTER_FONTTYPE = 0x0001;
constexpr DWORD DEVICE_FONTTYPE = 0x0002;
constexpr DWORD TRUETYPE_FONTTYPE = 0x0004;

// Answer 0 to stop the enumeration.
using FONTENUMPROC = int (*)(const LOGFONT* font, const TEXTMETRIC* metrics, DWORD fontType, LPARAM lParam);

// The last answer of the callback; 1 when it was never called.
int EnumFontFamiliesEx(HDC dc, const LOGFONT* pattern, FONTENUMPROC callback, LPARAM lParam, DWORD flags);
