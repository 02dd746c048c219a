/*
 * Opens the settlement-line dialogs and turns their outcome into a bool. The New and Edit
 * functions of each group go through the one template `run`, which differs only in the dialog
 * class. NewSettlementLine and EditSettlementLine pick the group, the first from the kind's
 * number, the second from the kind of the stored line, and SettlementLineDialogs hands out this
 * pair.
 */
#include "money/SettlementDialogs.h"

#include "money/CardEditor.h"
#include "money/CashBankEditors.h"
#include "money/NoteEditors.h"

#include "data/Notifier.h"
#include "data/SettlementKinds.h"

namespace {

// Runs the dialog modally on the stack, so it is gone when the result is returned. A key other
// than kNewSettlement must belong to a line of the document; otherwise no dialog opens and the
// answer is false, the same as for Cancel.
template <class Dialog>
bool run(QWidget* parent, TVoucherDocument& doc, int64_t key, int kind, Money proposed)
{
    if (key != kNewSettlement && !FindSettlement(doc, key))
        return false;
    Dialog dialog(parent, doc, key, kind, proposed);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool NewCashPayment(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed)
{
    return run<TfrmCashEditor>(parent, doc, kNewSettlement, kind, proposed);
}

// For an existing line the key says what is edited; the kind 0 and the empty amount only fill the
// parameters that a new line uses.
bool EditCashPayment(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey)
{
    return run<TfrmCashEditor>(parent, doc, settlementKey, 0, Money());
}

bool NewBankPayment(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed)
{
    return run<TfrmBankEditor>(parent, doc, kNewSettlement, kind, proposed);
}

bool EditBankPayment(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey)
{
    return run<TfrmBankEditor>(parent, doc, settlementKey, 0, Money());
}

bool NewNotePayment(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed)
{
    return run<TfrmNoteEditor>(parent, doc, kNewSettlement, kind, proposed);
}

bool EditNotePayment(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey)
{
    return run<TfrmNoteEditor>(parent, doc, settlementKey, 0, Money());
}

bool NewCardPayment(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed)
{
    return run<TfrmCardEditor>(parent, doc, kNewSettlement, kind, proposed);
}

bool EditCardPayment(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey)
{
    return run<TfrmCardEditor>(parent, doc, settlementKey, 0, Money());
}

// Looks up the line's kind by its key, then its group in the kind table. The kind stays 0 if no
// line has the key, and a kind the table does not know ends in false without a dialog.
bool EditSettlementLine(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey)
{
    int kind = 0;
    for (const TSettlementLine& s : doc.Settlements())
        if (s.PKId == settlementKey)
            kind = s.Kind;
    const TSettlementKind* k = FindSettlementKind(kind);
    if (!k)
        return false;
    switch (k->Group) {
    case SettlementGroup::Cash: return EditCashPayment(parent, doc, settlementKey);
    case SettlementGroup::Bank: return EditBankPayment(parent, doc, settlementKey);
    case SettlementGroup::Note: return EditNotePayment(parent, doc, settlementKey);
    case SettlementGroup::Card: return EditCardPayment(parent, doc, settlementKey);
    }
    return false;
}

// The integer division drops the last digit: 213 / 10 is 21 and opens the bank dialog, while 240
// gives 24 and returns false.
bool NewSettlementLine(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed)
{
    // Kinds come in decades: 20x cash, 21x bank, 22x notes, 23x cards.
    switch (kind / 10) {
    case 20: return NewCashPayment(parent, doc, kind, proposed);
    case 21: return NewBankPayment(parent, doc, kind, proposed);
    case 22: return NewNotePayment(parent, doc, kind, proposed);
    case 23: return NewCardPayment(parent, doc, kind, proposed);
    default: return false;
    }
}

TSettlementDialogs SettlementLineDialogs()
{
    // Filled by position, so the order must match the members of TSettlementDialogs: new, then
    // edit.
    return {NewSettlementLine, EditSettlementLine};
}
