#include "ListDeletes.h"
#include "ModalDriver.h"
#include "PdfTextMap.h"
#include "PdfWords.h"
#include "data/PostingFixture.h"

#include "trade/QuoteEditor.h"
#include "trade/QuoteList.h"
#include "trade/QuotePreview.h"
#include "trade/QuoteRefPicker.h"
#include "trade/SaleEditor.h"

#include "data/Errors.h"
#include "masters/PickerWindows.h"
#include "masters/SaveQuestion.h"
#include "shell/print/PageDocument.h"
#include "shell/print/PreviewWindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

class QuoteWindowsTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        notifier.choice = Notifier::Answer::No;
    }
    void TearDown() override
    {
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmSaleEditor*>(w) || qobject_cast<TfrmQuoteDetail*>(w))
                windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        PostingFixture::TearDown();
    }

    // A priced quotation of `lines` lines, not yet stored.
    TQuote newQuote(int lines, const QDate& date) const
    {
        TQuote q;
        q.Entered = date;
        q.CustomerId = customer;
        q.CustomerName = QStringLiteral("한빛's 상사");
        q.CustomerAttn = QStringLiteral("박과장");
        q.DeliveryPlace = QStringLiteral("본사 창고");
        q.Remark = QStringLiteral("첫째 줄 메모\n둘째 줄 메모");
        for (int i = 0; i < lines; ++i) {
            TQuoteLine l;
            l.ItemId = i % 2 ? itemB : itemA;
            l.ItemName = i % 2 ? QStringLiteral("너트") : QStringLiteral("볼트");
            l.Quantity = won(i + 1);
            l.UnitPrice = won(1000);
            l.Remark = QStringLiteral("가나다라마바사");
            PriceQuoteLine(l, q.TaxType);
            q.Lines.push_back(l);
        }
        RenumberQuoteLines(q.Lines);
        SumQuoteTotals(q);
        return q;
    }

    TQuote storedQuote(int lines, const QDate& date = QDate::currentDate())
    {
        TQuote q = newQuote(lines, date);
        StoreQuote(q);
        return q;
    }

    static int64_t count(const char* sql) { return QueryInteger(TSQLStatement(QString::fromUtf8(sql))); }

    static std::vector<TfrmSaleEditor*> saleWindows()
    {
        std::vector<TfrmSaleEditor*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<TfrmSaleEditor*>(w))
                out.push_back(s);
        return out;
    }

    RecordingNotifier notifier;
};

} // namespace

