#include "shell/common/GridLayout.h"

#include "data/Errors.h"
#include "data/IniFile.h"
#include "data/Notifier.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolTip>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The grid's own columns (as laid out last) and the widths of those that are hidden, which the
// header no longer knows.
const char* const kGridColumnsProperty = "tessaroGridColumns";
const char* const kGridWidthsProperty = "tessaroGridWidths";
const char* const kGridWatchProperty = "tessaroGridWatched";
// The columns whose width the program chose (field: that width), the widths the window gives
// (lower-case field: width), and the columns that may be narrowed, while their width is the
// program's and they are no numbers, to keep the numbers after them in view (field: the
// narrowest width they take, and whether that is a typical content the window names).
const char* const kGridAutoProperty = "tessaroGridAutoWidths";
const char* const kGridDefaultsProperty = "tessaroGridDefaultWidths";
const char* const kGridNarrowableProperty = "tessaroGridNarrowable";

QString itemKey(int i, const char* suffix = "")
{
    return QStringLiteral("Item%1%2").arg(i).arg(QLatin1String(suffix));
}

QRect screenRect(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

PrintGridHandler& printHandler()
{
    static PrintGridHandler handler;
    return handler;
}

const QString kFindCaption = QStringLiteral("찾기");
const QString kFindWrapQuestion =
    QStringLiteral("더 이상 일치하는 값을 찾을 수 없습니다.\r처음부터 다시 찾기를 시작합니다.");

} // namespace

