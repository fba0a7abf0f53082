// COPPPrintImageLayout: one printed page as tiles in abstract layout units,
// image tiles that receive one image each and text tiles filled from a
// template, with the PIL file that the print layout designer writes and the
// main program reads. The same classes draw the design view (frames,
// selection, resize handles) and the content view (the filled page).
#pragma once

#include <cstdint>

#include "imaging/image.h"
#include "platform/afx.h"
#include "platform/ui/dc.h"
#include "utility/buffered_file.h"
#include "utility/teeth_selection.h"

class COPPPrintImageLayoutTileBase {
public:
    enum : UINT { TypeImage = 0, TypeText = 1 };

    explicit COPPPrintImageLayoutTileBase(UINT type);
    virtual ~COPPPrintImageLayoutTileBase() = default;
    COPPPrintImageLayoutTileBase(const COPPPrintImageLayoutTileBase&) = delete;
    COPPPrintImageLayoutTileBase& operator=(const COPPPrintImageLayoutTileBase&) = delete;

    // The tile record of a file version, after the type that precedes it.
    virtual BOOL Read(COSPBufferedFile* file, UINT version) = 0;
    virtual BOOL Write(COSPBufferedFile* file, UINT version) = 0;
    virtual void Reset();
    virtual void ClearContent() = 0;
    virtual BOOL HasContent() const = 0;
    virtual void DrawContent(CDC* dc, int originX, int originY, double scale) = 0;
    virtual void DrawDesign(CDC* dc, int originX, int originY, double scale) = 0;

    // The tile rectangle on the device: left and top truncated, right and
    // bottom rounded, then offset by the origin; empty for an empty tile.
    CRect GetScaledRect(int originX, int originY, double scale) const;

    CRect m_rect;
    ULONGLONG m_id = 0;
    UINT m_type;
    UINT m_selected = 0;
    CRect m_drawnRect;

protected:
    BOOL ReadBase(COSPBufferedFile* file);
    BOOL WriteBase(COSPBufferedFile* file) const;
    void CopyBaseFrom(const COPPPrintImageLayoutTileBase& other);
    void DrawSelection(CDC* dc) const;
    void DrawResizeHandle(CDC* dc) const;
};

class COPPPrintImageLayoutImageTile : public COPPPrintImageLayoutTileBase {
public:
    COPPPrintImageLayoutImageTile();
    ~COPPPrintImageLayoutImageTile() override;
    // Never owns the other tile's image.
    COPPPrintImageLayoutImageTile& operator=(const COPPPrintImageLayoutImageTile& other);

    BOOL Read(COSPBufferedFile* file, UINT version) override;
    BOOL Write(COSPBufferedFile* file, UINT version) override;
    void Reset() override;
    void ClearContent() override;
    BOOL HasContent() const override;
    void DrawContent(CDC* dc, int originX, int originY, double scale) override;
    void DrawDesign(CDC* dc, int originX, int originY, double scale) override;
    // Deletes the previous image when it was owned.
    virtual void SetImage(COIPImage* image, BOOL owns);

    CString GetPrimaryModality() const;
    CString GetOtherModalitiesText() const;
    CString GetModalitiesText() const;
    void SetModalities(const CString& primary, const CString& others);
    BOOL HasModality(const CString& modality) const;
    static UINT ModalityToCode(const CString& modality);
    static CString ModalityFromCode(UINT code);
    COPPPrintImageLayoutImageTile* Clone() const;

    CStringArray m_modalities;
    tagOSPTeethSelection m_teeth;
    UINT m_instance = 1;
    UINT m_group = 1;
    COIPImage* m_image = nullptr;
    UINT m_ownsImage = 0;
};

class COPPPrintImageLayoutTextTile : public COPPPrintImageLayoutTileBase {
public:
    COPPPrintImageLayoutTextTile();
    COPPPrintImageLayoutTextTile& operator=(const COPPPrintImageLayoutTextTile& other);

    BOOL Read(COSPBufferedFile* file, UINT version) override;
    BOOL Write(COSPBufferedFile* file, UINT version) override;
    void Reset() override;
    void ClearContent() override;
    BOOL HasContent() const override;
    void DrawContent(CDC* dc, int originX, int originY, double scale) override;
    void DrawDesign(CDC* dc, int originX, int originY, double scale) override;
    COPPPrintImageLayoutTextTile* Clone() const;

    ULONGLONG m_reference = 0;
    UINT m_format = 0x810;
    COLORREF m_color = 0;
    CString m_template;
    CString m_face = "MS Shell Dlg";
    UINT m_maxSize = 1200;
    CString m_filledText;

private:
    void DrawText(CDC* dc, CRect rect, const CString& text) const;
};

class COPPPrintImageLayout {
public:
    static constexpr UINT kVersion = 4;
    enum : UINT {
        DrawContentView = 0x01,
        DrawEmptyDesign = 0x02,
        DrawAssociations = 0x04,
        DrawKeepScale = 0x08,
        DrawGridLines = 0x10,
        DrawMinimumBounds = 0x20,
    };