// A new quotation typed, its lines added through the line dialog, moved and stored from inside
// the editor: the rows hold what the window showed, under the month's first number.
TEST_F(QuoteWindowsTest, EditorStoresWhatWasEntered)
{
    bool ran = false;
    onModal<TfrmQuoteEditor>([&](TfrmQuoteEditor* e) {
        EXPECT_EQ(e->lTransactId->text(), QStringLiteral("(새견적)"));
        EXPECT_EQ(e->eTaxType->text(), QStringLiteral("부가세별도"));
        e->eEntered->setDate(QDate(2025, 3, 14));
        e->eCustomer->setText(QStringLiteral("O'Neil 상회"));
        e->eDeliveryPlace->setText(QStringLiteral("본사 '3층'"));
        e->eRemark->setPlainText(QStringLiteral("메모"));
        onModal<TfrmQuoteItemEditor>([](TfrmQuoteItemEditor* d) {
            d->eItem->setText(QStringLiteral("볼트"));
            d->eQuantity->setText(QStringLiteral("2"));
            d->eUnitPrice->setText(QStringLiteral("1,500,"));
            d->btnSaveAndNew->click();
            EXPECT_TRUE(d->eItem->text().isEmpty());
            EXPECT_EQ(d->eQuantity->text(), QStringLiteral("1"));
            d->eItem->setText(QStringLiteral("너트"));
            d->eQuantity->setText(QStringLiteral("x"));
            d->btnSaveAndClose->click(); // not a number: told, nothing written, still open
            EXPECT_TRUE(d->isVisible());
            d->eQuantity->setText(QStringLiteral("3"));
            d->eUnitPrice->setText(QStringLiteral("100"));
            d->btnSaveAndClose->click();
        });
        e->AppendItem();
        ASSERT_EQ(e->ItemView->rowCount(), 2);
        EXPECT_EQ(e->eAmount->text(), QStringLiteral("3,630"));
        e->ItemView->selectRow(1);
        e->MoveItem(-1);
        EXPECT_EQ(e->ItemView->item(0, 2)->text(), QStringLiteral("너트"));
        EXPECT_EQ(e->ItemView->item(0, 1)->text(), QStringLiteral("2")); // numbers move with their lines
        e->Renumber();
        EXPECT_EQ(e->ItemView->item(0, 1)->text(), QStringLiteral("1"));
        if (const QString shots = qEnvironmentVariable("TESSARO_SHOT_DIR"); !shots.isEmpty())
            e->grab().save(shots + QStringLiteral("/quote-editor.png"));
        e->btnSave->click();
        ran = true;
    });
    EXPECT_TRUE(NewQuote());
    EXPECT_TRUE(ran);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, kQuoteNumberError);
    const TQuote q = LoadQuote(QStringLiteral("2025030001"));
    EXPECT_EQ(q.CustomerName, QStringLiteral("O'Neil 상회"));
    EXPECT_EQ(q.DeliveryPlace, QStringLiteral("본사 '3층'"));
    EXPECT_EQ(q.Amount, won(3630));
    ASSERT_EQ(q.Lines.size(), 2u);
    EXPECT_EQ(q.Lines[0].ItemName, QStringLiteral("너트"));
    EXPECT_EQ(q.Lines[0].ItemNo, 1);
    EXPECT_EQ(q.Lines[1].UnitPrice, won(1500));
    EXPECT_EQ(q.Lines[1].Tax, won(300));
}

// A line of ten-digit amounts: the amount, tax and total columns and the totals show them whole,
// and every column lies in view at the window's first size.
TEST_F(QuoteWindowsTest, TenDigitAmountsAreShownWhole)
{
    TQuote q;
    q.Entered = QDate::currentDate();
    q.CustomerId = customer;
    q.CustomerName = QStringLiteral("한빛상사");
    TQuoteLine line;
    line.ItemId = itemA;
    line.ItemName = QStringLiteral("볼트");
    line.Quantity = won(1);
    line.UnitPrice = won(1234567890);
    PriceQuoteLine(line, q.TaxType);
    q.Lines.push_back(line);
    RenumberQuoteLines(q.Lines);
    SumQuoteTotals(q);
    StoreQuote(q);
    bool ran = false;
    onModal<TfrmQuoteEditor>([&](TfrmQuoteEditor* e) {
        QCoreApplication::processEvents();
        QTableWidget* view = e->ItemView;
        EXPECT_EQ(view->item(0, 8)->text(), QStringLiteral("123,456,789"));
        for (int c : {7, 8, 9}) {
            SCOPED_TRACE(c);
            EXPECT_GE(view->columnWidth(c), static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c));
            EXPECT_LE(view->columnViewportPosition(c) + view->columnWidth(c), view->viewport()->width());
        }
        for (QLabel* total : {e->eSupplyPrice, e->eTax, e->eAmount})
            EXPECT_GE(total->contentsRect().width(), total->fontMetrics().horizontalAdvance(total->text()))
                << total->text().toStdString();
        e->reject();
        ran = true;
    });
    EditQuote(q.QuoteNo);
    EXPECT_TRUE(ran);
}

// Printing a new quotation stores it first under a fresh number; the later OK rewrites that
// same quotation instead of adding a second one.
TEST_F(QuoteWindowsTest, PrintingStoresFirstAndOkKeepsTheNumber)
{
    TfrmQuoteEditor e(newQuote(1, day(14)));
    e.show();
    e.eCustomer->setText(QStringLiteral("인쇄 고객"));
    notifier.answers = {true};
    onModal<TfrmCustomPreview2>([](TfrmCustomPreview2* p) {
        QCoreApplication::processEvents();
        EXPECT_EQ(p->Document().PageCount(), 1);
        p->reject();
    });
    e.PrintQuote();
    EXPECT_EQ(notifier.questions.back().text, kQuotePrintQuestion);
    EXPECT_EQ(count("select count(*) from quote"), 1);
    EXPECT_TRUE(e.lTransactId->text().startsWith(QStringLiteral("(견적번호:")));
    e.eCustomerAtte->setText(QStringLiteral("김대리"));
    e.btnSave->click();
    EXPECT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(count("select count(*) from quote"), 1);
    EXPECT_EQ(QueryString(TSQLStatement("select customerattn from quote")), QStringLiteral("김대리"));
}

