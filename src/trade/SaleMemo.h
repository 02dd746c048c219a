#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "메모사항": the voucher memo and the one-line memo of the delivery statement. Both edits are
// limited in bytes of the Korean ANSI code page (a Hangul syllable takes two), as the printed
// forms count them.
class TfrmRemarkSale : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRemarkSale(QWidget* parent = nullptr);

    QLabel* lblPrompt;
    QTabWidget* PageControl1;
    QPlainTextEdit* eRemark;
    QLineEdit* eRemarkSale;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Shows both memos; on OK both take the edited texts and the result is true, on Cancel both
// stay as they were.
bool EditSaleRemarks(QWidget* parent, QString& slipRemark, QString& saleRemark);

inline constexpr int kSlipRemarkBytes = 100;
inline constexpr int kSaleRemarkBytes = 200;
inline const QString kRemarkSaleCaption = QStringLiteral("메모사항");
