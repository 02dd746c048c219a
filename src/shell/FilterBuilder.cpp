/*
 * Lets the user build a list filter row by row and applies it in two ways: as an SQL condition
 * with bound values, or by testing records in memory. Both follow the same rules: AND binds
 * tighter than OR, an empty value stands for an empty field, and a filter nested in within must
 * hold as well. The dialog turns its rows into conditions, and BuildFilterString attaches the
 * current filter when the user searches inside it. Field names and operators go into the SQL text
 * itself, so they are checked before use, while typed values travel as parameters.
 */
#include "shell/FilterBuilder.h"

#include "data/Dbacc.h"
#include "data/Errors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

const QString kAnd = QStringLiteral("그리고");
const QString kOr = QStringLiteral("또는");

// Row positions of the dialog's design.
constexpr int kFieldLeft = 8, kFieldWidth = 130;
constexpr int kOpLeft = 142, kOpWidth = 52;
constexpr int kValueLeft = 198, kValueWidth = 150;
constexpr int kConnLeft = 352, kConnWidth = 72;
constexpr int kRowHeight = 21;

// The blank entry, like other unknown text, gives an empty connector, which marks the end of the
// rows in the dialog.
QString connectorOf(const QString& shown)
{
    if (shown == kAnd)
        return QStringLiteral("AND");
    if (shown == kOr)
        return QStringLiteral("OR");
    return QString();
}

// Builds the readable form, such as "(Qty >= 10) AND (Name = 'abc') ", with a space at the end. An
// empty value is written as Null, and only text values are quoted.
QString ownText(const TListFilter& f)
{
    QString text;
    for (const TFilterCondition& c : f.conditions) {
        QString value = c.value;
        if (value.isEmpty())
            value = QStringLiteral("Null");
        else if (c.type == TFilterFieldType::Text)
            value = QStringLiteral("'%1'").arg(c.value);
        text += QStringLiteral("(%1 %2 %3) ").arg(c.field, c.op, value);
        if (!c.connector.isEmpty())
            text += c.connector + u' ';
    }
    return text;
}

