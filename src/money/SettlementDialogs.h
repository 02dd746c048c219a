#pragma once

#include "vouchers/SettlementList.h"

#include <cstdint>

class TVoucherDocument;
class QWidget;
class Money;

// The settlement-line dialogs of every voucher window. Each is modal and works on the caller's
// document: New appends one line of the kind with the proposed amount in its box, Edit changes
// the line under that key. True when the user confirmed and the line was written; Cancel returns
// false and leaves the document unchanged. The database is not touched: the voucher's save
// writes the lines. The partner the related reports use is doc.PartnerId().
bool NewCashPayment(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed);   // 201/202
bool EditCashPayment(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey);
bool NewBankPayment(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed);   // 211-215
bool EditBankPayment(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey);
bool NewNotePayment(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed);   // 221-223
bool EditNotePayment(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey);
bool NewCardPayment(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed);   // 231/232
bool EditCardPayment(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey);
// Opens the Edit dialog that fits the line's kind.
bool EditSettlementLine(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey);
// The settlement dialog of the kind's group for a new line with the proposed amount.
bool NewSettlementLine(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed);
// The two above, as a voucher window hands them to its settlement list.
TSettlementDialogs SettlementLineDialogs();
