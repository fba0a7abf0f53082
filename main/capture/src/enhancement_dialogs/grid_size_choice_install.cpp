#include "capture/grid_size_choice.h"

namespace qm::capture {

namespace {

GridSizeChoice& Installed()
{
    static GridSizeChoice choice;
    return choice;
}

}  // namespace

void InstallGridSizeChoice(GridSizeChoice choice) { Installed() = std::move(choice); }

BOOL IsGridSizeChoiceInstalled() { return Installed() ? TRUE : FALSE; }

BOOL RunGridSizeChoice(CWnd* parent, int& columns, int& rows)
{
    if (!Installed())
        return FALSE;
    int pickedColumns = columns, pickedRows = rows;
    if (!Installed()(parent, pickedColumns, pickedRows) || pickedColumns <= 0 || pickedRows <= 0)
        return FALSE;
    columns = pickedColumns;
    rows = pickedRows;
    return TRUE;
}

}  // namespace qm::capture
