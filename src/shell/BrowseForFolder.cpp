#include "shell/BrowseForFolder.h"

#include "data/Company.h"
#include "data/Notifier.h"
#include "data/PlaceChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kNewFolderName = QStringLiteral("새 폴더");

} // namespace

// The folders of the file system, hidden ones too (the places are suggested under ~/.local/share),
// and the links among them that lead through a folder the user cannot enter, so that choosing one
// tells why, as its typed path does. The file system model lists such a link only with its system
// entries (every link it cannot follow, pipes, sockets, devices), which are kept out here.
class TFolderTreeModel : public QSortFilterProxyModel
{
public:
    explicit TFolderTreeModel(QObject* parent) : QSortFilterProxyModel(parent), m_files(new QFileSystemModel(this))
    {
        m_files->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives | QDir::Hidden | QDir::System);
        m_files->setReadOnly(false); // the new folder is named in place
        m_files->setRootPath(QStringLiteral("/"));
        setSourceModel(m_files);
    }

    QFileSystemModel* Files() const { return m_files; }
    QModelIndex Index(const QString& path) const { return mapFromSource(m_files->index(path)); }
    QString FilePath(const QModelIndex& index) const
    {
        return index.isValid() ? m_files->filePath(mapToSource(index)) : QString();
    }
    QModelIndex MakeFolder(const QModelIndex& parent, const QString& name)
    {
        return mapFromSource(m_files->mkdir(mapToSource(parent), name));
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const QModelIndex index = m_files->index(row, 0, parent);
        return m_files->isDir(index) || IsClosedFolderLink(m_files->filePath(index));
    }

private:
    QFileSystemModel* m_files;
};

namespace {

QTreeView* folderTree(QWidget* parent, TFolderTreeModel* model)
{
    auto* tree = new QTreeView(parent);
    tree->setObjectName(QStringLiteral("VET1"));
    tree->setModel(model);
    tree->setHeaderHidden(true);
    for (int column = 1; column < model->columnCount(); ++column)
        tree->hideColumn(column);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setMinimumSize(320, 300);
    return tree;
}

void showFolder(QTreeView* tree, TFolderTreeModel* model, const QString& path);

// A link into a folder the user cannot enter is listed only once its folder is read: the tree
// shows that folder and goes on to the link when it is there, unless the user went elsewhere.
void showLinkOnceRead(QTreeView* tree, TFolderTreeModel* model, const QString& link)
{
    const QString folder = QFileInfo(link).absolutePath();
    showFolder(tree, model, folder);
    const QPersistentModelIndex shown(model->Index(folder));
    if (!shown.isValid() || tree->currentIndex() != shown)
        return;
    auto* wait = new QObject(tree);
    QObject::connect(model->Files(), &QFileSystemModel::directoryLoaded, wait,
                     [tree, model, link, folder, shown, wait](const QString& loaded) {
                         if (QDir::cleanPath(loaded) != folder)
                             return;
                         wait->deleteLater();
                         if (tree->currentIndex() == shown && model->Index(link).isValid())
                             showFolder(tree, model, link);
                     });
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, wait,
                     [shown, wait](const QModelIndex& current) {
                         if (current != shown)
                             wait->deleteLater();
                     });
}

// Shows the folder as the tree's current one, scrolled into view. The model reads folders in
// the background: each folder read on the way down moves the rows, so the folder is scrolled
// to again as they arrive.
void showFolder(QTreeView* tree, TFolderTreeModel* model, const QString& path)
{
    const QString folder = QDir::cleanPath(path);
    const QModelIndex index = model->Index(folder);
    if (!index.isValid()) {
        if (IsClosedFolderLink(folder))
            showLinkOnceRead(tree, model, folder);
        return;
    }
    tree->setCurrentIndex(index);
    tree->expand(index);
    tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    const QPersistentModelIndex target(index);
    auto* follow = new QObject(tree);
    const auto scrollAgain = [tree, target] {
        if (target.isValid() && tree->currentIndex() == target)
            tree->scrollTo(target, QAbstractItemView::PositionAtCenter);
    };
    // A folder's rows arrive before it is told loaded, and are sorted only after: both move it.
    QObject::connect(model->Files(), &QFileSystemModel::directoryLoaded, follow, scrollAgain);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, follow, scrollAgain);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, follow, scrollAgain);
    // Only the reads that follow this opening: later browsing is the user's.
    QTimer::singleShot(3000, follow, &QObject::deleteLater);
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, follow,
                     [follow, target](const QModelIndex& current) {
                         if (current != target)
                             follow->deleteLater();
                     });
}

