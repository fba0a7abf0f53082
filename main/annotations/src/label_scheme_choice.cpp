/*
 * Converts between stored colour schemes and rows of the scheme box, and words the refusal of
 * watermarks. The fallbacks differ: an unknown scheme shows as the watermark row, while an unknown
 * row gives the colour scheme.
 */
#include "annotations/label_scheme_choice.h"

#include "annotations/label_record.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

int SchemeComboRow(uint32_t scheme)
{
    return scheme == kLabelSchemeColor ? kComboColor : scheme == kLabelSchemeXor ? kComboXor : kComboWatermark;
}

uint32_t SchemeOfComboRow(int row)
{
    return row == kComboXor ? kLabelSchemeXor : row == kComboWatermark ? kLabelSchemeWatermark : kLabelSchemeColor;
}

void WarnWatermarksNotAvailable(const char* caption)
{
    OSPMessageBoxWarning(
        OSPTranslate(caption), "%s",
        OSPTranslate("Watermarks are not available for this image!\n\nWatermarks can only be used on gray scale or\n"
                     "24-bit images.")
            .GetString());
}
