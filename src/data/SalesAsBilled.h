#pragma once

#include "data/Dbacc.h"
#include "data/Money.h"

#include <QString>

#include <vector>

// A sale as a bill built from chosen sales bills it: everything the bill shows of it. Every reader of
// a sale for such a bill reads it the one way written here: the bill's sale list, what a bill covers,
// the closing that moves a covered sale into its month's archive, and the upgrade that looks for one
// in an earlier closing's archive. So "unchanged" means the same wherever it is judged.
struct TSaleAsBilled
{
    int64_t TransactId = 0;
    QString Entered;     // "yyyy-mm-dd"
    int64_t PartnerId = 0;
    int VatType = 0;     // the bill's code, from 0
    Money ItemPrice, Tax;
    // Its first line's item as the bill names it, " 외" when it has more lines; that item deleted
    // since, the text the sale keeps for that very item, else "(삭제된 상품)"; empty without lines.
    QString Text;
    // Every line's number, item, kind, quantity, unit price and amounts (salelinesdigest).
    int64_t LinesDigest = 0;
    int64_t Revision = 0;  // TransactLog.Revision
    int64_t TaxBillNo = 0; // the bill it points at, 0 for none

    // What the bill shows of the sale is the same in both: its date, partner, VAT kind, amounts, text
    // and lines.
    bool SameAsBilled(const TSaleAsBilled& other) const;
};

// The text a bill built a sale with names the sale now: the same, or its item deleted since with no
// text kept for it (the sale then reads as a deleted item's, its lines still naming that item).
bool SameBilledText(const QString& built, const QString& now);

// What names a part of closed months an earlier release's bill kept only as an amount: the sales it
// was made of are not known.
inline const QString kEarlierClosedSalesText = QStringLiteral("(마감된 매출)");

// The statement that reads sales as billed from schema `schema` ("main", "old"), over "a" (the sale),
// "trs" (its journal row), with the caller's `conditions` ("where …", "order by …") after it. A file of a
// release before sales kept their item's text or vouchers their revision (`earlierFile`) is read without
// them. Columns, in order: entered, transactid, itemprice, tax, taxbillno, busipartid, vattype, revision,
// saletext, linesdigest.
TSQLStatement SalesAsBilledStatement(const QString& conditions, const QString& schema = QStringLiteral("main"),
                                     bool earlierFile = false);
std::vector<TSaleAsBilled> ReadSalesAsBilled(Database& db, const TSQLStatement& statement);

// A cover row's record of a sale (taxbillsale): "entered = :entered:, busipartid = :busipartid:, …" for
// what the bill was built from (`prefix` ""), or for the sale as a closing moved it ("closed"), and
// the values of that record bound from `sale`.
QString CoverStateSql(const QString& prefix);
TSQLStatement& BindCoverState(TSQLStatement& sql, const QString& prefix, const TSaleAsBilled& sale);

// The scalar subquery giving the lines digest of the sale whose key `transactId` is (an SQL expression).
QString SaleLinesDigestSql(const QString& transactId, const QString& schema = QStringLiteral("main"));
