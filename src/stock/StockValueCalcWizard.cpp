/*
 * Recalculates item costs from a four-page dialog: choose a range, read the notes, run, finish.
 * Entering the run page starts the work on the same thread, inside setPage, so the window stays
 * responsive only because events are pumped between items and from the engine's observer
 * callbacks. Those pumped events can set Stopped, which the loop and the observer poll; m_running
 * makes closing the window a stop request meanwhile. The stock value queue is drained and held for
 * the length of the run.
 */
#include "stock/StockValueCalcWizard.h"

#include "data/Errors.h"
#include "data/Notifier.h"
#include "data/Pieces.h"
#include "data/Rights.h"
#include "data/Services.h"
#include "data/StockRecalc.h"
#include "masters/Pickers.h"
#include "shell/common/Looks.h"
#include "shell/common/MessageNotifier.h"
#include "shell/common/Widgets.h"
#include "stock/StockPicture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString kPrev = QStringLiteral("< 뒤로(&B)");
const QString kNext = QStringLiteral("다음(&N) >");
const QString kFinish = QStringLiteral("마침 >");
const QString kClose = QStringLiteral("닫기");
const QString kStop = QStringLiteral("중지");
const QString kWorkingItem = QStringLiteral("현재 원가 재계산 중인 상품");
const QString kDone = QStringLiteral("작업을 완료하였습니다.");
const QString kStoppedLine = QStringLiteral("작업을 중단하였습니다.");
const QString kFailedLine = QStringLiteral("작업 중 오류가 발생하였습니다.");
const QString kNotWritten = QStringLiteral("저장 실패");
const int kRunPage = 2;
const int kLastPage = 3;
const int kItemLabelWidth = 260;

