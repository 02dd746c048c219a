#pragma once

#include "trade/rules/Quotes.h"

#include "data/Money.h"

#include <QRect>
#include <QString>

#include <vector>

// The printed quotation: the document read for it, the amount in Korean words, and the A4 form
// laid out as drawing operations in 0.01 mm, which a painter only has to carry out.

// The issuing business (the first row of userinfo).
struct TQuoteIssuer
{
    QString LegalName, ORN, OwnerName, BusinessType, BusinessItem, PhoneNumber, FaxNumber;
};

struct TQuoteDocument
{
    TQuoteIssuer Issuer;
    TQuote Quote;
};

// Issuer, quotation and lines. A number that is not stored gives empty texts, zero amounts and
// no lines; an empty userinfo leaves the issuer empty. Line texts are cut to the form's field
// sizes in ANSI bytes (item name and specification 30, unit 6, remark 10).
TQuoteDocument LoadQuoteDocument(const QString& quoteNo);

// "영" for 0, "△" and the words of the amount for a negative one; whole units, up to sixteen
// digits: 12,345,678 gives 일천이백삼십사만오천육백칠십팔.
QString AmountToKoreanWords(Money amount);

// A4 portrait in 0.01 mm and the form's margins.
struct TQuotePaper
{
    int Width = 21000;
    int Height = 29700;
    int L() const { return 1000; }
    int T() const { return 1500; }
    int P() const { return Width - 1000; }
    int Q() const { return Height - 2500; }
    int M() const { return (L() + P()) / 2; }
    int FirstPageRows() const { return (Height - T() - 2500 - 10900) / 510; }
    int LaterPageRows() const { return (Height - T() - 700 - 2500) / 510; }
};

// Pages a quotation of that many lines takes (one at least).
int QuotePageCount(int lines, const TQuotePaper& paper = {});

// One drawing step on a page.
struct TQuoteDrawOp
{
    enum class Kind { Line, Box, Text };
    Kind Type = Kind::Text;
    QRect Rect;             // a line runs from topLeft to bottomRight
    int Pen = 10;           // pen width of lines and boxes
    bool Dotted = false;    // a grey dotted line
    QString Text;
    int Align = 0;          // Qt::Alignment flags of a text
    bool MultiLine = false; // keeps the text's line breaks (the memo)
    int FontHeight = 318;   // cell height in 0.01 mm
};

struct TQuotePage
{
    std::vector<TQuoteDrawOp> Ops;
};

// Every page of the form: frame, header (page 1), foot, table heading and lines.
std::vector<TQuotePage> LayoutQuote(const TQuoteDocument& doc, const TQuotePaper& paper = {});

// The won sign is drawn as itself: a font without the old code page's mapping would show "\".
inline const QString kWonSign = QStringLiteral("\u20A9");
