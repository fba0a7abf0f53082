// 50,000 rows of five columns in the tree view and in Qt's QTreeWidget:
// filling, sorting by the third column and painting one 640 x 400 page,
// each the best of three runs. Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QImage>
#include <QTreeWidget>

#include <cstdio>
#include <malloc.h>
#include <string>
#include <vector>

#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "controls/tree_view.h"
#include "platform/ui/ui_application.h"

namespace {

// MakeTexts builds five texts per row and both sides name five captions, so kColumns cannot change
// without them.
constexpr int kRows = 50000;
constexpr int kColumns = 5;

// Builds the same rows on every run: a linear congruential generator with a fixed start, whose
// unsigned overflow wraps by definition. Row 13 gets "group 0", "2026-2" and "note 13"; the name
// and the value come from the generator's state.
std::vector<std::vector<std::string>> MakeTexts()
{
    std::vector<std::vector<std::string>> rows(kRows);
    unsigned state = 12345;
    for (int i = 0; i < kRows; ++i) {
        state = state * 1103515245u + 12345u;
        // The value has at most 10000 different texts for 50000 rows, so the sort by the third
        // column meets many equal keys.
        rows[static_cast<size_t>(i)] = {"Patient " + std::to_string(state % 100000), "group " + std::to_string(i % 13),
                                        "value " + std::to_string((state >> 8) % 10000),
                                        "2026-" + std::to_string(1 + i % 12), "note " + std::to_string(i % 97)};
    }
    return rows;
}

// Heap bytes in use now, in KiB: unlike the resident size it does not
// depend on which side ran first and left freed memory behind.
long HeapInUseKb()
{
    return static_cast<long>(mallinfo2().uordblks / 1024);
}

// Times are in milliseconds; memoryKb is the growth of the heap from adding the rows, in KiB.
struct Figures {
    double fill = 0, fillRowByRow = 0, sort = 0, paint = 0;
    long memoryKb = 0;
};

Figures RunOurs(const std::vector<std::vector<std::string>>& texts)
{
    CWnd parent;
    parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 640, 400), nullptr, 0);
    COCTRLPTreeViewCtrl view;
    view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 400), &parent, 1);
    view.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0);
    view.SetStyle(OCTRLP_TVVS_SORTHEADER, 0, 0, 0);
    const char* captions[kColumns] = {"Name", "Group", "Value", "Date", "Note"};
    for (int column = 0; column < kColumns; ++column)
        view.InsertColumn(column, TVI_ROOT, captions[column], -1);
    Figures figures;
    // Taken once the window and its columns exist, so that they stay out of the later difference.
    const long before = HeapInUseKb();
    auto fill = [&] {
        // The update bracket lies inside the timed body, so whatever EndUpdate has to catch up on
        // is part of the fill time.
        view.BeginUpdate();
        for (const auto& row : texts) {
            HTREEITEM item = view.InsertItem(row[0].c_str(), TVI_ROOT, TVI_LAST);
            // Column 0 already has its text from InsertItem, so the loop starts at 1.
            for (int column = 1; column < kColumns; ++column)
                view.SetItemText(item, column, row[static_cast<size_t>(column)].c_str());
        }
        view.EndUpdate();
    };
    figures.fill = BestMs([&] { view.DeleteAllItems(); }, fill);
    // A dialog that adds its rows one by one, without BeginUpdate.
    figures.fillRowByRow = BestMs([&] { view.DeleteAllItems(); },
                                  [&] {
                                      for (const auto& row : texts) {
                                          HTREEITEM item = view.InsertItem(row[0].c_str(), TVI_ROOT, TVI_LAST);
                                          for (int column = 1; column < kColumns; ++column)
                                              view.SetItemText(item, column, row[static_cast<size_t>(column)].c_str());
                                      }
                                      // Asks for the layout within the timed body, so that any
                                      // layout still pending after the last row is counted here
                                      // and not in a later step.
                                      view.GetBodyTree().EnsureLayout();
                                  });
    figures.memoryKb = HeapInUseKb() - before;
    // Going back to the order of column 0 before each run gives the timed sort by column 2 the
    // same kind of work each time; otherwise the later runs would sort rows already in order.
    figures.sort = BestMs([&] { view.SortChildren(TVI_ROOT, TRUE, 0, nullptr); },
                          [&] { view.SortChildren(TVI_ROOT, TRUE, 2, nullptr); });
    QImage page(640, 400, QImage::Format_RGB32);
    figures.paint = BestMs([] {}, [&] { view.GetWidget()->render(&page); });
    view.DestroyWindow();
    parent.DestroyWindow();
    return figures;
}

