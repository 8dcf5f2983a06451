/*
 * Runs an action on one kind of mouse event over a grid's viewport, but only while the grid has no
 * rows. Each call installs a fresh filter object on the viewport; the filter is a child of the
 * viewport and goes with it.
 */
#include "widgets/empty_grid.h"

#include "widgets/data_grid.h"

#include <QEvent>
#include <QTableView>

namespace {
class EmptyGridWatch : public QObject
{
public:
    EmptyGridWatch(DataGrid* grid, QEvent::Type gesture, bool consume, std::function<void()> action)
        : QObject(grid->view()->viewport()), m_grid(grid), m_gesture(gesture), m_consume(consume),
          m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // rowCount() counts every row of the list, read or not, so a list still being read never
        // counts as empty.
        if (event->type() == m_gesture && m_grid->rowCount() == 0) {
            m_action();
            // Returning true keeps the double-click from reaching the view; a press goes on to the
            // grid.
            if (m_consume)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DataGrid* m_grid;
    QEvent::Type m_gesture;
    bool m_consume;
    std::function<void()> m_action;
};

void watch(DataGrid* grid, QEvent::Type gesture, bool consume, std::function<void()> action)
{
    QWidget* viewport = grid->view()->viewport();
    // Every call adds a further filter, so two calls on one grid run both actions.
    viewport->installEventFilter(new EmptyGridWatch(grid, gesture, consume, std::move(action)));
}
} // namespace

void onEmptyGridDoubleClicked(DataGrid* grid, std::function<void()> action)
{
    watch(grid, QEvent::MouseButtonDblClick, true, std::move(action));
}

void onEmptyGridPressed(DataGrid* grid, std::function<void()> action)
{
    watch(grid, QEvent::MouseButtonPress, false, std::move(action));
}
