// A 24-bit picture that runs from one colour to another: the backgrounds of
// windows and dialogs draw it.
#pragma once

#include "platform/win_types.h"

class COIPImage;

class COIPGradientImage {
public:
    enum Type : DWORD {
        kHorizontal = 1,
        kVertical = 2,
        kRadialFromCorner = 3,
        kRadialFromCentre = 4,
        kHorizontalBand = 5,
        kVerticalBand = 6,
    };

    COIPGradientImage() = default;
    virtual ~COIPGradientImage();
    COIPGradientImage(const COIPGradientImage&) = delete;
    COIPGradientImage& operator=(const COIPGradientImage&) = delete;

    // Always an object; rendered when the size allows.
    static COIPGradientImage* Create(int width, int height, DWORD type, COLORREF first, COLORREF second);
    BOOL Render(int width, int height, DWORD type, COLORREF first, COLORREF second);
    BOOL Resize(int width, int height);
    BOOL ResizeToRect(int left, int top, int right, int bottom);
    COIPGradientImage* Clone() const;
    void Reset();

    const COIPImage* GetImage() const { return m_image; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    DWORD GetType() const { return m_type; }
    COLORREF GetFirstColor() const { return m_first; }
    COLORREF GetSecondColor() const { return m_second; }

private:
    COIPImage* m_image = nullptr;
    int m_width = 0;
    int m_height = 0;
    DWORD m_type = 0;
    COLORREF m_first = 0;
    COLORREF m_second = 0x800000;
};