QString FieldNameOf(const QAbstractItemModel* model, int column)
{
    const QVariant field = model->headerData(column, Qt::Horizontal, kFieldNameRole);
    if (field.isValid() && !field.toString().isEmpty())
        return field.toString();
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int FindFieldColumn(const QAbstractItemModel* model, const QString& field)
{
    if (!model)
        return -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (FieldNameOf(model, c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void SaveGridLayout(const QString& section, QWidget* window, QTableView* grid)
{
    IniFile ini(LayoutFileName());
    const bool maximized = window->isMaximized();
    if (!maximized) {
        ini.WriteInteger(section, QStringLiteral("Width"), window->width());
        ini.WriteInteger(section, QStringLiteral("Height"), window->height());
        ini.WriteInteger(section, QStringLiteral("Top"), window->y());
        ini.WriteInteger(section, QStringLiteral("Left"), window->x());
    }
    ini.WriteBool(section, QStringLiteral("Maximized"), maximized);

    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (model) {
        QStringList fields = grid->property(kGridColumnsProperty).toStringList();
        if (fields.isEmpty())
            for (int c = 0; c < model->columnCount(); ++c)
                fields << FieldNameOf(model, c);
        const QVariantMap hiddenWidths = grid->property(kGridWidthsProperty).toMap();
        const QVariantMap automatic = grid->property(kGridAutoProperty).toMap();
        const QVariantMap defaults = grid->property(kGridDefaultsProperty).toMap();
        QHeaderView* header = grid->horizontalHeader();
        struct Column
        {
            int visual;
            int logical;
            QString field;
        };
        std::vector<Column> columns;
        for (const QString& f : fields) {
            const int c = FindFieldColumn(model, f);
            if (c >= 0)
                columns.push_back({header->visualIndex(c), c, f});
        }
        std::sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.visual < b.visual; });
        for (int i = 0; i < int(columns.size()); ++i) {
            const Column& col = columns[size_t(i)];
            const bool hidden = grid->isColumnHidden(col.logical);
            int width = hidden ? hiddenWidths.value(col.field.toLower(), header->defaultSectionSize()).toInt()
                               : grid->columnWidth(col.logical);
            // A width the program chose for this screen and these rows is not the user's: the
            // default is kept, so the next opening chooses again for its own rows.
            const QVariant chosen = automatic.value(col.field);
            const QVariant byDefault = defaults.value(col.field.toLower());
            if (chosen.isValid() && byDefault.isValid() && chosen.toInt() == width)
                width = byDefault.toInt();
            ini.WriteString(section, itemKey(i), col.field);
            ini.WriteString(section, itemKey(i, "Caption"),
                            model->headerData(col.logical, Qt::Horizontal, Qt::DisplayRole).toString());
            ini.WriteInteger(section, itemKey(i, "Width"), width);
            ini.WriteBool(section, itemKey(i, "Visible"), !hidden);
        }
    }
    ini.UpdateFile();
}

namespace {

// Content wider than this is cut rather than stretching the grid; a wider default stays.
constexpr int kWidestContent = 320;
// Rows sampled for a column's typical content, and the last rows a number column samples too.
constexpr int kSampledRows = 200;
constexpr int kSampledLastRows = 20;
// A column's typical content is what this share of its sampled texts fits in: one name at the
// editor's limit does not widen the column for all the others.
constexpr double kTypicalShare = 0.9;
// Room for the cell's margins around its text.
constexpr int kCellMargins = 14;
// The least a text column keeps when the columns after it need the room: a few letters, then "…".
const QString kNarrowestText = QStringLiteral("가나다");

int captionWidth(const QTableView* grid, int column)
{
    const QString caption = grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // Room for the header's margins and a sort marker.
    return grid->horizontalHeader()->fontMetrics().horizontalAdvance(caption) + 24;
}

// Widths by the text's bytes, looked up without a string made of them.
struct Utf8Hash
{
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

// Shaping a text is most of what sizing a column costs, and a grid read again shows mostly the
// texts it showed before (and dates and amounts repeat down a column): their widths are kept for
// the font, and the resolution, they were measured in; by the text, and by its bytes for a model
// that gives them.
struct MeasuredWidths
{
    QHash<QString, int> ByText;
    std::unordered_map<std::string, int, Utf8Hash, std::equal_to<>> ByUtf8;
};

MeasuredWidths& measuredWidths(const QFont& font, const QFontMetrics& metrics)
{
    constexpr size_t kKeptWidths = 20000;
    static QFont measuredFont;
    static int measuredHeight = -1, measuredAverage = -1;
    static MeasuredWidths widths;
    const int height = metrics.height(), average = metrics.averageCharWidth();
    if (height != measuredHeight || average != measuredAverage || font != measuredFont ||
        size_t(widths.ByText.size()) + widths.ByUtf8.size() >= kKeptWidths) {
        widths.ByText.clear();
        widths.ByUtf8.clear();
        measuredFont = font;
        measuredHeight = height;
        measuredAverage = average;
    }
    return widths;
}

bool rightAligned(const QAbstractItemModel* model, int column)
{
    const auto right = [](const QVariant& v) { return v.isValid() && (v.toInt() & Qt::AlignRight) != 0; };
    if (right(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole)))
        return true;
    for (int r = 0; r < std::min(model->rowCount(), kSampledRows); ++r) {
        const QModelIndex index = model->index(r, column);
        if (!model->data(index, Qt::DisplayRole).toString().isEmpty())
            return right(model->data(index, Qt::TextAlignmentRole));
    }
    return false;
}

// The helper of that kind the grid's layout gave it, or null: the helpers carry no meta-object of
// their own, so they are told apart by their C++ type.
template <class Helper>
Helper* gridHelper(const QTableView* grid)
{
    for (QObject* child : grid->children())
        if (auto* helper = dynamic_cast<Helper*>(child))
            return helper;
    return nullptr;
}

// The widths a grid's columns sampled from their rows, kept until the rows change: a reload's
// widening and the fit that follows it (and every resize after it) look at the same rows, and
// reading and measuring them is most of what either costs. Made with the grid's layout, before
// the layout follows the model's rows, so it hears of a change first.
class SampledWidths : public QObject
{
public:
    explicit SampledWidths(QTableView* grid) : QObject(grid), m_grid(grid)
    {
        grid->installEventFilter(this);
        follow();
    }

    // The widths kept for the column, or null where its rows were not measured since they changed.
    const std::vector<int>* find(int column, bool numbers)
    {
        follow();
        const auto it = m_widths.constFind(key(column, numbers));
        return it == m_widths.constEnd() ? nullptr : &*it;
    }

    void keep(int column, bool numbers, const std::vector<int>& widths)
    {
        follow();
        m_widths.insert(key(column, numbers), widths);
    }

    void forget() { m_widths.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid && event->type() == QEvent::FontChange)
            forget();
        return false;
    }

private:
    static int key(int column, bool numbers) { return 2 * column + (numbers ? 1 : 0); }

    // Any change of the rows, their order or the columns makes the kept widths stale; so does
    // another model.
    void follow()
    {
        QAbstractItemModel* model = m_grid->model();
        if (model == m_model)
            return;
        forget();
        if (m_model)
            QObject::disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        if (!model)
            return;
        const auto stale = [this] { forget(); };
        connect(model, &QAbstractItemModel::modelReset, this, stale);
        connect(model, &QAbstractItemModel::rowsInserted, this, stale);
        connect(model, &QAbstractItemModel::rowsRemoved, this, stale);
        connect(model, &QAbstractItemModel::rowsMoved, this, stale);
        connect(model, &QAbstractItemModel::columnsInserted, this, stale);
        connect(model, &QAbstractItemModel::columnsRemoved, this, stale);
        connect(model, &QAbstractItemModel::columnsMoved, this, stale);
        connect(model, &QAbstractItemModel::dataChanged, this, stale);
        connect(model, &QAbstractItemModel::layoutChanged, this, stale);
    }

    QTableView* m_grid;
    QPointer<QAbstractItemModel> m_model;
    QHash<int, std::vector<int>> m_widths;
};

// The widths, with the cell's margins, of the texts a column shows in its first rows (a number
// column also in its last rows, where a report's totals are).
std::vector<int> sampledWidths(const QTableView* grid, int column, bool numbers)
{
    SampledWidths* kept = gridHelper<SampledWidths>(grid);
    if (kept)
        if (const std::vector<int>* widths = kept->find(column, numbers))
            return *widths;
    const QAbstractItemModel* model = grid->model();
    const QFont font = grid->font();
    const QFontMetrics metrics(font);
    MeasuredWidths& widths = measuredWidths(font, metrics);
    const int rowCount = model->rowCount();
    const int head = std::min(rowCount, kSampledRows);
    const int tail = numbers ? std::max(head, rowCount - kSampledLastRows) : rowCount;
    std::vector<int> sampled;
    sampled.reserve(size_t(head + rowCount - tail));
    const auto* cells = dynamic_cast<const TGridUtf8Cells*>(model);
    Money::TextBuffer buffer;
    const auto sample = [&](int r) {
        if (cells) {
            const QByteArrayView utf8 = cells->DisplayUtf8(r, column, buffer);
            if (utf8.isEmpty())
                return;
            const std::string_view bytes(utf8.data(), size_t(utf8.size()));
            auto known = widths.ByUtf8.find(bytes);
            if (known == widths.ByUtf8.end()) {
                // Bytes that decode to no text (a byte-order mark alone) show nothing, as an empty text.
                const QString text = QString::fromUtf8(utf8);
                known = widths.ByUtf8.emplace(bytes, text.isEmpty() ? -1 : metrics.horizontalAdvance(text)).first;
            }
            if (known->second >= 0)
                sampled.push_back(known->second + kCellMargins);
            return;
        }
        const QString text = model->data(model->index(r, column), Qt::DisplayRole).toString();
        if (text.isEmpty())
            return;
        auto known = widths.ByText.constFind(text);
        if (known == widths.ByText.constEnd())
            known = widths.ByText.insert(text, metrics.horizontalAdvance(text));
        sampled.push_back(*known + kCellMargins);
    };
    for (int r = 0; r < head; ++r)
        sample(r);
    for (int r = tail; r < rowCount; ++r)
        sample(r);
    if (kept)
        kept->keep(column, numbers, sampled);
    return sampled;
}

int contentWidth(const QTableView* grid, int column)
{
    // A number is never cut: its column takes the widest it samples.
    const bool numbers = rightAligned(grid->model(), column);
    std::vector<int> sampled = sampledWidths(grid, column, numbers);
    if (sampled.empty())
        return 0;
    if (numbers)
        return std::min(*std::max_element(sampled.begin(), sampled.end()), kWidestContent);
    const auto typical = sampled.begin() + std::ptrdiff_t(std::ceil(double(sampled.size()) * kTypicalShare)) - 1;
    std::nth_element(sampled.begin(), typical, sampled.end());
    return std::min(*typical, kWidestContent);
}

// What a text column needs to cut none of the texts it samples.
int widestTextWidth(const QTableView* grid, int column)
{
    const std::vector<int> sampled = sampledWidths(grid, column, false);
    return sampled.empty() ? 0 : *std::max_element(sampled.begin(), sampled.end());
}

// What the grid takes besides its columns: frame, row header and the vertical scroll bar.
int gridOverhead(const QTableView* grid)
{
    int width = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    if (!grid->verticalHeader()->isHidden())
        width += grid->verticalHeader()->sizeHint().width();
    return width;
}

// A column a fit may size: its width, and the bound the fit holds it to.
struct FitColumn
{
    int logical;
    QString field;
    int width;
    int bound;
};

// What both fits read of a grid, and how they keep what they choose: the columns shown, left to
// right, the room the grid has for them, the widths the program chose and the text columns that
// may give way. A width a fit sets is kept among the program's, so only a width the user set stays
// the user's.
class ColumnFit
{
public:
    explicit ColumnFit(QTableView* grid)
        : model(grid->model()), automatic(grid->property(kGridAutoProperty).toMap()),
          narrowable(grid->property(kGridNarrowableProperty).toMap()), m_grid(grid)
    {
        if (!model)
            return;
        const QHeaderView* header = grid->horizontalHeader();
        for (int v = 0; v < header->count(); ++v) {
            const int c = header->logicalIndex(v);
            if (!grid->isColumnHidden(c))
                shown.push_back({c, FieldNameOf(model, c), grid->columnWidth(c), 0});
        }
        room = grid->width() - gridOverhead(grid);
    }

    void set(const FitColumn& col, int width)
    {
        if (width == col.width)
            return;
        m_grid->setColumnWidth(col.logical, width);
        automatic.insert(col.field, width);
    }
    void keep() { m_grid->setProperty(kGridAutoProperty, automatic); }

    QAbstractItemModel* const model; // none: nothing to fit
    QVariantMap automatic;
    const QVariantMap narrowable;
    std::vector<FitColumn> shown;
    int room = 0;

private:
    QTableView* m_grid;
};

// Narrows the text columns whose width the program chose, widest first, until the last column
// that must be in view (a number, a date, a text whose typical content the window names) is in
// view, or where the room is too small for that, the last number; numbers, dates and the columns
// the user sized keep their width. When even then the texts' least widths leave no room, the
// window cannot hold them and nothing is cut.
void keepColumnsInView(QTableView* grid)
{
    ColumnFit fit(grid);
    if (!fit.model)
        return;
    // Left to right: the columns that may give way (down to their least width) up to a column that
    // must be in view, and the room up to its right edge; for the last such column, and for the
    // last number.
    struct Reach
    {
        std::vector<FitColumn> before;
        int needed = 0;
    };
    Reach all, numbers;
    std::vector<FitColumn> columns;
    int upTo = 0;
    for (const FitColumn& col : fit.shown) {
        upTo += col.width;
        const QVariantList least = fit.narrowable.value(col.field).toList();
        const bool text = least.size() == 2 && !rightAligned(fit.model, col.logical);
        if (text && fit.automatic.value(col.field).toInt() == col.width && col.width > least[0].toInt())
            columns.push_back({col.logical, col.field, col.width, least[0].toInt()});
        if (!text || least[1].toBool())
            all = {columns, upTo};
        if (!text)
            numbers = all;
    }
    const auto freed = [](const std::vector<FitColumn>& before, int level) {
        int sum = 0;
        for (const FitColumn& col : before)
            sum += std::max(0, col.width - std::max(level, col.bound));
        return sum;
    };
    const Reach& reach = freed(all.before, 0) >= all.needed - fit.room ? all : numbers;
    const std::vector<FitColumn>& before = reach.before;
    const int excess = reach.needed - fit.room;
    if (excess <= 0 || before.empty() || freed(before, 0) < excess)
        return;
    // The highest common width that frees enough room: every wider column comes down to it.
    int low = 0, high = 0;
    for (const FitColumn& col : before)
        high = std::max(high, col.width);
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (freed(before, mid) >= excess)
            low = mid;
        else
            high = mid - 1;
    }
    for (const FitColumn& col : before)
        fit.set(col, std::min(col.width, std::max(low, col.bound)));
    fit.keep();
}

// Where every column is in view, a text column whose width the program chose and that cuts one of
// its texts takes the room the grid leaves free right of its last column, and the room such text
// columns hold beyond their texts and caption (a memo column with no memo among these rows): the
// columns that cut grow together, narrowest first, as far as their widest texts; the columns that
// give room come down together, widest first, no lower than their texts and caption, nor, where
// there are more rows than were looked at, than the typical content the window names for them (the
// memos may all come later).
void giveFreeWidth(QTableView* grid)
{
    ColumnFit fit(grid);
    if (!fit.model)
        return;
    // The bound: a column's widest text; for a column giving room, the least it keeps.
    std::vector<FitColumn> cutting, roomy, giving;
    int right = 0;
    for (const FitColumn& col : fit.shown) {
        right += col.width;
        if (!fit.narrowable.contains(col.field) || fit.automatic.value(col.field).toInt() != col.width ||
            rightAligned(fit.model, col.logical))
            continue;
        const int widest = widestTextWidth(grid, col.logical);
        (widest > col.width ? cutting : roomy).push_back({col.logical, col.field, col.width, widest});
    }
    const int freeRoom = fit.room - right;
    if (cutting.empty() || freeRoom < 0)
        return;
    // What a column with room beyond its texts keeps, measured only once a column cuts (the
    // caption is shaped anew each time, and a reload of a grid that cuts nothing needs none).
    const bool everyRowSampled = fit.model->rowCount() <= kSampledRows;
    for (FitColumn col : roomy) {
        col.bound = std::max(col.bound, captionWidth(grid, col.logical));
        if (!everyRowSampled)
            col.bound = std::max(col.bound, fit.narrowable.value(col.field).toList().value(0).toInt());
        if (col.bound < col.width)
            giving.push_back(col);
    }
    const auto grown = [&cutting](int level) {
        int sum = 0;
        for (const FitColumn& col : cutting)
            sum += std::min(col.bound, std::max(col.width, level)) - col.width;
        return sum;
    };
    const auto freed = [&giving](int level) {
        int sum = 0;
        for (const FitColumn& col : giving)
            sum += std::max(0, col.width - std::max(level, col.bound));
        return sum;
    };
    // The highest common width the cutting columns can grow to with the room there is.
    const int budget = freeRoom + freed(0);
    int low = 0, high = 0;
    for (const FitColumn& col : cutting)
        high = std::max(high, col.bound);
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (grown(mid) <= budget)
            low = mid;
        else
            high = mid - 1;
    }
    const int grant = grown(low);
    if (grant <= 0)
        return;
    // What the free room does not cover comes from the columns holding room beyond their texts:
    // the highest common width that frees it.
    if (const int taken = grant - freeRoom; taken > 0) {
        int level = 0, top = 0;
        for (const FitColumn& col : giving)
            top = std::max(top, col.width);
        while (level < top) {
            const int mid = (level + top + 1) / 2;
            if (freed(mid) >= taken)
                level = mid;
            else
                top = mid - 1;
        }
        for (const FitColumn& col : giving)
            fit.set(col, std::min(col.width, std::max(level, col.bound)));
    }
    for (const FitColumn& col : cutting)
        fit.set(col, std::min(col.bound, std::max(col.width, low)));
    fit.keep();
}

