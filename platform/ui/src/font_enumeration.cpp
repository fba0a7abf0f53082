/*
 * Reports the font families Qt knows to a GDI-style callback, one record per family, in the order
 * Qt lists them. A face name in the pattern narrows the walk to that family, whatever its case. A
 * zero from the callback ends the walk, and its last answer becomes the result.
 */
#include "platform/ui/font_enumeration.h"

#include <QFontDatabase>

#include <cstring>
#include <string_view>

#include "platform/codepage.h"

int EnumFontFamiliesEx(HDC, const LOGFONT* pattern, FONTENUMPROC callback, LPARAM lParam, DWORD)
{
    if (!callback)
        return 1;
    const QString wanted = pattern ? QString::fromUtf8(pattern->lfFaceName) : QString();
    // Also the result when no family matches and the callback is not called.
    int answer = 1;
    for (const QString& family : QFontDatabase::families()) {
        if (!wanted.isEmpty() && family.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        // Zeroed first, so the name copied below stays terminated.
        LOGFONT font{};
        font.lfWeight = FW_NORMAL;
        font.lfCharSet = pattern ? pattern->lfCharSet : DEFAULT_CHARSET;
        font.lfQuality = DEFAULT_QUALITY;
        const QByteArray face = family.toUtf8();
        // A face longer than the record holds is cut at a character boundary.
        const size_t length =
            qm::platform::Utf8TruncatedLength(std::string_view(face.constData(), face.size()), LF_FACESIZE - 1);
        std::memcpy(font.lfFaceName, face.constData(), length);
        TEXTMETRIC metrics{};
        metrics.tmWeight = FW_NORMAL;
        metrics.tmCharSet = font.lfCharSet;
        const DWORD type = QFontDatabase::isScalable(family) ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
        answer = callback(&font, &metrics, type, lParam);
        if (answer == 0)
            break;
    }
    return answer;
}
