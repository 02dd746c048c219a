#pragma once

#include "data/BLL.h"
#include "data/DataSet.h"
#include "data/Dbacc.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The pickers every window uses to choose a business partner, an employee or an item.
//
// A picker runs a search over its master table (the find text anywhere in the code, names,
// phone number or barcode, case ignored) narrowed by a filter, and shows the rows in a modal
// dialog in which the user can search again, register, edit or delete a row. Run with
// alwaysShow false it shows no dialog when the search finds at most one row: one row is taken
// at once (true), none gives false and leaves the record as it was.
//
// Callers:
//   interactive pick   SelectBusiPart(prompt, filter, typedText, true, record)
//   reload by id       SelectBusiPart("", PickerFilter::ById(id), "", false, record), or
//                      TdmBLL::Reload...Record, which empties the record when the row is gone
//   typed entry        SelectItem("", "", typedText, false, record): one match taken, several
//                      open the dialog, none gives false

// A filter of the pickers. It is never spliced into SQL: it is one of the known conditions
// the callers use, kept as fixed SQL with bound values. A text converts implicitly, so the
// callers may pass the conditions as written ("PartnerRoll <> '매입처'", "pkid=12",
// "pkid in (select distinct itemid from itemasm)", the roles in double quotes or lower case);
// any other text is refused with AppError when the picker runs. Further conditions of the
// form "(column op value)" joined by "and", on the picker table's own columns, are accepted
// too, each value bound.
class PickerFilter
{
public:
    PickerFilter() = default;
    PickerFilter(const QString& text);
    PickerFilter(const char* text) : PickerFilter(QString::fromUtf8(text)) {}

    static PickerFilter None() { return {}; }
    static PickerFilter ById(int64_t id);
    static PickerFilter NotSupplier();        // PartnerRoll <> '매입처': customers
    static PickerFilter NotCustomer();        // PartnerRoll <> '매출처': suppliers
    static PickerFilter SupplierNotConsumer(); // (PartnerRoll <> '매출처') and (PartnerRoll <> '고객')
    static PickerFilter HasAssembly();        // items with a bill of materials

    // This filter and "column = value", the value bound (a name someone typed or chose).
    PickerFilter AndEqual(const QString& column, const QString& value) const;

    bool IsEmpty() const { return m_text.isEmpty() && m_conditions.empty(); }
    // The caller's text as given ("" for None).
    const QString& Text() const { return m_text; }
    // The role a new partner registered from the picker starts with: 0 for the customer filter,
    // 1 for the supplier filter, -1 for any other (the editor's own default).
    int NewPartnerRole() const;

    // The SQL condition over the table's columns with named parameters (":f1", ...), checked
    // against the table's columns; raises AppError for a text it does not know.
    QString Sql(const QString& table) const;
    // Binds the filter's values into a statement made with Sql().
    void Bind(TSQLStatement& statement) const;

private:
    struct Condition
    {
        QString Column; // one of the table's columns, or "" for a fixed clause
        QString Op;     // "=", "<>", "<", ">", "<=", ">="
        QVariant Value;
        QString Fixed;  // a fixed clause with no value
    };
    void parse();

    QString m_text;
    std::vector<Condition> m_conditions;
    bool m_unknown = false;
};

// The pickers. True when a row was chosen (or taken silently) and copied into record; false
// when the user cancelled or no row matched, with record unchanged. Database errors raise.
bool SelectBusiPart(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                    TBusiPartRecord& record);
bool SelectEmployee(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                    TEmployee& record);
bool SelectItem(const QString& prompt, const PickerFilter& filter, const QString& findText, bool alwaysShow,
                TItemRecord& record);
// No dialog: true only when exactly one partner that passes the filter has the barcode (case
// ignored); the record then holds what a voucher takes from the partner: its id, short name and
// the employee in charge (id and name; none when that employee is gone).
bool SelectBusiPartByBarcode(const PickerFilter& filter, const QString& barcode, TBusiPartRecord& record);

