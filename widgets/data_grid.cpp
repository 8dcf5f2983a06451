#include "widgets/data_grid.h"

#include "db/connection.h"
#include "db/cursor.h"
#include "db/sorting.h"
#include "db/text_format.h"
#include "widgets/messages.h"
#include "widgets/row_store.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCache>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QColor cellLineColor(0, 128, 192);
const QString footerCaption = u"合    计"_s;
const QString yesMark = u"√"_s;

// Rows read when a list opens, and the least read when the operator scrolls past them; later reads
// grow with the list (up to maxReadRows), so scrolling to the end of a long list takes a few dozen
// reads instead of thousands.
constexpr int firstReadRows = 256;
constexpr int maxReadRows = 65536;
// A list read again in another order keeps the operator's row: when more rows than this come before it,
// the rows above it are left unread until the operator goes up to them.
constexpr int readUpToRow = 4096;
// How long a list keeps its statement open after its last read.
constexpr int idleLetGoMs = 1000;

bool isNumericFormat(const QString& format)
{
    return !format.isEmpty();
}

// A text such as "2024-05-01 13:45:10": a column holding these is widened to show them whole.
bool isDateTime(const QString& text)
{
    static const QRegularExpression pattern(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}(:\\d{2})?$"_s);
    return text.size() >= 16 && pattern.match(text).hasMatch();
}

// What a cell shows of a stored value: its display format applied, a yes/no value a tick or nothing.
QString cellText(const QVariant& value, const GridColumn& column, bool yesNo)
{
    if (yesNo)
        return value.toString() == u"True"_s ? yesMark : QString();
    return text::masked(value, column.format);
}

} // namespace

// What picks a row out again after its list has been read anew: its "fid" when it has one, otherwise
// every value it holds.
struct RowKey
{
    QList<int> fields;
    QVariantList values;
    QVariant id;        // its "fid", when the list has one and is sorted
    QVariant sortValue; // as stored, in the column the list is sorted by
};

// The rows of a query or of a table in memory, arranged by the grid's columns. A query's rows are
// read as the view asks for them; the edit role carries the stored value.
class GridModel : public QAbstractTableModel
{
public:
    explicit GridModel(DataGrid* grid) : QAbstractTableModel(grid), m_grid(grid)
    {
        // An open statement holds a read snapshot, which keeps the database from closing and its
        // log from being folded back: a list the operator only looks at puts it down soon, and picks
        // the reading up again where it stopped when more rows are wanted.
        m_idle.setSingleShot(true);
        m_idle.setInterval(idleLetGoMs);
        connect(&m_idle, &QTimer::timeout, this, &GridModel::letGo);
        db::addLetGo(this, [this] { letGo(); });
    }
    ~GridModel() override { db::removeLetGo(this); }

    void setColumns(const QList<GridColumn>& columns)
    {
        beginReset();
        m_columns = columns;
        mapColumns();
        endReset();
    }

    // Opens the query in the given order ("" for its own), reading the first rows, and returns the
    // shown position of the row the key picks out (-1 when there is none). The same rows in another
    // order keep the totals and the count already known.
    int open(const db::Query& query, const QString& orderBy, const RowKey& key = {}, bool sameRows = false)
    {
        return start(query, orderBy, db::reordered(query, orderBy), 0, key, sameRows);
    }

    // The same, sorted by the database, with the key's row found by counting the rows before it: far
    // down a long list, the list is read from that row on, and the database's sort is all it costs.
    int openAt(const db::Query& query, const db::SortOrder& order, const RowKey& key, bool sameRows)
    {
        const QString orderBy = db::orderBy(order);
        if (!key.id.isValid() || !order.byId)
            return open(query, orderBy, key, sameRows);
        db::Cursor counting(db::countedBefore(query, order, key.sortValue, key.id),
                            db::Cursor::Reading::Whole);
        const qint64 before = counting.next() ? counting.integer(0) : 0;
        if (before < readUpToRow)
            return open(query, orderBy, key, sameRows);
        return start(query, orderBy, db::fromRow(query, order, key.sortValue, key.id),
                     static_cast<int>(before), key, sameRows);
    }

    void setTable(const db::Table& table)
    {
        beginReset();
        m_query.reset();
        m_source.reset();
        m_skipped = 0;
        m_cursor.reset();
        m_unread = false;
        m_orderBy.clear();
        m_fields = table.fields;
        m_kinds = table.kinds;
        m_store.clear(static_cast<int>(m_fields.size()));
        for (const QVariantList& row : table.rows)
            m_store.append(row);
        m_order.clear();
        m_shown = m_store.size();
        m_sums.reset();
        m_count.reset();
        mapColumns();
        endReset();
    }