// The connector of the last condition is left out, since no condition follows it to be joined.
bool hasOr(const TListFilter& f)
{
    for (size_t i = 0; i + 1 < f.conditions.size(); ++i)
        if (f.conditions[i].connector.compare(QStringLiteral("OR"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isOr(const TFilterCondition& c)
{
    return c.connector.compare(QStringLiteral("OR"), Qt::CaseInsensitive) == 0;
}

// Finds the field without regard to case and returns a reference into the caller's list, which
// must outlive it. An unknown name raises.
const TFilterField& checkedField(const std::vector<TFilterField>& fields, const QString& name)
{
    for (const TFilterField& f : fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    throw AppError(QStringLiteral("조건의 항목 '%1'을(를) 찾을 수 없습니다.").arg(name));
}

void checkOperator(const QString& op)
{
    if (!FilterOperators().contains(op))
        throw AppError(QStringLiteral("조건의 비교 방법 '%1'은(는) 사용할 수 없습니다.").arg(op));
}

// A field name cannot be bound as a parameter, so only ASCII letters, digits and underscores may
// enter the SQL text; an empty name fails too.
bool plainIdentifier(const QString& name)
{
    if (name.isEmpty())
        return false;
    for (QChar ch : name)
        if (!((ch.unicode() < 128 && ch.isLetterOrNumber()) || ch == u'_'))
            return false;
    return true;
}

// The typed value as the field's type; raises for a number field given no number.
SqlValue typedValue(const TFilterCondition& c, const QString& fieldName)
{
    const QString v = c.value.trimmed();
    switch (c.type) {
    case TFilterFieldType::Text:
        // Text is compared as typed, with its surrounding spaces; the other types use the trimmed
        // value.
        return c.value;
    case TFilterFieldType::Integer: {
        bool ok = false;
        // Thousands separators are removed first, so "1,200" becomes 1200. "12.5" is no whole
        // number and raises.
        const qlonglong n = QString(v).remove(u',').toLongLong(&ok);
        if (!ok)
            throw AppError(QStringLiteral("'%1' 조건의 값 '%2'은(는) 숫자가 아닙니다.").arg(fieldName, c.value));
        return int64_t(n);
    }
    case TFilterFieldType::Float: {
        bool ok = false;
        const double d = QString(v).remove(u',').toDouble(&ok);
        // "nan" and "inf" read as numbers, but no amount equals them: in memory nan would
        // match every row.
        if (!ok || !std::isfinite(d))
            throw AppError(QStringLiteral("'%1' 조건의 값 '%2'은(는) 숫자가 아닙니다.").arg(fieldName, c.value));
        return d;
    }
    case TFilterFieldType::Boolean: {
        const QString l = v.toLower();
        if (l == u"1" || l == u"true" || l == u"y" || l == u"예")
            return int64_t(1);
        if (l == u"0" || l == u"false" || l == u"n" || l == u"아니오" || l == u"아니요")
            return int64_t(0);
        throw AppError(QStringLiteral("'%1' 조건의 값 '%2'은(는) 예/아니오 값이 아닙니다.").arg(fieldName, c.value));
    }
    }
    return std::monostate();
}

// Writes this filter's conditions and then, by recursion, those of the filter it narrows. The
// counter is shared along the whole chain, so parameter names do not collide: with prefix "f", two
// conditions here use f1 and f2, and the nested filter goes on with f3.
QString sqlOf(const TListFilter& f, TSQLStatement& sql, const std::vector<TFilterField>& fields,
              const QString& prefix, int& counter)
{
    QString own;
    for (size_t i = 0; i < f.conditions.size(); ++i) {
        const TFilterCondition& c = f.conditions[i];
        const TFilterField& field = checkedField(fields, c.field);
        if (!plainIdentifier(field.name))
            throw AppError(QStringLiteral("조건의 항목 '%1'을(를) 찾을 수 없습니다.").arg(c.field));
        checkOperator(c.op);
        // The type comes from the field list and not from the condition, so the value is read
        // according to the field's own definition.
        TFilterCondition typed = c;
        typed.type = field.type;
        QString term;
        if (c.value.isEmpty()) {
            // An empty value means an empty field; for text a blank text counts as empty too.
            const bool text = field.type == TFilterFieldType::Text;
            if (c.op == u"=")
                term = text ? QStringLiteral("(%1 IS NULL OR %1 = '')").arg(field.name)
                            : QStringLiteral("(%1 IS NULL)").arg(field.name);
            else if (c.op == u"<>")
                term = text ? QStringLiteral("(%1 IS NOT NULL AND %1 <> '')").arg(field.name)
                            : QStringLiteral("(%1 IS NOT NULL)").arg(field.name);
            else
                term = QStringLiteral("(1 = 0)");
        } else {
            const QString name = QStringLiteral("%1%2").arg(prefix).arg(++counter);
            sql.Set(name, typedValue(typed, field.displayName.isEmpty() ? field.name : field.displayName));
            term = QStringLiteral("(%1 %2 :%3:)").arg(field.name, c.op, name);
        }
        // A condition's connector joins it to the next one, so the joint in front of row i comes
        // from row i - 1. Whatever is not OR becomes AND. No brackets are added between rows;
        // SQL's own precedence gives the same AND-runs that Matches evaluates.
        if (i > 0)
            own += isOr(f.conditions[i - 1]) ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
        own += term;
    }
    const QString outer = f.within ? sqlOf(*f.within, sql, fields, prefix, counter) : QString();
    if (outer.isEmpty())
        return own;
    if (own.isEmpty())
        return outer;
    // The brackets keep an OR on either side from reaching across the joint: outer "a OR b" with
    // own "c" gives "(a OR b) AND (c)".
    return QStringLiteral("(%1) AND (%2)").arg(outer, own);
}

// -1, 0, 1; text without case.
int compareValues(const QVariant& a, const TFilterCondition& c)
{
    if (c.type == TFilterFieldType::Text)
        return QString::compare(a.toString(), c.value, Qt::CaseInsensitive);
    const SqlValue v = typedValue(c, c.field);
    double right = 0;
    if (const auto* i = std::get_if<int64_t>(&v))
        right = double(*i);
    else if (const auto* d = std::get_if<double>(&v))
        right = *d;
    // Any nonzero boolean field counts as 1, so a stored 5 matches a condition value of 1.
    const double left = c.type == TFilterFieldType::Boolean ? (a.toDouble() != 0 ? 1 : 0) : a.toDouble();
    return left < right ? -1 : (left > right ? 1 : 0);
}

// Tests one record value in memory with the rules sqlOf writes into SQL. An empty condition value
// can only be asked with = or <>; the other operators then never match, like (1 = 0) there.
bool conditionHolds(const TFilterCondition& c, const QVariant& value)
{
    checkOperator(c.op);
    const bool empty = value.isNull() || (c.type == TFilterFieldType::Text && value.toString().isEmpty());
    if (c.value.isEmpty()) {
        if (c.op == u"=")
            return empty;
        if (c.op == u"<>")
            return !empty;
        return false;
    }
    // As with NULL in SQL, a null field matches no comparison with a real value, not even <>.
    if (value.isNull())
        return false;
    const int cmp = compareValues(value, c);
    if (c.op == u"=")
        return cmp == 0;
    if (c.op == u"<>")
        return cmp != 0;
    if (c.op == u">")
        return cmp > 0;
    if (c.op == u"<")
        return cmp < 0;
    if (c.op == u">=")
        return cmp >= 0;
    // checkOperator has let only the six known operators through, so <= is the one left.
    return cmp <= 0;
}

} // namespace

const QStringList& FilterOperators()
{
    static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral(">"),
                                    QStringLiteral("<"),  QStringLiteral(">="), QStringLiteral("<=")};
    return ops;
}

QString TListFilter::Text() const
{
    QString own = ownText(*this);
    if (!within || within->IsEmpty())
        return own;
    // An OR of the new rows must stay inside the narrowing.
    if (hasOr(*this))
        own = QStringLiteral("(%1) ").arg(own);
    return QStringLiteral("(%1) AND %2").arg(within->Text(), own);
}

// Returns the condition text and binds its values into sql; the text is empty when no condition
// exists. Numbering restarts at 1 on each call, so two filters put into the same statement need
// different prefixes.
QString TListFilter::SqlCondition(TSQLStatement& sql, const std::vector<TFilterField>& fields,
                                  const QString& prefix) const
{
    int counter = 0;
    return sqlOf(*this, sql, fields, prefix, counter);
}

// The narrowed filter has to match first; after that an empty condition list accepts the record.
bool TListFilter::Matches(const std::function<QVariant(const QString& field)>& value) const
{
    if (within && !within->Matches(value))
        return false;
    if (conditions.empty())
        return true;
    // OR of AND-runs.
    bool run = true;
    for (size_t i = 0; i < conditions.size(); ++i) {
        // For "A AND B OR C" with A false, B is not evaluated because run is already false. The OR
        // after B ends that run and sets run back to true, so C alone decides.
        run = run && conditionHolds(conditions[i], value(conditions[i].field));
        const bool last = i + 1 == conditions.size();
        if (last || isOr(conditions[i])) {
            if (run)
                return true;
            run = true;
        }
    }
    return false;
}

TfrmFilterString::TfrmFilterString(const TFilterTable& table, QWidget* parent) : QDialog(parent), m_table(table)
{
    setObjectName(QStringLiteral("frmFilterString"));
    setWindowTitle(QStringLiteral("조건입력"));
    setProperty("helpContext", 11004);
    auto* label = new QLabel(QStringLiteral("조건"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(kFieldLeft, 6, 200, 18);
    eSubFilter = new QCheckBox(QStringLiteral("조건내 검색"), this);
    eSubFilter->setObjectName(QStringLiteral("eSubFilter"));
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedWidth(kConnLeft + kConnWidth + 8);
    // The first row is added last because adding a row also places the check box and the buttons,
    // which must exist by then.
    AddConditionRow();
}

// Appends a row of field, operator, value and connector and returns its number, counted from 1.
// The object names carry that number, and ConnectorChanged reads it back from them.
int TfrmFilterString::AddConditionRow()
{
    const int n = m_rowCount + 1;
    const QString num = QString::number(n);
    Row row;
    row.field = new QComboBox(this);
    row.field->setObjectName(QStringLiteral("eFieldName") + num);
    // Row 1 offers the visible fields, the rows after it every field; never the key in front.
    for (size_t i = 1; i < m_table.fields.size(); ++i) {
        const TFilterField& f = m_table.fields[i];
        if (n == 1 && !f.visible)
            continue;
        // The item's data holds the index into m_table.fields, because skipped fields make the
        // position in the box differ from it.
        row.field->addItem(f.displayName.isEmpty() ? f.name : f.displayName, int(i));
    }
    row.op = new QComboBox(this);
    row.op->setObjectName(QStringLiteral("eOp%1").arg(n) + QStringLiteral("1"));
    for (const QString& op : FilterOperators())
        if (n == 1 || op != u"<>")
            row.op->addItem(op);
    row.value = new QLineEdit(this);
    row.value->setObjectName(QStringLiteral("eValue") + num);
    row.connector = new QComboBox(this);
    row.connector->setObjectName(QStringLiteral("eOp%1").arg(n) + QStringLiteral("2"));
    row.connector->addItems({QString(), kAnd, kOr});

    // Rows are 24 pixels apart: row 1 starts at 28, row 2 at 52, row 3 at 76.
    const int top = n == 1 ? 28 : n * 24 + 4;
    row.field->setGeometry(kFieldLeft, top, kFieldWidth, kRowHeight);
    row.op->setGeometry(kOpLeft, top, kOpWidth, kRowHeight);
    row.value->setGeometry(kValueLeft, top, kValueWidth, kRowHeight);
    row.connector->setGeometry(kConnLeft, top, kConnWidth, kRowHeight);
    QComboBox* conn = row.connector;
    // Connected only after the entries are added, since filling the box changes its index and
    // would call ConnectorChanged for a row not yet counted.
    connect(conn, &QComboBox::currentIndexChanged, this, [this, conn] { ConnectorChanged(conn); });
    // Child widgets added to a dialog that is already visible stay hidden until shown.
    for (QWidget* w : {static_cast<QWidget*>(row.field), static_cast<QWidget*>(row.op),
                       static_cast<QWidget*>(row.value), static_cast<QWidget*>(row.connector)})
        w->show();
    m_rows.push_back(row);
    m_rowCount = n;
    placeButtons();
    return n;
}

// Removes rows from the end down to firstRow. The widgets vanish at once but are deleted only back
// in the event loop, as this can run inside a combo box's signal.
void TfrmFilterString::RemoveConditionRows(int firstRow)
{
    if (firstRow < 2)
        firstRow = 2; // row 1 belongs to the design
    while (m_rowCount >= firstRow) {
        Row row = m_rows.back();
        m_rows.pop_back();
        for (QWidget* w : {static_cast<QWidget*>(row.field), static_cast<QWidget*>(row.op),
                           static_cast<QWidget*>(row.value), static_cast<QWidget*>(row.connector)}) {
            w->hide();
            w->deleteLater();
        }
        --m_rowCount;
    }
    placeButtons();
}

void TfrmFilterString::ConnectorChanged(QComboBox* list)
{
    const QString name = list->objectName();
    // The row number lies between "eOp" and the final digit: "eOp32" gives 3 and "eOp122" gives
    // 12.
    const int n = name.mid(3, name.size() - 4).toInt();
    if (n < 1)
        return;
    // Clearing a connector drops the rows after it, and choosing one in the last row adds a new
    // row. Switching between AND and OR in an earlier row leaves the rows as they are.
    if (list->currentText().isEmpty()) {
        if (n < m_rowCount)
            RemoveConditionRows(n + 1);
    } else if (n == m_rowCount) {
        AddConditionRow();
    }
    setWindowTitle(QStringLiteral("조건입력"));
}

// The height follows the row count: one row gives 120 with the check box at 60, and each further
// row moves everything down by 24.
void TfrmFilterString::placeButtons()
{
    const int height = m_rowCount * 24 + 96;
    const int top = height - 60;
    eSubFilter->setGeometry(kFieldLeft, top, 160, 22);
    btnOk->setGeometry(kConnLeft - 90, top + 28, 80, 26);
    btnCancel->setGeometry(kConnLeft, top + 28, kConnWidth, 26);
    setFixedHeight(height);
}

TListFilter TfrmFilterString::Conditions() const
{
    TListFilter result;
    for (const Row& row : m_rows) {
        const int index = row.field->currentData().toInt();
        // Index 0 is the key field, which is not offered, and missing item data also reads as 0;
        // such rows are skipped.
        if (row.field->currentIndex() < 0 || index <= 0 || size_t(index) >= m_table.fields.size())
            continue;
        const TFilterField& f = m_table.fields[size_t(index)];
        TFilterCondition c;
        c.field = f.name;
        c.type = f.type;
        c.op = row.op->currentText();
        c.value = row.value->text();
        c.connector = connectorOf(row.connector->currentText());
        result.conditions.push_back(c);
    }
    return result;
}

// A cancelled dialog returns an empty filter, the same as no usable rows, so the caller cannot
// tell the two apart from the result.
TListFilter BuildFilterString(const TFilterTable& table, QWidget* parent)
{
    TfrmFilterString dialog(table, parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    TListFilter result = dialog.Conditions();
    // The current filter is copied into the result, so the narrowing does not depend on the table
    // object staying alive. Repeated searches within a result build a chain of such filters.
    if (dialog.eSubFilter->isChecked() && !table.current.IsEmpty())
        result.within = std::make_shared<const TListFilter>(table.current);
    return result;
}
