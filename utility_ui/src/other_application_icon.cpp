// The icon side of the other-applications entries, kept here so that the
// utility library itself never needs the UI layer.
#include "utility/other_applications.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "platform/ui/gdi_types.h"
#include "platform/ui/icon.h"
#include "utility_ui/background_drawing.h"
#include "utility_ui/file_type_icons.h"

namespace {

constexpr int kIconSize = 32;  // the size of a program's large icon

}  // namespace

CBitmap* COSPOtherApplicationEntry::GetIcon() const
{
    const CString path = GetExecutablePath();
    if (path.IsEmpty())
        return nullptr;
    const QIcon icon = OSPExtractIcon(path, 0);
    if (icon.isNull())
        return nullptr;
    const QImage image = icon.pixmap(kIconSize, kIconSize).toImage();
    HICON handle = qm::ui::CreateIconFromImage(image);
    if (handle == nullptr)
        return nullptr;
    CBitmap* bitmap = OSPIconToBitmap(handle, CLR_INVALID);
    DestroyIcon(handle);
    return bitmap;
}
