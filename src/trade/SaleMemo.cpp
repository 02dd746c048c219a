/*
 * Runs a modal dialog for two memos on two tab pages and hands them back once it is accepted.
 * EditSaleRemarks cuts the incoming texts to their limits, fills the edits, waits for the dialog
 * and then reads both edits. The limits also hold during typing, in two ways: the one-line edit
 * has a validator that refuses a change, the multi-line edit a handler that cuts the text after
 * it.
 */
#include "trade/SaleMemo.h"

#include "trade/rules/SaleLines.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Refuses an edit that would make the text longer than its byte limit.
class AnsiBytesValidator : public QValidator
{
public:
    AnsiBytesValidator(int maxBytes, QObject* parent) : QValidator(parent), m_max(maxBytes) {}
    State validate(QString& input, int&) const override
    {
        // Invalid, unlike Intermediate, makes the line edit drop the whole change, so a paste that
        // is too long leaves the earlier text as it was.
        return AnsiByteLength(input) <= m_max ? Acceptable : Invalid;
    }
    // Gives a text that is already over the limit a form that validate accepts.
    void fixup(QString& input) const override { input = CutToAnsiBytes(input, m_max); }

private:
    int m_max;
};

// A multi-line edit has no validator: a change past the limit is cut back at once.
void limitBytes(QPlainTextEdit* edit, int maxBytes)
{
    // The edit is also the context object, so the connection ends with it and the captured pointer
    // cannot outlive it.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, maxBytes] {
        const QString text = edit->toPlainText();
        if (AnsiByteLength(text) <= maxBytes)
            return;
        // The position is read first, because setPlainText replaces the document and puts the
        // cursor back at the start.
        QTextCursor cursor = edit->textCursor();
        const int position = cursor.position();
        // This emits textChanged again and runs the handler a second time inside the call. The cut
        // text is within the limit, so that inner run returns at the length test.
        edit->setPlainText(CutToAnsiBytes(text, maxBytes));
        cursor = edit->textCursor();
        // The old position may lie behind the new end: with 100 characters kept and the cursor at
        // 101, it goes to 100.
        cursor.setPosition(std::min(position, int(edit->toPlainText().size())));
        edit->setTextCursor(cursor);
    });
}

} // namespace

TfrmRemarkSale::TfrmRemarkSale(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRemarkSale"));
    setWindowTitle(kRemarkSaleCaption);
    auto* layout = new QVBoxLayout(this);
    lblPrompt = new QLabel(QStringLiteral("거래에 대해 메모할 사항을 입력하세요."), this);
    layout->addWidget(lblPrompt);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    eRemark = new QPlainTextEdit(PageControl1);
    eRemark->setObjectName(QStringLiteral("eRemark"));
    eRemark->setTabChangesFocus(true);
    limitBytes(eRemark, kSlipRemarkBytes);
    PageControl1->addTab(eRemark, QStringLiteral("메모사항"));
    auto* salePage = new QWidget(PageControl1);
    auto* saleLayout = new QVBoxLayout(salePage);
    eRemarkSale = new QLineEdit(salePage);
    eRemarkSale->setObjectName(QStringLiteral("eRemarkSale"));
    // setValidator does not take ownership; the edit as parent deletes the validator.
    eRemarkSale->setValidator(new AnsiBytesValidator(kSaleRemarkBytes, eRemarkSale));
    saleLayout->addWidget(eRemarkSale);
    saleLayout->addStretch();
    PageControl1->addTab(salePage, QStringLiteral("거래명세서 한줄메모"));
    layout->addWidget(PageControl1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOk, btnCancel}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The one-line memo takes no line break: Enter there does nothing.
    eRemarkSale->installEventFilter(this);
    resize(420, 220);
}

bool TfrmRemarkSale::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == eRemarkSale && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool EditSaleRemarks(QWidget* parent, QString& slipRemark, QString& saleRemark)
{
    TfrmRemarkSale d(parent);
    // A memo stored longer than the edit allows (written elsewhere) is shown cut.
    d.eRemark->setPlainText(CutToAnsiBytes(slipRemark, kSlipRemarkBytes));
    d.eRemarkSale->setText(CutToAnsiBytes(saleRemark, kSaleRemarkBytes));
    if (d.exec() != QDialog::Accepted)
        return false;
    // A memo cut on entry comes back cut even if the user typed nothing: 120 bytes stored become
    // at most 100 after OK.
    slipRemark = d.eRemark->toPlainText();
    saleRemark = d.eRemarkSale->text();
    return true;
}