// The grid's helper: keeps the columns in view, and gives the texts they cut the room left free,
// once the grid has its size on the screen and whenever that size changes, and shows a cell's
// whole text as its tooltip when the column cuts it.
class GridColumnsWatcher : public QObject
{
public:
    explicit GridColumnsWatcher(QTableView* grid) : QObject(grid), m_grid(grid), m_viewport(grid->viewport())
    {
        grid->installEventFilter(this);
        m_viewport->installEventFilter(this);
    }

    // Fits the columns to the grid now when it is on the screen, else when it gets there.
    void Fit()
    {
        m_pending = true;
        if (m_grid->isVisible())
            fitNow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once on the screen, the columns follow every size the grid takes: the room a wider window
        // gives goes to the texts it cut, a narrower one keeps the numbers in view.
        if (watched == m_grid && ((m_pending && event->type() == QEvent::Show) || event->type() == QEvent::Resize) &&
            m_grid->isVisible())
            fitNow();
        if (watched == m_viewport && event->type() == QEvent::ToolTip)
            return showCutText(static_cast<QHelpEvent*>(event));
        return false;
    }

private:
    void fitNow()
    {
        m_pending = false;
        keepColumnsInView(m_grid);
        giveFreeWidth(m_grid);
    }

    bool showCutText(QHelpEvent* help)
    {
        const QModelIndex index = m_grid->indexAt(help->pos());
        if (!index.isValid() || m_grid->model()->data(index, Qt::ToolTipRole).isValid())
            return false; // the model's own tooltip
        const QString text = m_grid->model()->data(index, Qt::DisplayRole).toString();
        const QRect cell = m_grid->visualRect(index);
        if (text.isEmpty() || QFontMetrics(m_grid->font()).horizontalAdvance(text) + kCellMargins <= cell.width()) {
            QToolTip::hideText();
            return true;
        }
        QToolTip::showText(help->globalPos(), text, m_grid->viewport(), cell);
        return true;
    }

