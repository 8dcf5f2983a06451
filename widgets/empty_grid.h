#pragma once

#include <functional>

class DataGrid;

// Runs action when the operator double-clicks a grid that shows no rows at all. The grid reports only
// double-clicks on a row, yet a chooser must still answer one on its empty list.
void onEmptyGridDoubleClicked(DataGrid* grid, std::function<void()> action);
