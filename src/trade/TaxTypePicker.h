#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// The small list from which the trade editors choose how VAT is handled on a voucher.
class TfrmSelectTaxType : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectTaxType(QWidget* parent = nullptr);

    // Moves to the next (previous) row holding eFind's text; without one the row stays and the
    // user is told. True when a row matched.
    bool Search(bool forward);
    int CurrentCode() const;
    void SetCurrentCode(int code);

    QLabel* lblTitle;
    QTableWidget* DataView;
    QLabel* lblFind;
    QLineEdit* eFind;
    QToolButton* btnFindPrior;
    QToolButton* btnFindNext;
    QPushButton* btnSelect;
    QPushButton* btnCancel;
    QAction* actFindNext;
    QAction* actFindPrior;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// True and the chosen type (1..5) in code on OK; false leaves code. An empty prompt keeps the
// dialog's own; a search text runs one forward search from the preselected row.
bool ChooseTaxType(const QString& prompt, const QString& searchText, int& code, QWidget* parent = nullptr);

inline const QString kNoMatchMessage = QStringLiteral("일치하는 자료를 찾을 수 없습니다.");
