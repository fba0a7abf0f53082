// 200 thumbnails of 256 x 192 pictures in a 640 x 480 gallery: the bitmap
// view "KoBitmapView" against Qt's QListView in icon mode with 96-pixel
// icons, the same pictures. Setting the 200 pictures, painting the page, and
// ten page scrolls each painted. Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>

#include <cstdio>
#include <malloc.h>
#include <vector>

#include "Ko/Controls.h"
#include "Ko/Initialize.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"

namespace {

constexpr int kPictures = 200;
constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr int kScrolls = 10;

// 37 and 360 share no factor, so all 200 hues differ and no two pictures are alike. The first fill
// covers the whole image because QImage leaves new pixels uninitialised.
std::vector<QImage> MakePictures()
{
    std::vector<QImage> pictures;
    for (int i = 0; i < kPictures; ++i) {
        QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor::fromHsv((i * 37) % 360, 160, 200));
        painter.fillRect(QRect(20 + i % 100, 30, 80, 60), Qt::white);
        pictures.push_back(image);
    }
    return pictures;
}

// Bytes now in use in malloc's arenas. Unlike the peak it falls again when memory is freed, so a
// difference of two readings shows what one view holds. Blocks that malloc maps separately are not
// in this count.
long HeapInUseKb()
{
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

// Times are in milliseconds; scroll is the time for all ten pages with their paints, not for one
// page.
struct Figures {
    double set = 0, paint = 0, scroll = 0;
    long memoryKb = 0;
};

Figures RunOurs(const std::vector<QImage>& pictures)
{
    CWnd parent;
    parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 640, 480), nullptr, 0);
    QImage page(640, 480, QImage::Format_ARGB32_Premultiplied);
    Figures figures;
    HWND view = nullptr;
    // Read after the parent and the page image exist, so that neither counts towards the view's
    // memory.
    const long before = HeapInUseKb();
    // Runs untimed before each fill, so every fill starts from an empty view. The last view filled
    // is left standing for the memory, paint and scroll figures.
    const auto make = [&] {
        if (view)
            DestroyWindow(view);
        view = CreateWindowEx(0, "KoBitmapView", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | Ko::BVS_GALLERY, 0, 0, 640,
                              480, parent.GetSafeHwnd(), nullptr, nullptr, nullptr);
    };
    const auto fill = [&] {
        for (const QImage& picture : pictures) {
            // The descriptor is a local passed by address, which works because SendMessage returns
            // only after the message has been handled. constBits hands over the pixels without
            // making QImage detach a copy.
            const Ko::BitmapViewDescriptor descriptor{Ko::BVK_PIXELS, kWidth, kHeight, 0, picture.constBits()};
            SendMessage(view, Ko::BVM_SETITEM, reinterpret_cast<WPARAM>(&descriptor), -1);
        }
    };
    figures.set = BestMs(make, fill);
    figures.memoryKb = HeapInUseKb() - before;
    const auto paint = [&] { CWnd::FromHandle(view)->GetWidget()->render(&page); };
    // The empty preparation selects the BestMs that times each paint by itself.
    figures.paint = BestMs([] {}, paint);
    // Ten pages of 480 make a range of 4800. Setting it before each timed call also puts the
    // position back to 0; otherwise later calls would start where the last one stopped.
    SCROLLINFO range{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, kScrolls * 480, 480, 0, 0};
    figures.scroll = BestMs([&] { CWnd::FromHandle(view)->SetScrollInfo(SB_VERT, &range, FALSE); },
                            [&] {
                                for (int i = 0; i < kScrolls; ++i) {
                                    SendMessage(view, WM_VSCROLL, SB_PAGEDOWN, 0);
                                    paint();
                                }
                            });
    DestroyWindow(view);
    return figures;
}

Figures RunQt(const std::vector<QImage>& pictures)
{
    QImage page(640, 480, QImage::Format_ARGB32_Premultiplied);
    Figures figures;
    QListView* view = nullptr;
    QStandardItemModel* model = nullptr;
    const long before = HeapInUseKb();
    const auto make = [&] {
        // setModel does not take ownership, so the model is deleted separately, after the view
        // that uses it.
        delete view;
        delete model;
        model = new QStandardItemModel;
        view = new QListView;
        view->setViewMode(QListView::IconMode);
        view->setIconSize(QSize(96, 96));
        view->setGridSize(QSize(106, 106));
        view->setUniformItemSizes(true);
        view->setModel(model);
        view->resize(640, 480);
    };
    const auto fill = [&] {
        for (const QImage& picture : pictures)
            model->appendRow(new QStandardItem(QIcon(QPixmap::fromImage(picture)), QString()));
        // QListView postpones its layout. Forcing it here charges the layout to setting the
        // pictures instead of to the first paint.
        view->doItemsLayout();
    };
    figures.set = BestMs(make, fill);
    figures.memoryKb = HeapInUseKb() - before;
    const auto paint = [&] { view->render(&page); };
    figures.paint = BestMs([] {}, paint);
    // Back to the top before each timed call, as on our side, so that every call scrolls the same
    // pages.
    figures.scroll = BestMs([&] { view->verticalScrollBar()->setValue(0); },
                            [&] {
                                for (int i = 0; i < kScrolls; ++i) {
                                    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
                                    paint();
                                }
                            });
    delete view;
    delete model;
    return figures;
}

}  // namespace

int main()
{
    // Qt needs its application object before any widget or pixmap is made, so this comes ahead of
    // both runs.
    qm::platform::ui::EnsureApplication();
    Ko::IniToken token(Ko::InitializeGraphics);
    const std::vector<QImage> pictures = MakePictures();
    const Figures ours = RunOurs(pictures);
    const Figures qt = RunQt(pictures);
    std::printf("200 thumbnails, 640 x 480 gallery (ms, best of five)\n");
    // Ratios are ours over QListView, so below 1 means ours is faster.
    std::printf("set 200 pictures: ours %.2f  QListView %.2f  ratio %.2f\n", ours.set, qt.set, ours.set / qt.set);
    std::printf("paint the page:   ours %.2f  QListView %.2f  ratio %.2f\n", ours.paint, qt.paint,
                ours.paint / qt.paint);
    std::printf("10 page scrolls:  ours %.2f  QListView %.2f  ratio %.2f\n", ours.scroll, qt.scroll,
                ours.scroll / qt.scroll);
    std::printf("heap after setting: ours %ld KiB  QListView %ld KiB\n", ours.memoryKb, qt.memoryKb);
    PrintPeakMemory();
    return 0;
}