    // Orders the rows held by a column, keeping rows that tie in the order they came.
    void sortHeld(int column, bool descending)
    {
        const int field = m_fieldOfColumn.value(column, -1);
        beginReset();
        m_order.resize(m_store.size());
        std::iota(m_order.begin(), m_order.end(), 0);
        if (field >= 0)
            m_store.sortByColumn(m_order, field, descending);
        endReset();
    }

    void setReadWhole(bool whole) { m_readWhole = whole; }
    const std::optional<db::Query>& query() const { return m_query; }
    const QString& orderBy() const { return m_orderBy; }
    // Every row held, none above or below left unread.
    bool complete() const { return !m_unread && m_skipped == 0; }
    // Rows at the top of the list not held: a title click stepped over them to the operator's row.
    int skipped() const { return m_skipped; }
    const QStringList& fields() const { return m_fields; }
    const QList<db::FieldKind>& kinds() const { return m_kinds; }
    int fieldOfColumn(int column) const { return m_fieldOfColumn.value(column, -1); }
    // Where a row at a shown position is kept, which it must be (see reach()).
    int storedRow(int shownRow) const
    {
        return m_order.isEmpty() ? shownRow - m_skipped : m_order.at(shownRow);
    }
    int shownRowOf(int storedRow) const
    {
        return m_order.isEmpty() ? storedRow + m_skipped : static_cast<int>(m_order.indexOf(storedRow));
    }
    bool held(int shownRow) const { return shownRow >= m_skipped && shownRow < m_shown; }

    // Reads until the row at a shown position is held: on down the list, or the rows above those held;
    // false when the list is shorter.
    bool reach(int shownRow)
    {
        if (shownRow >= 0 && shownRow < m_skipped)
            readAbove();
        while (shownRow >= m_shown && m_unread)
            read(std::clamp(m_store.size(), firstReadRows, maxReadRows), true);
        return held(shownRow);
    }

    RowKey keyOf(int shownRow, int sortField)
    {
        RowKey key;
        if (!reach(shownRow))
            return key;
        const int stored = storedRow(shownRow);
        const int id = static_cast<int>(m_fields.indexOf(u"fid"_s));
        for (int f = 0; f < m_fields.size(); ++f)
            if (id < 0 || f == id)
                key.fields << f;
        for (int f : std::as_const(key.fields))
            key.values << value(stored, f);
        // What counting the rows before it in a sorted list takes.
        if (id >= 0 && sortField >= 0) {
            key.id = m_store.value(stored, id);
            key.sortValue = m_store.value(stored, sortField);
        }
        return key;
    }
    // The shown position of the held row the key picks out, or -1.
    int find(const RowKey& key) const
    {
        for (int shown = m_skipped; shown < m_shown; ++shown)
            if (matches(storedRow(shown), key))
                return shown;
        return -1;
    }
    bool isYesNo(int column) const
    {
        const int field = fieldOfColumn(column);
        return field >= 0 && m_kinds.value(field) == db::FieldKind::YesNo;
    }
    bool yes(int storedRow, int field) const
    {
        const RowStore::Cell cell = m_store.cell(storedRow, field);
        switch (cell.type) {
        case RowStore::Integer:
            return cell.integer != 0;
        case RowStore::Floating:
            return cell.floating != 0;
        case RowStore::Text: {
            const QByteArray text = cell.text.toByteArray().trimmed();
            return text == "1" || text.compare("true", Qt::CaseInsensitive) == 0;
        }
        default:
            return false;
        }
    }
    // The value as db::select gives it: yes/no as "True"/"False".
    QVariant value(int storedRow, int field) const
    {
        if (m_kinds.value(field) == db::FieldKind::YesNo && m_store.type(storedRow, field) != RowStore::Null)
            return yes(storedRow, field) ? u"True"_s : u"False"_s;
        return m_store.value(storedRow, field);
    }
    QString text(int shownRow, int column) const
    {
        const int field = fieldOfColumn(column);
        if (field < 0 || !held(shownRow))
            return {};
        const int row = storedRow(shownRow);
        return cellText(value(row, field), m_columns.at(column), isYesNo(column));
    }