    QTableView* m_grid;
    // The viewport watched, known without asking the grid: the viewport still sends its events as
    // the grid's destruction deletes it, when the grid is no longer a scroll area to ask.
    QPointer<QWidget> m_viewport;
    bool m_pending = false;
};

// Grows the columns still at the width the layout gave them to their rows' texts; a column the
// user resized since is left alone and drops out.
void widenToRows(QTableView* grid)
{
    // The rows were read anew: what was measured of the rows before does not hold.
    if (SampledWidths* kept = gridHelper<SampledWidths>(grid))
        kept->forget();
    QVariantMap automatic = grid->property(kGridAutoProperty).toMap();
    if (automatic.isEmpty() || !grid->model() || grid->model()->rowCount() == 0)
        return;
    for (auto it = automatic.begin(); it != automatic.end();) {
        const int column = FindFieldColumn(grid->model(), it.key());
        if (column < 0 || grid->columnWidth(column) != it.value().toInt()) {
            it = automatic.erase(it);
            continue;
        }
        if (!grid->isColumnHidden(column)) {
            const int wanted = contentWidth(grid, column);
            if (wanted > grid->columnWidth(column)) {
                grid->setColumnWidth(column, wanted);
                it.value() = wanted;
            }
        }
        ++it;
    }
    grid->setProperty(kGridAutoProperty, automatic);
    if (GridColumnsWatcher* watcher = gridHelper<GridColumnsWatcher>(grid))
        watcher->Fit();
}

