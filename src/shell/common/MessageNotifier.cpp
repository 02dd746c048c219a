#include "shell/common/MessageNotifier.h"

#include "data/Errors.h"

#include <QApplication>
#include <QMessageBox>

void MessageNotifier::Show(const QString& caption, const QString& text, Icon icon)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::Information: boxIcon = QMessageBox::Information; break;
    case Icon::Warning: boxIcon = QMessageBox::Warning; break;
    case Icon::Error: boxIcon = QMessageBox::Critical; break;
    case Icon::Question: boxIcon = QMessageBox::Question; break;
    case Icon::None: break;
    }
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool MessageNotifier::Ask(const QString& caption, const QString& text, bool defaultYes)
{
    return QMessageBox::question(QApplication::activeWindow(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 defaultYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

bool RunGuarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const AppError& e) {
        AppNotifier().Show(kProductName, e.message(), Notifier::Icon::Error);
    } catch (const std::exception& e) {
        AppNotifier().Show(kProductName, QString::fromLocal8Bit(e.what()), Notifier::Icon::Error);
    }
    return false;
}
