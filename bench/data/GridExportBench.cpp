// Exporting 50,000 rows x 20 columns of a grid model: the text export against a plain buffered
// write of the same cell texts, the .xlsx export against libxlsxwriter writing the same cells
// directly. Both references read the cells from the same model, as any export must; the floor of
// writing the finished text bytes alone is printed too.

#include "shell/common/GridExport.h"

#include "data/Notifier.h"
#include "support/BenchTiming.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

namespace {

const int kRows = qEnvironmentVariableIntValue("BENCH_ROWS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROWS") : 50000;
constexpr int kColumns = 20;

// A report's row store: codes with leading zeros, names, dates, quantities and amounts.
class ReportModel : public QAbstractTableModel
{
public:
    ReportModel()
    {
        m_cells.reserve(size_t(kRows) * kColumns);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                switch (c % 5) {
                case 0: m_cells.emplace_back(QStringLiteral("%1").arg(r * 7 + c, 6, 10, QChar(u'0'))); break;
                case 1: m_cells.emplace_back(QStringLiteral("상품명 %1 규격 %2").arg(r % 977).arg(c)); break;
                case 2: m_cells.emplace_back(QStringLiteral("2025-%1-%2").arg(1 + r % 12, 2, 10, QChar(u'0')).arg(1 + r % 28, 2, 10, QChar(u'0'))); break;
                case 3: m_cells.emplace_back(r % 500 + c); break;
                default: m_cells.emplace_back(double(r % 10007) * 1250.5 + c); break;
                }
            }
    }
    int rowCount(const QModelIndex& = {}) const override { return kRows; }
    int columnCount(const QModelIndex& = {}) const override { return kColumns; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_cells[size_t(index.row()) * kColumns + size_t(index.column())];
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QStringLiteral("항목%1").arg(section + 1);
        return {};
    }

private:
    std::vector<QVariant> m_cells;
};

void plainText(const QAbstractItemModel& m, const QString& file)
{
    FILE* f = std::fopen(file.toLocal8Bit().constData(), "wb");
    for (int r = 0; r < m.rowCount(); ++r) {
        for (int c = 0; c < m.columnCount(); ++c) {
            const QByteArray text = m.data(m.index(r, c), Qt::EditRole).toString().toUtf8();
            std::fwrite(text.constData(), 1, size_t(text.size()), f);
            std::fputc('\t', f);
        }
        std::fputs("\r\n", f);
    }
    std::fclose(f);
}

void plainXlsx(const QAbstractItemModel& m, const QString& file)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(file.toLocal8Bit().constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (int c = 0; c < m.columnCount(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toUtf8().constData(), nullptr);
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c) {
            const QVariant v = m.data(m.index(r, c), Qt::EditRole);
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Double)
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
        }
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const ReportModel model;
    QList<int> columns;
    for (int c = 0; c < kColumns; ++c)
        columns << c;
    NullProgress progress;

    // Each pair takes turns, so a burst of other work on the machine falls on both sides alike.
    const auto [textOurs, textPlain] =
        BestMsTakingTurns(5, [&] { WriteGridText(&model, columns, dir.path() + "/ours.txt"); },
                          [&] { plainText(model, dir.path() + "/plain.txt"); });
    // The floor: only writing the finished bytes, nothing read from the model. Not a bar: the
    // export has to read and format every cell, which the plain writer above does too.
    QFile finished(dir.path() + "/ours.txt");
    finished.open(QIODevice::ReadOnly);
    const QByteArray bytes = finished.readAll();
    const double bytesOnly = BestMs(5, [&] {
        FILE* f = std::fopen((dir.path() + "/bytes.txt").toLocal8Bit().constData(), "wb");
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    });
    const auto [xlsxOurs, xlsxPlain] =
        BestMsTakingTurns(3, [&] { WriteGridXlsx(&model, columns, dir.path() + "/ours.xlsx", progress); },
                          [&] { plainXlsx(model, dir.path() + "/plain.xlsx"); });

    PrintMs(BenchName("export_text_%dx%d", kRows, kColumns), textOurs, 1);
    PrintMs(BenchName("plain_text_write_%dx%d", kRows, kColumns), textPlain, 1);
    PrintRatio("export_text_vs_plain_write", textOurs / textPlain);
    PrintMs("write_finished_bytes_only", bytesOnly, 1);
    PrintNotBar("export_text_vs_finished_bytes_only", textOurs / bytesOnly);
    PrintMs(BenchName("export_xlsx_%dx%d", kRows, kColumns), xlsxOurs, 1);
    PrintMs(BenchName("libxlsxwriter_direct_%dx%d", kRows, kColumns), xlsxPlain, 1);
    PrintRatio("export_xlsx_vs_libxlsxwriter", xlsxOurs / xlsxPlain);
    return 0;
}