// A long customer name shows its start in the 의뢰처 box, as a stored quotation opens and as the
// picker chooses it, as the voucher windows show their partners.
TEST_F(QuoteWindowsTest, ALongCustomerNameShowsItsStart)
{
    const QString start(20, u'가');
    ExecSQL(TSQLStatement("update busipart set shortname=:n: || shortname").SetString("n", start));
    TQuote q = newQuote(1, day(14));
    q.CustomerName = start + q.CustomerName;
    TfrmQuoteEditor e(q);
    // A box narrower than the name, as on a small screen.
    e.eCustomer->setFixedWidth(e.eCustomer->fontMetrics().horizontalAdvance(start));
    e.show();
    QCoreApplication::processEvents();
    ASSERT_GT(e.eCustomer->fontMetrics().horizontalAdvance(e.eCustomer->text()), e.eCustomer->width());
    EXPECT_EQ(e.eCustomer->cursorPosition(), 0);

    e.eCustomer->clear();
    onModal<TfrmSelectBusiPart>([this](TfrmSelectBusiPart* p) { ChoosePickerRow(p, customer); });
    e.SelectCustomer();
    EXPECT_TRUE(e.eCustomer->text().startsWith(start));
    EXPECT_EQ(e.eCustomer->cursorPosition(), 0);
    e.reject();
}

// A new quotation without a line is stored neither by "저장" nor by printing; the editor stays
// open with what was typed.
TEST_F(QuoteWindowsTest, NewQuotationWithoutALineIsNotStored)
{
    onModal<TfrmQuoteEditor>([&](TfrmQuoteEditor* e) {
        e->eCustomer->setText(QStringLiteral("한빛상사"));
        e->btnSave->click();
        ASSERT_TRUE(e->isVisible());
        notifier.answers = {true};
        e->PrintQuote();
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->lTransactId->text(), QStringLiteral("(새견적)"));
        EXPECT_EQ(e->eCustomer->text(), QStringLiteral("한빛상사"));
        e->reject();
    });
    EXPECT_FALSE(NewQuote());
    ASSERT_EQ(notifier.notices.size(), 2u);
    for (const auto& notice : notifier.notices)
        EXPECT_EQ(notice.text, kNothingToSaveMessage);
    EXPECT_EQ(count("select count(*) from quote"), 0);
}

// A quotation deleted on another workstation while it is being edited: the store is refused
// with a message and the editor keeps the user's entries; nothing comes back to the table.
TEST_F(QuoteWindowsTest, EditingAQuotationDeletedMeanwhile)
{
    const TQuote q = storedQuote(1);
    onModal<TfrmQuoteEditor>([&](TfrmQuoteEditor* e) {
        EXPECT_EQ(e->lTransactId->text(), QStringLiteral("(견적번호:%1)").arg(q.QuoteNo));
        e->eCustomerAtte->setText(QStringLiteral("새 담당자"));
        DeleteQuoteRows(q.QuoteNo);
        e->btnSave->click();
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->eCustomerAtte->text(), QStringLiteral("새 담당자"));
        e->reject();
    });
    EXPECT_FALSE(EditQuote(q.QuoteNo));
    ASSERT_FALSE(notifier.notices.empty());
    EXPECT_EQ(notifier.notices.back().text, kQuoteGoneMessage);
    EXPECT_EQ(count("select count(*) from quote"), 0);
    // Opening a number that is gone says so instead of showing an empty quotation.
    EXPECT_THROW(EditQuote(q.QuoteNo), AppError);
}

