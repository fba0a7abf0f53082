#include "utility_ui/file_type_icons.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>
#include <QPixmap>

#include <cstdlib>

namespace {

QString ToQt(const char* text)
{
    return QString::fromUtf8(text ? text : "");
}

// The theme icon a name stands for, if the theme (or its fall-backs) has it.
bool ThemeHas(const QString& name)
{
    return !name.isEmpty() && QIcon::hasThemeIcon(name);
}

// The extension of a path's file name (after its last dot), empty for none.
CString PathExtension(const char* path)
{
    const QString name = QFileInfo(ToQt(path)).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0)
        return CString();
    return CString(name.mid(dot + 1).toUtf8().constData());
}

}  // namespace

BOOL OSPGetFileTypeInfo(const char* extension, CString& description, CString& iconLocation)
{
    const QString key = ToQt(extension);
    if (key.size() < 2 || !key.startsWith('.'))
        return FALSE;
    // Types are looked up by the file-name pattern alone, never by content.
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile("file" + key, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault() || type.comment().isEmpty())
        return FALSE;
    description = type.comment().toUtf8().constData();
    if (ThemeHas(type.iconName()))
        iconLocation = type.iconName().toUtf8().constData();
    else if (ThemeHas(type.genericIconName()))
        iconLocation = type.genericIconName().toUtf8().constData();
    else
        iconLocation.Empty();
    return TRUE;
}

BOOL OSPGetExtensionTypeInfo(const char* extension, CString& description, CString& iconLocation)
{
    CString key(extension ? extension : "");
    if (key.IsEmpty())
        return FALSE;
    if (key[0] != '.')
        key = "." + key;
    key.MakeUpper();
    return OSPGetFileTypeInfo(key, description, iconLocation);
}

void OSPSplitIconLocation(const char* location, CString& source, int& index)
{
    const CString text(location ? location : "");
    const int comma = text.Find(',');
    if (comma < 0) {
        source = text;
        index = 0;
        return;
    }
    source = text.Left(comma);
    index = std::atoi(text.Mid(comma + 1));
}

QIcon OSPExtractIcon(const char* source, int index)
{
    const QString name = ToQt(source);
    if (name.isEmpty() || index < 0)
        return QIcon();
    if (!name.contains('/'))
        return index == 0 && ThemeHas(name) ? QIcon::fromTheme(name) : QIcon();
    QImageReader reader(name);
    if (index > 0 && !reader.jumpToImage(index))
        return QIcon();
    const QImage image = reader.read();
    if (image.isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(image));
}

BOOL OSPGetExtensionIcon(const char* extension, QIcon& icon, CString& description)
{
    description.Empty();
    CString location;
    if (!OSPGetExtensionTypeInfo(extension, description, location) || location.IsEmpty())
        return FALSE;
    CString source;
    int index = 0;
    OSPSplitIconLocation(location, source, index);
    QIcon extracted = OSPExtractIcon(source, index);
    if (extracted.isNull())
        return FALSE;
    icon = extracted;
    return TRUE;
}

QIcon OSPGetExtensionIconHandle(const char* extension)
{
    QIcon icon;
    CString description;
    OSPGetExtensionIcon(extension, icon, description);
    return icon;
}

BOOL OSPGetFileIcon(const char* path, QIcon& icon, CString& description)
{
    return OSPGetExtensionIcon(PathExtension(path), icon, description);
}

QIcon OSPGetFileIconHandle(const char* path)
{
    return OSPGetExtensionIconHandle(PathExtension(path));
}
