#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <chrono>
#include <filesystem>

// What Qt's own file dialog (the one shown where the desktop offers none) shows of a folder in its
// detail view: the folder's type, whether its date fits the date column, and whether its columns,
// each as wide as its caption and its cells need, stand side by side within the list.
struct FileDialogColumns
{
    QString FolderType;
    int DateWidth = 0;
    int DateNeeds = 0;
    QStringList CutColumns; // the captions of the columns narrower than they need
    int ColumnsWidth = 0;
    int ListWidth = 0;
};

inline FileDialogColumns ShowFileDialogColumns()
{
    FileDialogColumns out;
    QTemporaryDir folder;
    if (!folder.isValid() || !QDir(folder.path()).mkdir(QStringLiteral("sub")))
        return out;
    // A file whose size, in Korean, is wider than the column Qt gives sizes.
    QFile file(folder.filePath(QStringLiteral("memo.txt")));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(999, 'x')) != 999)
        return out;
    file.close();
    QFileDialog dialog(nullptr, QStringLiteral("PDF 저장"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    auto* model = dialog.findChild<QFileSystemModel*>();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!model || !view)
        return out;
    const QString sub = folder.filePath(QStringLiteral("sub"));
    // Dated at the widest time of a year (two-digit month, day and hour, afternoon), whatever the clock says.
    const qint64 widest = QDateTime(QDate(2000, 12, 31), QTime(23, 59)).toSecsSinceEpoch();
    std::error_code failed;
    std::filesystem::last_write_time(
        sub.toStdString(), std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(widest))),
        failed);
    if (failed)
        return out;
    QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
    dialog.show();
    for (int i = 0; i < 100 && !model->index(sub, 2).data().isValid(); ++i)
        loaded.wait(100);
    // The dialog lays itself out again at the size it took once the folder was read.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    out.FolderType = model->index(sub, 2).data().toString();
    const QHeaderView* header = view->header();
    out.DateWidth = header->sectionSize(3);
    out.DateNeeds = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(3);
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) &&
            header->sectionSize(c) <
                std::max(header->sectionSizeHint(c), static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c)))
            out.CutColumns << model->headerData(c, Qt::Horizontal).toString();
    out.ColumnsWidth = header->length();
    out.ListWidth = view->viewport()->width();
    dialog.close();
    return out;
}
