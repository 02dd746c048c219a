#pragma once

#include "trade/rules/VoucherDocument.h"

#include "data/BLL.h"

// What the income/expense voucher window decides without a window.

// 0 no account, 1 income (the account's type 0), 2 expense (type 1).
int InOutSlipKind(const TInOutAccount& account);
// The kind of a stored voucher whose account was deleted since: the side its settlement lines took
// in or paid out (the window proposed them by the account's kind), else the side of its journal row
// (`posted`; an account that journals nothing leaves none); 0 when neither tells.
int InOutStoredSlipKind(const TVoucherDocument& doc, const std::optional<TInOutAccount>& posted);
// The kind each add action proposes: income kinds unless the voucher is an expense.
struct TInOutKinds
{
    int Cash, Bank, Note, Card;
};
TInOutKinds InOutProposedKinds(int slipKind);

// Puts the account and related item into the document: the income/expense line and the header's
// partner (related type 1) or employee (type 2). An account of id 0 clears both.
void SetInOutAccount(TVoucherDocument& doc, const TInOutAccount& account);
void SetInOutRelated(TVoucherDocument& doc, int64_t relatedId, const QString& alias, const QString& name);
// The voucher's amount: the sum of its settlement lines.
Money InOutSlipAmount(const TVoucherDocument& doc);

// Whether closing has to ask before the voucher's entries are lost: a settlement line added,
// changed or deleted, or the stored header or income/expense row differs from the document in
// date, memo, amount, account, related item or its text. A voucher never saved always asks.
bool InOutNeedsSaving(const TVoucherDocument& doc);
