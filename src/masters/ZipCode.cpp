/*
 * Reads the zip-code table and lets the user search it by words of an address. SelectZipCode loads
 * all rows, hands them to the dialog and copies the chosen row back to the caller. Inside the
 * dialog a model shows the rows and a filter hides those that lack a search word; both read the
 * dialog's single vector through a pointer. The select button, the focus and the keys are tied
 * together, so that a row can be chosen only after the list has been reached.
 */
#include "masters/ZipCode.h"

#include "data/Common.h"
#include "data/Database.h"
#include "data/Dbacc.h"
#include "data/Errors.h"
#include "shell/common/KeyTable.h"
#include "shell/common/MessageNotifier.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <sqlite3.h>

// The parts are joined with blanks so that a search word cannot match across the border of two
// parts. An empty part still leaves its blank.
QString TZipCodeRow::SearchText() const
{
    return Sido + u' ' + Gugun + u' ' + Dong + u' ' + Ri;
}

QString TZipCodeRow::DisplayAddress() const
{
    // The five texts go in with one arg call; chained calls would replace a percent mark and digit
    // that came from the data itself.
    return QStringLiteral("%1 %2 %3 %4 %5").arg(Sido, Gugun, Dong, Ri, Bunji);
}

QString TZipCodeRow::ChosenAddress() const
{
    return SearchText();
}

QString ZipCodeFile()
{
    return ProgramFile(QStringLiteral("zipcode.mdb"));
}

namespace {

// The file comes with the program: what is wrong with it is mended by installing the program
// again, not by a place's backup, as the engine's reason would say of a place's file.
QString zipFileReason(const AppError& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    // The low byte is SQLite's primary result code, the higher bits tell the variant: a read error
    // of 266 becomes 10, SQLITE_IOERR. An error that is no DbError has no code and is given
    // SQLITE_NOTFOUND to reach the default case.
    switch (db ? db->code() & 0xff : SQLITE_NOTFOUND) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return kZipCodeNoAccess;
    case SQLITE_IOERR:
    // Reinstalling mends neither a disk error nor a lack of memory, so the engine's own message is
    // kept here.
    case SQLITE_NOMEM: return e.message();
    default: return kZipCodeFileBad;
    }
}

} // namespace

std::vector<TZipCodeRow> ReadZipCodes(const QString& fileName)
{
    std::vector<TZipCodeRow> rows;
    try {
        // Tested before opening, because SQLite reports a missing file as SQLITE_CANTOPEN, and the
        // user would be told to check permissions instead of reinstalling. The throw is caught
        // below and gets the same wrapping as the other errors.
        if (fileName.isEmpty() || !QFileInfo::exists(fileName))
            throw AppError(kZipCodeFileBad);
        Database db;
        db.Open(fileName, OpenMode::ReadOnly);
        // AsString below goes by position, so the column order must stay in step with TZipCodeRow.
        // The sort order is also the order in the list, as the dialog does not sort.
        DataSet ds = OpenDataSet(db, TSQLStatement("select zipcode, sido, gugun, dong, ri, bunji from zipcode order by seq, zipcode"));
        for (; !ds.Eof(); ds.Next())
            rows.push_back({ds.AsString(0), ds.AsString(1), ds.AsString(2), ds.AsString(3), ds.AsString(4),
                            ds.AsString(5)});
    } catch (const AppError& e) {
        throw AppError(kZipCodeUnreadable.arg(QStringLiteral("zipcode.mdb"), zipFileReason(e)));
    }
    return rows;
}

// "서울특별시 강남구" gives "서울" and "강남구". The shortened word is the beginning of the typed one, so it
// finds at least every row the full word would have found.
QStringList SplitSearchWords(const QString& text)
{
    static const QStringList regions{
        QStringLiteral("서울"), QStringLiteral("부산"), QStringLiteral("대구"), QStringLiteral("인천"),
        QStringLiteral("광주"), QStringLiteral("대전"), QStringLiteral("울산"), QStringLiteral("강원"),
        QStringLiteral("경기"), QStringLiteral("경남"), QStringLiteral("경북"), QStringLiteral("전남"),
        QStringLiteral("전북"), QStringLiteral("제주"), QStringLiteral("충남"), QStringLiteral("충북")};
    QStringList words;
    for (QString word : text.trimmed().split(u' ', Qt::SkipEmptyParts)) {
        for (const QString& region : regions)
            if (word.startsWith(region)) {
                word = region;
                // No region name begins with another one, so the first hit is the only one.
                break;
            }
        words.append(word);
    }
    return words;
}

