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
                    const QString latest = QLocale::system().toString(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59)),
                                                                      QLocale::ShortFormat);
                    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
                    const int width = view->fontMetrics().horizontalAdvance(latest) + margins;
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