QRect availableArea(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void applyLayout(const IniFile& ini, const QString& section, QWidget* window, QTableView* grid,
                 const QStringList& fields, const QStringList& captions, const QList<int>& widths,
                 const QList<bool>& visible, const QList<int>& contentWidths)
{
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (model) {
        QHeaderView* header = grid->horizontalHeader();
        for (int c = 0; c < model->columnCount(); ++c)
            grid->setColumnHidden(c, true);

        QStringList placed;
        QVariantMap hiddenWidths;
        QVariantMap automatic, defaults, narrowable;
        const bool keepsTypicalInView = std::any_of(contentWidths.begin(), contentWidths.end(), [](int w) { return w > 0; });
        for (int i = 0; i < fields.size(); ++i) {
            QString field = ini.ReadString(section, itemKey(i), fields[i]);
            int column = FindFieldColumn(model, field);
            if (column < 0 || placed.contains(field, Qt::CaseInsensitive)) {
                field = fields[i]; // a stored field the grid no longer has
                column = FindFieldColumn(model, field);
            }
            if (column < 0 || placed.contains(field, Qt::CaseInsensitive))
                continue;
            model->setHeaderData(column, Qt::Horizontal,
                                 ini.ReadString(section, itemKey(i, "Caption"), captions.value(i, field)));
            // The default widths were chosen for another screen font: a column at its default
            // shows its caption and its typical content whole.
            const int defaultWidth = widths.value(i, 64);
            int columnWidth = ini.ReadInteger(section, itemKey(i, "Width"), defaultWidth);
            const bool atDefault = columnWidth == defaultWidth;
            if (atDefault)
                columnWidth = std::max({columnWidth, captionWidth(grid, column), contentWidths.value(i, 0),
                                        contentWidth(grid, column)});
            // In a window that names its columns' typical content (numbers, dates), a text column
            // gives way to them while its width is the program's: down to the typical content
            // named for it (the total rows' captions, a name) and its caption, or to a few letters
            // (its caption too is cut then). A list that names none scrolls instead.
            if (keepsTypicalInView) {
                const int typical = contentWidths.value(i, 0);
                const int narrowest = grid->fontMetrics().horizontalAdvance(kNarrowestText) + kCellMargins;
                narrowable.insert(field, QVariantList{typical > 0 ? std::max(typical, captionWidth(grid, column)) : narrowest,
                                                      typical > 0});
            }
            const bool shown = ini.ReadBool(section, itemKey(i, "Visible"), visible.value(i, true));
            header->moveSection(header->visualIndex(column), int(placed.size()));
            grid->setColumnHidden(column, !shown);
            grid->setColumnWidth(column, columnWidth);
            if (!shown)
                hiddenWidths.insert(field.toLower(), columnWidth);
            if (atDefault)
                automatic.insert(field, columnWidth);
            defaults.insert(field.toLower(), defaultWidth);
            placed << field;
        }
        grid->setProperty(kGridColumnsProperty, placed);
        grid->setProperty(kGridWidthsProperty, hiddenWidths);
        grid->setProperty(kGridAutoProperty, automatic);
        grid->setProperty(kGridDefaultsProperty, defaults);
        grid->setProperty(kGridNarrowableProperty, narrowable);
        // A text longer than its column is cut with "…" on its one line; its tooltip shows it whole.
        grid->setWordWrap(false);
        grid->setTextElideMode(Qt::ElideRight);
        if (!gridHelper<SampledWidths>(grid))
            new SampledWidths(grid);
        if (!gridHelper<GridColumnsWatcher>(grid))
            new GridColumnsWatcher(grid);

        if (!grid->property(kGridWatchProperty).toBool()) {
            grid->setProperty(kGridWatchProperty, true);
            // A column the user hides later keeps the width it had.
            QObject::connect(header, &QHeaderView::sectionResized, grid, [grid](int logical, int oldSize, int newSize) {
                if (newSize != 0 || oldSize <= 0 || !grid->model())
                    return;
                QVariantMap widths = grid->property(kGridWidthsProperty).toMap();
                widths.insert(FieldNameOf(grid->model(), logical).toLower(), oldSize);
                grid->setProperty(kGridWidthsProperty, widths);
            });
            // Rows read after the layout still widen the columns at their default.
            QObject::connect(model, &QAbstractItemModel::modelReset, grid, [grid] { widenToRows(grid); });
            QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, [grid] { widenToRows(grid); });
        }
    }

    if (!ini.ValueExists(section, QStringLiteral("Width"))) {
        SizeFirstOpening(window, grid);
    } else {
        window->resize(ini.ReadInteger(section, QStringLiteral("Width"), 600),
                       ini.ReadInteger(section, QStringLiteral("Height"), 400));
        const QRect screen = screenRect(window);
        const int top = ini.ReadInteger(section, QStringLiteral("Top"), (screen.height() - window->height()) / 2);
        const int left = ini.ReadInteger(section, QStringLiteral("Left"), (screen.width() - window->width()) / 2);
        window->move(left, top);
    }
    if (ini.ReadBool(section, QStringLiteral("Maximized"), false))
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    else
        window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    if (model)
        gridHelper<GridColumnsWatcher>(grid)->Fit();
}

} // namespace

