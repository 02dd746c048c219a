#pragma once

#include "data/BLL.h"

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QToolButton>

#include <functional>

// The text a condition shows for a bound master row.
QString BoundText(const TBusiPartRecord& partner);      // short name
QString BoundText(const TItemRecord& item);             // "item, specification, detail"
QString BoundText(const TEmployee& employee);           // full name
QString BoundText(const TBankbookRecord& account);      // "bank, account number"
QString BoundText(const TInOutAccount& account);        // name

// A condition label of a range: "(전체...)" when both bounds are open, otherwise
// "from  부터  to  까지" with an open bound as empty text.
template <class Record>
QString RangeText(const Record& from, const Record& to, const QString& allText);

// A From and a To bound of one kind of master row in a condition dialog: two edits with their
// find buttons. Choosing the From row also sets To to it; choosing To sets To alone. In a pair
// that watches typing, any text other than the bound's own text opens the bound.
template <class Record>
class TBoundPair
{
public:
    Record From;
    Record To;
    QLineEdit* eFrom = nullptr;
    QLineEdit* eTo = nullptr;
    QToolButton* btnFrom = nullptr;
    QToolButton* btnTo = nullptr;
    // Runs the picker with the edit's text; true when a row was chosen into the record.
    std::function<bool(const QString& findText, Record& chosen)> Pick;
    bool WatchTyping = false;

    // Connects the edits and buttons (made by the dialog).
    void Attach(QObject* owner);
    // Shows the bounds in force in their edits.
    void Show();
    void PickFrom();
    void PickTo();

private:
    void showText(QLineEdit* edit, const Record& r);
    bool m_showing = false;
};

QString PeriodText(const QString& from, const QString& to);

template <class Record>
QString RangeText(const Record& from, const Record& to, const QString& allText)
{
    if (from.PKId <= 0 && to.PKId <= 0)
        return allText;
    return PeriodText(from.PKId > 0 ? BoundText(from) : QString(), to.PKId > 0 ? BoundText(to) : QString());
}

template <class Record>
void TBoundPair<Record>::showText(QLineEdit* edit, const Record& r)
{
    m_showing = true;
    edit->setText(r.PKId > 0 ? BoundText(r) : QString());
    m_showing = false;
}

template <class Record>
void TBoundPair<Record>::Attach(QObject* owner)
{
    QObject::connect(btnFrom, &QToolButton::clicked, owner, [this] { PickFrom(); });
    QObject::connect(btnTo, &QToolButton::clicked, owner, [this] { PickTo(); });
    QObject::connect(eFrom, &QLineEdit::textEdited, owner, [this](const QString& text) {
        if (WatchTyping && !m_showing && text != BoundText(From))
            From.PKId = 0;
    });
    QObject::connect(eTo, &QLineEdit::textEdited, owner, [this](const QString& text) {
        if (WatchTyping && !m_showing && text != BoundText(To))
            To.PKId = 0;
    });
}

template <class Record>
void TBoundPair<Record>::Show()
{
    if (From.PKId > 0)
        showText(eFrom, From);
    if (To.PKId > 0)
        showText(eTo, To);
}

template <class Record>
void TBoundPair<Record>::PickFrom()
{
    eFrom->setFocus();
    Record chosen = From;
    if (!Pick || !Pick(eFrom->text(), chosen))
        return;
    From = chosen;
    To = chosen;
    showText(eFrom, From);
    showText(eTo, To);
}

template <class Record>
void TBoundPair<Record>::PickTo()
{
    eTo->setFocus();
    Record chosen = To;
    if (!Pick || !Pick(eTo->text(), chosen))
        return;
    To = chosen;
    showText(eTo, To);
}
