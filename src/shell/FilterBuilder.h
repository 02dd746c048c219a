#pragma once

#include <QDialog>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSQLStatement;

// The master lists narrow their rows by conditions the user builds in "조건입력". A filter is
// kept as conditions (a field of the list's table, an operator of a fixed list, the value as
// typed), never as SQL text: the list turns it into a condition with bound values, or tests
// its rows against it.

enum class TFilterFieldType
{
    Text,
    Integer,
    Float, // money and quantities too
    Boolean,
};

struct TFilterField
{
    QString name;        // the column
    QString displayName; // what the lists show
    TFilterFieldType type = TFilterFieldType::Text;
    bool visible = true;
};

struct TFilterCondition
{
    QString field;
    TFilterFieldType type = TFilterFieldType::Text;
    QString op;        // one of FilterOperators()
    QString value;     // as typed; empty stands for Null
    QString connector; // "", "AND" or "OR": joins this condition to the next
};

class TListFilter
{
public:
    std::vector<TFilterCondition> conditions;
    // The filter this one narrows ("조건내 검색"): rows must pass both.
    std::shared_ptr<const TListFilter> within;

    bool IsEmpty() const { return conditions.empty() && (!within || within->IsEmpty()); }

    // The readable form, as the user built it: "(Alias = 'A1') ", and for a search within
    // another "((Alias = 'A1') ) AND (ShortName >= '가') ".
    QString Text() const;

    // The condition for a WHERE clause, its values bound to the statement under placeholder
    // names that start with prefix. Each field must be one of fields (names compare without
    // case) and each operator one of FilterOperators(); anything else raises AppError, as does
    // a value that is no number for a number field. AND binds before OR; a search within
    // another filter is "(outer) AND (inner)". "" for an empty filter.
    QString SqlCondition(TSQLStatement& sql, const std::vector<TFilterField>& fields,
                         const QString& prefix = QStringLiteral("flt")) const;

    // The same test on one row in memory; value gives a column's value (a null QVariant for
    // Null). Text compares without case.
    bool Matches(const std::function<QVariant(const QString& field)>& value) const;
};

// "=", "<>", ">", "<", ">=", "<="
const QStringList& FilterOperators();

// The list's table as the dialog needs it: its fields in order (the first, the key, is never
// offered) and the filter now applied.
struct TFilterTable
{
    std::vector<TFilterField> fields;
    TListFilter current;
};

// The condition dialog "조건입력".
class TfrmFilterString : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterString(const TFilterTable& table, QWidget* parent = nullptr);

    int RowCount() const { return m_rowCount; }
    int AddConditionRow();
    void RemoveConditionRows(int firstRow);
    void ConnectorChanged(QComboBox* list);

    // The conditions of the rows as they stand (OK pressed or not).
    TListFilter Conditions() const;

    QCheckBox* eSubFilter;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    struct Row
    {
        QComboBox* field;
        QComboBox* op;
        QLineEdit* value;
        QComboBox* connector;
    };
    void placeButtons();

    const TFilterTable& m_table;
    std::vector<Row> m_rows;
    int m_rowCount = 0;
};

// Shows the dialog for the table; the filter built, empty when the user cancels.
TListFilter BuildFilterString(const TFilterTable& table, QWidget* parent = nullptr);