    // Footer sums, all rows: held rows add up here, a list still being read asks the database.
    std::optional<QList<double>> sums(bool compute)
    {
        if (!m_sums && complete()) {
            QList<double> totals;
            for (int c = 0; c < m_columns.size(); ++c) {
                double total = 0;
                const int field = fieldOfColumn(c);
                if (m_columns.at(c).sum && field >= 0)
                    for (int r = 0; r < m_store.size(); ++r)
                        total += m_store.number(r, field);
                totals << total;
            }
            m_sums = totals;
        }
        if (!m_sums && compute && m_query) {
            QStringList fields;
            QList<int> summed;
            for (int c = 0; c < m_columns.size(); ++c) {
                if (m_columns.at(c).sum && fieldOfColumn(c) >= 0) {
                    fields << m_columns.at(c).field;
                    summed << c;
                }
            }
            QList<double> totals(m_columns.size(), 0.0);
            if (!fields.isEmpty()) {
                db::Cursor cursor(db::summed(*m_query, fields));
                if (cursor.next())
                    for (int i = 0; i < summed.size(); ++i)
                        totals[summed.at(i)] = cursor.floating(i);
            }
            m_sums = totals;
        }
        return m_sums;
    }

    int count()
    {
        if (complete())
            return m_shown;
        if (!m_count) {
            db::Cursor cursor(db::counted(*m_query));
            m_count = cursor.next() ? static_cast<int>(cursor.integer(0)) : 0;
        }
        return *m_count;
    }

    void beginReset()
    {
        m_announcing = true;
        beginResetModel();
    }
    void endReset()
    {
        endResetModel();
        m_announcing = false;
    }

