// Ko_BrowseForFiles: the file and folder browser as Qt's own file dialog
// (never the desktop's, which would run outside the UI layer's windows).
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>

#include <cstring>
#include <vector>

#include "Ko/Shell.h"
#include "platform/com.h"
#include "platform/win_error.h"
#include "shell_support.h"

namespace {

struct Filter {
    QString name;
    QString pattern;
};

// The inline filters, then the list's pairs (a name without a pattern at
// the end is dropped); "All Files" only for a record without either.
std::vector<Filter> FiltersOf(const Ko::BrowseOptions& options)
{
    std::vector<Filter> filters;
    for (int i = 0; i < options.filterCount; ++i)
        filters.push_back({Vu::Shell::Text(options.filters[i][0]), Vu::Shell::Text(options.filters[i][1])});
    const QStringList more = Vu::Shell::List(options.moreFilters);
    for (qsizetype i = 0; i + 1 < more.size(); i += 2)
        filters.push_back({more[i], more[i + 1]});
    if (options.filterCount == 0 && !options.moreFilters)
        filters.push_back({QStringLiteral("All Files"), QStringLiteral("*.*")});
    return filters;
}

// Qt's form of a filter: "Name (*.a *.b)".
QString QtFilter(const Filter& filter)
{
    QStringList patterns = filter.pattern.split(u';', Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
        pattern = pattern.trimmed();
    return filter.name + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

// The extension of the first pattern: after one leading star and one dot,
// up to the next pattern; none for "*.*" or an empty rest.
QString DefaultExtension(const QString& pattern)
{
    QString rest = pattern.section(u';', 0, 0).trimmed();
    if (rest.startsWith(u'*'))
        rest.remove(0, 1);
    if (rest.startsWith(u'.'))
        rest.remove(0, 1);
    if (rest.isEmpty() || rest.startsWith(u'*'))
        return {};
    return rest;
}

// A chosen path Qt could only show with replacement characters: its name on
// disk is no UTF-8, so it has no UTF-16 form.
bool Untranslatable(const QString& path)
{
    return path.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(path);
}

std::u16string Utf16(const QString& path)
{
    const QString native = QDir::toNativeSeparators(path);
    return std::u16string(reinterpret_cast<const char16_t*>(native.utf16()), static_cast<size_t>(native.size()));
}

}  // namespace

KO_API HRESULT Ko_BrowseForFiles(HWND owner, const Ko::BrowseOptions* options, Ko::BrowseResult* result)
{
    if (!options || !result || options->filterCount < 0 || options->filterCount > 4)
        return E_INVALIDARG;
    if (!Vu::Shell::HaveWindows())
        return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    const int mode = options->mode == 1 || options->mode == 2 ? options->mode : 0;
    QFileDialog dialog(Vu::Shell::OwnerWidget(owner));
    dialog.setObjectName("KoBrowseForFiles");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QString title = Vu::Shell::Text(options->title);
    if (title.isEmpty())
        title = mode == 2 ? QStringLiteral("Select a Folder") : QStringLiteral("Select a File");
    dialog.setWindowTitle(title);
    if (mode == 1) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else if (mode == 2) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(options->multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (options->initialFolder)
        if (const char16_t* folder = options->initialFolder->GetWideString())
            dialog.setDirectory(QString::fromUtf16(folder));
    QStringList qtFilters;
    if (mode != 2) {
        const std::vector<Filter> filters = FiltersOf(*options);
        for (const Filter& filter : filters)
            qtFilters.push_back(QtFilter(filter));
        if (!qtFilters.isEmpty()) {
            dialog.setNameFilters(qtFilters);
            const QString extension = DefaultExtension(filters.front().pattern);
            if (!extension.isEmpty())
                dialog.setDefaultSuffix(extension);
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    for (const QString& path : chosen)
        if (Untranslatable(path))
            return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);
    if (options->multipleSelection && mode == 1)
        return E_NOINTERFACE;  // a save dialog hands out one name
    std::u16string block;
    const bool multiple = options->multipleSelection;
    for (const QString& path : chosen) {
        block += Utf16(path);
        block.push_back(u'\0');
        if (!multiple)
            break;
    }
    if (multiple)
        block.push_back(u'\0');
    const size_t bytes = block.size() * sizeof(char16_t);
    void* paths = multiple && result->paths ? CoTaskMemRealloc(result->paths, bytes) : CoTaskMemAlloc(bytes);
    if (!paths)
        return E_OUTOFMEMORY;
    if (!multiple && result->paths)
        CoTaskMemFree(result->paths);
    std::memcpy(paths, block.data(), bytes);
    result->paths = static_cast<char16_t*>(paths);
    result->count = multiple ? static_cast<int32_t>(chosen.size()) : 1;
    const qsizetype index = qtFilters.indexOf(dialog.selectedNameFilter());
    if (index >= 0)
        result->filterIndex = static_cast<int32_t>(index);
    return S_OK;
}