// Takes the same steps with the same texts. The tree is never shown; render draws it into the
// image without a visible window.
Figures RunQt(const std::vector<std::vector<std::string>>& texts)
{
    QTreeWidget tree;
    tree.resize(640, 400);
    tree.setColumnCount(kColumns);
    tree.setHeaderLabels({"Name", "Group", "Value", "Date", "Note"});
    Figures figures;
    const long before = HeapInUseKb();
    figures.fill = BestMs([&] { tree.clear(); },
        [&] {
            // All items are built first and handed over in one call, the counterpart of the update
            // bracket on the other side. The tree then owns them, so clear() deletes them and
            // nothing is freed here.
            QList<QTreeWidgetItem*> items;
            items.reserve(kRows);
            for (const auto& row : texts) {
                QStringList strings;
                for (const auto& text : row)
                    strings << QString::fromStdString(text);
                items << new QTreeWidgetItem(strings);
            }
            tree.addTopLevelItems(items);
        });
    // The local list is gone by now, so it does not count towards the growth.
    figures.memoryKb = HeapInUseKb() - before;
    figures.fillRowByRow = BestMs([&] { tree.clear(); },
                                  [&] {
                                      for (const auto& row : texts) {
                                          QStringList strings;
                                          for (const auto& text : row)
                                              strings << QString::fromStdString(text);
                                          tree.addTopLevelItem(new QTreeWidgetItem(strings));
                                      }
                                  });
    figures.sort = BestMs([&] { tree.sortItems(0, Qt::AscendingOrder); },
                          [&] { tree.sortItems(2, Qt::AscendingOrder); });
    QImage page(640, 400, QImage::Format_RGB32);
    figures.paint = BestMs([] {}, [&] { tree.render(&page); });
    return figures;
}

}  // namespace

int main()
{
    // Qt widgets need the application object, so this comes before either side creates one.
    qm::platform::ui::EnsureApplication();
    // Made once, before either side reads the heap, so the texts themselves are in neither memory
    // figure.
    const auto texts = MakeTexts();
    const Figures ours = RunOurs(texts);
    const Figures qt = RunQt(texts);
    std::printf("tree view, %d rows of %d columns (best of 3; ratio = ours / QTreeWidget, <1 faster)\n", kRows,
                kColumns);
    std::printf("fill:  ours %8.1f ms  Qt %8.1f ms  ratio %.2f\n", ours.fill, qt.fill, ours.fill / qt.fill);
    std::printf("fill row by row: ours %8.1f ms  Qt %8.1f ms  ratio %.2f\n", ours.fillRowByRow, qt.fillRowByRow,
                ours.fillRowByRow / qt.fillRowByRow);
    std::printf("sort:  ours %8.1f ms  Qt %8.1f ms  ratio %.2f\n", ours.sort, qt.sort, ours.sort / qt.sort);
    std::printf("paint: ours %8.1f ms  Qt %8.1f ms  ratio %.2f\n", ours.paint, qt.paint, ours.paint / qt.paint);
    std::printf("rows' heap: ours %.1f MiB  Qt %.1f MiB  ratio %.2f\n", ours.memoryKb / 1024.0,
                qt.memoryKb / 1024.0, static_cast<double>(ours.memoryKb) / static_cast<double>(qt.memoryKb));
    PrintPeakMemory();
    return 0;
}