    void letGo()
    {
        m_idle.stop();
        m_cursor.reset();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_shown; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && m_unread; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || !m_unread)
            return;
        // Listeners still handling a reset or new rows must not see more rows arrive in the middle of it.
        if (m_announcing) {
            QTimer::singleShot(0, this, [this] { fetchMore({}); });
            return;
        }
        read(std::clamp(m_store.size(), firstReadRows, maxReadRows), true);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const GridColumn& column = m_columns.at(index.column());
        const int field = fieldOfColumn(index.column());
        // A row above those held shows empty until the list is scrolled to it and reads it.
        const bool isHeld = held(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return isYesNo(index.column()) ? QVariant() : QVariant(text(index.row(), index.column()));
        case Qt::EditRole:
            return field < 0 || !isHeld ? QVariant() : value(storedRow(index.row()), field);
        case Qt::CheckStateRole:
            if (!isYesNo(index.column()) || !isHeld)
                return {};
            return yes(storedRow(index.row()), field) ? Qt::Checked : Qt::Unchecked;
        case Qt::BackgroundRole:
            return column.background.isValid() ? QVariant(column.background) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (isNumericFormat(column.format) ? Qt::AlignRight : Qt::AlignLeft));
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_columns.size())
            return m_columns.at(section).title;
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    void mapColumns()
    {
        m_fieldOfColumn.clear();
        for (const GridColumn& c : std::as_const(m_columns))
            m_fieldOfColumn << static_cast<int>(m_fields.indexOf(c.field));
    }

    // Steps the statement forward by up to `rows` rows; at its end the statement is closed, so that a
    // list read whole holds no read transaction open.
    void read(int rows, bool announce)
    {
        const int first = m_store.size();
        try {
            // Rows already held are skipped by the database, in the order they were read.
            const bool resumed = !m_cursor;
            if (resumed)
                m_cursor = std::make_unique<db::Cursor>(
                    db::reordered(*m_source, {}, m_skipped - m_sourceFrom + first));
            bool more = true;
            for (int i = 0; i < rows && (more = m_cursor->next()); ++i)
                m_store.append(*m_cursor);
            // A computed column learns its kind from the rows read, so it is taken before a finished
            // statement closes, however few rows the list has. A resumed statement starts its computed
            // columns over as texts, so the kinds found before stay.
            if (!resumed)
                m_kinds = m_cursor->kinds();
            if (!more) {
                m_cursor.reset();
                m_unread = false;
            }
        } catch (const db::Error& e) {
            m_cursor.reset();
            m_unread = false;
            tellLater(e);
        }
        if (m_cursor)
            m_idle.start();
        if (m_store.size() == first)
            return;
        if (!announce) {
            m_shown = m_skipped + m_store.size();
            return;
        }
        m_announcing = true;
        beginInsertRows({}, m_shown, m_skipped + m_store.size() - 1);
        m_shown = m_skipped + m_store.size();
        endInsertRows();
        m_announcing = false;
    }

    // A read that fails while the view asks for rows is told once the view is done.
    void tellLater(const db::Error& e)
    {
        QTimer::singleShot(0, m_grid, [grid = m_grid, text = e.message()] { messages::failure(grid, text); });
    }

    bool matches(int storedRow, const RowKey& key) const
    {
        for (int i = 0; i < key.fields.size(); ++i)
            if (value(storedRow, key.fields.at(i)) != key.values.at(i))
                return false;
        return true;
    }

    // Starts reading `source`, the query in the given order from the row shown at `from` on.
    int start(const db::Query& query, const QString& orderBy, const db::Query& source, int from,
              const RowKey& key, bool sameRows)
    {
        auto cursor = std::make_unique<db::Cursor>(source);
        beginReset();
        m_query = query;
        m_orderBy = orderBy;
        m_source = source;
        m_sourceFrom = from;
        m_cursor = std::move(cursor);
        m_unread = true;
        m_fields = m_cursor->fields();
        m_kinds = m_cursor->kinds();
        m_store.clear(static_cast<int>(m_fields.size()));
        m_order.clear();
        m_skipped = from;
        m_shown = from;
        if (!sameRows) {
            m_sums.reset();
            m_count.reset();
        }
        mapColumns();
        read(m_readWhole ? std::numeric_limits<int>::max() : firstReadRows, false);
        const int found = key.fields.isEmpty() ? -1 : locate(key);
        endReset();
        return found;
    }

    // Looks for the row down the list, reading on; called while the model is being reset.
    int locate(const RowKey& key)
    {
        for (int row = 0;; ++row) {
            if (row == m_store.size()) {
                if (!m_unread)
                    return -1;
                read(std::clamp(m_store.size(), firstReadRows, maxReadRows), false);
                if (row == m_store.size())
                    return -1;
            }
            if (matches(row, key))
                return m_skipped + row;
        }
    }

    // Reads the list again from its top down to the end of the rows held.
    void readAbove()
    {
        try {
            const db::Query source = db::reordered(*m_query, m_orderBy);
            auto cursor = std::make_unique<db::Cursor>(source);
            RowStore rows;
            rows.clear(static_cast<int>(m_fields.size()));
            bool more = true;
            while (rows.size() < m_shown && (more = cursor->next()))
                rows.append(*cursor);
            const bool sameCount = rows.size() == m_shown;
            if (!sameCount)
                beginReset();
            m_store = std::move(rows);
            m_skipped = 0;
            m_source = source;
            m_sourceFrom = 0;
            m_cursor = more ? std::move(cursor) : nullptr;
            m_unread = m_unread && more;
            if (sameCount) {
                Q_EMIT dataChanged(index(0, 0), index(m_shown - 1, columnCount() - 1));
            } else {
                m_shown = m_store.size();
                endReset();
            }
            if (m_cursor)
                m_idle.start();
        } catch (const db::Error& e) {
            tellLater(e);
        }
    }

    DataGrid* m_grid;
    QList<GridColumn> m_columns;
    QList<int> m_fieldOfColumn;
    std::optional<db::Query> m_query;
    // What is read: the query in the order shown, from the row shown at m_sourceFrom on.
    std::optional<db::Query> m_source;
    int m_sourceFrom = 0;
    std::unique_ptr<db::Cursor> m_cursor;
    bool m_unread = false; // rows of the query not read yet, with or without a statement open
    QTimer m_idle;
    QString m_orderBy;
    QStringList m_fields;
    QList<db::FieldKind> m_kinds;
    RowStore m_store;
    QList<int> m_order;
    int m_skipped = 0;
    int m_shown = 0;
    std::optional<QList<double>> m_sums;
    std::optional<int> m_count;
    bool m_announcing = false;
    bool m_readWhole = false;
};

namespace {

// Paints one cell into an image for the delegate below. Painting through a widget, as the list itself
// does, gives the text the antialiasing of the screen (grey or coloured); a painter opened on the image
// itself would always draw it grey.
class CellCanvas : public QWidget
{
public:
    explicit CellCanvas(QWidget* parent) : QWidget(parent) { hide(); }

    QImage paint(QSize size, QColor base, const std::function<void(QPainter*)>& draw)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(base);
        m_draw = &draw;
        resize(size);
        render(&image, QPoint(), QRegion(), RenderFlags());
        m_draw = nullptr;
        return image;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        (*m_draw)(&painter);
    }

private:
    const std::function<void(QPainter*)>* m_draw = nullptr;
};

