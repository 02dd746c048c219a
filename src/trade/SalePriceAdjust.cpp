/*
 * Asks for a discount percentage and applies it to chosen lines of a voucher. AdjustSalePrices
 * asks through AskPriceDiscountRate, merges the current line with the selected ones and passes
 * each usable line to AdjustLinePrice. In the dialog both the OK button and Enter lead to Confirm,
 * so a rate read after acceptance is one that could be parsed.
 */
#include "trade/SalePriceAdjust.h"

#include "trade/rules/SaleLines.h"

#include "data/Common.h"
#include "data/Notifier.h"
#include "shell/common/Widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TfrmAdjustSalePrice::TfrmAdjustSalePrice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdjustSalePrice"));
    setWindowTitle(kAdjustSalePriceCaption);
    auto* layout = new QVBoxLayout(this);
    lblPrompt = new QLabel(QStringLiteral("선택된 매출품목의 단가를 할인조정합니다. 할인율을 입력하세요."), this);
    lblPrompt->setWordWrap(true);
    layout->addWidget(lblPrompt);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("할인율:"), this));
    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->installEventFilter(this);
    KeepImeOff(Edit1);
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("% 할인"), this));
    row->addStretch();
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("확인"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {btnOk, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Connected to Confirm and not to accept, so that the text is parsed before the dialog can
    // close.
    connect(btnOk, &QPushButton::clicked, this, &TfrmAdjustSalePrice::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAdjustSalePrice::Confirm()
{
    const auto rate = Money::parse(Edit1->text().trimmed());
    if (!rate) {
        AppNotifier().Show(kAdjustSalePriceCaption, kBadDiscountRate, Notifier::Icon::Warning);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // The rate is stored before accept, because the caller reads it through Rate() as soon as exec
    // returns.
    m_rate = *rate;
    accept();
}

bool TfrmAdjustSalePrice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Confirm();
            return true;
        }
        // Only the keys of a number reach the rate; editing keys carry no text.
        const QString text = key->text();
        // Ctrl+V carries a control character, which is not printable, so a paste gets through here
        // and Confirm still has to parse the result.
        if (!text.isEmpty() && text[0].isPrint() && !IsNumericKey(text[0]))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool AskPriceDiscountRate(QWidget* parent, Money& rate)
{
    TfrmAdjustSalePrice d(parent);
    if (d.exec() != QDialog::Accepted)
        return false;
    // A rate of 0 is written to the caller's variable too, but the false result makes it count as
    // no adjustment.
    rate = d.Rate();
    return !rate.isZero();
}

bool AdjustSalePrices(QWidget* parent, TVoucherDocument& doc, int current, const std::vector<int>& selected)
{
    // Tested before the dialog, so the user is not asked for a rate that no line could take.
    if (doc.LiveLineCount() == 0)
        return false;
    Money rate;
    if (!AskPriceDiscountRate(parent, rate))
        return false;
    std::vector<int> lines = selected;
    if (current >= 0 && std::find(lines.begin(), lines.end(), current) == lines.end())
        lines.insert(lines.begin(), current);
    // Each line may be adjusted once, or the rate would be applied on top of itself. The sort is
    // needed because unique drops equal neighbours alone: current 2 with selected 4, 2, 4 becomes
    // 2, 4, 4 and then 2, 4.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    bool changed = false;
    for (int index : lines) {
        // Deleted lines keep their place in Lines(), so an index can be in range and still point
        // at one.
        if (index < 0 || index >= int(doc.Lines().size()) || doc.Lines()[size_t(index)].State == TVoucherLine::Deleted)
            continue;
        AdjustLinePrice(doc, index, rate);
        changed = true;
    }
    return changed;
}
