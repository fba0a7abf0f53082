// The property grid ("KoPropUIWnd", driven by its messages) against
// QTreeWidget and QStandardItemModel + QSortFilterProxyModel + QTreeView on
// the same rows: 5,000 rows filled with PGM_SETCELL, a search per
// keystroke over them, a full repaint of a 640 x 400 page, and 100,000 rows
// appended with a scroll to the end after each. Run with
// QT_QPA_PLATFORM=offscreen; prints each ratio (grid / Qt) and peak memory.
#include <QApplication>
#include <QImage>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Ko/PropertyGrid.h"
#include "Ko/String.h"
#include "Ko/Variant.h"
#include "bench_best_of.h"
#include "bench_peak_memory.h"
#include "graphics_window_classes.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"

namespace {

// Feeds the same two row lists to three runners, one per contender, and prints their Figures side
// by side. Inside a runner the stages build on each other: fill leaves its last view behind,
// search and paint work on that filled view, and the log stage discards it and starts again from
// an empty one. All views are 640 x 400 with two columns, so each paints the same area. The found
// counts are printed to show that the searches did real work.
constexpr int kRows = 5000;
constexpr int kLogRows = 100000;
// Each name made by MakeRows starts with "Patient ", so the first eight strings match every row
// and measure a search that hits everywhere. Only "Patient 1" and "Patient 12" narrow the result.
const char* const kKeystrokes[] = {"P", "Pa", "Pat", "Pati", "Patie", "Patien", "Patient", "Patient ", "Patient 1",
                                   "Patient 12"};

// One timed run: the log's work is too long to repeat.
double OnceMs(const std::function<void()>& prepare, const std::function<void()>& work)
{
    // The set-up runs before the clock is read, so tearing down the old view and building the new
    // one never counts towards the figure.
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Row {
    std::string name, value;
};

// Fills the rows from a linear congruential sequence with a fixed seed, so every call yields the
// same rows and a longer list begins with the shorter one. The unsigned state wraps modulo 2^32 by
// design: the first step gives 3554416254, hence "Patient 16254" and, after the shift by 8, "value
// 4438". The count must not be negative, because it becomes a size_t.
std::vector<Row> MakeRows(int count)
{
    std::vector<Row> rows(static_cast<size_t>(count));
    unsigned state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        rows[static_cast<size_t>(i)] = {"Patient " + std::to_string(state % 100000),
                                        "value " + std::to_string((state >> 8) % 10000)};
    }
    return rows;
}

// Holds a KoString for the length of a scope, so the string stays valid during the messages that
// carry it and is freed on every way out.
struct Text {
    KoString* string = nullptr;
    explicit Text(const std::string& text)
    {
        Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &string);
    }
    ~Text() { Ko_FreeString(string); }
};

// Takes two messages per row: the insert carries only the name, and the value goes into column 1
// afterwards. The structures start zeroed, and the mask names the fields that are filled in.
LRESULT AddRow(HWND grid, const Row& row)
{
    Text name(row.name);
    Ko::PGITEM item{};
    item.version = 1;
    item.mask = Ko::PGIF_TYPE | Ko::PGIF_TEXT;
    item.type = Ko::VariantTypeString;
    item.text = name.string;
    // The result identifies the new row and is passed back as the WPARAM of PGM_SETCELL, so the
    // insert has to come first.
    const LRESULT made = SendMessage(grid, Ko::PGM_INSERTROW, 0, reinterpret_cast<LPARAM>(&item));
    Text value(row.value);
    Ko::PGCELL cell{};
    cell.version = 1;
    cell.mask = Ko::PGCF_VALUE;
    cell.column = 1;
    Ko_InitVariantFromString(&cell.value, value.string);
    SendMessage(grid, Ko::PGM_SETCELL, static_cast<WPARAM>(made), reinterpret_cast<LPARAM>(&cell));
    // The variant is a resource apart from the KoString it was made from; it is destroyed here,
    // and the string goes when value leaves scope.
    Ko_DestroyVariant(&cell.value);
    return made;
}

// All four are milliseconds. The first three are the best of several runs, while log comes from a
// single run.
struct Figures {
    double fill = 0, search = 0, paint = 0, log = 0;
};

