// The property dialogs of the line, pencil, ellipse, rectangle and arrow labels: each edits a
// working copy of the label's style and, when confirmed, writes it back and
// makes the label's records its kind's defaults. TRUE when confirmed.
#pragma once

#include "platform/afx.h"

class COIPImage;
class CLabelLine;
class CLabelPencil;
class CLabelEllipse;
class CLabelRectangle;
class CLabelArrow;
class CLabelAngle;
class CLabelBisectingLine;
class CLabelFourPointBisection;
class CLabelRelativeAngle;
class CLabelText;
class CLabelCallout;
class CLabelImplant;
struct LabelTimeDateRecord;
class CLabelPredefTextDatabase;
class CString;

// Whether an image can take watermarks: 24-bit, or a grey palette.
BOOL LabelImageAllowsWatermarks(const COIPImage* image);

BOOL RunLineProperties(CLabelLine& label, const COIPImage* image);
BOOL RunPencilProperties(CLabelPencil& label, const COIPImage* image);
BOOL RunEllipseProperties(CLabelEllipse& label, const COIPImage* image);
BOOL RunRectangleProperties(CLabelRectangle& label, const COIPImage* image);
BOOL RunArrowProperties(CLabelArrow& label, const COIPImage* image);
BOOL RunAngleProperties(CLabelAngle& label, const COIPImage* image);
BOOL RunBisectingLineProperties(CLabelBisectingLine& label, const COIPImage* image);
BOOL RunFourPointProperties(CLabelFourPointBisection& label, const COIPImage* image);
BOOL RunRelativeAngleProperties(CLabelRelativeAngle& label, const COIPImage* image);
BOOL RunTextProperties(CLabelText& label, const COIPImage* image);
BOOL RunCalloutProperties(CLabelCallout& label, const COIPImage* image);
BOOL RunImplantProperties(CLabelImplant& label, const COIPImage* image);
// "Time/Date Properties" on a copy of the options; TRUE when confirmed.
BOOL RunTimeDateFormat(LabelTimeDateRecord& options);
// "Predefined Text": picks a phrase of the list (and edits the list); TRUE with a phrase.
BOOL RunPredefinedTextChoice(CLabelPredefTextDatabase& database, CString& phrase);
