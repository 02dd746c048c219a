/*
 * Shows the business-place shortcuts in a list where they can be renamed in place or deleted, with
 * the name and path of the selected one beside it. List rows and CompanyList entries share the
 * same index, and each action relies on that. A rename runs from the button through the remembered
 * index to the in-place editor, whose delegate asks the dialog before the item text changes. The
 * rename and delete rules themselves are called from BusinessPlaces.
 */
#include "shell/CompanyShortcuts.h"

#include "data/Company.h"
#include "data/Notifier.h"
#include "shell/BusinessPlaces.h"
#include "shell/MainForm.h"
#include "shell/common/MessageNotifier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("사업장 바로가기 구성");

// Commits a name typed in place only when the window accepts it; a refused name leaves the
// item's old text.
class NameDelegate : public QStyledItemDelegate
{
public:
    explicit NameDelegate(TfrmCompanyFavoriteManager* owner) : QStyledItemDelegate(owner), m_owner(owner) {}

    // The item text changes only after the dialog has accepted and saved the name. accepted starts
    // as false, so an error that ends the callback early also leaves the old text in place.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        const QString name = line->text();
        bool accepted = false;
        RunGuarded([&] { accepted = m_owner->EditListBox1EditDone(name); });
        if (accepted)
            model->setData(index, name, Qt::EditRole);
    }

private:
    TfrmCompanyFavoriteManager* m_owner;
};

} // namespace

TfrmCompanyFavoriteManager::TfrmCompanyFavoriteManager(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmCompanyFavoriteManager"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Label1 = new QLabel(QStringLiteral("항목 이름을 바꾸거나 삭제하려면"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("항목을 선택하고 [이름바꾸기] 또는"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("[삭제]를 클릭하십시오."), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    EditListBox1 = new QListWidget(this);
    EditListBox1->setObjectName(QStringLiteral("EditListBox1"));
    EditListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers); // only the rename button
    // The view does not take ownership of a delegate; this one is a child of the dialog and is
    // deleted with it.
    EditListBox1->setItemDelegate(new NameDelegate(this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    QPalette palette = Memo1->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    Memo1->setPalette(palette);
    Button1 = new QPushButton(QStringLiteral("이름바꾸기(&R)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("삭제(&D)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("닫기"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // Without this, Enter in the dialog could press one of the buttons, deletion among them.
    for (QPushButton* b : {Button1, Button2, Button3})
        b->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(Label1);
    left->addWidget(Label2);
    left->addWidget(Label3);
    left->addWidget(EditListBox1, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(Memo1, 1);
    right->addWidget(Button1);
    right->addWidget(Button2);
    right->addSpacing(12);
    right->addWidget(Button3);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);
    resize(437, 272);

    connect(Button1, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { RunGuarded([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(EditListBox1, &QListWidget::currentRowChanged, this, [this](int row) { EditListBox1SelChange(row); });
}

// Adds the items in CompanyList order, so a row number is also the index of its shortcut.
// Selecting the first row fills the memo through the row-change signal; an empty list clears it
// directly.
void TfrmCompanyFavoriteManager::LoadList()
{
    EditListBox1->clear();
    for (const TCompanyListItem& shortcut : CompanyList) {
        auto* item = new QListWidgetItem(shortcut.Name, EditListBox1);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (EditListBox1->count() > 0)
        EditListBox1->setCurrentRow(0);
    else
        Memo1->clear();
}

void TfrmCompanyFavoriteManager::Button1Click()
{
    QListWidgetItem* item = EditListBox1->currentItem();
    if (EditListBox1->count() == 0 || !item)
        return;
    // The index is stored before the editor opens, because the delegate passes on only the typed
    // name. editItem opens the editor even though the edit triggers are off.
    EditListBox1EditStart(EditListBox1->row(item));
    EditListBox1->editItem(item);
}

void TfrmCompanyFavoriteManager::EditListBox1EditStart(int index)
{
    m_editIndex = index;
}

// Asks for the refusal text first so the user learns the reason, then renames. The item's own text
// is left to the delegate, which sets it when this returns true.
bool TfrmCompanyFavoriteManager::EditListBox1EditDone(const QString& newName)
{
    const QString refusal = ShortcutRenameRefusal(m_editIndex, newName);
    if (!refusal.isEmpty()) {
        AppNotifier().Show(kCaption, refusal, Notifier::Icon::Warning);
        return false;
    }
    if (!RenameShortcut(m_editIndex, newName))
        return false;
    // The current row has not changed, so no signal refreshes the memo with the new name.
    EditListBox1SelChange(m_editIndex);
    return true;
}

void TfrmCompanyFavoriteManager::EditListBox1SelChange(int index)
{
    // The row is -1 when nothing is selected, as after the last item is deleted.
    if (index < 0 || index >= int(CompanyList.size())) {
        Memo1->clear();
        return;
    }
    const TCompanyListItem& shortcut = CompanyList[index];
    Memo1->setPlainText(QStringLiteral("사업장이름:\n") + shortcut.Name + QStringLiteral("\n\n") +
                        QStringLiteral("데이터원본 위치:") + u'\n' + shortcut.Path);
}

void TfrmCompanyFavoriteManager::Button2Click()
{
    const int row = EditListBox1->currentRow();
    if (row < 0 || row >= int(CompanyList.size()))
        return;
    const QString question = EditListBox1->item(row)->text() + QStringLiteral(" 바로가기를 삭제합니다.") + u'\n' +
                             QStringLiteral("바로가기를 삭제하여도 사업장 데이터는 삭제되지 않습니다.") +
                             QStringLiteral("\n\n") + QStringLiteral("정말 삭제하시겠습니까?");
    if (!AppNotifier().Ask(QStringLiteral("삭제 확인"), question, false))
        return;
    // The stored list goes first: if that raises, the visible item stays. takeItem then hands over
    // the item, which has to be deleted here.
    DeleteShortcut(row);
    delete EditListBox1->takeItem(row);
    // The row-change signal can arrive while the item is still being removed, with a row that no
    // longer fits the shortened CompanyList. Reading the row again afterwards gives the matching
    // one.
    EditListBox1SelChange(EditListBox1->currentRow());
}

void ShowCompanyFavoriteManager()
{
    TfrmCompanyFavoriteManager dlg(MainForm());
    dlg.LoadList();
    dlg.exec();
}