void openTreeOn(QTreeView* tree, TFolderTreeModel* model, const QString& path)
{
    QString start = path.trimmed();
    // A folder that no longer exists opens at its nearest existing parent; a link the user cannot
    // follow is listed, and opened on.
    while (!start.isEmpty() && QDir::isAbsolutePath(start) && !QFileInfo(start).isDir() && !IsClosedFolderLink(start))
        start = QFileInfo(start).absolutePath() == start ? QString() : QFileInfo(start).absolutePath();
    // Without a folder to start from, the picker opens on the user's home.
    if (start.isEmpty() || !QDir::isAbsolutePath(start))
        start = QDir::homePath();
    showFolder(tree, model, start);
}

// The program's and the system's own mounts, which hold no business place.
bool isSystemFolder(const QString& root)
{
    if (root == u'/')
        return true;
    for (const char* system : {"/boot", "/dev", "/etc", "/proc", "/run", "/snap", "/sys", "/usr", "/var"}) {
        const QString folder = QString::fromLatin1(system);
        if ((root == folder || root.startsWith(folder + u'/')) && !root.startsWith(QStringLiteral("/run/media/")))
            return true;
    }
    return false;
}

// The places offered first: the home folder, then the mounted drives (removable media, network
// shares, further disks), then the whole file system.
QListWidget* placesList(QWidget* parent, QTreeView* tree, TFolderTreeModel* model)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("lstPlaces"));
    const auto add = [list](const QString& caption, const QString& path) {
        auto* item = new QListWidgetItem(caption, list);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    };
    add(QStringLiteral("홈 폴더"), QDir::homePath());
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        const bool disk = volume.device().startsWith('/'); // a device or a share, not a memory file system
        const bool mountPoint = root.startsWith(QStringLiteral("/media/")) || root.startsWith(QStringLiteral("/mnt/")) ||
                                root.startsWith(QStringLiteral("/run/media/"));
        if (!volume.isValid() || !volume.isReady() || !(disk || mountPoint) || isSystemFolder(root) ||
            !QFileInfo(root).isDir())
            continue;
        const QString name = volume.displayName() == root ? QFileInfo(root).fileName() : volume.displayName();
        add(QStringLiteral("%1 (%2)").arg(name.isEmpty() ? root : name, root), root);
    }
    add(QStringLiteral("전체 (/)"), QStringLiteral("/"));
    list->setMaximumWidth(180);
    list->setTextElideMode(Qt::ElideMiddle);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QObject::connect(list, &QListWidget::itemClicked, tree, [tree, model](QListWidgetItem* item) {
        showFolder(tree, model, item->data(Qt::UserRole).toString());
        tree->setFocus();
    });
    return list;
}

QLabel* titleLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("lblTitle"));
    label->setWordWrap(true);
    return label;
}