void LoadGridLayout(const QString& section, QWidget* window, QTableView* grid, const QStringList& fields,
                    const QStringList& captions, const QList<int>& widths, const QList<bool>& visible,
                    const QList<int>& contentWidths)
{
    const IniFile ini(LayoutFileName());
    applyLayout(ini, section, window, grid, fields, captions, widths, visible, contentWidths);
}

void LoadGridLayoutVersioned(const QString& section, QWidget* window, int version, QTableView* grid,
                             const QStringList& fields, const QStringList& captions, const QList<int>& widths,
                             const QList<bool>& visible, const QList<int>& contentWidths)
{
    IniFile ini(LayoutFileName());
    if (ini.ReadInteger(section, QStringLiteral("FormSerial"), 0) != version) {
        ini.EraseSection(section);
        ini.WriteInteger(section, QStringLiteral("FormSerial"), version);
        ini.UpdateFile();
    }
    applyLayout(ini, section, window, grid, fields, captions, widths, visible, contentWidths);
}

int GridNeededWidth(const QTableView* grid)
{
    if (!grid || !grid->model())
        return 0;
    int width = 2 * grid->frameWidth() + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    if (!grid->verticalHeader()->isHidden())
        width += grid->verticalHeader()->sizeHint().width();
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            width += grid->columnWidth(c);
    return width;
}

