/*
 * Saves a grid's visible columns and all its model's rows, as tab-separated text or as a workbook.
 * The two ExportGrid functions ask the chooser for a name, hold the grid still and pass its model
 * and VisibleColumns to a writer, which reads cells through cellValue and needs no view. Both
 * writers fill a temporary file that takes the final name only at the end, and the failures they
 * detect are thrown through saveFailed. Guard objects restore the cursor, the grid and the
 * progress display when an exception passes.
 */
#include "shell/common/GridExport.h"

#include "data/Common.h"
#include "data/Errors.h"
#include "data/Notifier.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QSaveFile>
#include <QTableView>

#include <xlsxwriter.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

const QString kSaveTitle = QStringLiteral("파일로 저장");
const QString kTextFilter = QStringLiteral("텍스트 문서 (*.txt)");
const QString kXlsxFilter = QStringLiteral("마이크로스프트엑셀 문서 (*.xlsx)");

// Returns a reference to the one stored chooser, so assigning through it replaces the dialog for
// both exports.
SaveFileNameChooser& chooser()
{
    static SaveFileNameChooser c = [](QWidget* parent, const QString& title, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, QString(), filter);
    };
    return c;
}

[[noreturn]] void saveFailed(const QString& fileName, const QString& why)
{
    throw AppError(QStringLiteral("파일을 저장할 수 없습니다: %1\n%2").arg(fileName, why));
}

// The value behind a cell: the edit value where the model gives one, else the shown text.
QVariant cellValue(const QAbstractItemModel* model, int row, int column)
{
    const QModelIndex index = model->index(row, column);
    const QVariant edit = model->data(index, Qt::EditRole);
    return edit.isValid() ? edit : model->data(index, Qt::DisplayRole);
}

QString cellText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    // QVariant writes large round doubles in exponent form ("3e+06").
    case QMetaType::Double:
    // The shortest digits that read back as the same double: 0.1 gives "0.1" and 3000000 gives
    // "3000000".
    case QMetaType::Float: return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    default: return v.toString();
    }
}

// Goes by the stored type, not the look of the text: a string "00123" is no number here and keeps
// its zeros.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}

// The day a cell holds: a date value, or a text that is exactly a day as the reports write it
// ("2024-03-05"). A spreadsheet counts days from 1900, so earlier ones stay text.
QDate cellDay(const QVariant& v)
{
    QDate day;
    if (v.typeId() == QMetaType::QDate) {
        day = v.toDate();
    } else if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        // QDate checks the month and the day; a sheet of dates should not pay for a format parser.
        const int ymd = text.size() == 10 ? YmdDayNumber(text) : 0;
        if (ymd == 0)
            return {};
        // The number holds the day as year, month and day digits: 20240305 gives 2024, then
        // 20240305 / 100 % 100 = 3, then 5.
        day = QDate(ymd / 10000, ymd / 100 % 100, ymd % 100);
    }
    // An invalid date is the answer for "not a day"; the caller tests isValid and falls back to
    // text.
    return day.isValid() && day.year() >= 1900 ? day : QDate();
}

// Column widths in the spreadsheet's character units: a Hangul syllable (or any wide
// character) takes two.
int displayWidth(const QString& text)
{
    // "가나1" counts 2 + 2 + 1 = 5.
    int w = 0;
    for (QChar c : text)
        w += c.unicode() >= 0x1100 ? 2 : 1;
    return w;
}

// Appends the text in UTF-8 with TAB, CR and LF turned into blanks, in one pass: the export
// writes a million cells and should cost little more than writing their bytes.
void appendCellUtf8(QByteArray& out, QStringView text)
{
    const qsizetype start = out.size();
    // Three bytes for each UTF-16 unit is the worst case (a surrogate pair takes four for its two
    // units), so the writes through p need no bounds check. The unused end is cut off after the
    // loop.
    out.resize(start + text.size() * 3);
    char* p = out.data() + start;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = (c == u'\t' || c == u'\r' || c == u'\n') ? ' ' : char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // The increment consumes the low half as well, so the pair is written once: D83D DE00
            // becomes U+1F600, four bytes.
            const char32_t u = QChar::surrogateToUcs4(c, text[++i].unicode());
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            // Half a surrogate pair has no UTF-8 form; the replacement character keeps the output
            // valid.
            const char16_t u = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            *p++ = char(0xE0 | (u >> 12));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        }
    }
    out.resize(p - out.data());
}

