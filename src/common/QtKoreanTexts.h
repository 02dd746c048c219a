#pragma once

// Qt's own texts in Korean for both programs (header only: the backup program links no library of
// the main program).

#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>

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

// Qt's own file dialog makes its date column as wide as an English date; a Korean one is wider.
class FileDialogDates final : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                    // The widest date of a year, morning and afternoon, sized as the view sizes its cells
                    // (the text laid out, not its rounded advance).
                    QStyleOptionViewItem cell;
                    cell.initFrom(view);
                    cell.features = QStyleOptionViewItem::HasDisplay;
                    int width = 0;
                    for (const QTime at : {QTime(11, 59, 59), QTime(23, 59, 59)}) {
                        cell.text = QLocale::system().toString(QDateTime(QDate(2000, 12, 31), at), QLocale::ShortFormat);
                        width = std::max(width,
                                         view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), view).width());
                    }
                    QHeaderView* header = view->header();
                    header->resizeSection(3, std::max(header->sectionSize(3), width));
                }
        return false;
    }
};

// Loads Qt's Korean texts and widens the file dialogs' date column, once; true when the texts were
// found.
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