void SizeFirstOpening(QWidget* window, const QTableView* grid)
{
    const QRect area = availableArea(window);
    const int widest = area.width() * 9 / 10;
    QSize size = window->sizeHint().expandedTo(window->minimumSize()).expandedTo(QSize(640, 0));
    size.setWidth(std::min(std::max(size.width(), GridNeededWidth(grid)), widest));
    // Lists, reports and sheets show a good share of their rows.
    size.setHeight(std::max(size.height(), area.height() * 3 / 4));
    size.setHeight(std::min(size.height(), area.height() * 9 / 10));
    size = size.expandedTo(window->minimumSize()).boundedTo(area.size());
    window->resize(size);
    // The grid shares the window with panels and margins: lay the window out at this size and
    // widen it by what the grid still lacks.
    if (grid && window->layout()) {
        for (int round = 0; round < 6; ++round) {
            window->layout()->setGeometry(window->rect());
            const int lacking = GridNeededWidth(grid) - grid->width();
            const int wider = std::min(window->width() + lacking, std::max(widest, window->minimumWidth()));
            if (lacking <= 0 || wider <= window->width())
                break;
            window->resize(wider, window->height());
        }
    }
    window->move(area.x() + (area.width() - window->width()) / 2,
                 area.y() + (area.height() - window->height()) / 2);
}

