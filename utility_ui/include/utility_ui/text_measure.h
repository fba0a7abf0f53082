// Text measured, fitted, wrapped and drawn in rectangles on a device context.
// A null font means the context's current font; the previous font is always
// put back. "&" is never a prefix character here.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/win_messages.h"

// Measuring (device units).
CSize OSPMeasureTextExtent(CDC* dc, CFont* font, const CString& text);  // line breaks, no wrapping
int OSPGetTextWidth(CDC* dc, CFont* font, const CString& text);
int OSPGetTextHeight(CDC* dc, CFont* font, const CString& text);
// On a context newly obtained for the window, with that context's own default
// font (not the font the window shows); (0, 0) when the window is not live.
CSize OSPGetTextExtent(HWND window, const CString& text);
// On a memory context compatible with the screen; (0, 0) when none can be made.
CSize OSPMeasureTextExtentOnScreen(CFont* font, const CString& text);
// Laid out in the rectangle's width: wrapped at word breaks with the flag,
// else one line; (0, 0) for an empty text.
CSize OSPMeasureText(CDC* dc, CFont* font, const CRect& rect, const CString& text, BOOL wrap);
CSize OSPMeasureTextOnScreen(CFont* font, const CRect& rect, const CString& text, BOOL wrap);
CSize OSPMeasureTextInWindow(HWND window, CFont* font, const CRect& rect, const CString& text, BOOL wrap);
int OSPMeasureTextHeight(CDC* dc, CFont* font, const CRect& rect, const CString& text, BOOL wrap);
// The top offsets that bottom-align / centre the wrapped text in the rectangle.
int OSPTextBottomOffset(CDC* dc, CFont* font, const CRect& rect, const CString& text);
int OSPTextCenterOffset(CDC* dc, CFont* font, const CRect& rect, const CString& text);
BOOL OSPTextFitsHeight(CDC* dc, const CRect& rect, const CString& text, CFont* font);

// Fitting: the font made at the size reached (the caller owns it), reported
// through sizeUsed (tenths of a point); null as each function says.
std::unique_ptr<CFont> OSPFitFontToRect(CDC* dc, const CRect& rect, const CString& text, const LOGFONT* font,
                                        int startSize, int* sizeUsed);
std::unique_ptr<CFont> OSPFitFontToRectFromFont(CDC* dc, const CRect& rect, const CString& text, CFont* font,
                                                int startSize, int* sizeUsed);
std::unique_ptr<CFont> OSPFitFontToRectByFace(CDC* dc, const CRect& rect, const CString& text, int startSize,
                                              const char* face, BOOL bold, BOOL italic, BYTE quality, int* sizeUsed);
// For text turned by 90 or 270 degrees: its width fits the rectangle's height.
std::unique_ptr<CFont> OSPFitVerticalFontToRect(CDC* dc, const CRect& rect, const CString& text, const LOGFONT* font,
                                                int startSize, int* sizeUsed);
// The size (tenths) at which the text fills the rectangle, clamped to
// minimum..maximum; 0 without a context.
int OSPComputeFittingFontSize(CDC* dc, const CRect& rect, const CString& text, BOOL bold, const char* face,
                              BOOL italic, BYTE quality, int minimum, int maximum, BOOL wrap);
// The smallest of those sizes over the lines (separated by line feeds).
int OSPComputeFittingFontSizeLines(CDC* dc, const CRect& rect, const CString& text, BOOL bold, const char* face,
                                   BOOL italic, BYTE quality, int minimum, int maximum);

// Drawing and wrapping.
void OSPDrawTextAligned(CDC* dc, CFont* font, const CRect& rect, const CString& text, BOOL centerHorizontally,
                        BOOL centerVertically);
CString OSPRepeatTextToWidth(CDC* dc, CFont* font, int minimumWidth, const CString& text);
// Word-wraps into lines no wider than width; returns the array's count.
int OSPWrapTextLines(CDC* dc, CFont* font, int width, const CString& text, CStringArray& lines, BOOL emptyFirst);

// Vertical text flags.
constexpr UINT kOSPVertCenterH = 1;
constexpr UINT kOSPVertRight = 2;   // wins over centring
constexpr UINT kOSPVertCenterV = 4;
constexpr UINT kOSPVertBottom = 8;  // wins over centring
// Text turned by the font's escapement (900 upward, anything else downward),
// aligned in the rectangle; box receives the area drawn (zeros when nothing is).
void OSPDrawVerticalText(CRect& box, CDC* dc, const CString& text, const CRect& rect, CFont* font, UINT flags);
void OSPDrawVerticalTextLines(CRect& box, CDC* dc, const CString& text, const CRect& rect, CFont* font, UINT flags);
