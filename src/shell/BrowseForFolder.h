#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class TFolderTreeModel;
class QFontMetrics;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;

// The two folder pickers: any folder (the new business place's target), and a business place's
// data folder, which must hold a writable default.mdb. The tree shows the file system from "/",
// hidden folders too (places are suggested under ~/.local/share), opened on the given folder (the
// home folder without one); beside it the home folder and the mounted drives are offered first.
// A symbolic link that leads through a folder the user cannot enter is listed as a folder: chosen,
// it is told as its typed path is.
// Network places are reached where they are mounted. Both take a typed or pasted path, a leading
// "~" being the home folder.

class TBrowseForFolderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TBrowseForFolderDialog(QWidget* parent = nullptr);

    // Title, starting folder, the new-folder button, and a name appended to the chosen folder.
    void Setup(const QString& title, const QString& path, bool showNewFolder, const QString& appendName);
    // The tree's folder; "" when none.
    QString SelectedPath() const;
    void SelectPath(const QString& path);
    void btnNewFolderClick();

    QLabel* lblTitle;
    QTreeView* VET1;
    QPushButton* btnNewFolder;
    QLineEdit* eSelectedFolder;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void selectionChanged(const QModelIndex& current);
    void fillSelected(const QString& path);
    void okClick();

    TFolderTreeModel* m_model;
    QString m_appendName;
};

class TBrowseForDataFolderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TBrowseForDataFolderDialog(QWidget* parent = nullptr);

    void Setup(const QString& title, const QString& path, bool hideAddBox);
    QString SelectedPath() const;
    void SelectPath(const QString& path);

    QLabel* lblTitle;
    QTreeView* VET1;
    // A folder typed or pasted here becomes the tree's choice.
    QLineEdit* eFolder;
    QLabel* lblSelectedFolder;
    // Why the folder typed or chosen cannot be taken; empty while it can, or while none is.
    QLabel* lblFolderState;
    QCheckBox* chkAddToFavorite;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void selectionChanged(const QModelIndex& current);
    void folderTyped(const QString& text);

    TFolderTreeModel* m_model;
    bool m_typing = false;
};

// Any folder; on OK the path is the (editable) result line, "~" read as the home folder.
bool BrowseForFolder(const QString& title, QString& path, bool showNewFolder, const QString& appendName);
// A data folder; on OK the path is the chosen folder and addToShortcuts the add box.
bool BrowseForDataFolder(const QString& title, QString& path, bool& addToShortcuts, bool hideAddBox);
// The path shortened in its middle with an ellipsis to fit the width; unchanged when it fits or
// the width leaves nothing to show.
QString ShortenPath(const QString& path, const QFontMetrics& metrics, int width);
