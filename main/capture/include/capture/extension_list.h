// The plug-in files of one kind that a manager holds (worklist,
// patient-list, barcode, storage and capture plug-ins): found by a folder
// scan, each file once, kept in the order the scan found them, and unloaded
// together. A plug-in's position is 1-based so that it doubles as its image
// in the kind's icon list, where image 0 is the program's plug-in picture.
#pragma once

#include <memory>
#include <vector>

#include "capture/import_extension_icons.h"
#include "platform/afx.h"

class COSPImageList;

namespace qm::capture {

// The files of the folder matching "*.<extension>", in the order found.
CStringArray FindExtensionFiles(const char* folder, const char* extension);

// The list owns its objects; a pointer handed out by GetAt stays valid
// until UnloadAll or the list's end.
template <class Object>
class CExtensionList {
public:
    CExtensionList() = default;
    virtual ~CExtensionList() { UnloadAll(); }
    CExtensionList(const CExtensionList&) = delete;
    CExtensionList& operator=(const CExtensionList&) = delete;

    int GetCount() const { return static_cast<int>(m_extensions.size()); }
    Object* GetAt(int index) const { return m_extensions[static_cast<size_t>(index)].get(); }
    // 1-based; -1 when not held.
    int GetPosition(const Object* extension) const;
    // Releases what the list held, then image 0 the program's plug-in
    // picture and image i + 1 plug-in i's icon. The plug-ins are not loaded.
    void BuildImageList(COSPImageList* list) const;
    // Each plug-in unloaded and dropped, first to last.
    void UnloadAll();

protected:
    // Appends one new, unloaded object, made from its path by `make`, for
    // every "*.<extension>" file of the folder that no object holds yet
    // (paths compared without regard to case).
    template <class Make>
    void ScanFolder(const char* folder, const char* extension, Make make);
    void ScanFolder(const char* folder, const char* extension)
    {
        ScanFolder(folder, extension, [](const CString& path) { return std::make_unique<Object>(path); });
    }

    std::vector<std::unique_ptr<Object>> m_extensions;
};

template <class Object>
int CExtensionList<Object>::GetPosition(const Object* extension) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i) == extension)
            return i + 1;
    return -1;
}

template <class Object>
void CExtensionList<Object>::BuildImageList(COSPImageList* list) const
{
    CStringArray paths;
    for (const auto& extension : m_extensions)
        paths.Add(extension->GetPath());
    BuildExtensionImageList(list, paths);
}

template <class Object>
void CExtensionList<Object>::UnloadAll()
{
    while (!m_extensions.empty()) {
        m_extensions.front()->Unload();
        m_extensions.erase(m_extensions.begin());
    }
}

template <class Object>
template <class Make>
void CExtensionList<Object>::ScanFolder(const char* folder, const char* extension, Make make)
{
    const CStringArray files = FindExtensionFiles(folder, extension);
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        bool known = false;
        for (const auto& object : m_extensions)
            known = known || object->GetPath().CompareNoCase(files[i]) == 0;
        if (!known)
            m_extensions.push_back(make(files[i]));
    }
}

}  // namespace qm::capture
