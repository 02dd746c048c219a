#pragma once

#include "data/Dbacc.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

// A picker over rows that are no master rows of their own (the related items of the money
// journal, the account groups of the receivables and payables): the prompt, a search box with
// "찾기" (F3) and "전체보기", a grid, "선택" and "취소", and the "관련항목" label shown disabled.
struct TRowPickerSpec
{
    QString ObjectName;
    QString Caption;
    QString DefaultPrompt;
    struct Column
    {
        QString Caption;
        int Width = 0; // 0: the grid's default
    };
    std::vector<Column> Columns;
    // The rows found with the search text, each its shown texts; the caller keeps what the
    // rows stand for in the same order. A failing query raises.
    std::function<std::vector<QStringList>(const QString& findText)> Search;
};

class TfrmSelectRows : public QDialog
{
    Q_OBJECT
public:
    TfrmSelectRows(const TRowPickerSpec& spec, const QString& prompt, const QString& findText,
                   QWidget* parent = nullptr);

    void Search();
    // Closes with OK on the current row; with none, says so and stays.
    void Choose();
    int Chosen() const { return m_chosen; }

    QLineEdit* eFind;
    QTableWidget* DataView;
    QPushButton* btnSelect;
    QPushButton* btnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TRowPickerSpec& m_spec;
    int m_rows = 0;
    int m_chosen = -1;
};

// Runs the picker: without alwaysShow a search of exactly one row answers without the dialog.
// The index of the row chosen in the last search, or -1 when cancelled.
int RunRowPicker(const TRowPickerSpec& spec, const QString& prompt, const QString& findText, bool alwaysShow);
// Stands in for the dialog (tests), like the master pickers' stand-in: given the picker, the
// prompt, the search text and the rows it found, the index of the row chosen or -1. An empty
// function restores the dialog.
using RowPickerStandIn = std::function<int(const TRowPickerSpec& spec, const QString& prompt, const QString& findText,
                                           const std::vector<QStringList>& rows)>;
void SetRowPickerStandIn(RowPickerStandIn standIn);

// The picker over the rows of a statement made with the search text: `read` gives each row's
// value and shown texts; true and `chosen` set when a row was chosen.
template <class Row>
bool PickStatementRow(TRowPickerSpec spec, const QString& prompt, const QString& findText, bool alwaysShow,
                      const std::function<TSQLStatement(const QString& findText)>& statement,
                      const std::function<std::pair<Row, QStringList>(const DataSet& ds)>& read, Row& chosen)
{
    std::vector<Row> rows;
    spec.Search = [&](const QString& text) {
        rows.clear();
        std::vector<QStringList> shown;
        DataSet ds = OpenDataSet(statement(text));
        for (; !ds.Eof(); ds.Next()) {
            auto [row, texts] = read(ds);
            rows.push_back(std::move(row));
            shown.push_back(std::move(texts));
        }
        return shown;
    };
    const int row = RunRowPicker(spec, prompt, findText, alwaysShow);
    if (row < 0 || row >= int(rows.size()))
        return false;
    chosen = rows[size_t(row)];
    return true;
}
