/*
 * Lets the user edit a short memo in a modal dialog. EditRemark fills the text box, runs the
 * dialog and writes the caller's string last, while limitLength runs at each text change to hold
 * the length limit.
 */
#include "shell/Remark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfrmRemark::TfrmRemark(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRemark"));
    setWindowTitle(QStringLiteral("메모사항"));
    auto* label = new QLabel(QStringLiteral("거래에 대해 메모할 사항을 입력하세요."), this);
    label->setObjectName(QStringLiteral("Label1"));
    eRemark = new QPlainTextEdit(this);
    eRemark->setObjectName(QStringLiteral("eRemark"));
    eRemark->setTabChangesFocus(true);
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // With default and auto-default off on both buttons, the dialog has no default button for
    // Enter to press.
    btnOk->setDefault(false);
    btnOk->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(eRemark, 1);
    layout->addLayout(buttons);
    resize(380, 220);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(eRemark, &QPlainTextEdit::textChanged, this, &TfrmRemark::limitLength);
}

void TfrmRemark::limitLength()
{
    // Lengths count UTF-16 units, line breaks included: 200 passes, 205 is cut to the first 200.
    const QString text = eRemark->toPlainText();
    if (text.size() <= kMaxLength)
        return;
    // Whatever is typed or pasted beyond the limit is dropped.
    const QSignalBlocker block(eRemark);
    // Without the blocker this call would emit textChanged and enter the slot again. It also puts
    // the cursor at the start, hence the move to the end.
    eRemark->setPlainText(text.left(kMaxLength));
    QTextCursor cursor = eRemark->textCursor();
    cursor.movePosition(QTextCursor::End);
    eRemark->setTextCursor(cursor);
}

bool EditRemark(QString& text, QWidget* parent)
{
    TfrmRemark dialog(parent);
    // A longer text is cut before it is shown, so OK hands back the cut text.
    dialog.eRemark->setPlainText(text.left(TfrmRemark::kMaxLength));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    text = dialog.eRemark->toPlainText();
    return true;
}
