#pragma once

#include "data/BLL.h"

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class StockRecalcEngine;

// The cost recalculation wizard "원가 재계산": an item range, a start page, the run with its
// log and progress, and a last page. Each item is recalculated all or nothing; "중지" takes
// effect between issue rows and leaves the item in work untouched.
class TfrmStockValueCalcWizard : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmStockValueCalcWizard(QWidget* parent = nullptr);
    ~TfrmStockValueCalcWizard() override;

    TItemRecord ItemFrom;
    TItemRecord ItemTo;
    bool Stopped = false;
    // How long finished items may wait to be written (see StockRecalcEngine).
    int CommitIntervalMs = 3000;

    // Recalculates the chosen range (the third page runs it).
    void RunRecalc();
    int PageIndex() const;

    // The text an item box shows for a record.
    static QString ItemText(const TItemRecord& record);
    // The list line: the item text padded to 50 and the status to 26 positions, a Korean
    // character taking two.
    static QString ListLine(const QString& item, const QString& status);
    // The item label's text cut with "..." to the width in the font.
    static QString FitText(const QString& text, const QFont& font, int width);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WizardObserver;
    void buildPages();
    void setPage(int index);
    void btnPrevClick();
    void btnNextClick();
    void btnCancelClick();
    void pickItem(bool lower);
    void itemTextEdited(bool lower, const QString& text);
    void setStatus(const QString& status, bool newLine);
    void appendLine(const QString& line);
    void RecalcItemStockValue(StockRecalcEngine& engine, int64_t itemId, bool& stopped);

    QStackedWidget* PageControl = nullptr;
    QLineEdit* eItemFrom = nullptr;
    QLineEdit* eItemTo = nullptr;
    QLabel* lblItem = nullptr;
    QLabel* lblCount = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_running = false;
    QString m_itemText; // the item part of the list lines
    int64_t m_currentItem = 0;
    struct ItemRow
    {
        int64_t item;
        int row;
        QString text;
    };
    std::vector<ItemRow> m_itemRows; // where each item's line is in the list
};

// The menu entry: tests right 980101, then shows the wizard modally.
void ShowStockValueCalcWizard(QWidget* parent = nullptr);

inline const QString kStockValueCalcWizardCaption = QStringLiteral("원가 재계산");
