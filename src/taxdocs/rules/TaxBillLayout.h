#pragma once

#include "taxdocs/rules/FormLayout.h"
#include "taxdocs/rules/TaxBill.h"

#include "data/Money.h"

#include <QString>

#include <vector>

class Database;
class IniFile;

// The two official forms a tax bill is printed on.
enum class TaxBillForm {
    Vat,    // 세금계산서
    Exempt, // 계산서
};

inline const QString kTaxBillVatSection = QStringLiteral("세금계산서인쇄");
inline const QString kTaxBillExemptSection = QStringLiteral("계산서인쇄");
inline const QString& TaxBillSection(TaxBillForm form)
{
    return form == TaxBillForm::Vat ? kTaxBillVatSection : kTaxBillExemptSection;
}

// The print settings of a form in custom.ini (its section by the form).
struct TTaxBillPrintSettings
{
    QString FontName = QStringLiteral("굴림체");
    double MarginTopCm = 0;
    double MarginLeftCm = 0;
    // In page units (0.01 mm).
    int MarginTop() const;
    int MarginLeft() const;
};
TTaxBillPrintSettings ReadTaxBillPrintSettings(const IniFile& ini, TaxBillForm form);
// Writes FormType, FontName, MarginTop and MarginLeft into the section, then flushes the file.
void WriteTaxBillPrintSettings(IniFile& ini, const QString& section, int formType, const TTaxBillPrintSettings& s);

// The buyer's copy is drawn this far below the supplier's (0.1 mm).
inline constexpr int kTaxBillCopyOffset = 1483;

// One digit box of an amount: the character and the box's left and right edges (0.1 mm).
struct TDigitBox
{
    QChar Digit;
    int Left = 0;
    int Right = 0;
    bool operator==(const TDigitBox&) const = default;
};

// The amount written one character per box from its last character leftward, boxes of 4.2211 mm
// ending at `rightEdge`. The amount is taken rounded to whole won, so a fraction never moves the
// digits out of their places; a negative amount's minus sign takes the box before its first digit.
std::vector<TDigitBox> TaxBillDigitBoxes(Money amount, int rightEdge);
inline constexpr int kSupplyDigitsRight = 1004;
inline constexpr int kTaxDigitsRight = 1383;
// The form has ten supply boxes and nine tax boxes; a minus sign takes a box of its own. An
// amount whose text does not fit its boxes is refused with a message (empty when they fit).
QString CheckTaxBillAmounts(Money supply, Money tax, bool withTax);

// Item line n (0 … 3): its band and the top of a name printed on several lines (0.1 mm).
struct TItemBand
{
    int Top = 0;
    int Bottom = 0;
    int NameTop = 0;
};
TItemBand TaxBillItemBand(int line);

// An item name as printed: trimmed; "||" separates the name from its specification, which go
// on lines of their own; a trailing "||" alone is dropped and the name stays on one line.
struct TItemNameText
{
    QString Text;
    bool MultiLine = false;
};
TItemNameText TaxBillItemName(const QString& stored);

// A stored quantity or unit price as its cell shows it: "" for an empty cell, else the number
// (separators removed, text that is no number as 0) in the amount display format and a blank.
QString TaxBillQuantityCell(const QString& stored);
// A stored line supply price or tax: "" for an empty cell, else ",0." and a blank.
QString TaxBillPriceCell(const QString& stored);

// The form background of the tax bill (captions, ruled lines, shaded areas) of one form.
const TFormBackground& TaxBillBackground(TaxBillForm form);

// The supplier block: the business place itself (LoadOwnBusiness), read at each drawing.
using TTaxBillSupplier = TFormParty;

// Where a data text is drawn (0.1 mm): 1 mm inside its place on the left and right and 1 mm
// higher. The painter keeps every text inside it (shrunk, then cut).
inline QRect TaxBillTextPlace(const QRect& place)
{
    return QRect(place.left() + 10, place.top() - 10, place.width() - 20, place.height());
}

// Every data text of the bill on one copy of the form. The serial only when `printNumber`;
// the tax boxes and tax cells only on the VAT form for a bill that is not tax-exempt; the blank
// count follows the supply boxes. Raises AppError when the amounts do not fit the boxes.
std::vector<TFormDataText> TaxBillDataTexts(const TTaxBill& bill, const TTaxBillSupplier& supplier, TaxBillForm form,
                                            bool printNumber);
// The discs that blank out the first two characters of the VAT form's title for a tax-exempt
// bill, on each copy (0.1 mm; the second pair is absolute, 148.0 mm lower).
std::vector<QRect> TaxBillExemptMarks();
// The seal's place on a copy (0.1 mm).
inline QRect TaxBillSealRect() { return FormRect(888, 311, 1048, 471); }
