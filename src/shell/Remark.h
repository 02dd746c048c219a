#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The voucher memo dialog.
class TfrmRemark : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRemark(QWidget* parent = nullptr);

    QPlainTextEdit* eRemark;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    static constexpr int kMaxLength = 200;

private:
    void limitLength();
};

// Edits the remark; it changes only when the user confirms. True on OK.
bool EditRemark(QString& text, QWidget* parent = nullptr);
