#pragma once

#include "trade/rules/VoucherDocument.h"

#include "data/Money.h"

#include <QString>

#include <cstdint>
#include <vector>

// Rules of the line entry of sale and purchase vouchers that the dialogs use without knowing a
// window: the figures shown beside a line, the price adjustment, moving between live lines, and
// the byte length of texts that the statement forms print in the Korean ANSI code page.

// What the line editor shows about an item for the voucher's partner: the last price (any kind
// on a sale, "매입단가" on a purchase) and the stock figures.
struct TItemFigures
{
    bool LastFound = false;
    QDate LastDate;
    QString LastPriceType;
    Money LastPrice;
    Money OnHand;
    Money OptimalStock;
    Money AveragePrice;
};
TItemFigures ReadItemFigures(const TVoucherDocument& doc, int64_t itemId);

// Lowers the line's unit price by rate per cent (a negative rate raises it), rounded by the
// amount options; the line is priced again with the voucher's VAT type and rate.
void AdjustLinePrice(TVoucherDocument& doc, int index, Money rate);

// The indexes of the lines that are not deleted, in order.
std::vector<int> LiveLineIndexes(const TVoucherDocument& doc);

// Bytes of the text in the Korean ANSI code page: one for ASCII, two for anything else.
int AnsiByteLength(const QString& text);
// The longest start of the text that fits in maxBytes (a character is never split).
QString CutToAnsiBytes(const QString& text, int maxBytes);
