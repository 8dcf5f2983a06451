#pragma once

class DataGrid;
class QWidget;

// "★ 商品条码标签打印" and "★ 标签预览" of the goods list: one price label for each selected item, in the
// list's order (the item under the cursor when none is selected), printed at once on the default printer
// or shown in a preview. Items whose barcode text cannot be printed get their label without a barcode, and
// the status bar says why; printed at once, a message says so before the labels are printed. The caller
// has made sure the list is not empty.
void printPriceLabels(QWidget* parent, const DataGrid* goods, bool preview);
