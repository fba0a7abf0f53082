/*
 * Builds an extended dialog template (DLGTEMPLATEEX) as little-endian bytes in one growing vector.
 * Create writes the header and optional font, Copy takes over finished bytes, and AddControl
 * appends a control and then raises the count in the header. Styles and count are patched in place
 * at fixed offsets, so the order of the header writes must not change. Header and controls each
 * end padded to four bytes, where the next control must start.
 */
#include "dialog_template.h"

#include <QtCore/QString>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>

#include <cstring>

#include "platform/mul_div.h"
#include "window_system.h"

namespace Vu {
namespace {

constexpr size_t kInitialReservation = 1024;
// The offsets follow from the header's order: version and signature (2 + 2) and help id (4) put
// the extended style at 8, the style at 12 and the count at 16.
constexpr size_t kStyleOffset = 12;
constexpr size_t kExStyleOffset = 8;
constexpr size_t kCountOffset = 16;
constexpr DWORD kSetFont = 0x40;  // DS_SETFONT

// The font a DS_SETFONT template names: the given font's description,
// else the window system's message font, else (no window system) the
// application font as Qt has it at the layer's screen resolution.
qm::platform::WindowSystemFont TemplateFontOf(HFONT font)
{
    qm::platform::WindowSystemFont description{};
    // Only a description filled to its full size counts; any other answer falls through to the
    // next source.
    if (font && GetObject(font, sizeof(description), &description) == sizeof(description))
        return description;
    if (const auto messageFont = Ko::WindowSystemField(&qm::platform::WindowResolver::getMessageFont);
        messageFont && messageFont(&description))
        return description;
    // Reset because a failed message font call may have left part of a description behind.
    description = {};
    if (QGuiApplication::instance()) {
        const QFontInfo info(QGuiApplication::font());
        // A negative height means the character height in pixels, as in LOGFONT; Create turns the
        // sign back when it works out points.
        description.height = -info.pixelSize();
        description.weight = QGuiApplication::font().weight();
        description.italic = info.italic() ? 1 : 0;
        const QByteArray face = info.family().toUtf8();
        // The description was zeroed, so copying at most one byte less than the field leaves a
        // terminator.
        std::memcpy(description.faceName, face.constData(),
                    std::min<size_t>(static_cast<size_t>(face.size()), sizeof(description.faceName) - 1));
    }
    return description;
}

int ScreenPixelsPerInch()
{
    if (const auto dpi = Ko::WindowSystemField(&qm::platform::WindowResolver::screenPixelsPerInch))
        return dpi();
    // The usual resolution at 100% scaling, used when there is no window system to ask.
    return 96;
}

}  // namespace

DialogTemplateImpl* DialogTemplateImpl::Create(const char16_t* title, DWORD style, DWORD exStyle, HFONT font,
                                               int16_t x, int16_t y, int16_t cx, int16_t cy) noexcept
{
    auto* object = new DialogTemplateImpl;
    if (!object)
        return nullptr;
    // Growing the vector can throw in a noexcept function; Guarded turns that into a failed
    // result, and the half-built object is released below.
    const HRESULT built = Guarded([&] {
        object->m_bytes.reserve(kInitialReservation);
        object->Word(1);
        // Version 1 followed by 0xFFFF marks the extended form; a plain template would begin with
        // its style.
        object->Word(0xFFFF);
        object->Dword(0);  // help id
        object->Dword(exStyle);
        object->Dword(style);
        object->Word(0);  // items
        object->Word(static_cast<uint16_t>(x));
        object->Word(static_cast<uint16_t>(y));
        object->Word(static_cast<uint16_t>(cx));
        object->Word(static_cast<uint16_t>(cy));
        object->Word(0);  // no menu
        object->Word(0);  // the standard dialog class
        object->Text(title);
        // A reader expects the font fields exactly when this bit is set, so they are written under
        // the same condition.
        if (style & kSetFont) {
            const qm::platform::WindowSystemFont described = TemplateFontOf(font);
            // Pixels become points: height -12 at 96 pixels per inch gives 12 * 72 / 96 = 9.
            object->Word(static_cast<uint16_t>(-MulDiv(described.height, 72, ScreenPixelsPerInch())));
            object->Word(static_cast<uint16_t>(described.weight));
            object->m_bytes.push_back(described.italic);
            object->m_bytes.push_back(described.charset);
            // The extra zero byte ends the name even when it fills the whole field.
            char face[sizeof(described.faceName) + 1] = {};
            std::memcpy(face, described.faceName, sizeof(described.faceName));
            const QString typeface = QString::fromUtf8(face);
            object->Text(reinterpret_cast<const char16_t*>(typeface.utf16()));
        }
        object->Pad();
        return S_OK;
    });
    if (FAILED(built)) {
        object->Release();
        return nullptr;
    }
    return object;
}

DialogTemplateImpl* DialogTemplateImpl::Copy(std::span<const uint8_t> bytes) noexcept
{
    auto* object = new DialogTemplateImpl;
    if (!object)
        return nullptr;
    const HRESULT copied = Guarded([&] {
        // Rounded up to a multiple of four, 45 bytes to 48, so that the padding needs no second
        // allocation.
        object->m_bytes.reserve((bytes.size() + 3) & ~size_t{3});
        object->m_bytes.assign(bytes.begin(), bytes.end());
        object->Pad();
        return S_OK;
    });
    if (FAILED(copied)) {
        object->Release();
        return nullptr;
    }
    return object;
}

DWORD DialogTemplateImpl::GetStyle()
{
    return ReadDword(kStyleOffset);
}

// Changes the style word alone: the font fields written by Create are neither added nor removed
// when the DS_SETFONT bit differs.
void DialogTemplateImpl::SetStyle(DWORD style)
{
    WriteDword(kStyleOffset, style);
}

DWORD DialogTemplateImpl::GetExStyle()
{
    return ReadDword(kExStyleOffset);
}

void DialogTemplateImpl::SetExStyle(DWORD exStyle)
{
    WriteDword(kExStyleOffset, exStyle);
}

void DialogTemplateImpl::AddControl(const char16_t* className, const char16_t* title, DWORD style, DWORD exStyle,
                                    int16_t x, int16_t y, int16_t cx, int16_t cy, UINT id)
{
    // A template too short to hold the count cannot take a control and is left unchanged.
    if (m_bytes.size() < kCountOffset + 2)
        return;
    // An operation without a result reports a lack of memory through the
    // thread's error record and leaves the template as it was.
    const size_t before = m_bytes.size();
    const HRESULT added = Guarded([&] {
        // The fixed part of a control: three double words (12), four words (8) and the id (4).
        Reserve(24);
        Dword(0);  // help id
        Dword(exStyle);
        Dword(style);
        Word(static_cast<uint16_t>(x));
        Word(static_cast<uint16_t>(y));
        Word(static_cast<uint16_t>(cx));
        Word(static_cast<uint16_t>(cy));
        // Only the low 16 bits of the id are kept: 0x12345 is stored as 0x2345.
        Dword(id & 0xFFFF);
        Text(className);
        Text(title);
        Word(0);  // no creation data
        Pad();
        return S_OK;
    });
    if (FAILED(added)) {
        // Takes off whatever part was written. The count has not been raised yet, so it still
        // agrees with the controls present.
        m_bytes.resize(before);
        return;
    }
    // The count is carried across its two bytes: 255 (FF 00) becomes 256 (00 01).
    const uint16_t count = static_cast<uint16_t>(m_bytes[kCountOffset] | (m_bytes[kCountOffset + 1] << 8));
    m_bytes[kCountOffset] = static_cast<uint8_t>((count + 1) & 0xFF);
    m_bytes[kCountOffset + 1] = static_cast<uint8_t>((count + 1) >> 8);
}

// Hands out the vector's own memory, not a copy: the pointer ends with the object or when
// AddControl makes the vector grow, and later style changes show through it.
HRESULT DialogTemplateImpl::GetTemplate(const void** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (m_bytes.empty()) {
        *out = nullptr;
        return SetError(E_INVALIDARG);
    }
    *out = m_bytes.data();
    return S_OK;
}

// The reservation doubles as the template grows: by its current size, or by
// what the next write needs when that is more.
void DialogTemplateImpl::Reserve(size_t more)
{
    const size_t needed = m_bytes.size() + more;
    if (needed <= m_bytes.capacity())
        return;
    // Doubling keeps the many small writes from each causing a reallocation. At size 1000 and
    // capacity 1024, 100 more bytes need 1100, so 2048 is reserved.
    m_bytes.reserve(std::max(needed, m_bytes.capacity() * 2));
}

void DialogTemplateImpl::Word(uint16_t value)
{
    Reserve(2);
    m_bytes.push_back(static_cast<uint8_t>(value & 0xFF));
    m_bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void DialogTemplateImpl::Dword(uint32_t value)
{
    Word(static_cast<uint16_t>(value & 0xFFFF));
    Word(static_cast<uint16_t>(value >> 16));
}

// Null is written like an empty text, as a single zero word. "OK" takes six bytes: 4F 00 4B 00 00
// 00.
void DialogTemplateImpl::Text(const char16_t* text)
{
    const size_t length = text ? std::char_traits<char16_t>::length(text) : 0;
    Reserve((length + 1) * 2);
    for (size_t i = 0; i < length; ++i)
        Word(static_cast<uint16_t>(text[i]));
    Word(0);
}

void DialogTemplateImpl::Pad()
{
    // A size of 45 gets three zero bytes; a size already divisible by four gets none.
    while (m_bytes.size() % 4)
        m_bytes.push_back(0);
}

uint32_t DialogTemplateImpl::ReadDword(size_t at) const
{
    // Too short a template reads as 0, which a caller cannot tell from a stored 0.
    if (m_bytes.size() < at + 4)
        return 0;
    return static_cast<uint32_t>(m_bytes[at]) | (static_cast<uint32_t>(m_bytes[at + 1]) << 8) |
           (static_cast<uint32_t>(m_bytes[at + 2]) << 16) | (static_cast<uint32_t>(m_bytes[at + 3]) << 24);
}

void DialogTemplateImpl::WriteDword(size_t at, uint32_t value)
{
    if (m_bytes.size() < at + 4)
        return;
    // Lowest byte first, matching ReadDword whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i)
        m_bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace Vu