// Everything a cell's look depends on.
struct CellKey
{
    QString text;
    QFont font;
    qint64 palette;
    QSize size;
    QRgb base;
    qint64 background; // -1 when the cell has no background of its own
    int state;
    int features;
    int check;
    int alignment;
    int elide;
    int direction;
    int position;
    int hints;
    bool operator==(const CellKey&) const = default;
};

size_t qHash(const CellKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.palette, key.size.width(), key.size.height(), key.base,
                      key.background, key.state, key.features, key.check, key.alignment);
}

// Draws the thin blue lines along each cell's bottom and right edges, and a yes/no cell as a check box
// in the middle of the cell.
//
// A list is painted whole after every change (a scan at the counter reads the cart again), and nearly
// all of its cells look as they did the time before. Laying out and shaping every cell's text again is
// most of that painting, so each cell drawn is kept as an image under everything its look depends on,
// and a cell that looks the same is copied instead of drawn. The images go when the list is hidden.
class CellLineDelegate : public QStyledItemDelegate
{
public:
    explicit CellLineDelegate(QAbstractItemView* view)
        : QStyledItemDelegate(view), m_view(view), m_canvas(new CellCanvas(view))
    {
        view->installEventFilter(this);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const std::optional<CellKey> key = keyOf(painter, option, opt);
        if (!key) {
            drawCell(painter, opt);
            return;
        }
        if (const QImage* kept = m_cells.object(*key)) {
            painter->drawImage(option.rect.topLeft(), *kept);
            return;
        }
        QStyleOptionViewItem row(option);
        row.rect.moveTopLeft(QPoint());
        opt.rect = row.rect;
        auto image = std::make_unique<QImage>(m_canvas->paint(row.rect.size(), key->base, [&](QPainter* p) {
            p->setRenderHints(~QPainter::RenderHints(key->hints), false);
            p->setRenderHints(QPainter::RenderHints(key->hints));
            // What the list paints under each cell before handing it over.
            m_view->style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &row, p, m_view);
            drawCell(p, opt);
        }));
        painter->drawImage(option.rect.topLeft(), *image);
        // Room for two screens of cells: a screen moved by a few rows, or scrolled back, finds its cells.
        const qsizetype screen = qsizetype(m_view->viewport()->width()) * m_view->viewport()->height();
        m_cells.setMaxCost(std::max(m_cells.maxCost(), 2 * screen));
        m_cells.insert(*key, image.release(), qsizetype(row.rect.width()) * row.rect.height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_view)
            return QStyledItemDelegate::eventFilter(watched, event);
        // A hidden list gives its images back. A new style, palette or font changes every cell, and a
        // style sheet may draw the cells of a list that has the focus differently.
        switch (event->type()) {
        case QEvent::Hide:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            m_cells.clear();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // The key of a cell that can be copied from an image: painted at whole pixels, straight onto the
    // list's own plain background, without icons or see-through colours. Anything else is drawn.
    std::optional<CellKey> keyOf(const QPainter* painter, const QStyleOptionViewItem& option,
                                 const QStyleOptionViewItem& opt) const
    {
        const QTransform transform = painter->deviceTransform();
        const QWidget* viewport = m_view->viewport();
        const QBrush& base = viewport->palette().brush(viewport->backgroundRole());
        const Qt::BrushStyle background = opt.backgroundBrush.style();
        if (option.widget != m_view || opt.rect.isEmpty() || painter->device()->devicePixelRatio() != 1 ||
            transform.type() > QTransform::TxTranslate || transform.dx() != qRound(transform.dx()) ||
            transform.dy() != qRound(transform.dy()) || painter->opacity() != 1 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver ||
            !viewport->autoFillBackground() || base.style() != Qt::SolidPattern || !base.isOpaque() ||
            (background != Qt::NoBrush &&
             (background != Qt::SolidPattern || !opt.backgroundBrush.isOpaque())) ||
            !opt.icon.isNull() || (opt.features & QStyleOptionViewItem::HasDecoration))
            return std::nullopt;
        return CellKey{opt.text,
                       opt.font,
                       opt.palette.cacheKey(),
                       opt.rect.size(),
                       base.color().rgba(),
                       background == Qt::NoBrush ? -1 : qint64(opt.backgroundBrush.color().rgba()),
                       int(opt.state),
                       int(opt.features),
                       int(opt.checkState),
                       int(opt.displayAlignment),
                       int(opt.textElideMode),
                       int(opt.direction),
                       int(opt.viewItemPosition),
                       int(painter->renderHints())};
    }

    static void drawCell(QPainter* painter, QStyleOptionViewItem& opt)
    {
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            QStyleOptionViewItem check(opt);
            const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
            const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget);
            check.rect = QRect(opt.rect.center().x() - w / 2, opt.rect.center().y() - h / 2, w, h);
            check.state = check.state & ~QStyle::State_HasFocus;
            check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
        } else {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        }
        painter->save();
        painter->setPen(cellLineColor);
        const QRect r = opt.rect;
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }

    QAbstractItemView* m_view;
    CellCanvas* m_canvas;
    mutable QCache<CellKey, QImage> m_cells;
};

} // namespace

