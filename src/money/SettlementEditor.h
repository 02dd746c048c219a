#pragma once

#include "data/Money.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class TKeyTable;

// What the four settlement-line dialogs share: the header band, the kind box with its drop-down
// list (a kind may also be typed), the amount box, the related menu under "관련항목 >>", OK and
// Cancel, and the keys (Enter or Down to the next box, Up to the previous one, Esc cancels).
// A family adds its boxes between the kind and the amount and writes its line on OK.
class TfrmSettlementEditor : public QDialog
{
    Q_OBJECT
public:
    QLabel* lblTitle;
    QLineEdit* eTransactType;
    QToolButton* btnFindTransactType;
    QListWidget* eTransactTypeList;
    QLabel* lblAmount;
    QLineEdit* eAmount;
    QLabel* lblRelated;
    QMenu* mnuRelated;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The kind of the kind box's text; 0 when it is no kind.
    int Kind() const;
    // Writes the line; a refused entry (an account or card typed and never chosen among them) is
    // shown and the dialog stays open.
    void btnOKClick();

protected:
    TfrmSettlementEditor(QWidget* parent, const QString& title, std::vector<int> kinds);

    // A question label and its field (with an optional button) in the next row of the body.
    QLabel* addRow(const QString& question, QWidget* field, QWidget* button = nullptr);
    // The amount row. numericKeys: the box takes only the keys of a number; imeOff: no Korean
    // input in it.
    void addAmountRow(bool numericKeys, bool imeOff);
    // The related link and the buttons; called once the family's rows are in.
    void finishLayout();
    // An entry of the related menu; run is guarded so a failure is shown.
    QAction* addRelated(const QString& caption, std::function<void()> run);
    // Enter, Down, Up and Esc as in every box of the dialogs.
    void watch(QWidget* field);
    void setKind(int kind);
    // Shows the refusal under the dialog's caption; false.
    bool refuse(const QString& message);
    // The amount box in whole units; refused (with the focus on the box) when it is no number.
    bool readAmount(Money& amount);

    // Writes the line; false keeps the dialog open.
    virtual bool saveLine() = 0;
    virtual void kindChanged(int /*kind*/) {}
    // Enter in a watched box; true when handled (the box's own meaning of Enter).
    virtual bool enterIn(QWidget* /*field*/) { return false; }
    // F12 in a watched box.
    virtual void f12In(QWidget* /*field*/) {}
    // The list keeps the focus after Enter (the card dialog).
    bool m_listKeepsFocus = false;

    void paintEvent(QPaintEvent* event) override;

private:
    void showKindList(bool shown);
    void takeListRow();

    QGridLayout* m_body;
    std::vector<int> m_kinds;
    TKeyTable* m_keys;
    bool m_numericAmount = false;
};

inline const QString kSettlementCaption = QStringLiteral("입출금전표");