// Counts the columns a character takes in the fixed-width list: 2 for the Hangul, CJK and
// fullwidth ranges, otherwise 1. A character outside the basic plane arrives as two surrogates of
// 1 each, so it also counts 2.
int charWidth(QChar c)
{
    const ushort u = c.unicode();
    const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                      (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                      (u >= 0xFFE0 && u <= 0xFFE6);
    return wide ? 2 : 1;
}

// Pads by display columns, not by character count, or Korean text would push the next column to
// the right. Text already at or over the width comes back uncut.
QString padDisplay(const QString& text, int width)
{
    int used = 0;
    for (QChar c : text)
        used += charWidth(c);
    return used >= width ? text : text + QString(width - used, u' ');
}

QLabel* textLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Shows one item's steps in the list box and lets the window breathe between issue rows.
class WizardObserver : public StockRecalcObserver
{
public:
    // The timer starts here, and a new observer is made for each item, so the first pump inside an
    // item comes at least 25 ms after it began.
    explicit WizardObserver(TfrmStockValueCalcWizard* wizard) : m_wizard(wizard) { m_sinceEvents.start(); }

    void Status(const QString& status) override
    {
        // Only the first status of an item opens a new list row; later ones overwrite that row.
        m_wizard->setStatus(status, m_first);
        m_first = false;
    }
    void IssueProgress(int position, int count) override
    {
        // The bar's range is 0 to 100, so the position is scaled: 2 of 3 gives 66.67, rounded to
        // 67. A count of zero shows 0 instead of dividing by it.
        m_wizard->ProgressBar1->setValue(count > 0 ? qRound(position * 100.0 / count) : 0);
    }
    bool StopRequested() override
    {
        // Events are let through a few dozen times a second: often enough for "중지" and the
        // repaints, rarely enough not to slow a long item down.
        if (m_sinceEvents.elapsed() >= 25) {
            // User input is let through here on purpose, unlike a repaint-only pump: the click
            // that sets Stopped is handled inside this call and returned just below.
            QCoreApplication::processEvents();
            m_sinceEvents.restart();
        }
        return m_wizard->Stopped;
    }

private:
    TfrmStockValueCalcWizard* m_wizard;
    QElapsedTimer m_sinceEvents;
    bool m_first = true;
};

TfrmStockValueCalcWizard::TfrmStockValueCalcWizard(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmStockValueCalcWizard"));
    setWindowTitle(kStockValueCalcWizardCaption);
    // The pages and buttons must exist before setPage, which uses them without a null check.
    buildPages();
    setPage(0);
    resize(640, 400);
}

TfrmStockValueCalcWizard::~TfrmStockValueCalcWizard() = default;

void TfrmStockValueCalcWizard::buildPages()
{
    PageControl = new QStackedWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    const QPixmap picture = StockWizardPicture();

    // Each call appends one page, so the order of the blocks below fixes the page indexes.
    // Inserting a page means adjusting kRunPage, kLastPage and the index tests in setPage and
    // btnNextClick.
    const auto page = [&](const QString& heading) {
        auto* w = new QWidget(PageControl);
        auto* row = new QHBoxLayout(w);
        auto* pic = new QLabel(w);
        pic->setPixmap(picture);
        pic->setAlignment(Qt::AlignTop);
        row->addWidget(pic);
        auto* body = new QVBoxLayout();
        auto* title = new QLabel(heading, w);
        QFont bold = title->font();
        bold.setBold(true);
        bold.setPointSize(bold.pointSize() + 2);
        title->setFont(bold);
        body->addWidget(title);
        body->addSpacing(8);
        row->addLayout(body, 1);
        PageControl->addWidget(w);
        return std::pair{w, body};
    };

    {
        auto [w, body] = page(QStringLiteral("원가를 재계산할 상품 선택"));
        for (const QString& line : {QStringLiteral("상품 입출고의 잦은 변경은 부정확한 원가산정의 원인이 될 수 있습니다."),
                                    QStringLiteral("원가재계산을 통해 매출이나 반품 등  입출고된 상품에 대한 정확한 원가를  다시 산출합니다."),
                                    QStringLiteral("원가를 계산할 상품을 선택하세요."),
                                    QStringLiteral("상품을 선택하지 않으면 모든 상품의 원가를 재계산합니다.")})
            body->addWidget(textLabel(line, w));
        body->addSpacing(12);
        body->addWidget(new QLabel(QStringLiteral("재계산할 상품:"), w));
        const auto itemRow = [&](QLineEdit*& edit, const QString& name, const QString& suffix, bool lower) {
            auto* line = new QHBoxLayout();
            edit = new QLineEdit(w);
            edit->setObjectName(name);
            // Lets eventFilter see F12 in the edit before the edit handles it.
            edit->installEventFilter(this);
            auto* button = new QToolButton(w);
            // Dropping the first letter turns eItemFrom into btnItemFrom.
            button->setObjectName(QStringLiteral("btn") + name.mid(1));
            button->setText(QStringLiteral("..."));
            line->addWidget(edit, 1);
            line->addWidget(button);
            line->addWidget(new QLabel(suffix, w));
            body->addLayout(line);
            connect(button, &QToolButton::clicked, this, [this, lower] { RunGuarded([&] { pickItem(lower); }); });
            // textEdited fires for the user's edits but not for setText, so the text that pickItem
            // writes does not clear the item it has just chosen.
            connect(edit, &QLineEdit::textEdited, this, [this, lower](const QString& t) { itemTextEdited(lower, t); });
        };
        itemRow(eItemFrom, QStringLiteral("eItemFrom"), QStringLiteral("부터"), true);
        itemRow(eItemTo, QStringLiteral("eItemTo"), QStringLiteral("까지"), false);
        // A typed name chooses no item: left as it is, the run would take every item.
        MarkChoiceBox(eItemFrom, QStringLiteral("재계산할 상품(부터)"));
        MarkChoiceBox(eItemTo, QStringLiteral("재계산할 상품(까지)"));
        body->addStretch(1);
    }
    {
        auto [w, body] = page(QStringLiteral("작업 시작"));
        for (const QString& line :
             {QStringLiteral("원가재계산은 실제 거래내역에는 전혀 영향을 미치지 않습니다."),
              QStringLiteral("정확한 원가 재계산을 위해, 네트워크 사용자일 경우 메인을 포함한 연결된 모든 컴퓨터의\n"
                             "입력작업을 중지하여야 합니다."),
              QStringLiteral("상품의 입출고 내역이 많을 경우, 작업을 수행하는 데 많은 시간이 소요될 수 있습니다."),
              QStringLiteral("출고되는 상품의 원가는 기본적으로 해당 상품재고의 매입시 단가를  기준으로 합니다."),
              QStringLiteral("예외적으로, 충분한 재고가 없는 상태에서 출고된 상품의 원가는 가장 최근의 매입단가,\n"
                             "이월단가, 재고조정단가 또는 상품정보의 입고가를 사용하여 재계산합니다."),
              QStringLiteral("[다음]을 클릭하면 작업을 시작합니다.")})
            body->addWidget(textLabel(line, w));
        body->addStretch(1);
    }
    {
        auto [w, body] = page(QStringLiteral("원가 재계산 작업중"));
        auto* line = new QHBoxLayout();
        lblItem = new QLabel(kWorkingItem, w);
        lblItem->setObjectName(QStringLiteral("lblItem"));
        lblCount = new QLabel(QStringLiteral("0/0"), w);
        lblCount->setObjectName(QStringLiteral("lblCount"));
        lblCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(lblItem, 1);
        line->addWidget(lblCount);
        body->addLayout(line);
        ProgressBar1 = new QProgressBar(w);
        ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
        ProgressBar1->setRange(0, 100);
        body->addWidget(ProgressBar1);
        ListBox1 = new QListWidget(w);
        ListBox1->setObjectName(QStringLiteral("ListBox1"));
        // ListLine aligns its columns with spaces, which only works in a fixed-width font.
        ListBox1->setFont(KoreanFixedFont());
        body->addWidget(ListBox1, 1);
    }
    {
        auto [w, body] = page(QStringLiteral("작업 완료"));
        body->addWidget(textLabel(QStringLiteral("원가 재계산 작업을 완료하였습니다."), w));
        body->addWidget(textLabel(QStringLiteral("새로 계산된 원가는 재고관리 또는 매출관리 등의 보고서에서 확인할 수 있습니다."), w));
        body->addStretch(1);
    }

    btnPrev = new QPushButton(kPrev, this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnNext = new QPushButton(kNext, this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setDefault(true);
    btnCancel = new QPushButton(kClose, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnPrev, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnPrevClick(); }); });
    connect(btnNext, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnNextClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    buttons->addSpacing(12);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
}

int TfrmStockValueCalcWizard::PageIndex() const
{
    return PageControl->currentIndex();
}

// Switches the page and sets the buttons for it. For the run page it also performs the whole
// recalculation before returning, so the lines after RunRecalc describe the finished state.
void TfrmStockValueCalcWizard::setPage(int index)
{
    PageControl->setCurrentIndex(index);
    btnNext->setText(index == kLastPage ? kFinish : kNext);
    btnNext->setEnabled(true);
    // The caption is more than a label: btnCancelClick compares it to decide between stopping and
    // closing.
    btnCancel->setText(index == kRunPage ? kStop : kClose);
    btnCancel->setEnabled(index != kLastPage);
    btnPrev->setEnabled(index == 1);
    if (index != kRunPage)
        return;
    btnPrev->setEnabled(false);
    btnNext->setEnabled(false);
    lblItem->setText(kWorkingItem);
    lblCount->setText(QStringLiteral("0/0"));
    ProgressBar1->setValue(0);
    ListBox1->clear();
    RunRecalc();
    btnPrev->setEnabled(true);
    // After a stop or a failure the completion page stays out of reach; going back and forward
    // again starts a new run.
    btnNext->setEnabled(!Stopped);
    btnCancel->setText(kClose);
}

void TfrmStockValueCalcWizard::btnPrevClick()
{
    if (PageIndex() > 0)
        setPage(PageIndex() - 1);
}

void TfrmStockValueCalcWizard::btnNextClick()
{
    if (PageIndex() == kLastPage) {
        accept();
        return;
    }
    if (PageIndex() == 0 && !RefuseUnchosenText(this, kStockValueCalcWizardCaption, kUnchosenTextRunMessage))
        return;
    // An end without a chosen item has PKId 0 and is passed as nullopt, whatever its Alias still
    // holds. RunRecalc builds its range in the same way, so the two must change together.
    if (PageIndex() == 0)
        CheckItemRange(ItemFrom.PKId > 0 ? std::optional(ItemFrom.Alias) : std::nullopt,
                       ItemTo.PKId > 0 ? std::optional(ItemTo.Alias) : std::nullopt);
    setPage(PageIndex() + 1);
}

void TfrmStockValueCalcWizard::btnCancelClick()
{
    // Stopping only raises the flag. The run ends when the loop or the engine next looks at it,
    // and the dialog stays open to show the result.
    if (btnCancel->text() != kClose)
        Stopped = true;
    else
        reject();
}

void TfrmStockValueCalcWizard::reject()
{
    // Esc and the close box stop a run instead of leaving it behind.
    if (m_running) {
        Stopped = true;
        return;
    }
    QDialog::reject();
}

// The run is still on the call stack below this event and goes on using the widgets, so the window
// has to stay until it unwinds.
void TfrmStockValueCalcWizard::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        Stopped = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// F12 in either item edit opens the picker for that end, the same as its button. Returning true
// consumes the key.
bool TfrmStockValueCalcWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12 &&
        (watched == eItemFrom || watched == eItemTo)) {
        const bool lower = watched == eItemFrom;
        RunGuarded([&] { pickItem(lower); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TfrmStockValueCalcWizard::ItemText(const TItemRecord& record)
{
    return record.ItemName + u' ' + record.SubItemName + u' ' + record.ShortName;
}

void TfrmStockValueCalcWizard::pickItem(bool lower)
{
    QLineEdit* edit = lower ? eItemFrom : eItemTo;
    edit->setFocus();
    // The picker works on a copy, so a cancelled pick leaves the current choice untouched.
    TItemRecord record = lower ? ItemFrom : ItemTo;
    if (!SelectItem(QString(), PickerFilter(), QString(), true, record))
        return;
    if (lower) {
        ItemFrom = record;
        eItemFrom->setText(ItemText(ItemFrom));
        // Choosing the lower end also sets the upper end to the same item, which makes a
        // single-item run one pick. To get a wider range, the upper end must be picked after the
        // lower one.
        ItemTo = ItemFrom;
        eItemTo->setText(ItemText(ItemTo));
    } else {
        ItemTo = record;
        eItemTo->setText(ItemText(ItemTo));
    }
}

// Keeps the record in step with the edit: as soon as the text differs from the chosen item's, the
// choice is dropped.
void TfrmStockValueCalcWizard::itemTextEdited(bool lower, const QString& text)
{
    TItemRecord& record = lower ? ItemFrom : ItemTo;
    if (record.PKId > 0 && text == ItemText(record)) {
        // An edit that leaves the chosen item's text as it was still shows that choice.
        (lower ? eItemFrom : eItemTo)->setModified(false);
        return;
    }
    // PKId 0 is what marks the end as unchosen. Alias keeps its old value, so readers must test
    // PKId before using it.
    record.PKId = 0;
    record.ItemName.clear();
    record.SubItemName.clear();
    record.ShortName.clear();
}

// Lays out a row as 50 columns of item and 26 of status. For example, "완료" takes 4 columns and
// gets 22 spaces.
QString TfrmStockValueCalcWizard::ListLine(const QString& item, const QString& status)
{
    return padDisplay(item, 50) + padDisplay(status, 26);
}

// Shortens text to a pixel width, dots included. If every character were 10 pixels wide, 30
// characters at width 260 would become 23 plus the three dots. When not even one character fits,
// only the dots are returned.
QString TfrmStockValueCalcWizard::FitText(const QString& text, const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + dots) > width) {
        cut.chop(1);
        // The chop may have removed just the low half of a surrogate pair; the orphaned high half
        // has to go too.
        if (!cut.isEmpty() && cut.back().isHighSurrogate())
            cut.chop(1);
    }
    return cut + dots;
}

void TfrmStockValueCalcWizard::appendLine(const QString& line)
{
    ListBox1->addItem(line);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
}

// Writes the current item's row from m_itemText and m_currentItem, which RunRecalc must set before
// the item starts. Without newLine it replaces the last row, unless the list is empty.
void TfrmStockValueCalcWizard::setStatus(const QString& status, bool newLine)
{
    const QString line = ListLine(m_itemText, status);
    if (newLine || ListBox1->count() == 0) {
        appendLine(line);
        // Remembers where the item's row is, so that a later write failure can be shown on it. The
        // index stays right because rows are only appended during a run.
        m_itemRows.push_back({m_currentItem, ListBox1->count() - 1, m_itemText});
    } else
        ListBox1->item(ListBox1->count() - 1)->setText(line);
}

void TfrmStockValueCalcWizard::RecalcItemStockValue(StockRecalcEngine& engine, int64_t itemId, bool& stopped)
{
    // An item finished in under 25 ms may never pump events through the observer, so a run of
    // short items relies on this call for repaints and the stop button.
    QCoreApplication::processEvents();
    WizardObserver observer(this);
    const RecalcItemResult result = engine.RecalcItem(itemId, &observer);
    if (result.Stopped) {
        stopped = true;
        return;
    }
    // Replaces the item's last progress text with the outcome, adding the number of changed issues
    // when there are any.
    setStatus(result.IssuesChanged > 0 ? QStringLiteral("완료(%1항목 변경됨)").arg(result.IssuesChanged)
                                       : QStringLiteral("완료"),
              false);
}

void TfrmStockValueCalcWizard::RunRecalc()
{
    QCoreApplication::processEvents();
    Stopped = false;
    m_running = true;
    // Clears m_running and resumes the queue on every way out, including the early returns. It is
    // built before Drain, so an exception there cannot leave the dialog refusing to close.
    struct RunScope
    {
        TfrmStockValueCalcWizard* w;
        IStockValueQueue* queue;
        ~RunScope()
        {
            w->m_running = false;
            if (queue)
                queue->Resume();
        }
    } scope{this, AppServices().StockValueQueue};
    // Queued values must not land over recalculated ones: run them first, then hold the queue.
    if (scope.queue) {
        scope.queue->Drain();
        scope.queue->Pause();
    }

    bool failed = false;
    m_itemRows.clear();
    // Declared outside the try block so that the handler can still ask the engine which items were
    // not written. It is empty if reading the range failed.
    std::optional<StockRecalcEngine> engine;
    try {
        const std::vector<RecalcItemRow> items =
            RecalcItemRange(ItemFrom.PKId > 0 ? std::optional(ItemFrom.Alias) : std::nullopt,
                            ItemTo.PKId > 0 ? std::optional(ItemTo.Alias) : std::nullopt);
        engine.emplace(RecalcMode::Wizard);
        engine->SetCommitInterval(CommitIntervalMs);
        engine->ReadAhead(items);
        const int count = int(items.size());
        // Stopped can change during the body through pumped events. An empty range skips the loop
        // and is still reported as complete.
        for (int i = 0; i < count && !Stopped; ++i) {
            const RecalcItemRow& item = items[size_t(i)];
            // The four-argument arg replaces all markers in one pass, so a "%1" inside an item
            // name is left as text.
            m_itemText = FitText(QStringLiteral("(%1) %2 %3%4").arg(item.Alias, item.ItemName, item.SubItemName,
                                                                    item.ShortName),
                                 ListBox1->font(), kItemLabelWidth);
            m_currentItem = item.PKId;
            lblItem->setText(m_itemText);
            lblCount->setText(QStringLiteral("%1/%2").arg(i + 1).arg(count));
            ProgressBar1->setValue(0);
            bool stopped = false;
            RecalcItemStockValue(*engine, item.PKId, stopped);
            if (stopped)
                Stopped = true;
        }
        // Reached after a user's stop as well, since that only ends the loop. An exception thrown
        // here is reported like one from an item.
        engine->Finish();
    } catch (const std::exception& e) {
        failed = true;
        // Makes setPage keep the Next button disabled after a failure.
        Stopped = true;
        // Items already shown as done whose values could not be written say so.
        if (engine)
            for (int64_t id : engine->UnwrittenItems())
                for (const ItemRow& line : m_itemRows)
                    if (line.item == id && line.row < ListBox1->count())
                        ListBox1->item(line.row)->setText(ListLine(line.text, kNotWritten));
        appendLine(QString());
        appendLine(kFailedLine);
        AppNotifier().Show(kStockValueCalcWizardCaption, UserMessage(e), Notifier::Icon::Error);
    }
    // The failure lines are already in the list, so the stopped message, which would also match
    // now, must not follow them.
    if (failed)
        return;
    if (Stopped) {
        appendLine(QString());
        appendLine(kStoppedLine);
        return;
    }
    lblItem->setText(kDone);
    appendLine(QString());
    appendLine(QStringLiteral("작업완료."));
}

void ShowStockValueCalcWizard(QWidget* parent)
{
    // The right is checked before the window is built, so without it no dialog appears.
    if (NoPermission(980101))
        return;
    TfrmStockValueCalcWizard wizard(parent);
    wizard.exec();
    // A run over every item read their lines ahead, far more than the heap keeps for lists.
    Pieces::GiveBackFreedMemory();
}
