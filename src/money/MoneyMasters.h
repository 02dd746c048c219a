#pragma once

#include "masters/MasterTable.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The three money masters (bank accounts, credit cards, income/expense accounts) as their lists
// and editors hold them, and the rules of their saves and deletes.
enum class MoneyMaster { Bankbook, CreditCard, InOutAccount };

// The lists' target ids, which are also the rights of their pickers' "new" and "edit".
inline constexpr int kBankbookListRight = 1030;
inline constexpr int kInOutAccountListRight = 1050;
inline constexpr int kCreditCardListRight = 1060;

TMasterTableSpec MoneyMasterTableSpec(MoneyMaster master);

// The texts of the income/expense account codes (InoutType, acct, RefType) as the editor's lists
// offer them; a code outside the list shows the first entry.
const QStringList& InoutTypeItems(); // "입금", "출금"
const QStringList& AcctItems();      // "처리 안함", "채권 증가", ...
const QStringList& RefTypeItems();   // "없음", "거래처", ...

// A row the editors neither open nor delete (the card-settlement account SYS1001).
bool IsSystemRow(const TMasterTable& table, int row);

// Writes the row (id 0 appends) with the editor's values that differ from what it showed; raises
// AppError with the message when a value is refused (an address that is not http or https, a
// rate that is no number). A system row keeps its mark. Returns the row's id.
int64_t SaveMoneyMaster(MoneyMaster master, TMasterTable& table, int64_t id, TFieldValues values,
                        const TFieldValues& shown);
// Deletes the row with what goes with it: an account's opening balance (voucher −1, kind 211).
// A system row is refused with kSystemRowDelete.
void DeleteMoneyMaster(MoneyMaster master, TMasterTable& table, int64_t id);
// Every row the list shows, but system rows; accounts with their opening balances. How many went.
int DeleteShownMoneyMasters(MoneyMaster master, TMasterTable& table);
// The opening balance of an account, inside the caller's transaction.
void DeleteBankbookOpening(int64_t bankbookId);

// True for an empty text or an http/https address; anything else is never stored or opened.
bool IsWebAddress(const QString& text);

inline const QString kSystemRowEdit = QStringLiteral("수정할 수 없는 시스템 항목입니다.");
inline const QString kSystemRowDelete = QStringLiteral("삭제할 수 없는 시스템 항목입니다.");
inline const QString kNotWebAddress =
    QStringLiteral("인터넷뱅킹주소는 http:// 또는 https:// 로 시작하는 웹 주소만 입력할 수 있습니다.");
inline const QString kBadFeeRate = QStringLiteral("수수료율을 숫자로 입력하세요.");