// The footer row under the list, kept in line with the columns above it. A list still being read gets
// its sums from the database just after its rows have been painted, so they never hold up the first
// screen.
class GridFooter : public QWidget
{
public:
    GridFooter(QTableView* view, DataGrid* grid) : QWidget(grid), m_view(view), m_grid(grid)
    {
        setObjectName(u"GridFooter"_s);
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xE8, 0xF4, 0xFC));
        QStringList texts;
        if (m_grid->footerReady()) {
            texts = m_grid->footerTexts();
        } else {
            texts = QStringList(m_grid->columns().size(), QString());
            if (!texts.isEmpty())
                texts[0] = footerCaption;
            QTimer::singleShot(0, this, [this] {
                guardedSums();
                update();
            });
        }
        const QHeaderView* header = m_view->horizontalHeader();
        const int offset = m_view->frameWidth() +
                           (m_view->verticalHeader()->isVisible() ? m_view->verticalHeader()->width() : 0);
        for (int c = 0; c < texts.size(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QRect cell(offset + header->sectionViewportPosition(c), 0, header->sectionSize(c),
                             height());
            p.setPen(cellLineColor);
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.setPen(palette().color(QPalette::WindowText));
            const bool right = c > 0 && isNumericFormat(m_grid->columns().at(c).format);
            p.drawText(cell.adjusted(4, 0, -4, 0),
                       Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignHCenter), texts.at(c));
        }
        p.setPen(cellLineColor);
        p.drawLine(rect().topLeft(), rect().topRight());
    }

private:
    void guardedSums()
    {
        try {
            m_grid->footerTexts();
        } catch (const db::Error& e) {
            messages::failure(m_grid, e.message());
        }
    }

    QTableView* m_view;
    DataGrid* m_grid;
};

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), m_model(new GridModel(this)), m_view(new QTableView(this))
{
    m_view->setObjectName(u"GridView"_s);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new CellLineDelegate(m_view));
    m_view->setShowGrid(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->viewport()->installEventFilter(this);
    m_view->installEventFilter(this);
    QHeaderView* header = m_view->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setHighlightSections(false);
    header->setStyleSheet(u"QHeaderView::section { background-color: #87CEEB; padding: 3px; border: 0px;"
                          " border-right: 1px solid #0080C0; border-bottom: 1px solid #0080C0; }"_s);

    m_footer = new GridFooter(m_view, this);
    m_footer->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        try {
            clickTitle(column);
        } catch (const db::Error& e) {
            messages::failure(this, e.message());
        }
    });
    connect(header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    // Scrolled up into rows a title click stepped over: they are read before they are drawn.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const int top = m_view->rowAt(0);
        if (top >= 0 && top < m_model->skipped())
            m_model->reach(top);
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            Q_EMIT rowActivated(index.row());
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                Q_EMIT currentRowChanged(current.isValid() ? current.row() : -1);
            });

    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::search);
}

DataGrid::~DataGrid() = default;

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    m_model->setColumns(columns);
    applyWidths(true);
    bool sums = false;
    for (const GridColumn& c : columns)
        sums = sums || c.sum;
    if (sums)
        m_footer->show();
    m_sortColumn = -1;
    m_view->horizontalHeader()->setSortIndicatorShown(false);
}

