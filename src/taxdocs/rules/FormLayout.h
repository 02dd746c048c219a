#pragma once

#include <QLine>
#include <QRect>
#include <QString>

#include <vector>

class DataSet;
class Database;
class IniFile;

// What the printed forms are made of, in tenths of a millimetre from the top-left corner of the
// form, y downward. Drawing them is the page layer's business; the positions live here so they
// are checked without a window.

// How a text sits in its rectangle: C1 one line centred; L1 / R1 one line left / right,
// vertically centred; L1N as L1 without clipping; W wrapped at blanks from the top-left,
// clipped; WN as W without clipping; MN the text's own line breaks from the top-left, no
// wrapping, no clipping. C1N and R1N are C1 and R1 without clipping.
enum class FormAlign { C1, L1, R1, L1N, W, WN, MN, C1N, R1N };

// Which copy a caption or line is drawn on. A two-copy form draws `Both` items a second time
// one copy lower; `First` and `Second` items are drawn once, on that copy, in its colour.
enum class FormCopy { Both, First, Second };

// The caption fonts of the forms.
enum class CaptionFont {
    Normal,     // the form's caption height
    Title,      // bold title
    TitleParen, // regular, title height
    Narrow,     // an explicit height and average width
    Code,       // the small form code
};

struct TFormCaption
{
    QRect Rect; // left, top, right, bottom as a rectangle (right and bottom exclusive)
    QString Text;
    FormAlign Align = FormAlign::C1;
    CaptionFont Font = CaptionFont::Normal;
    FormCopy Copy = FormCopy::Both;
};

// A ruled line of a form; Width in 0.01 mm. Shade fills Rect instead of drawing a line.
struct TFormRule
{
    QLine Line;
    int Width = 15;
    FormCopy Copy = FormCopy::Both;
};

struct TFormShade
{
    QRect Rect;
    FormCopy Copy = FormCopy::Both;
};

// A form background: its captions, ruled lines and shaded areas.
struct TFormBackground
{
    std::vector<TFormCaption> Captions;
    std::vector<TFormRule> Rules;
    std::vector<TFormShade> Shades;
};

// A data text of a form: its place (0.1 mm), alignment and character height (0.01 mm). When a
// width limit is given (0.01 mm) and the text is wider in the data font, it is drawn in the
// wide place instead.
struct TFormDataText
{
    QRect Rect;
    QString Text;
    FormAlign Align = FormAlign::L1;
    int Height = 350;
    int WideLimit = 0;
    QRect WideRect;
    FormAlign WideAlign = FormAlign::W;
};

// Makes a rectangle from the four edges the layouts are written in.
inline QRect FormRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Rounds to the nearest integer, halves to even.
int RoundHalfEven(double value);

// A centimetre value of custom.ini: the default when missing, 0 when it is no number.
double ReadIniCentimetres(const IniFile& ini, const QString& section, const QString& key, double defaultValue);
// The text a centimetre value is stored as ("." as the point).
QString CentimetreText(double value);
// Centimetres as page units (0.01 mm), rounded.
int CentimetresToPageUnits(double cm);

// A business as the forms print it: the supplier (the business place's own userinfo row) or the
// buyer (its partner row).
struct TFormParty
{
    QString ORN, PhoneNumber, LegalName, OwnerName, Address1, Address2, BusinessType, BusinessItem;
};
// The party of the current row, from the columns the row has.
TFormParty ReadFormParty(const DataSet& row);
// The business place itself: the first row of userinfo, read afresh; empty without one.
TFormParty LoadOwnBusiness(Database& db);