    COPPPrintImageLayout();
    ~COPPPrintImageLayout();
    COPPPrintImageLayout(const COPPPrintImageLayout&) = delete;
    COPPPrintImageLayout& operator=(const COPPPrintImageLayout&) = delete;

    void Clear();
    BOOL Read(COSPBufferedFile* file);
    BOOL Write(COSPBufferedFile* file);
    // On failure the layout, its path included, is as it was.
    BOOL LoadFromFile(const CString& path);
    // Writes a temporary file beside the target and renames it over the
    // target, so a failed write leaves the file that was there.
    BOOL SaveToFile(const CString& path);
    BOOL Save();
    void CopyFrom(const COPPPrintImageLayout& other);
    static COPPPrintImageLayoutTileBase* CloneTile(const COPPPrintImageLayoutTileBase* tile);

    BOOL Draw(CDC* dc, const CRect& target, UINT flags);
    // The filled layout as a new 8-bit grey image (the caller owns it) no
    // larger than the target and in the layout's proportions, for printers
    // that take a whole film; null with the reason in OSPLastError. The
    // tiles are normalised to start at the origin and stay so.
    COIPImage* RenderToImage(int targetWidth, int targetHeight, UINT flags);
    // The layout drawn into the area of an 8-bit grey or 24-bit image, the
    // rest of it white; FALSE with the reason in OSPLastError.
    BOOL RenderIntoImage(COIPImage* image, const CRect& area, UINT flags);
    void SetGrid(COLORREF color, int spacing);
    CPoint DeviceToLayout(int x, int y) const;
    CPoint LayoutToDevice(int x, int y) const;

    CRect GetBounds() const;
    void Normalize();
    CRect GetNewTileRect(int width, int height) const;
    COPPPrintImageLayoutTileBase* HitTest(const CPoint& point) const;
    BOOL HitTestResizeHandle(const CPoint& devicePoint, COPPPrintImageLayoutTileBase** tile) const;
    void MoveSelected(int dx, int dy);
    void ResizeSelected(int dx, int dy);

    void SelectAll();
    void DeselectAll();
    void SelectAtPoint(const CPoint& point, BOOL toggle, BOOL clearFirst);
    void SelectInRect(const CRect& rect, BOOL toggle, BOOL clearFirst);
    int CountSelected() const;
    int CountSelectedImageTiles() const;
    COPPPrintImageLayoutTileBase* GetFirstSelected() const;
    COPPPrintImageLayoutImageTile* GetFirstSelectedImageTile() const;

    int CountTiles(UINT type) const;
    COPPPrintImageLayoutImageTile* FindImageTileForTextTile(const COPPPrintImageLayoutTextTile* tile) const;
    COPPPrintImageLayoutTextTile* FindTextTileForImageTile(const COPPPrintImageLayoutImageTile* tile) const;
    // Adds every distinct modality of the image tiles (exact text) to the array.
    void CollectModalities(CStringArray& modalities) const;

    void DeleteSelected();
    void DeleteTextTilesReferencing(ULONGLONG id);

    void ClearAllContents();
    UINT GetNextInstanceNumber(const CString& modality, int group) const;
    COPPPrintImageLayoutImageTile* FindExactImageTile(const CString& modality, const tagOSPTeethSelection& teeth,
                                                      int group, int instance, BOOL freeOnly) const;
    // Any group and any instance: the exact modality and teeth alone.
    COPPPrintImageLayoutImageTile* FindExactImageTileAnyNumber(const CString& modality,
                                                               const tagOSPTeethSelection& teeth,
                                                               BOOL freeOnly) const;
    COPPPrintImageLayoutImageTile* FindBestImageTile(const CString& modality, const tagOSPTeethSelection& teeth,
                                                     int group, int instance, BOOL freeOnly) const;
    COPPPrintImageLayoutImageTile* FindBestImageTileRelaxed(const CString& modality,
                                                            const tagOSPTeethSelection& teeth, int group,
                                                            int instance, BOOL freeOnly) const;

    CString m_path;
    CArray<COPPPrintImageLayoutTileBase*, COPPPrintImageLayoutTileBase*> m_tiles;
    CString m_name;
    CString m_description;
    UINT m_modified = 0;
    COLORREF m_background = 0xFFFFFFFF;
    UINT m_orientation = 1;
    UINT m_associationLines = 1;
    COLORREF m_associationColor = 0xC0C0C0;
    double m_associationWidth = 0.03125;
    COLORREF m_gridColor = 0xC0C0C0;
    int m_gridSpacing = 0;
    CRect m_drawnRect;
    double m_scale = 1.0;

private:
    void DeleteTiles();
    void TakeOver(COPPPrintImageLayout& other);
    void DrawGrid(CDC* dc, const CRect& target) const;
    void DrawAssociationLines(CDC* dc, UINT flags) const;
};
