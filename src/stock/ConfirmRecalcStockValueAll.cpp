/*
 * Asks for confirmation and then recalculates the stock values with a wait cursor and a progress
 * display. The dialog only collects two options. ShowRecalcAllStockValues wraps it in a callback,
 * and RecalcAllStockValues gets that callback together with a progress sink. The sink passes each
 * call on to the real one and switches the cursor along the way, while a guard object takes the
 * cursor off if the run ends by an exception.
 */
#include "stock/ConfirmRecalcStockValueAll.h"

#include "data/Pieces.h"
#include "stock/StockPicture.h"
#include "stock/StockProgressWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmConfirmRecalcStockValueAll::TfrmConfirmRecalcStockValueAll(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfirmRecalcStockValueAll"));
    setWindowTitle(kRecalcAllCaption);
    auto* picture = new QLabel(this);
    picture->setPixmap(StockWizardPicture()
                           .scaledToHeight(120, Qt::SmoothTransformation));
    auto* text = new QLabel(kRecalcAllText, this);
    text->setWordWrap(true);
    auto* btnOK = new QPushButton(QStringLiteral("확인"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter confirms. Both boxes start unticked, so a plain Enter runs without either option.
    btnOK->setDefault(true);
    auto* btnCancel = new QPushButton(QStringLiteral("취소"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    chkRecalcAll = new QCheckBox(kRecalcAllCheckText, this);
    chkRecalcAll->setObjectName(QStringLiteral("chkRecalcAll"));
    chkFixSalePurchasePrice = new QCheckBox(kFixSalePurchasePriceText, this);
    chkFixSalePurchasePrice->setObjectName(QStringLiteral("chkFixSalePurchasePrice"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout();
    top->addWidget(picture);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(chkRecalcAll);
    layout->addWidget(chkFixSalePurchasePrice);
}

void ShowRecalcAllStockValues(QWidget* parent, ProgressSink* progress)
{
    // Cancel gives an empty optional, which is distinct from a confirmation with both boxes
    // unticked. The two values are positional: recalculate all first, fix prices second.
    const auto confirm = [parent]() -> std::optional<RecalcAllChoice> {
        TfrmConfirmRecalcStockValueAll dialog(parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return RecalcAllChoice{dialog.chkRecalcAll->isChecked(), dialog.chkFixSalePurchasePrice->isChecked()};
    };
    // Declared before the sinks, so it is destroyed after them. Qt stacks override cursors, and
    // the flag makes sure that one set is matched by exactly one restore.
    struct Hourglass
    {
        bool on = false;
        ~Hourglass()
        {
            if (on)
                QApplication::restoreOverrideCursor();
        }
    } hourglass;
    // Built in either case, but used only when the caller passed no sink.
    StockProgressWindow own;
    ProgressSink& sink = progress ? *progress : static_cast<ProgressSink&>(own);
    // The hourglass goes on once the user has confirmed, when the progress window opens.
    struct CursorOnBegin final : ProgressSink
    {
        ProgressSink& inner;
        Hourglass& glass;
        CursorOnBegin(ProgressSink& i, Hourglass& g) : inner(i), glass(g) {}
        void Begin(const QString& c, const QString& m, int max) override
        {
            // A second Begin without an End in between must not push another cursor, since End
            // takes off just one.
            if (!glass.on) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                glass.on = true;
            }
            inner.Begin(c, m, max);
        }
        void SetMessage(const QString& m) override { inner.SetMessage(m); }
        void SetPosition(int p) override { inner.SetPosition(p); }
        void End() override
        {
            // The inner sink ends first. If it throws, the flag is still set and the guard
            // restores the cursor.
            inner.End();
            if (glass.on) {
                QApplication::restoreOverrideCursor();
                glass.on = false;
            }
        }
    } withCursor(sink, hourglass);
    RecalcAllStockValues(confirm, withCursor);
    // A run over every item read their lines ahead, far more than the heap keeps for lists.
    Pieces::GiveBackFreedMemory();
}
