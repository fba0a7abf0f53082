#include "utility_ui/icon_file.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include "platform/ui/icon.h"
#include "utility/translator.h"

BOOL OSPLoadIconFile(const char* path, HICON* icon, CString* error)
{
    if (icon)
        *icon = nullptr;
    auto fail = [error](const CString& text) {
        if (error)
            *error = text;
        return FALSE;
    };
    if (!icon)
        return fail(OSPTranslate("No icon handle given"));
    if (!path || !*path)
        return fail(OSPTranslate("No icon file given"));
    QImageReader reader(QString::fromUtf8(path));
    const QImage picture = reader.read();
    if (picture.isNull()) {
        CString text;
        text.Format(OSPTranslate("Cannot read the icon file %s: %s"), path, reader.errorString().toUtf8().constData());
        return fail(text);
    }
    *icon = qm::ui::CreateIconFromImage(picture);
    if (!*icon)
        return fail(OSPTranslate("Cannot make an icon of the file"));
    if (error)
        error->Empty();
    return TRUE;
}
