#pragma once

#include <functional>

class DataGrid;

// Runs action when the operator double-clicks a grid that shows no rows at all. The grid reports only
// double-clicks on a row, yet a chooser must still answer one on its empty list.
void onEmptyGridDoubleClicked(DataGrid* grid, std::function<void()> action);
// Runs action when the operator presses a grid that shows no rows (a list whose rows lead somewhere,
// such as a document's lines, says so); the press goes on to the grid as usual.
void onEmptyGridPressed(DataGrid* grid, std::function<void()> action);
