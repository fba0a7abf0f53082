#include "utility_ui/clipboard.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <atomic>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

#include "platform/ui/ui_application.h"
#include "utility/last_error.h"

namespace clipboard_test {

// A packed bitmap as Windows puts it on the clipboard: Qt's BMP file
// without its 14-byte file header.
QByteArray PackedDib(const QImage& image)
{
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return file.mid(14);
}

HGLOBAL BlockOf(const QByteArray& bytes)
{
    return OSPGlobalAllocCopy(bytes.constData(), static_cast<size_t>(bytes.size()));
}

class Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        OSPLastError.Empty();
        QGuiApplication::clipboard()->clear();
    }
};

TEST_F(Clipboard, GlobalAllocCopyCopiesTheBytes)
{
    EXPECT_EQ(OSPGlobalAllocCopy(nullptr, 4), nullptr);
    EXPECT_EQ(OSPGlobalAllocCopy("abc", 0), nullptr);
    HGLOBAL block = OSPGlobalAllocCopy("abc", 4);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 4u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "abc");
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(Clipboard, TextReachesQtsClipboard)
{
    ASSERT_TRUE(OSPCopyTextToClipboard("Zahn 11 \xC3\xA4", TRUE));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("Zahn 11 \xC3\xA4"));
    EXPECT_FALSE(OSPCopyTextToClipboard(nullptr, TRUE));
}

TEST_F(Clipboard, TextAndImageTogetherWithoutEmptying)
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    ASSERT_TRUE(OSPCopyTextToClipboard("caption", TRUE));
    ASSERT_TRUE(OSPCopyDIBToClipboard(BlockOf(PackedDib(image)), FALSE));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), "caption");
    EXPECT_TRUE(mime->hasImage());
}

TEST_F(Clipboard, PackedBitmapsRoundTripAsImages)
{
    QImage colour(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(x * 50, y * 80, 255 - x * 40));
    QImage grey = colour.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_Indexed8);
    for (const QImage& image : {colour, colour.convertToFormat(QImage::Format_RGB888), grey}) {
        ASSERT_TRUE(OSPCopyDIBToClipboard(BlockOf(PackedDib(image)), TRUE));
        const QImage pasted = QGuiApplication::clipboard()->image();
        ASSERT_EQ(pasted.size(), image.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                EXPECT_EQ(QColor(pasted.pixel(x, y)).rgb(), QColor(image.pixel(x, y)).rgb()) << x << "," << y;
    }
}

// The pixel (x, y) of a 24-bit bottom-up packed bitmap.
QRgb DibPixel(const unsigned char* dib, int x, int y)
{
    int32_t width = 0, height = 0;
    std::memcpy(&width, dib + 4, 4);
    std::memcpy(&height, dib + 8, 4);
    const int stride = (width * 3 + 3) / 4 * 4;
    const unsigned char* p = dib + 40 + stride * (height - 1 - y) + 3 * x;
    return qRgb(p[2], p[1], p[0]);
}

TEST_F(Clipboard, ImagesOfOtherProgramsComeBackAsPackedBitmaps)
{
    QImage picture(5, 3, QImage::Format_RGB32);  // 15-byte rows padded to 16
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x * 50, y * 80, 255 - x * 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    struct Case {
        const char* name;
        std::function<void()> put;
    };
    const Case cases[] = {
        {"Qt image", [&] { QGuiApplication::clipboard()->setImage(picture); }},
        {"image/png bytes",
         [&] {
             auto* mime = new QMimeData;
             mime->setData("image/png", png);
             QGuiApplication::clipboard()->setMimeData(mime);
         }},
    };
    for (const Case& c : cases) {
        QGuiApplication::clipboard()->clear();
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB)) << c.name;
        c.put();
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB)) << c.name;
        EXPECT_EQ(GetClipboardData(CF_DIB), nullptr) << c.name;  // not open
        ASSERT_TRUE(OpenClipboard(nullptr));
        HANDLE block = GetClipboardData(CF_DIB);
        ASSERT_NE(block, nullptr) << c.name;
        EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr) << c.name;
        ASSERT_EQ(GlobalSize(block), 40u + 16u * 3u) << c.name;
        const auto* dib = static_cast<const unsigned char*>(GlobalLock(block));
        uint16_t bits = 0;
        std::memcpy(&bits, dib + 14, 2);
        EXPECT_EQ(bits, 24) << c.name;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                EXPECT_EQ(DibPixel(dib, x, y), picture.pixel(x, y)) << c.name << " " << x << "," << y;
        GlobalUnlock(block);
        EXPECT_TRUE(CloseClipboard());
    }
    // Our own packed bitmap comes back as put.
    ASSERT_TRUE(OSPCopyDIBToClipboard(BlockOf(PackedDib(picture)), TRUE));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE again = GetClipboardData(CF_DIB);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DibPixel(static_cast<const unsigned char*>(GlobalLock(again)), 4, 2), picture.pixel(4, 2));
    GlobalUnlock(again);
    EXPECT_TRUE(CloseClipboard());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(Clipboard, MalformedBitmapsAreNotPasted)
{
    const char header[] = {static_cast<char>(200), 0, 0, 0};  // header size beyond the data
    QByteArray shortDib(header, 4);
    shortDib.append(QByteArray(60, '\0'));
    for (const QByteArray& dib : {QByteArray(10, '\x01'), shortDib}) {
        ASSERT_TRUE(OSPCopyDIBToClipboard(BlockOf(dib), TRUE));
        EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    }
}

TEST_F(Clipboard, NullImageIsRefused)
{
    EXPECT_FALSE(OSPCopyDIBToClipboard(nullptr, TRUE));
    EXPECT_STREQ(OSPLastError, "A NULL image object was specified.");
}

// Another thread keeps the clipboard open until told to close it.
class HeldClipboard {
public:
    HeldClipboard()
    {
        std::promise<bool> opened;
        auto openedFuture = opened.get_future();
        m_thread = std::thread([this, &opened] {
            opened.set_value(OpenClipboard(nullptr) == TRUE);
            while (!m_release)
                std::this_thread::yield();
            CloseClipboard();
        });
        m_opened = openedFuture.get();
    }
    ~HeldClipboard()
    {
        m_release = true;
        m_thread.join();
    }
    bool Opened() const { return m_opened; }

private:
    std::atomic<bool> m_release{false};
    bool m_opened = false;
    std::thread m_thread;
};

TEST_F(Clipboard, HeldOpenElsewhereFailsWithTheMessage)
{
    ASSERT_TRUE(OSPCopyTextToClipboard("before", TRUE));
    {
        HeldClipboard held;
        ASSERT_TRUE(held.Opened());
        EXPECT_FALSE(OSPCopyTextToClipboard("during", TRUE));
        EXPECT_STREQ(OSPLastError, "The system clipboard could not be opened. It is locked by another application");
        // The caller keeps a bitmap the clipboard could not take.
        HGLOBAL dib = BlockOf(QByteArray(64, '\0'));
        EXPECT_FALSE(OSPCopyDIBToClipboard(dib, TRUE));
        EXPECT_EQ(GlobalSize(dib), 64u);
        GlobalFree(dib);
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_TRUE(OSPCopyTextToClipboard("after", TRUE));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "after");
}

TEST_F(Clipboard, SettingNeedsTheClipboardOpen)
{
    HGLOBAL block = OSPGlobalAllocCopy("x", 2);
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    GlobalFree(block);
}

}  // namespace clipboard_test
