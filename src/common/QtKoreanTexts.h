#pragma once

// Qt's own texts in Korean for both programs (header only: the backup program links no library of
// the main program).

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <memory>

namespace QtKorean {

// Qt asks for the file dialog's "Folder" under the icon provider's name, where the installed
// Korean texts do not have it yet: they have it under the dialog's own.
class QtKoreanTexts final : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        const QString text = QTranslator::translate(context, source, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            return QTranslator::translate("QFileDialog", source, nullptr, n);
        return text;
    }
};

// Qt's own file dialog makes its date column as wide as an English date, a Korean one is wider,
// and it opens narrower than its columns: the date, its last column, is then cut at the right.
class FileDialogDates final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                    QHeaderView* header = view->header();
                    header->resizeSection(3, std::max(header->sectionSize(3), dateWidth(view)));
                    fitColumns(dialog, view);
                    fitFirstFolder(dialog, view);
                }
        return false;
    }

private:
    // The widest date of a year, morning and afternoon, sized as the view sizes its cells (the
    // text laid out, not its rounded advance).
    static int dateWidth(const QTreeView* view)
    {
        QStyleOptionViewItem cell;
        cell.initFrom(view);
        cell.features = QStyleOptionViewItem::HasDisplay;
        int width = 0;
        for (const QTime at : {QTime(11, 59, 59), QTime(23, 59, 59)}) {
            cell.text = QLocale::system().toString(QDateTime(QDate(2000, 12, 31), at), QLocale::ShortFormat);
            const QSize size = view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), view);
            width = std::max(width, size.width());
        }
        return width;
    }

    // The sizes and types are known once the first folder is read: their columns then take what
    // they show (Korean sizes and types are wider than the English ones Qt sized them for).
    static void fitFirstFolder(QFileDialog* dialog, QTreeView* view)
    {
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        if (!model || dialog->property("koreanColumnsFitted").toBool())
            return;
        dialog->setProperty("koreanColumnsFitted", true);
        auto loaded = std::make_shared<QMetaObject::Connection>();
        const auto fit = [dialog, view, model, loaded](const QString& path) {
            if (model->filePath(view->rootIndex()) != path)
                return;
            QObject::disconnect(*loaded);
            QHeaderView* header = view->header();
            for (const int c : {1, 2}) {
                const int cells = static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c);
                header->resizeSection(c, std::max(header->sectionSize(c), cells));
            }
            fitColumns(dialog, view);
        };
        *loaded = QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, fit);
    }

    // Widens the dialog, as far as its screen allows, until the list shows every column whole
    // beside a vertical scroll bar (on its showing, before the dialog centres itself).
    static void fitColumns(QFileDialog* dialog, const QTreeView* view)
    {
        if (!view->isVisibleTo(dialog))
            return;
        const QHeaderView* header = view->header();
        int needed = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                needed += std::max(header->sectionSize(c), header->sectionSizeHint(c));
        const int lacking = needed - view->width();
        const QScreen* screen = dialog->screen();
        if (lacking <= 0 || !screen)
            return;
        const QRect area = screen->availableGeometry();
        const int width = std::min(dialog->width() + lacking, area.width());
        if (width > dialog->width())
            dialog->resize(width, dialog->height());
    }
};

// Loads Qt's Korean texts and opens the file dialogs wide enough for their Korean columns, once;
// true when the texts were found.
inline bool Install()
{
    static QtKoreanTexts texts;
    static bool installed = false;
    if (!installed && qApp) {
        installed = true;
        qApp->installEventFilter(new FileDialogDates(qApp));
        if (texts.load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&texts);
    }
    return !texts.isEmpty();
}

} // namespace QtKorean