// The title over the tree, the chosen folder under it, then OK and Cancel with one control at
// their left; OK waits for a folder to be chosen.
void layOutFolderDialog(QDialog* dialog, QLabel* title, QTreeView* tree, QWidget* selected, QWidget* left,
                        QPushButton* ok, QPushButton* cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(left);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* browse = new QHBoxLayout;
    browse->addWidget(placesList(dialog, tree, static_cast<TFolderTreeModel*>(tree->model())));
    browse->addWidget(tree, 1);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(title);
    layout->addLayout(browse, 1);
    layout->addWidget(selected);
    layout->addLayout(buttons);
    ok->setEnabled(false);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

QString folderAt(const QTreeView* tree, const TFolderTreeModel* model)
{
    return model->FilePath(tree->currentIndex());
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width)
{
    if (width <= metrics.horizontalAdvance(QStringLiteral("Wq")))
        return path;
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}

// ---- any folder

TBrowseForFolderDialog::TBrowseForFolderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TBrowseForFolderDialog"));
    setWindowTitle(QStringLiteral("폴더 찾아보기"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_model = new TFolderTreeModel(this);
    lblTitle = titleLabel(this);
    VET1 = folderTree(this, m_model);
    btnNewFolder = button(this, "btnNewFolder", QStringLiteral("새 폴더 만들기 (&M)"));
    eSelectedFolder = new QLineEdit(this);
    eSelectedFolder->setObjectName(QStringLiteral("eSelectedFolder"));
    btnOk = button(this, "btnOk", QStringLiteral("확인"));
    btnOk->setDefault(true);
    btnCancel = button(this, "btnCancel", QStringLiteral("취소"));
    layOutFolderDialog(this, lblTitle, VET1, eSelectedFolder, btnNewFolder, btnOk, btnCancel);

    connect(VET1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { selectionChanged(current); });
    connect(btnNewFolder, &QPushButton::clicked, this, [this] { btnNewFolderClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { okClick(); });
}

void TBrowseForFolderDialog::Setup(const QString& title, const QString& path, bool showNewFolder,
                                   const QString& appendName)
{
    lblTitle->setText(title);
    btnNewFolder->setVisible(showNewFolder);
    m_appendName = appendName;
    openTreeOn(VET1, m_model, path);
    fillSelected(SelectedPath());
}

QString TBrowseForFolderDialog::SelectedPath() const
{
    return folderAt(VET1, m_model);
}

void TBrowseForFolderDialog::SelectPath(const QString& path)
{
    VET1->setCurrentIndex(m_model->Index(path));
}

void TBrowseForFolderDialog::fillSelected(const QString& path)
{
    if (path.isEmpty()) {
        eSelectedFolder->clear();
        return;
    }
    QString text = path;
    if (!m_appendName.isEmpty())
        text += (text.endsWith(u'/') ? QString() : QStringLiteral("/")) + m_appendName;
    eSelectedFolder->setText(text);
}

void TBrowseForFolderDialog::selectionChanged(const QModelIndex& current)
{
    eSelectedFolder->clear();
    btnOk->setEnabled(false);
    if (current.isValid())
        fillSelected(m_model->FilePath(current));
    btnOk->setEnabled(!SelectedPath().isEmpty());
}

void TBrowseForFolderDialog::btnNewFolderClick()
{
    const QModelIndex parent = VET1->currentIndex();
    if (!parent.isValid())
        return;
    const QDir dir(m_model->FilePath(parent));
    QString name = kNewFolderName;
    for (int n = 2; dir.exists(name); ++n)
        name = kNewFolderName + QStringLiteral(" (%1)").arg(n);
    const QModelIndex created = m_model->MakeFolder(parent, name);
    if (!created.isValid()) {
        AppNotifier().Show(windowTitle(), QStringLiteral("새 폴더를 만들 수 없습니다."), Notifier::Icon::Warning);
        return;
    }
    VET1->expand(parent);
    VET1->setCurrentIndex(created);
    VET1->edit(created);
}

void TBrowseForFolderDialog::okClick()
{
    const QString path = TypedFolder(eSelectedFolder->text());
    const QFileInfo info(path);
    // A folder on the way the user cannot enter is no missing one: it is named.
    if (const QString closed = ClosedFolderMessage(path); !closed.isEmpty()) {
        AppNotifier().Show(windowTitle(), closed, Notifier::Icon::Warning);
        return;
    }
    // The chosen folder itself may still be made (the wizard makes one level), not its parent.
    if (!QDir::isAbsolutePath(path) || !(info.isDir() || QFileInfo(info.absolutePath()).isDir())) {
        AppNotifier().Show(windowTitle(), QStringLiteral("있는 폴더를 / 또는 ~/ 로 시작하는 전체 경로로 지정하십시오."),
                           Notifier::Icon::Warning);
        return;
    }
    accept();
}

// ---- data folder

TBrowseForDataFolderDialog::TBrowseForDataFolderDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TBrowseForDataFolderDialog"));
    setWindowTitle(QStringLiteral("데이터폴더 찾아보기"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_model = new TFolderTreeModel(this);
    lblTitle = titleLabel(this);
    VET1 = folderTree(this, m_model);
    eFolder = new QLineEdit(this);
    eFolder->setObjectName(QStringLiteral("eFolder"));
    eFolder->setPlaceholderText(QStringLiteral("폴더 경로를 입력하거나 붙여 넣을 수 있습니다. (~ 는 홈 폴더)"));
    lblSelectedFolder = new QLabel(this);
    lblSelectedFolder->setObjectName(QStringLiteral("lblSelectedFolder"));
    lblSelectedFolder->setMinimumWidth(320);
    lblFolderState = new QLabel(this);
    lblFolderState->setObjectName(QStringLiteral("lblFolderState"));
    lblFolderState->setWordWrap(true);
    // Room for two lines kept, so that a reason coming and going moves nothing.
    lblFolderState->setMinimumHeight(2 * lblFolderState->fontMetrics().lineSpacing());
    lblFolderState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* selected = new QWidget(this);
    auto* selectedColumn = new QVBoxLayout(selected);
    selectedColumn->setContentsMargins(0, 0, 0, 0);
    selectedColumn->addWidget(eFolder);
    selectedColumn->addWidget(lblSelectedFolder);
    selectedColumn->addWidget(lblFolderState);
    chkAddToFavorite = new QCheckBox(QStringLiteral("선택한 사업장을 바로가기에 추가"), this);
    chkAddToFavorite->setObjectName(QStringLiteral("chkAddToFavorite"));
    chkAddToFavorite->setChecked(true);
    btnOk = button(this, "btnOk", QStringLiteral("확인"));
    btnOk->setDefault(true);
    btnCancel = button(this, "btnCancel", QStringLiteral("취소"));
    layOutFolderDialog(this, lblTitle, VET1, selected, chkAddToFavorite, btnOk, btnCancel);

    connect(VET1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // A folder clicked in the tree is the choice now, not the one typed before.
        if (!m_typing)
            eFolder->clear();
        selectionChanged(current);
    });
    connect(eFolder, &QLineEdit::textEdited, this, [this](const QString& text) { folderTyped(text); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // The folder may have changed since it was selected.
        if (CheckDataFolder(SelectedPath()) == DataFolderState::Acceptable)
            accept();
        else
            selectionChanged(VET1->currentIndex());
    });
}

void TBrowseForDataFolderDialog::Setup(const QString& title, const QString& path, bool hideAddBox)
{
    lblTitle->setText(title);
    chkAddToFavorite->setVisible(!hideAddBox);
    openTreeOn(VET1, m_model, path);
    selectionChanged(VET1->currentIndex());
}

QString TBrowseForDataFolderDialog::SelectedPath() const
{
    return folderAt(VET1, m_model);
}

void TBrowseForDataFolderDialog::SelectPath(const QString& path)
{
    VET1->setCurrentIndex(m_model->Index(path));
}

// The tree goes to the folder as it is typed; while the text names no folder, none is chosen.
void TBrowseForDataFolderDialog::folderTyped(const QString& text)
{
    const QString folder = TypedFolder(text);
    if (folder.isEmpty())
        return;
    m_typing = true;
    if (QDir::isAbsolutePath(folder) && (QFileInfo(folder).isDir() || IsClosedFolderLink(folder)))
        showFolder(VET1, m_model, folder);
    if (SelectedPath() != folder)
        VET1->setCurrentIndex(QModelIndex());
    m_typing = false;
    selectionChanged(VET1->currentIndex());
}

void TBrowseForDataFolderDialog::selectionChanged(const QModelIndex& current)
{
    lblSelectedFolder->clear();
    if (current.isValid())
        lblSelectedFolder->setText(ShortenPath(m_model->FilePath(current), lblSelectedFolder->fontMetrics(),
                                               lblSelectedFolder->width() - 8));
    const QString path = SelectedPath();
    const DataFolderState chosen = CheckDataFolder(path);
    btnOk->setEnabled(chosen == DataFolderState::Acceptable);
    // The folder the user means: the one typed, else the tree's.
    const QString typed = TypedFolder(eFolder->text());
    const QString meant = typed.isEmpty() ? path : typed;
    const DataFolderState state = meant.isEmpty() ? DataFolderState::Acceptable
                                  : meant == path ? chosen
                                                  : CheckDataFolder(meant);
    lblFolderState->setText(state == DataFolderState::Acceptable ? QString() : DataFolderMessage(state, meant));
}

bool BrowseForFolder(const QString& title, QString& path, bool showNewFolder, const QString& appendName)
{
    TBrowseForFolderDialog dlg(QApplication::activeWindow());
    dlg.Setup(title, path, showNewFolder, appendName);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    path = TypedFolder(dlg.eSelectedFolder->text());
    return true;
}

bool BrowseForDataFolder(const QString& title, QString& path, bool& addToShortcuts, bool hideAddBox)
{
    TBrowseForDataFolderDialog dlg(QApplication::activeWindow());
    dlg.Setup(title, path, hideAddBox);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    path = dlg.SelectedPath();
    addToShortcuts = dlg.chkAddToFavorite->isChecked();
    return true;
}