HWND MakeGrid(CWnd& parent)
{
    HWND grid = CreateWindowEx(0, "KoPropUIWnd", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | Ko::PGS_GRIDLINES, 0, 0, 640,
                               400, parent.GetSafeHwnd(), reinterpret_cast<HMENU>(UINT_PTR{1}), nullptr, nullptr);
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_WIDTH;
    column.width = 200;
    // Column 0 is changed, not inserted, and only column 1 is added. The widths 200 + 440 fill the
    // 640 pixels of the window exactly.
    SendMessage(grid, Ko::PGM_SETCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    column.width = 440;
    SendMessage(grid, Ko::PGM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
    return grid;
}

Figures RunGrid(const std::vector<Row>& rows, const std::vector<Row>& log)
{
    CWnd parent;
    parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 640, 400), nullptr, 0);
    Figures figures;
    HWND grid = nullptr;
    figures.fill = BestMs(
        [&] {
            // Each run needs an empty grid; without this the rows of earlier runs would pile up
            // and the later fills would handle more rows.
            if (grid)
                DestroyWindow(grid);
            grid = MakeGrid(parent);
        },
        [&] {
            for (const Row& row : rows)
                AddRow(grid, row);
        });
    int found = 0;
    figures.search = BestMs([] {}, [&] {
        for (const char* typed : kKeystrokes) {
            Text text(typed);
            const LRESULT search = SendMessage(grid, Ko::PGM_BEGINSEARCH, Ko::PGSS_TEXT | Ko::PGSS_CELLS,
                                               reinterpret_cast<LPARAM>(text.string));
            // Each nonzero answer is one more match and zero ends the search. The handle from
            // PGM_BEGINSEARCH is given back once per keystroke, while text is still alive.
            while (SendMessage(grid, Ko::PGM_SEARCHNEXT, 0, search))
                ++found;
            SendMessage(grid, Ko::PGM_ENDSEARCH, 0, search);
        }
    });
    QImage page(640, 400, QImage::Format_RGB32);
    QWidget* widget = CWnd::FromHandle(grid)->GetWidget();
    figures.paint = BestMs([] {}, [&] { widget->render(&page); });
    figures.log = OnceMs(
        [&] {
            DestroyWindow(grid);
            grid = MakeGrid(parent);
            // The widget fetched earlier belonged to the destroyed window, so it is looked up
            // again. Rendering once here keeps the first paint out of the timed log.
            widget = CWnd::FromHandle(grid)->GetWidget();
            widget->render(&page);
        },
        [&] {
            for (const Row& row : log) {
                AddRow(grid, row);
                SendMessage(grid, WM_VSCROLL, SB_BOTTOM, 0);
            }
        });
    std::printf("(grid found %d)\n", found);
    DestroyWindow(grid);
    return figures;
}

Figures RunTreeWidget(const std::vector<Row>& rows, const std::vector<Row>& log)
{
    Figures figures;
    QTreeWidget* tree = nullptr;
    figures.fill = BestMs(
        [&] {
            delete tree;
            tree = new QTreeWidget;
            tree->setColumnCount(2);
            tree->resize(640, 400);
        },
        [&] {
            for (const Row& row : rows) {
                // Constructing the item with the tree as parent appends it and gives the tree
                // ownership, so deleting the tree frees the rows too.
                auto* item = new QTreeWidgetItem(tree);
                item->setText(0, QString::fromStdString(row.name));
                item->setText(1, QString::fromStdString(row.value));
            }
        });
    int found = 0;
    figures.search = BestMs([] {}, [&] {
        // findItems looks at one column per call, so both columns are searched separately to cover
        // the same text as the grid's cell search.
        for (const char* typed : kKeystrokes)
            for (int column = 0; column < 2; ++column)
                found += static_cast<int>(
                    tree->findItems(QString::fromUtf8(typed), Qt::MatchContains | Qt::MatchRecursive, column).size());
    });
    QImage page(640, 400, QImage::Format_RGB32);
    figures.paint = BestMs([] {}, [&] { tree->render(&page); });
    figures.log = OnceMs(
        [&] {
            delete tree;
            tree = new QTreeWidget;
            tree->setColumnCount(2);
            tree->resize(640, 400);
            tree->render(&page);
        },
        [&] {
            for (const Row& row : log) {
                auto* item = new QTreeWidgetItem(tree);
                item->setText(0, QString::fromStdString(row.name));
                item->setText(1, QString::fromStdString(row.value));
                tree->scrollToBottom();
            }
        });
    std::printf("(QTreeWidget found %d)\n", found);
    delete tree;
    return figures;
}

