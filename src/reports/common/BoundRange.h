#pragma once

#include "data/BLL.h"

#include <QDate>
#include <QString>

// The value of a From and a To bound over one kind of master row, without any widget: a bound
// with PKId 0 is open. Rule files and condition values hold this; the condition dialogs edit it
// through TBoundPair.
template <class Record>
struct TBoundRange
{
    Record From;
    Record To;

    bool Open() const { return From.PKId <= 0 && To.PKId <= 0; }
    // One row bounds both ends.
    void SetBoth(const Record& row)
    {
        From = row;
        To = row;
    }
};

// A bound that is no master row of its own: an account group, or a related item of the money
// journal (type, id, code, name). PKId above 0 marks it set.
struct TTaggedBound
{
    int64_t PKId = 0;
    int Type = 0;
    QString Alias;
    QString Name;
};

// The text a condition shows for a bound master row.
QString BoundText(const TBusiPartRecord& partner);      // short name
QString BoundText(const TItemRecord& item);             // "item, specification, detail"
QString BoundText(const TEmployee& employee);           // full name
QString BoundText(const TBankbookRecord& account);      // "bank, account number"
QString BoundText(const TInOutAccount& account);        // name
QString BoundText(const TCreditCardRecord& card);       // name
QString BoundText(const TTaggedBound& bound);           // name

// Reads a master row by its PKId; false when there is none.
bool ReadBoundRow(TBusiPartRecord& row);
bool ReadBoundRow(TItemRecord& row);
bool ReadBoundRow(TEmployee& row);
bool ReadBoundRow(TBankbookRecord& row);
bool ReadBoundRow(TInOutAccount& row);
bool ReadBoundRow(TCreditCardRecord& row);

// The row a bound's typed text names: one whose code is the text, or whose name is (the text its
// bound shows, or an item's own name), case ignored as the codes are compared, blanks around the
// text dropped. Returns how many rows have it, 2 standing for two or more; where one does, `row` is
// that row as read by its PKId.
int MatchBoundRow(const QString& text, TBusiPartRecord& row);
int MatchBoundRow(const QString& text, TItemRecord& row);
int MatchBoundRow(const QString& text, TEmployee& row);
int MatchBoundRow(const QString& text, TBankbookRecord& row);
int MatchBoundRow(const QString& text, TInOutAccount& row);
int MatchBoundRow(const QString& text, TCreditCardRecord& row);
// An income or expense account among those of its kind, and of the group where one is named.
int MatchBoundRow(const QString& text, TInOutAccount& row, int kind, const QString& group);

// "%s  부터  %s  까지".
QString PeriodText(const QString& from, const QString& to);
QString PeriodText(const QDate& from, const QDate& to);

// A condition label of a range: `allText` when both bounds are open, otherwise
// "from  부터  to  까지" with an open bound shown as `openText`.
template <class Record>
QString RangeText(const Record& from, const Record& to, const QString& allText, const QString& openText = QString())
{
    if (from.PKId <= 0 && to.PKId <= 0)
        return allText;
    return PeriodText(from.PKId > 0 ? BoundText(from) : openText, to.PKId > 0 ? BoundText(to) : openText);
}

template <class Record>
QString RangeText(const TBoundRange<Record>& range, const QString& allText, const QString& openText = QString())
{
    return RangeText(range.From, range.To, allText, openText);
}