// The record of the current row of a master query. NULL reads as "" and 0; a partner's
// salesman name is looked up by InChargeId (empty when it cannot be read; a salesman deleted
// since is none, InChargeId 0).
TBusiPartRecord ReadBusiPartRecord(const DataSet& row);
TEmployee ReadEmployeeRecord(const DataSet& row);
TItemRecord ReadItemRecord(const DataSet& row);

// The search behind the pickers, without a window. The money books add bank accounts, cards,
// income/expense accounts, their groups (one row per group name) and notes.
enum class PickerKind { BusiPart, Employee, Item, Bankbook, CreditCard, InOutAccount, InOutGroup, Note };

// One picker's rows: the statement of its kind with the find text and filter, read whole.
class PickerQuery
{
public:
    PickerQuery(PickerKind kind, PickerFilter filter, QString findText);

    PickerKind Kind() const { return m_kind; }
    const PickerFilter& Filter() const { return m_filter; }
    const QString& FindText() const { return m_findText; }
    void SetFindText(const QString& text) { m_findText = text; }

    // The statement with its bound pattern and filter values.
    TSQLStatement Statement(int limit = 0) const;
    // Reads the rows (raises DbError).
    void Open();
    // 0, 1 or 2 (two or more) rows, without reading them all.
    int Probe() const;

    int RowCount() const { return int(m_ids.size()); }
    int64_t Id(int row) const { return m_ids[size_t(row)]; }
    // The row's value of a column the picker shows (see PickerColumns).
    QString Text(int row, int column) const;
    QString Field(int row, const QString& column) const;
    int IndexOfId(int64_t id) const;

private:
    TSQLStatement statement(const QString& columns, int limit) const;

    PickerKind m_kind;
    PickerFilter m_filter;
    QString m_findText;
    std::vector<int64_t> m_ids;
    QByteArray m_texts;      // every row's column texts, UTF-8, one after the other
    std::vector<int> m_ends; // where each text ends in m_texts
};

struct PickerColumn
{
    QString Field;
    QString Caption;
    int Width;
};
// The grid columns of each picker, plus the columns the status update reads (partner role).
const std::vector<PickerColumn>& PickerColumns(PickerKind kind);

class TfrmSelectMaster;
class QWidget;
// A picker of any kind that hands back the chosen row's id: without alwaysShow one matching row
// is taken at once and none gives 0; otherwise the dialog that makeDialog builds over the query
// decides (0 when it was cancelled).
int64_t RunPickerForId(PickerKind kind, const QString& prompt, const PickerFilter& filter, const QString& findText,
                       bool alwaysShow,
                       const std::function<std::unique_ptr<TfrmSelectMaster>(PickerQuery* query, QWidget* parent)>& makeDialog);

// Stands in for every picker dialog of this kind of search (tests): given the picker's kind,
// prompt and rows, the id of the row chosen, 0 for a cancel. Searches that take one row without
// a dialog never reach it. An empty function restores the dialogs.
using PickerStandIn = std::function<int64_t(PickerKind kind, const QString& prompt, const PickerQuery& rows)>;
void SetPickerStandIn(PickerStandIn standIn);

// The records read by id; false when no row has it.
bool ReadBusiPartById(int64_t id, TBusiPartRecord& record);
bool ReadEmployeeById(int64_t id, TEmployee& record);
bool ReadItemById(int64_t id, TItemRecord& record);

// The rights that guard the pickers' new, edit and delete entries.
inline constexpr int kBusiPartListRight = 1010;
inline constexpr int kItemListRight = 1020;
inline constexpr int kEmployeeListRight = 1040;

inline const QString kPickerNothingChosen =
    QStringLiteral("선택된 항목이 없습니다.\r\r찾는 항목이 목록에 없다면, '관련항목'에서 신규 항목을\r등록할 수 있습니다.");
inline const QString kPickerUnknownFilter = QStringLiteral("알 수 없는 검색조건입니다: %1");