Figures RunModel(const std::vector<Row>& rows, const std::vector<Row>& log)
{
    Figures figures;
    QStandardItemModel* model = nullptr;
    QSortFilterProxyModel* proxy = nullptr;
    QTreeView* view = nullptr;
    const auto make = [&] {
        // Dependents go first: the view uses the proxy and the proxy uses the model. On the first
        // call all three are null, which delete accepts.
        delete view;
        delete proxy;
        delete model;
        model = new QStandardItemModel(0, 2);
        proxy = new QSortFilterProxyModel;
        proxy->setSourceModel(model);
        // Key column -1 makes the filter test every column, so a row stays when either its name or
        // its value matches.
        proxy->setFilterKeyColumn(-1);
        view = new QTreeView;
        view->setModel(proxy);
        view->resize(640, 400);
    };
    figures.fill = BestMs(make, [&] {
        for (const Row& row : rows)
            model->appendRow({new QStandardItem(QString::fromStdString(row.name)),
                              new QStandardItem(QString::fromStdString(row.value))});
    });
    int found = 0;
    figures.search = BestMs([] {}, [&] {
        for (const char* typed : kKeystrokes) {
            proxy->setFilterFixedString(QString::fromUtf8(typed));
            // Adds the rows that pass the filter, so a row counts once even if both of its columns
            // match, unlike in the QTreeWidget search.
            found += proxy->rowCount();
        }
        // Clears the filter; otherwise the repaint below would show only the rows left by the last
        // keystroke.
        proxy->setFilterFixedString(QString());
    });
    QImage page(640, 400, QImage::Format_RGB32);
    figures.paint = BestMs([] {}, [&] { view->render(&page); });
    figures.log = OnceMs(
        [&] {
            make();
            view->render(&page);
        },
        [&] {
            for (const Row& row : log) {
                model->appendRow({new QStandardItem(QString::fromStdString(row.name)),
                                  new QStandardItem(QString::fromStdString(row.value))});
                view->scrollToBottom();
            }
        });
    std::printf("(model found %d)\n", found);
    delete view;
    delete proxy;
    delete model;
    return figures;
}

void Print(const char* what, double ours, double tree, double model)
{
    std::printf("%-28s grid %9.2f ms  QTreeWidget %9.2f ms (ratio %.2f)  model %9.2f ms (ratio %.2f)\n", what, ours,
                tree, ours / tree, model, ours / model);
}

}  // namespace

int main(int argc, char** argv)
{
    const int logRows = argc > 1 ? std::atoi(argv[1]) : kLogRows;
    // Qt needs its application object before the first widget, and the window classes must be
    // registered before MakeGrid creates a window by class name.
    qm::platform::ui::EnsureApplication();
    if (Vu::RegisterWindowClasses() != S_OK) {
        std::fprintf(stderr, "the window classes could not be registered\n");
        return 1;
    }
    const std::vector<Row> rows = MakeRows(kRows);
    const std::vector<Row> log = MakeRows(logRows);
    const Figures ours = RunGrid(rows, log);
    const Figures tree = RunTreeWidget(rows, log);
    const Figures model = RunModel(rows, log);
    std::printf("property grid, %d rows (best of 5; ratio = grid / Qt, <1 faster)\n", kRows);
    Print("fill with PGM_SETCELL", ours.fill, tree.fill, model.fill);
    Print("search per keystroke (10)", ours.search, tree.search, model.search);
    Print("full repaint", ours.paint, tree.paint, model.paint);
    std::printf("(log: %d rows appended, each followed by a scroll to the end; one run)\n", logRows);
    Print("log appended + bottom", ours.log, tree.log, model.log);
    PrintPeakMemory();
    return 0;
}