// All words must occur, in whatever order and also inside a longer word: "역삼 서울" finds a row with
// 서울 and 역삼동. Bunji is not searched.
bool MatchesSearchWords(const TZipCodeRow& row, const QStringList& words)
{
    if (words.isEmpty())
        return true;
    const QString text = row.SearchText();
    for (const QString& w : words)
        if (!text.contains(w, Qt::CaseSensitive))
            return false;
    return true;
}

class TfrmSelectZipCode::Model : public QAbstractTableModel
{
public:
    // The model keeps a pointer, not a copy, and sends no change signals; the vector must not
    // change once the view is connected.
    Model(const std::vector<TZipCodeRow>* rows, QObject* parent) : QAbstractTableModel(parent), m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows->size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || role != Qt::DisplayRole)
            return {};
        const TZipCodeRow& r = (*m_rows)[size_t(index.row())];
        return index.column() == 0 ? r.ZipCode : r.DisplayAddress();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("우편번호") : QStringLiteral("주소");
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const std::vector<TZipCodeRow>* m_rows;
};

// Tests the rows themselves rather than the model's display text, which also contains Bunji. This
// relies on model row n being element n of the vector.
class TfrmSelectZipCode::Filter : public QSortFilterProxyModel
{
public:
    Filter(const std::vector<TZipCodeRow>* rows, QObject* parent) : QSortFilterProxyModel(parent), m_rows(rows) {}
    void SetWords(const QStringList& words)
    {
        m_words = words;
        // Makes the proxy test the rows again; without it the view would go on showing the result
        // of the former words.
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex&) const override
    {
        return MatchesSearchWords((*m_rows)[size_t(sourceRow)], m_words);
    }

private:
    const std::vector<TZipCodeRow>* m_rows;
    QStringList m_words;
};

