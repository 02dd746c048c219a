#pragma once

#include "reports/common/BoundRange.h"

#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QToolButton>

#include <functional>

// A From and a To bound of one kind of master row in a condition dialog: two edits with their
// find buttons over a bound range. Choosing the From row also sets To to it; choosing To sets
// To alone. In a pair that watches typing, any text other than the bound's own text opens the
// bound.
template <class Record>
class TBoundPair : public TBoundRange<Record>
{
public:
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
    // The bound the edit's typed text names (MatchBoundRow), chosen and shown where one row has
    // it; a lower bound fills an empty upper edit too. How many rows have it (2: two or more).
    int ChooseTyped(const QString& text, bool to);
    // Opens the bound (its edit emptied).
    void Open(bool to);

private:
    void showText(QLineEdit* edit, const Record& r);
    bool m_showing = false;
};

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
        if (WatchTyping && !m_showing && text != BoundText(this->From))
            this->From.PKId = 0;
    });
    QObject::connect(eTo, &QLineEdit::textEdited, owner, [this](const QString& text) {
        if (WatchTyping && !m_showing && text != BoundText(this->To))
            this->To.PKId = 0;
    });
}

template <class Record>
void TBoundPair<Record>::Show()
{
    if (this->From.PKId > 0)
        showText(eFrom, this->From);
    if (this->To.PKId > 0)
        showText(eTo, this->To);
}

template <class Record>
void TBoundPair<Record>::PickFrom()
{
    eFrom->setFocus();
    Record chosen = this->From;
    if (!Pick || !Pick(eFrom->text(), chosen))
        return;
    this->SetBoth(chosen);
    showText(eFrom, this->From);
    showText(eTo, this->To);
}

template <class Record>
void TBoundPair<Record>::PickTo()
{
    eTo->setFocus();
    Record chosen = this->To;
    if (!Pick || !Pick(eTo->text(), chosen))
        return;
    this->To = chosen;
    showText(eTo, this->To);
}

template <class Record>
int TBoundPair<Record>::ChooseTyped(const QString& text, bool to)
{
    Record chosen;
    const int found = MatchBoundRow(text, chosen);
    if (found != 1)
        return found;
    (to ? this->To : this->From) = chosen;
    showText(to ? eTo : eFrom, chosen);
    if (!to && eTo->text().trimmed().isEmpty()) {
        this->To = chosen;
        showText(eTo, chosen);
    }
    return 1;
}

template <class Record>
void TBoundPair<Record>::Open(bool to)
{
    (to ? this->To : this->From) = Record();
}