// A quotation stored on another workstation while it is being edited here: the store is refused
// with the voucher's message, the editor keeps the user's entries and the other's quotation stands.
TEST_F(QuoteWindowsTest, EditingAQuotationStoredMeanwhileElsewhere)
{
    const TQuote q = storedQuote(1);
    onModal<TfrmQuoteEditor>([&](TfrmQuoteEditor* e) {
        e->eCustomerAtte->setText(QStringLiteral("새 담당자"));
        OnAnotherWorkstation(place.file(), [&] {
            TQuote theirs = LoadQuote(q.QuoteNo);
            theirs.Remark = QStringLiteral("다른 컴퓨터");
            StoreQuote(theirs);
        });
        e->btnSave->click();
        EXPECT_TRUE(e->isVisible());
        EXPECT_EQ(e->eCustomerAtte->text(), QStringLiteral("새 담당자"));
        e->reject();
    });
    EXPECT_FALSE(EditQuote(q.QuoteNo));
    ASSERT_FALSE(notifier.notices.empty());
    EXPECT_EQ(notifier.notices.back().text, kVoucherChangedMessage);
    const TQuote stored = LoadQuote(q.QuoteNo);
    EXPECT_EQ(stored.Remark, QStringLiteral("다른 컴퓨터"));
    EXPECT_EQ(stored.CustomerAttn, q.CustomerAttn);
}

// The phrase picker: a search holding a quote, adding a phrase under the field's code from the
// related menu, and deleting the last one switches the choice off.
TEST_F(QuoteWindowsTest, PhrasePicker)
{
    InsertQuoteRef(QStringLiteral("D"), QStringLiteral("O'Neil 창고"));
    InsertQuoteRef(QStringLiteral("D"), QStringLiteral("본사"));
    QString phrase;
    onModal<TfrmSelectQuoteRef>([](TfrmSelectQuoteRef* d) {
        EXPECT_EQ(d->lblTitle->text(), QStringLiteral("납기장소"));
        EXPECT_EQ(d->DataView->rowCount(), 1); // only the phrase with the quote
        onModal<TfrmQuoteRefEditor>([](TfrmQuoteRefEditor* e) {
            EXPECT_EQ(e->lblHeader->text(), QStringLiteral("납기장소 선택 편집"));
            e->eRefText->setText(QStringLiteral("O'Neil 2공장"));
            e->btnOk->click();
        });
        d->actNew->trigger();
        EXPECT_EQ(d->DataView->rowCount(), 2);
        d->DataView->setCurrentCell(1, 0);
        d->btnSelect->click();
    });
    ASSERT_TRUE(ChooseQuoteRef(QStringLiteral("납기장소"), QStringLiteral("D"), QStringLiteral("'"), true, phrase));
    EXPECT_EQ(phrase, QStringLiteral("O'Neil 창고"));
    EXPECT_EQ(QueryString(TSQLStatement("select refcode from quoteref where reftext like '%2공장'")), QStringLiteral("D"));

    onModal<TfrmSelectQuoteRef>([](TfrmSelectQuoteRef* d) {
        ASSERT_EQ(d->DataView->rowCount(), 1);
        onModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        d->actDelete->trigger();
        EXPECT_EQ(d->DataView->rowCount(), 0);
        EXPECT_FALSE(d->btnSelect->isEnabled());
        EXPECT_FALSE(d->actEdit->isEnabled());
        d->Select(); // an empty list refuses the choice
        EXPECT_TRUE(d->isVisible());
        d->reject();
    });
    EXPECT_FALSE(ChooseQuoteRef(QStringLiteral("납기장소"), QStringLiteral("D"), QStringLiteral("본사"), true, phrase));
    EXPECT_EQ(notifier.notices.back().text, kNoQuoteRefChosenMessage);
}

using QuotePhraseSeveralWorkstationsTest = QuoteWindowsTest;