TfrmSelectZipCode::TfrmSelectZipCode(std::vector<TZipCodeRow> rows, QWidget* parent)
    : QDialog(parent), m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("frmSelectZipCode"));
    setWindowTitle(kZipCodeTitle);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(460, 400);
    auto* layout = new QVBoxLayout(this);
    lblPrompt = new QLabel(QStringLiteral("우편번호를 찾을 주소를 선택하세요."), this);
    layout->addWidget(lblPrompt);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* find = new QHBoxLayout(panel);
    find->setContentsMargins(0, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("검색:"), panel);
    Label2->setObjectName(QStringLiteral("Label2"));
    eFind = new QLineEdit(panel);
    eFind->setObjectName(QStringLiteral("eFind"));
    btnFindNext = new QToolButton(panel);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    btnFindNext->setText(QStringLiteral("찾기"));
    find->addWidget(Label2);
    find->addWidget(eFind, 1);
    find->addWidget(btnFindNext);
    layout->addWidget(panel);

    // Both get the address of the member m_rows, which the initialiser list has already filled;
    // the constructor's parameter is empty after the move.
    m_model = new Model(&m_rows, this);
    m_filter = new Filter(&m_rows, this);
    m_filter->setSourceModel(m_model);
    DataView = new QTableView(this);
    DataView->setObjectName(QStringLiteral("DataView"));
    DataView->setModel(m_filter);
    DataView->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataView->setSelectionMode(QAbstractItemView::SingleSelection);
    DataView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataView->verticalHeader()->hide();
    DataView->verticalHeader()->setDefaultSectionSize(20);
    DataView->setColumnWidth(0, 64);
    DataView->setColumnWidth(1, 328);
    layout->addWidget(DataView, 1);

    auto* bottom = new QHBoxLayout;
    Label35 = new QLabel(QStringLiteral("<a href=\"#\">전체보기</a>"), this);
    Label35->setObjectName(QStringLiteral("Label35"));
    btnOk = new QPushButton(QStringLiteral("선택"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // Enter means search in the find box and choose in the list, as buildKeys sets it up, so no
    // button may claim the key as default.
    btnOk->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("취소"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    bottom->addWidget(Label35);
    bottom->addStretch(1);
    bottom->addWidget(btnOk);
    bottom->addWidget(Button2);
    layout->addLayout(bottom);

    connect(btnFindNext, &QToolButton::clicked, this, [this] { btnFindNextClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { choose(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Label35, &QLabel::linkActivated, this, [this] { Label35Click(); });
    connect(DataView, &QTableView::doubleClicked, this, [this] { choose(); });
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, panel})
        w->installEventFilter(this);
    buildKeys();
    btnOk->setEnabled(false);
    eFind->setFocus();
}

TfrmSelectZipCode::~TfrmSelectZipCode() = default;

int TfrmSelectZipCode::ShownRows() const
{
    return m_filter->rowCount();
}

const TZipCodeRow* TfrmSelectZipCode::CurrentRow() const
{
    const QModelIndex index = DataView->currentIndex();
    if (!index.isValid())
        return nullptr;
    // The view counts filtered rows, the vector counts all of them. If the filter lets through
    // rows 7 and 12, view row 1 is element 12. The pointer is valid only as long as the dialog.
    return &m_rows[size_t(m_filter->mapToSource(index).row())];
}

void TfrmSelectZipCode::btnFindNextClick()
{
    // An empty box shows every row and leaves the focus and the button as they are. A box holding
    // only blanks also yields no words and shows every row, but goes through the steps below.
    if (eFind->text().isEmpty()) {
        m_filter->SetWords({});
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Painting is held back while the filter works through the rows, and the wait cursor covers
    // the same span.
    DataView->setUpdatesEnabled(false);
    m_filter->SetWords(SplitSearchWords(eFind->text()));
    DataView->setUpdatesEnabled(true);
    QGuiApplication::restoreOverrideCursor();
    if (ShownRows() > 0) {
        DataView->setFocus();
        DataView->setCurrentIndex(m_filter->index(0, 0));
        // Set here as well as in the focus handler: with F3 the list already has the focus, and
        // before the dialog is shown no focus event arrives.
        btnOk->setEnabled(true);
    } else {
        eFind->setFocus();
        eFind->selectAll();
    }
}

void TfrmSelectZipCode::Label35Click()
{
    eFind->clear();
    btnFindNextClick();
}

// Shared by the button, the double click and Enter in the list. The last two bypass the button, so
// its state is tested here.
void TfrmSelectZipCode::choose()
{
    if (!btnOk->isEnabled() || !CurrentRow())
        return;
    accept();
}

bool TfrmSelectZipCode::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the label "검색:" or on the find panel goes to the find box.
    if (event->type() == QEvent::MouseButtonPress && (watched == Label2 || watched == eFind->parentWidget())) {
        eFind->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSelectZipCode::buildKeys()
{
    auto* k = new TKeyTable(this);
    // "선택" is offered while the list has the focus and rows.
    k->OnFocusIn(eFind, [this] {
        // Only the find box switches the button off. Moving from the list to the button must leave
        // it enabled, or it could not be pressed.
        btnOk->setEnabled(false);
        return false;
    });
    k->OnFocusIn(DataView, [this] {
        btnOk->setEnabled(ShownRows() > 0);
        return false;
    });
    k->On(eFind, TKey::Enter, [this] { btnFindNextClick(); });
    k->On(eFind, Qt::Key_Down, TKeyTable::Focus(DataView));
    k->On(DataView, TKey::Enter, [this] { choose(); });
    k->On(DataView, Qt::Key_F3, [this] { btnFindNextClick(); });
    k->On(DataView, Qt::Key_F6, [this] {
        eFind->setFocus();
        eFind->selectAll();
    });
    k->Watch({btnOk, Button2});
    k->Everywhere(Qt::Key_Escape, [this] { reject(); });
}

void SelectZipCode(QString& address, QString& zipCode)
{
    // Cleared before reading, so the code is empty even when ReadZipCodes throws; address is then
    // unchanged.
    zipCode.clear();
    std::vector<TZipCodeRow> rows = ReadZipCodes(ZipCodeFile());
    // An open modal dialog comes first as parent, so that the search appears above it.
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    TfrmSelectZipCode dialog(std::move(rows), parent);
    if (!address.isEmpty()) {
        dialog.eFind->setText(address);
        dialog.btnFindNextClick();
    }
    // A successful search has moved the focus to the list; the user is to start in the find box.
    // Enter there searches and goes to the list, and a second Enter chooses.
    dialog.eFind->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TZipCodeRow* row = dialog.CurrentRow();
    if (!row)
        return;
    // The strings are copied out while the dialog, which owns the row, still exists.
    address = row->ChosenAddress();
    zipCode = row->ZipCode;
}
