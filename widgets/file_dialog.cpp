/*
 * Asks the operator for a file or folder through Qt's own dialog. The date column's text is
 * rewritten by a proxy model in the default QLocale's short format. Every chooser goes through
 * chosen, which applies this before running the dialog modally.
 */
#include "widgets/file_dialog.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace {

// The file list's dates, written in the program's language.
class ChineseFileTexts : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Other roles, and any source that is not a QFileSystemModel, pass through unchanged.
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        if (index.column() == dateColumn)
            return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

private:
    // QFileSystemModel's columns are name, size, type and date modified, so 3 is the date.
    static constexpr int dateColumn = 3;
};

QString chosen(QFileDialog& dialog)
{
    showInChinese(dialog);
    // Cancelling, or an accepted dialog with nothing selected, gives an empty text; otherwise only
    // the first selection is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void showInChinese(QFileDialog& dialog)
{
    // A proxy model takes effect only in Qt's own dialog, so the native one is switched off first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ChineseFileTexts(&dialog));
}

QString chooseFolder(QWidget* parent, const QString& title, const QString& start)
{
    // The dialog lives on the stack; the proxy is its child and is destroyed with it.
    QFileDialog dialog(parent, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosen(dialog);
}

QString chooseFileToOpen(QWidget* parent, const QString& title, const QString& start, const QString& filter)
{
    QFileDialog dialog(parent, title, start, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosen(dialog);
}