bool RowMatchesWords(const QStringList& words, const QStringList& fieldTexts)
{
    if (words.isEmpty())
        return true;
    QString joined;
    for (const QString& t : fieldTexts)
        joined += QStringLiteral(";;") + t;
    joined = joined.toUpper();
    for (const QString& w : words)
        if (!joined.contains(w.toUpper()))
            return false;
    return true;
}

bool FindInDataSet(QTableView* grid, const QString& searchText, const QString& fieldNames, bool forward)
{
    QAbstractItemModel* model = grid->model();
    if (!model || model->rowCount() == 0)
        return false; // nothing to find, nothing to start again from
    const QStringList words = searchText.trimmed().split(u' ', Qt::SkipEmptyParts);
    QList<int> columns;
    for (QString name : fieldNames.split(u'\n', Qt::SkipEmptyParts)) {
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        const int c = FindFieldColumn(model, name);
        if (c < 0)
            throw AppError(QStringLiteral("찾을 항목 '%1'이(가) 목록에 없습니다.").arg(name));
        columns << c;
    }
    const auto matches = [&](int row) {
        QStringList texts;
        texts.reserve(columns.size());
        for (int c : columns)
            texts << model->data(model->index(row, c), Qt::DisplayRole).toString();
        return RowMatchesWords(words, texts);
    };
    const int step = forward ? 1 : -1;
    const int rows = model->rowCount();
    const auto walk = [&](int row) {
        for (; row >= 0 && row < rows; row += step)
            if (matches(row))
                return row;
        return -1;
    };
    const auto select = [&](int row) {
        const int column = grid->currentIndex().isValid() ? grid->currentIndex().column() : 0;
        const QModelIndex index = model->index(row, column);
        grid->setCurrentIndex(index);
        grid->scrollTo(index);
    };

    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
    grid->setUpdatesEnabled(false);
    int found = walk(current + step);
    grid->setUpdatesEnabled(true);
    while (found < 0) {
        if (!AppNotifier().Ask(kFindCaption, kFindWrapQuestion, true))
            return false;
        grid->setUpdatesEnabled(false);
        found = walk(forward ? 0 : rows - 1);
        grid->setUpdatesEnabled(true);
    }
    select(found);
    return true;
}

void SetPrintGridHandler(PrintGridHandler handler)
{
    printHandler() = std::move(handler);
}

void PrintGrid(const QString& title, QTableView* grid, const QString& labelField, bool preview,
               const QStringList& headerLines)
{
    if (!grid || !grid->model() || grid->model()->rowCount() == 0 || !printHandler())
        return;
    printHandler()(title, grid, labelField, preview, headerLines);
}
