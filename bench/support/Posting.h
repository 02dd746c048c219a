#pragma once

#include "data/MoneyJournal.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <vector>

// A whole voucher saved the way the voucher editors save one, in their order and in one
// transaction, through the table writers and the business rules: header, sale or purchase row,
// partner balance row, stock lines with their last prices, card and note journal rows with the
// notes, settlement lines, income/expense line, partner totals, note states. The data generator,
// the scenario tests and the benchmarks build their vouchers with it.

struct PostLine
{
    int64_t ItemId = 0;
    Money Quantity;   // as entered (positive); the line type gives the direction
    Money UnitPrice;
    QString PriceType;
    QString LineType; // sale type ("매출", "환입", ...) or purchase type ("매입", "환출", ...)
    // Cost value written with the line; when not set, receipts are valued at their supply
    // price and issues are left for the stock-value queue (state 1).
    bool HasStockValue = false;
    Money StockValue;
};

struct PostSettlement
{
    int Kind = 201;   // Payment.TransactType
    Money Amount;     // whole units
    int64_t RefId = 0; // bank account, card or note (a note of 221/222 is created from Note)
    int64_t RefId2 = 0;
    QString Opposite;
    TNoteRecord Note; // 221 and 222: the new note; 223: RefId names a held note
    Money CardFee;    // 231/232: the fee inside Amount
};

struct VoucherToPost
{
    int Kind = 10;
    QDate Date;
    int64_t PartnerId = 0;
    int64_t EmployeeId = 0;
    int TaxType = 1;
    Money TaxRate = Money::fromInt(10);
    Money Discount;
    QString Remark;
    std::vector<PostLine> Lines;
    std::vector<PostSettlement> Settlements;
    // Kind 50: the income/expense line.
    int64_t InOutAccountId = 0;
    Money InOutAmount;
    int InOutRefType = 0;
    int64_t InOutRefId = 0;
    QString NoteEvent; // for a note: "받을어음 만기상환", "받을어음 할인", "받을어음 부도", ...
    // Kind 70: the product (first line) is assembled from the component lines that follow.
};

struct PostOptions
{
    bool PriceTable = true;    // keep prctable line by line
    bool PartnerTotals = true; // recompute the partner's totals at the end
};

struct PostedVoucher
{
    int64_t TransactId = 0;
    std::vector<int64_t> LinePkids;
    std::vector<int64_t> NoteIds;
    Money Total;
};

// Raises on failure; nothing of the voucher is then written.
PostedVoucher PostVoucher(const VoucherToPost& spec, const PostOptions& options = {});

// Sale and purchase types: (price factor, stock factor) as the template defines them.
int SalePriceFactor(const QString& type);
int SaleStockFactor(const QString& type);
int PurchasePriceFactor(const QString& type);
int PurchaseStockFactor(const QString& type);