// A phrase edited here while another workstation deleted it: the editor says so, stays open with
// what was typed, and nothing is stored.
TEST_F(QuotePhraseSeveralWorkstationsTest, AnEditOfAPhraseDeletedElsewhereIsToldAndKeepsTheText)
{
    const int64_t id = InsertQuoteRef(QStringLiteral("D"), QStringLiteral("본사"));
    onModal<TfrmSelectQuoteRef>([&](TfrmSelectQuoteRef* d) {
        onModal<TfrmQuoteRefEditor>([&](TfrmQuoteRefEditor* e) {
            OnAnotherWorkstation(place.file(), [id] { DeleteQuoteRefRow(id); });
            e->eRefText->setText(QStringLiteral("본사 2층"));
            e->btnOk->click();
            EXPECT_TRUE(e->isVisible());
            EXPECT_EQ(e->eRefText->text(), QStringLiteral("본사 2층"));
            e->reject();
        });
        d->actEdit->trigger();
        d->reject();
    });
    QString phrase;
    EXPECT_FALSE(ChooseQuoteRef(QStringLiteral("납기장소"), QStringLiteral("D"), QString(), true, phrase));
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0].text, kQuoteRefGoneMessage.arg(QStringLiteral("본사")));
    EXPECT_EQ(count("select count(*) from quoteref where reftext like '본사%'"), 0);
}

// The list of today's quotations and "매출처리": each press opens a new sale voucher filled
// from the quotation, and the quotation stays as it was.
TEST_F(QuoteWindowsTest, ListAndQuoteToSale)
{
    const TQuote q = storedQuote(2);
    storedQuote(1, QDate::currentDate().addDays(-40));
    TfrmQuoteDetail* list = ShowQuoteDetail();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Data->rowCount(), 1);
    EXPECT_EQ(list->ConditionValue(QStringLiteral("lblCustomer"))->text(), QStringLiteral("(전체업체)"));
    EXPECT_EQ(list->CurrentQuoteNo(), q.QuoteNo);

    list->actQuoteToSale->trigger();
    list->actQuoteToSale->trigger();
    const std::vector<TfrmSaleEditor*> sales = saleWindows();
    ASSERT_EQ(sales.size(), 2u);
    TVoucherDocument& doc = sales[0]->Document();
    EXPECT_TRUE(doc.IsNew());
    EXPECT_EQ(doc.PartnerId(), customer);
    EXPECT_EQ(doc.EmployeeId(), employee);
    ASSERT_EQ(doc.Lines().size(), 2u);
    EXPECT_EQ(doc.Lines()[1].ItemId, itemB);
    EXPECT_EQ(doc.Lines()[1].Quantity, won(2));
    EXPECT_EQ(doc.Lines()[1].LineType, QStringLiteral("매출"));
    EXPECT_EQ(doc.Totals().SupplyTotal, won(3000));
    EXPECT_EQ(count("select count(*) from transactlog"), 0);
    EXPECT_EQ(count("select count(*) from quoteitem"), 3);
}

// The list names a customer deleted through the partner list since as the quotation stored it;
// a customer still there shows as it is named now.
TEST_F(QuoteWindowsTest, ListNamesADeletedCustomerAsTheQuotationStoredIt)
{
    const int64_t gone = partner(QStringLiteral("지운 고객"), QStringLiteral("매출처"));
    TQuote kept = newQuote(1, day(3));
    StoreQuote(kept);
    TQuote deleted = newQuote(1, day(3));
    deleted.CustomerId = gone;
    deleted.CustomerName = QStringLiteral("지운 고객");
    StoreQuote(deleted);
    ExecSQL(TSQLStatement("update busipart set shortname=:n: where pkid=:id:")
                .SetString("n", QStringLiteral("한빛 새이름"))
                .SetInt64("id", customer));
    DeletePartnerAsListDoes(gone);

    const TReportDescription d = QuoteDetailReport();
    ReportConditions c = DefaultConditions(d);
    c[QStringLiteral("Date")].From = day(1);
    c[QStringLiteral("Date")].To = day(31);
    const std::vector<QStringList> rows = BuildTexts(BuildReportRows(d, c), {"quoteno", "customername"});
    const struct
    {
        const char* What;
        QString QuoteNo, Name;
    } cases[] = {
        {"customer still there", kept.QuoteNo, QStringLiteral("한빛 새이름")},
        {"customer deleted", deleted.QuoteNo, QStringLiteral("지운 고객")},
    };
    for (const auto& q : cases)
        EXPECT_NE(std::find(rows.begin(), rows.end(), QStringList{q.QuoteNo, q.Name}), rows.end()) << q.What;
}

