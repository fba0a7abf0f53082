/*
 * Holds one installable callable that asks for a grid's columns and rows, and runs it starting
 * from the caller's values.
 */
#include "capture/grid_size_choice.h"

namespace qm::capture {

namespace {

GridSizeChoice& GridSizeChoiceInstallInstalled()
{
    static GridSizeChoice choice;
    return choice;
}

}  // namespace

void InstallGridSizeChoice(GridSizeChoice choice) { GridSizeChoiceInstallInstalled() = std::move(choice); }

BOOL IsGridSizeChoiceInstalled() { return GridSizeChoiceInstallInstalled() ? TRUE : FALSE; }

BOOL RunGridSizeChoice(CWnd* parent, int& columns, int& rows)
{
    if (!GridSizeChoiceInstallInstalled())
        return FALSE;
    // The callable works on copies, so a refusal, or a count of zero or less, leaves the caller's
    // values untouched.
    int pickedColumns = columns, pickedRows = rows;
    if (!GridSizeChoiceInstallInstalled()(parent, pickedColumns, pickedRows) || pickedColumns <= 0 || pickedRows <= 0)
        return FALSE;
    columns = pickedColumns;
    rows = pickedRows;
    return TRUE;
}

}  // namespace qm::capture
