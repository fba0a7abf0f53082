// CGdiObject: the base of pens, brushes, fonts, bitmaps and regions. The
// object's data is shared, so a device context keeps drawing with what is
// selected into it even after the C++ wrapper is gone.
#pragma once

#include <memory>

#include "platform/ui/gdi_types.h"

class CGdiObject;
namespace qm::ui {
CGdiObject* WrapperFor(const std::shared_ptr<GdiObjectData>& data);
}

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }  // NOLINT: implicit as in MFC
    // Frees the object (the data lives on while a device context holds it).
    BOOL DeleteObject();
    // Takes one of the stock objects (WHITE_BRUSH, BLACK_PEN, DEFAULT_GUI_FONT, ...).
    BOOL CreateStockObject(int index);
    // Shares an existing object's data (no copy is made).
    BOOL Attach(HGDIOBJ handle);
    HGDIOBJ Detach();
    // OBJ_PEN, OBJ_BRUSH, ... ; 0 when empty.
    DWORD GetObjectType() const;
    // The wrapper a device context hands back for an object it holds.
    static CGdiObject* FromHandle(HGDIOBJ handle);

    // Shared ownership of the data behind m_hObject.
    const std::shared_ptr<qm::ui::GdiObjectData>& Data() const { return m_data; }

protected:
    void SetData(std::shared_ptr<qm::ui::GdiObjectData> data);

private:
    friend CGdiObject* qm::ui::WrapperFor(const std::shared_ptr<qm::ui::GdiObjectData>&);
    std::shared_ptr<qm::ui::GdiObjectData> m_data;
};

// A stock object's handle (never freed); null for an unknown index.
HGDIOBJ GetStockObject(int index);
// DeleteObject (platform/dib_section.h) frees a handle obtained from
// Detach() or a DIB section; stock objects are left alone.
