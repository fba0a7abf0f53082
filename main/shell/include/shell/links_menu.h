// The links menu of the start page's tools list: the configured links
// (help files, programs, folders, other files, mail and web addresses), each
// opened with one click through the shell's "open".
#pragma once

#include <functional>
#include <map>

#include "platform/afx.h"
#include "platform/ui/gdi.h"

class COCTRLPGraphicButtonListCtrl;

inline constexpr UINT kFirstLinkCommand = 205;
inline constexpr UINT kLastLinkCommand = 249;

struct LinkGroups {
    LinkGroups();
    // Sorts the links into the groups, each link into the first that fits;
    // mail addresses without a scheme get "mailto:" in front.
    void Classify(const CStringArray& links);

    CStringArray helpFiles, programs, mail, web, folders, others;
    LOGFONT captionFont{};
    LOGFONT tipFont{};
};

// An existing file with the extension EXE or BAT.
BOOL IsLaunchableProgram(const char* path);

// Fills the sub-list with one entry per configured link, ids from 205 in
// the order added; the link texts (after the "mailto:" prefix) by id.
void FillLinksList(COCTRLPGraphicButtonListCtrl* list, const CStringArray& links, std::map<UINT, CString>& values);

// Opens the link; a failure shows the warning "Unable To Invoke Link".
void OpenLink(const CString& link);
// How links are opened; tests replace it. Null restores the shell's open.
using LinkOpener = std::function<BOOL(const char* link)>;
void SetLinkOpener(LinkOpener opener);