// Columns at their own widths when the columns are set; after that the operator's widths stay, except
// that a column holding dates with times grows to show such a date whole, and a stretching column takes
// whatever width the others leave.
void DataGrid::applyWidths(bool initial)
{
    const QFontMetrics metrics = m_view->fontMetrics();
    int others = 0;
    int stretching = -1;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns.at(c).stretch && stretching < 0) {
            stretching = c;
            continue;
        }
        int width = initial ? m_columns.at(c).width : m_view->columnWidth(c);
        if (m_columns.at(c).format.isEmpty() && m_model->rowCount() > m_model->skipped()) {
            const QString first = m_model->text(m_model->skipped(), c);
            if (isDateTime(first))
                width = std::max(width, metrics.horizontalAdvance(first) + 12);
        }
        if (width != m_view->columnWidth(c))
            m_view->setColumnWidth(c, width);
        if (!m_view->isColumnHidden(c))
            others += width;
    }
    if (stretching >= 0)
        m_view->setColumnWidth(
            stretching, std::max(m_columns.at(stretching).width, m_view->viewport()->width() - others));
}

void DataGrid::enterByDownFrom(QWidget* field)
{
    m_downFrom = field;
    field->installEventFilter(this);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter chooses the current row as a double click does, where the list has a use for it.
        if (watched == m_view && plain && enter && currentRow() >= 0 &&
            isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowActivated))) {
            Q_EMIT rowActivated(currentRow());
            return true;
        }
        if (watched == m_downFrom && plain && key->key() == Qt::Key_Down && rowCount() > 0) {
            if (currentRow() < 0)
                selectRow(0);
            m_view->setFocus();
            return true;
        }
    }
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) {
        for (const GridColumn& c : std::as_const(m_columns)) {
            if (c.stretch) {
                applyWidths(false);
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}

bool DataGrid::footerVisible() const
{
    return !m_footer->isHidden();
}

void DataGrid::setQuery(const db::Query& query)
{
    const auto& previous = m_model->query();
    const bool refresh = previous && previous->sql == query.sql && previous->params == query.params;
    if (!refresh) {
        m_sortColumn = -1;
        m_view->horizontalHeader()->setSortIndicatorShown(false);
        m_model->open(query, {});
        afterReset(0);
        return;
    }
    reread(query, false);
}

// Reads the list anew in the order shown and puts the cursor back on the operator's row, found by its
// values. A list known to be long is ordered by the database straight away; otherwise it is read
// unordered first and sorted in memory when it turns out to be short.
void DataGrid::reread(const db::Query& query, bool reordering)
{
    const int current = currentRow();
    const int sortField = m_model->fieldOfColumn(m_sortColumn);
    const RowKey key = current >= 0 ? m_model->keyOf(current, sortField) : RowKey{};
    if (m_sortColumn < 0) {
        const int found = m_model->open(query, {}, key);
        afterReset(key.fields.isEmpty() ? 0 : found < 0 ? std::min(current, m_model->rowCount() - 1) : found);
        return;
    }
    const db::FieldKind sortKind = m_model->kinds().value(sortField, db::FieldKind::Text);
    const db::SortOrder order{m_columns.at(m_sortColumn).field, m_descending,
                              sortKind == db::FieldKind::Text || sortKind == db::FieldKind::LongText,
                              m_model->fields().contains(u"fid"_s)};
    int found = -1;
    if (reordering) {
        found = m_model->openAt(query, order, key, true);
    } else {
        // Read as it comes first: a short list is then sorted in memory.
        m_model->open(query, {});
        if (m_model->complete()) {
            m_model->sortHeld(m_sortColumn, m_descending);
            found = key.fields.isEmpty() ? -1 : m_model->find(key);
        } else {
            found = m_model->openAt(query, order, key, true);
        }
    }
    afterReset(key.fields.isEmpty() ? 0 : found < 0 ? std::min(current, m_model->rowCount() - 1) : found);
}

void DataGrid::setReadWhole(bool whole)
{
    m_model->setReadWhole(whole);
}

void DataGrid::setTable(const db::Table& table)
{
    m_sortColumn = -1;
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_model->setTable(table);
    afterReset(0);
}

void DataGrid::afterReset(int row)
{
    applyWidths(false);
    if (row >= 0 && row < m_model->rowCount())
        selectRow(row);
    m_footer->update();
}

bool DataGrid::footerReady() const
{
    return m_model->sums(false).has_value();
}

QStringList DataGrid::fields() const
{
    return m_model->fields();
}

QList<db::FieldKind> DataGrid::fieldKinds() const
{
    return m_model->kinds();
}

void DataGrid::forEachShownRow(const std::function<bool(const QVariantList& values)>& visit) const
{
    const int fieldCount = static_cast<int>(m_model->fields().size());
    if (m_model->complete()) {
        for (int shown = 0; shown < m_model->rowCount(); ++shown) {
            const int stored = m_model->storedRow(shown);
            QVariantList values;
            values.reserve(fieldCount);
            for (int f = 0; f < fieldCount; ++f)
                values << m_model->value(stored, f);
            if (!visit(values))
                return;
        }
        return;
    }
    // Rows not read yet: one more pass over the statement in the order shown, nothing kept.
    const db::Query& query = *m_model->query();
    db::Cursor cursor(db::reordered(query, m_model->orderBy()));
    while (cursor.next()) {
        QVariantList values;
        values.reserve(fieldCount);
        for (int f = 0; f < fieldCount; ++f)
            values << cursor.value(f);
        if (!visit(values))
            return;
    }
}

void DataGrid::forEachShownText(const QList<int>& columns,
                                const std::function<bool(const QStringList& texts)>& visit) const
{
    QList<int> fieldOf;
    for (int c : columns)
        fieldOf << m_model->fieldOfColumn(c);
    forEachShownRow([&](const QVariantList& values) {
        QStringList texts;
        texts.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            texts << cellText(values.value(fieldOf.at(i)), m_columns.value(columns.at(i)),
                              m_model->isYesNo(columns.at(i)));
        return visit(texts);
    });
}

db::Table DataGrid::table() const
{
    db::Table table;
    table.fields = fields();
    forEachShownRow([&table](const QVariantList& values) {
        table.rows << values;
        return true;
    });
    table.kinds = fieldKinds();
    return table;
}

int DataGrid::rowCount() const
{
    return m_model->count();
}

int DataGrid::currentRow() const
{
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? index.row() : -1;
}

QVariant DataGrid::currentValue(const QString& field) const
{
    const int row = currentRow();
    const int f = static_cast<int>(m_model->fields().indexOf(field));
    if (f < 0 || !m_model->reach(row))
        return {};
    return m_model->value(m_model->storedRow(row), f);
}

void DataGrid::selectRow(int shownRow)
{
    if (!m_model->reach(shownRow))
        return;
    m_view->selectRow(shownRow);
    // The first row held, with rows above it not read, goes to the top, where nothing above shows.
    const bool firstHeld = shownRow > 0 && shownRow == m_model->skipped();
    m_view->scrollTo(m_model->index(shownRow, 0),
                     firstHeld ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
}

QString DataGrid::shownText(int shownRow, int column) const
{
    if (!m_model->reach(shownRow))
        return {};
    return m_model->text(shownRow, column);
}

QStringList DataGrid::footerTexts() const
{
    const std::optional<QList<double>> sums = m_model->sums(true);
    QStringList texts;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (c == 0)
            texts << footerCaption;
        else if (m_columns.at(c).sum && sums)
            texts << text::masked(sums->value(c), m_columns.at(c).format);
        else
            texts << QString();
    }
    return texts;
}

void DataGrid::clickTitle(int column)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // A descending column turns ascending; anything else (unsorted, ascending, another column) turns
    // descending.
    const bool wasDescending = column == m_sortColumn && m_descending;
    const bool descending = !wasDescending;
    const int current = currentRow();
    if (m_model->complete()) {
        const int stored = current >= 0 ? m_model->storedRow(current) : -1;
        m_model->sortHeld(column, descending);
        m_sortColumn = column;
        m_descending = descending;
        afterReset(stored >= 0 ? m_model->shownRowOf(stored) : -1);
    } else {
        // Part of the list is unread: the database orders it.
        m_sortColumn = column;
        m_descending = descending;
        reread(*m_model->query(), true);
    }
    QHeaderView* header = m_view->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_footer->update();
}

void DataGrid::search()
{
    bool ok = false;
    const QString wanted =
        QInputDialog::getText(this, u"查找"_s, u"查找内容："_s, QLineEdit::Normal, {}, &ok).trimmed();
    if (!ok || wanted.isEmpty())
        return;
    const int rows = m_model->rowCount();
    const int start = m_view->currentIndex().isValid() ? m_view->currentIndex().row() + 1 : 0;
    for (int i = 0; i < rows; ++i) {
        const int r = (start + i) % rows;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (shownText(r, c).contains(wanted, Qt::CaseInsensitive)) {
                selectRow(r);
                return;
            }
        }
    }
    messages::info(this, u"没有找到“"_s + wanted + u"”！"_s);
}
