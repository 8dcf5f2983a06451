#include "widgets/empty_grid.h"

#include "widgets/data_grid.h"

#include <QEvent>
#include <QTableView>

namespace {
class EmptyGridWatch : public QObject
{
public:
    EmptyGridWatch(DataGrid* grid, std::function<void()> action)
        : QObject(grid->view()->viewport()), m_grid(grid), m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && m_grid->rowCount() == 0) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DataGrid* m_grid;
    std::function<void()> m_action;
};
} // namespace

void onEmptyGridDoubleClicked(DataGrid* grid, std::function<void()> action)
{
    QWidget* viewport = grid->view()->viewport();
    viewport->installEventFilter(new EmptyGridWatch(grid, std::move(action)));
}
