#pragma once

#include <QString>

class QFileDialog;
class QWidget;

// The one way the program asks for a file or a folder: Qt's own dialog, all in Chinese. Qt shows the
// dates of its file list in the machine's language, which on a shop's PC may be English ("12 Dec");
// these dialogs show them in the program's.
void showInChinese(QFileDialog& dialog);
// The chosen folder, or an empty text when the operator cancelled.
QString chooseFolder(QWidget* parent, const QString& title, const QString& start);
// The chosen existing file, or an empty text when the operator cancelled.
QString chooseFileToOpen(QWidget* parent, const QString& title, const QString& start, const QString& filter);