// Override cursors form a stack, so each set needs its restore; the destructor also does it when
// the export throws.
struct RestoreCursor
{
    RestoreCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~RestoreCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The grid is not repainted while its rows are walked, and keeps its current row.
struct HoldGrid
{
    explicit HoldGrid(QTableView* g) : grid(g), current(g->currentIndex()) { grid->setUpdatesEnabled(false); }
    ~HoldGrid()
    {
        grid->setUpdatesEnabled(true);
        if (current.isValid())
            grid->setCurrentIndex(current);
    }
    QTableView* grid;
    // Persistent, so it follows its row if the model moves it and turns invalid if the row is
    // removed; then no current cell is set.
    QPersistentModelIndex current;
};

} // namespace

QList<int> VisibleColumns(const QTableView* grid)
{
    QList<int> out;
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return out;
    const QHeaderView* header = grid->horizontalHeader();
    // Walks the positions on the screen and maps each to its model column, so columns the user
    // dragged are exported where they now stand.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < model->columnCount() && !grid->isColumnHidden(logical))
            out << logical;
    }
    return out;
}

void WriteGridText(const QAbstractItemModel* model, const QList<int>& columns, const QString& fileName)
{
    // QSaveFile writes to a temporary file and renames it in commit; leaving by an exception
    // before that discards it and keeps an earlier file of that name.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        saveFailed(fileName, file.errorString());
    QByteArray buffer;
    // Rows collect in memory and are written about a megabyte at a time. The size is checked after
    // a whole row, so the buffer can pass this limit by one row.
    constexpr qsizetype kChunk = 1 << 20;
    buffer.reserve(kChunk + 4096);
    const auto flush = [&] {
        if (file.write(buffer) != buffer.size()) {
            // The reason is read before cancelWriting, which may change the file's error state.
            const QString why = file.errorString();
            file.cancelWriting();
            saveFailed(fileName, why);
        }
        buffer.clear();
    };
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        for (int column : columns) {
            appendCellUtf8(buffer, cellText(cellValue(model, row, column)));
            buffer += '\t';
        }
        buffer += "\r\n";
        if (buffer.size() >= kChunk)
            flush();
    }
    // Writes the rows since the last full chunk; with no rows it writes nothing, and the export is
    // an empty file.
    flush();
    if (!file.commit())
        saveFailed(fileName, file.errorString());
}

