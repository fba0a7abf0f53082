#include "shell/links_menu.h"

#include <cstring>
#include <utility>

#include "controls/graphic_button_list.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/shell_open.h"
#include "utility/translator.h"

namespace {

constexpr COLORREF kLinksMenuWhite = 0xFFFFFF;
constexpr COLORREF kLinksMenuTransparent = 0xFF00FF;
constexpr UINT kHelpBitmap = 24032;
constexpr UINT kFolderBitmap = 24035;
constexpr UINT kOtherBitmap = 24031;
constexpr UINT kMailBitmap = 24033;
constexpr UINT kWebBitmap = 24034;

LOGFONT EntryFont(LONG size, LONG weight)
{
    LOGFONT font{};
    std::strcpy(font.lfFaceName, "MS Shell Dlg");
    font.lfWidth = size;
    font.lfWeight = weight;
    font.lfQuality = 5;  // ClearType
    return font;
}

BOOL BeginsWithNoCase(const CString& text, const char* prefix)
{
    const int length = static_cast<int>(std::strlen(prefix));
    return text.GetLength() >= length && text.Left(length).CompareNoCase(prefix) == 0;
}

LinkOpener& Opener()
{
    static LinkOpener opener;
    return opener;
}

}  // namespace

LinkGroups::LinkGroups() : captionFont(EntryFont(100, 800)), tipFont(EntryFont(80, 400)) {}

BOOL IsLaunchableProgram(const char* path)
{
    return OSPFileExists(path) && (OSPHasExtension(path, "EXE") || OSPHasExtension(path, "BAT"));
}

void LinkGroups::Classify(const CStringArray& links)
{
    for (CStringArray* group : {&helpFiles, &programs, &mail, &web, &folders, &others})
        group->RemoveAll();
    for (int i = 0; i < static_cast<int>(links.GetSize()); ++i) {
        const CString& link = links[i];
        if (BeginsWithNoCase(link, "mailto:"))
            mail.Add(link);
        else if (link.Find('@') > 0)
            mail.Add("mailto:" + link);
        else if (BeginsWithNoCase(link, "http") || BeginsWithNoCase(link, "www"))
            web.Add(link);
        else if (IsLaunchableProgram(link))
            programs.Add(link);
        else if (OSPFolderExists(link))
            folders.Add(link);
        else if (OSPHasExtension(link, "CHM"))
            helpFiles.Add(link);
        else
            others.Add(link);
    }
}

void FillLinksList(COCTRLPGraphicButtonListCtrl* list, const CStringArray& links, std::map<UINT, CString>& values)
{
    values.clear();
    if (!list)
        return;
    LinkGroups groups;
    groups.Classify(links);
    // Programs show the generic link picture: executables here carry no
    // icon resource to draw.
    const std::pair<const CStringArray*, UINT> order[] = {{&groups.helpFiles, kHelpBitmap},
                                                          {&groups.programs, kOtherBitmap},
                                                          {&groups.folders, kFolderBitmap},
                                                          {&groups.others, kOtherBitmap},
                                                          {&groups.mail, kMailBitmap},
                                                          {&groups.web, kWebBitmap}};
    UINT id = kFirstLinkCommand;
    for (const auto& [group, bitmap] : order) {
        if (group->GetSize() == 0)
            continue;
        if (list->GetCount() > 0)
            list->AddSeparator(5, 0);
        for (int i = 0; i < static_cast<int>(group->GetSize()); ++i) {
            const CString& link = (*group)[i];
            CString caption = link;
            CString tip;
            if (IsLaunchableProgram(link) || (OSPFileExists(link) && !OSPFolderExists(link))) {
                CString folder;
                OSPSplitPath(link, caption, folder);
                tip = link;
            }
            list->AddButton(id, bitmap, caption, tip, 0, TRUE, kLinksMenuWhite, kLinksMenuWhite, &groups.captionFont, &groups.tipFont,
                            kLinksMenuTransparent);
            values[id] = link;
            ++id;
        }
    }
}

void SetLinkOpener(LinkOpener opener)
{
    Opener() = std::move(opener);
}

void OpenLink(const CString& link)
{
    if (link.IsEmpty())
        return;
    BOOL opened;
    if (const LinkOpener& opener = Opener())
        opened = opener(link);
    else
        opened = COSPShellExecute().Open(link, nullptr, nullptr, SW_SHOWNORMAL);
    if (opened)
        return;
    CString text;
    text.Format(OSPTranslate("The link '%s' could not be invoked"), link.GetString());
    OSPMessageBoxWarning(OSPTranslate("Unable To Invoke Link").GetString(), "%s", text.GetString());
}
