/*
 * Supplies what line entry needs from a voucher: an item's last price and stock, a price lowered
 * by a percentage, the lines still alive, and text lengths in code-page bytes. AdjustLinePrice
 * alone changes the document, and goes through ChangeLine so that the line is priced again and the
 * totals follow.
 */
#include "trade/rules/SaleLines.h"

#include "data/BLL.h"
#include "data/Common.h"

TItemFigures ReadItemFigures(const TVoucherDocument& doc, int64_t itemId)
{
    TItemFigures f;
    if (itemId <= 0)
        return f;
    const TLastPrice last = doc.Traits().LineTypes == LineTypeTable::Purchase
                                ? TdmBLL::GetLastPurchasePrice(doc.PartnerId(), itemId)
                                : TdmBLL::GetLastPrice(doc.PartnerId(), itemId);
    f.LastFound = last.Found;
    f.LastDate = last.Date;
    f.LastPriceType = last.PriceType;
    f.LastPrice = last.Price;
    TItemRecord item;
    item.PKId = itemId;
    // When the item row cannot be read, the stock figures stay zero while the last price found
    // above is kept.
    if (TdmBLL::GetItemRecord(item)) {
        f.OnHand = item.OnHand;
        f.OptimalStock = item.OptimalStock;
        f.AveragePrice = item.AveragePrice;
    }
    return f;
}

void AdjustLinePrice(TVoucherDocument& doc, int index, Money rate)
{
    TVoucherLine line = doc.Lines().at(size_t(index));
    // A price of 10,000 at rate 5 becomes 9,500 before rounding; at −5 it becomes 10,500.
    line.UnitPrice = RoundAmount(line.UnitPrice - line.UnitPrice * rate / Money::fromInt(100));
    doc.ChangeLine(index, line);
}

std::vector<int> LiveLineIndexes(const TVoucherDocument& doc)
{
    std::vector<int> out;
    for (size_t i = 0; i < doc.Lines().size(); ++i)
        if (doc.Lines()[i].State != TVoucherLine::Deleted)
            out.push_back(int(i));
    return out;
}

int AnsiByteLength(const QString& text)
{
    int bytes = 0;
    for (const QChar c : text)
        // A surrogate pair has no code-page form; each half counts as one of its two bytes.
        bytes += c.unicode() < 0x80 ? 1 : (c.isSurrogate() ? 1 : 2);
    return bytes;
}

QString CutToAnsiBytes(const QString& text, int maxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A pair is measured and skipped as one step, so the cut cannot fall between its halves.
        const qsizetype step = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const int size = step == 2 ? 2 : AnsiByteLength(text.mid(i, 1));
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += step;
    }
    return text.left(i);
}