// The printed quotation as a PDF: page count, the form's texts, the amount in words and the
// second page's own heading and page line.
TEST_F(QuoteWindowsTest, PrintedQuotationAsPdf)
{
    ExecSQL(TSQLStatement("insert into userinfo (legalname, orn, ownername) values (:n:, '123-45-67890', :o:)")
                .SetString("n", QStringLiteral("테스트상사"))
                .SetString("o", QStringLiteral("홍길동")));
    const TQuote q = storedQuote(30);
    InstallPrintFonts();
    TPageDocument pages;
    RenderQuote(pages, LoadQuoteDocument(q.QuoteNo));
    ASSERT_EQ(pages.PageCount(), 2);
    QTemporaryDir dir;
    const QString pdf = qEnvironmentVariable("QUOTE_PDF", dir.filePath(QStringLiteral("quote.pdf")));
    pages.WritePdf(pdf);
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(30000));
    // Compared without blanks: with -layout, pdftotext spaces the columns by its own measure.
    QString text;
    for (QChar c : QString::fromUtf8(run.readAllStandardOutput()))
        if (c == u'\f' || c.unicode() > u' ')
            text += c;
    EXPECT_EQ(text.count(u'\f'), 2);
    const QString page1 = text.section(u'\f', 0, 0), page2 = text.section(u'\f', 1, 1);
    // 1 + 2 + … + 30 thousand, tax added on top: the form shows the supply.
    for (const QString& s : {q.QuoteNo, QStringLiteral("테스트상사"), QStringLiteral("123-45-67890"),
                             QStringLiteral("견적번호"), QStringLiteral("부가세별도"), QStringLiteral("\u20A9465,000"),
                             QStringLiteral("(사십육만오천원정)"), QStringLiteral("본사창고"),
                             QStringLiteral("첫째줄메모"), QStringLiteral("둘째줄메모"), QStringLiteral("페이지1")})
        EXPECT_TRUE(page1.contains(s)) << s.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("가나다라마"))) << "the remark is cut to ten bytes";
    EXPECT_FALSE(page1.contains(QStringLiteral("가나다라마바")));
    EXPECT_TRUE(page2.contains(QStringLiteral("품목명")));
    EXPECT_TRUE(page2.contains(QStringLiteral("페이지2")));
    EXPECT_FALSE(page2.contains(QStringLiteral("결제조건")));

    // The file's own text map gives every blank as a blank.
    const QStringList mapped = PdfTextMap(pdf).Pages();
    ASSERT_EQ(mapped.size(), 2);
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(ControlCharacters(mapped[page]), "");
        EXPECT_TRUE(mapped[page].contains(QStringLiteral("페이지 %1").arg(page + 1))) << mapped[page].toStdString();
    }
    EXPECT_TRUE(mapped[0].contains(QStringLiteral("아래와 같이 견적하오니 검토 후 회신바랍니다.")));
}

// A name as long as the editor takes is shrunk or cut between the frame and the issuer block;
// "귀하" follows it there.
TEST_F(QuoteWindowsTest, LongAddresseeIsPrintedInsideItsRoom)
{
    InstallPrintFonts();
    TQuoteDocument doc = LoadQuoteDocument(storedQuote(1).QuoteNo);
    doc.Quote.CustomerName = QString(30, u'가');
    TPageDocument pages;
    RenderQuote(pages, doc);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("quote.pdf"));
    pages.WritePdf(pdf);
    const std::vector<PdfWord> words = PdfWords(pdf);
    const TQuotePaper a4;
    const double issuerLeft = (a4.P() - 9500) / 100.0;
    const PdfWord* sir = nullptr;
    for (const PdfWord& w : words)
        if (w.Text == QStringLiteral("귀하"))
            sir = &w;
    ASSERT_NE(sir, nullptr);
    EXPECT_LT(sir->Right, issuerLeft);
    int nameWords = 0;
    for (const PdfWord& w : words) {
        EXPECT_GE(w.Left, a4.L() / 100.0) << w.Text.toStdString();
        if (w.Text.startsWith(QStringLiteral("가가"))) {
            ++nameWords;
            EXPECT_LT(w.Right, sir->Left);
        }
    }
    EXPECT_EQ(nameWords, 1);
}