void WriteGridXlsx(const QAbstractItemModel* model, const QList<int>& columns, const QString& fileName,
                   ProgressSink& progress)
{
    // The workbook is written beside its final name and renamed when complete.
    const QString partName = fileName + QStringLiteral(".part");
    const QByteArray partPath = QFile::encodeName(partName);
    lxw_workbook_options options = {};
    // In this mode the library keeps only the current row in memory, so cells must be written row
    // by row from the top: the header first, and never a return to an earlier row.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(partPath.constData(), &options);
    if (!workbook)
        saveFailed(fileName, QStringLiteral("메모리가 부족합니다."));
    // Covers an exception during the filling, from the model or the progress sink: the workbook is
    // closed to free it, and the file that closing writes is then removed.
    struct Closer
    {
        lxw_workbook* wb;
        QString part;
        ~Closer()
        {
            if (wb) {
                workbook_close(wb);
                QFile::remove(part);
            }
        }
    } closer{workbook, partName};

    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    // Days are the spreadsheet's dates, shown as the grid shows them.
    lxw_format* dayFormat = workbook_add_format(workbook);
    format_set_num_format(dayFormat, "yyyy-mm-dd");

    std::vector<int> widths(size_t(columns.size()), 0);
    for (int i = 0; i < columns.size(); ++i) {
        const QString caption = model->headerData(columns[i], Qt::Horizontal, Qt::DisplayRole).toString();
        worksheet_write_string(sheet, 0, lxw_col_t(i), caption.toUtf8().constData(), bold);
        widths[size_t(i)] = displayWidth(caption);
    }

    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Reports at the first row, each thousandth after it and the last: 2500 rows give 1, 1001,
        // 2001 and 2500.
        if (row % 1000 == 0 || row == rows - 1)
            progress.SetMessage(QStringLiteral("자료 준비 중 (%1/%2)").arg(row + 1).arg(rows));
        // Sheet row 0 holds the captions, so model row 0 goes to sheet row 1.
        const lxw_row_t sheetRow = lxw_row_t(row + 1);
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = cellValue(model, row, columns[i]);
            // The cell is left out of the sheet altogether, neither zero nor an empty text.
            if (!v.isValid() || v.isNull())
                continue;
            int& width = widths[size_t(i)];
            if (isNumber(v)) {
                const double d = v.toDouble();
                worksheet_write_number(sheet, sheetRow, lxw_col_t(i), d, nullptr);
                // Only the length is wanted; to_chars finds it at a fraction of printf's cost, which
                // showed on a sheet of many numbers.
                char digits[32];
                // Fifteen significant digits with sign, point and exponent fit easily in the 32
                // characters; 1234.5 gives a width of 6.
                width = std::max(width, int(std::to_chars(digits, digits + sizeof digits, d,
                                                          std::chars_format::general, 15).ptr - digits));
            } else if (const QDate day = cellDay(v); day.isValid()) {
                lxw_datetime when = {day.year(), day.month(), day.day(), 0, 0, 0.0};
                worksheet_write_datetime(sheet, sheetRow, lxw_col_t(i), &when, dayFormat);
                // The length of "yyyy-mm-dd".
                width = std::max(width, 10);
            } else {
                const QString text = cellText(v);
                if (text.isEmpty())
                    continue;
                worksheet_write_string(sheet, sheetRow, lxw_col_t(i), text.toUtf8().constData(), nullptr);
                width = std::max(width, displayWidth(text));
            }
        }
    }
    // Set last, since the widths are known only after all rows. A longest text of 8 gives 10, and
    // one of 120 is held to 100.
    for (int i = 0; i < columns.size(); ++i)
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), std::min(widths[size_t(i)] + 2, 100), nullptr);

    progress.SetMessage(QStringLiteral("파일로 변환 중..."));
    // workbook_close frees the workbook even when it fails, so the guard lets go of it first;
    // otherwise its destructor would close it a second time.
    closer.wb = nullptr;
    const lxw_error rc = workbook_close(workbook);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(partName);
        saveFailed(fileName, QString::fromUtf8(lxw_strerror(rc)));
    }
    // Until this succeeds, a file already under the final name is untouched.
    if (std::rename(partPath.constData(), QFile::encodeName(fileName).constData()) != 0) {
        QFile::remove(partName);
        saveFailed(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    }
}

QString TextExportFileName(const QString& chosen)
{
    // "list.TXT" stays as it is, while "list.csv" becomes "list.csv.txt".
    return chosen.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".txt");
}

QString XlsxExportFileName(const QString& chosen)
{
    return chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".xlsx");
}

// Stays in force for both exports until replaced. An empty function makes the next export throw
// std::bad_function_call.
void SetSaveFileNameChooser(SaveFileNameChooser c)
{
    chooser() = std::move(c);
}

void ExportGridToText(QTableView* grid)
{
    const QString chosen = chooser()(grid, kSaveTitle, kTextFilter);
    if (chosen.isEmpty())
        return;
    // Lets the closed dialog disappear and the grid repaint now; afterwards updates are off and
    // the writing blocks the event loop.
    QCoreApplication::processEvents();
    RestoreCursor cursor;
    HoldGrid hold(grid);
    WriteGridText(grid->model(), VisibleColumns(grid), TextExportFileName(chosen));
}

void ExportGridToExcel(QTableView* grid, ProgressSink* progress)
{
    const QString chosen = chooser()(grid, kSaveTitle, kXlsxFilter);
    if (chosen.isEmpty())
        return;
    NullProgress none;
    ProgressSink& sink = progress ? *progress : static_cast<ProgressSink&>(none);
    {
        // Declared after Begin has returned, so End runs only for a progress that was begun, and
        // then on success and failure alike.
        struct EndGuard
        {
            ProgressSink& p;
            ~EndGuard() { p.End(); }
        };
        sink.Begin(kSaveTitle, QStringLiteral("마이크로스프트엑셀 문서로 저장합니다."), grid->model()->rowCount());
        EndGuard end{sink};
        // Declared after the end guard and so destroyed before it: the grid is live again by the
        // time the progress ends.
        HoldGrid hold(grid);
        WriteGridXlsx(grid->model(), VisibleColumns(grid), XlsxExportFileName(chosen), sink);
    }
    // Outside the block, so the progress has ended before this message shows; a failed export
    // throws past it.
    AppNotifier().Show(QStringLiteral("엑셀 문서로 저장"), QStringLiteral("작업을 완료하였습니다."),
                       Notifier::Icon::Information);
}
