/*
 * Puts notices and questions into modal message boxes over the active window and turns the pressed
 * button into the caller's answer. Each call blocks until its box is closed, while events go on
 * being processed. RunGuarded reports a failed piece of work through AppNotifier, so it does not
 * depend on this class directly.
 */
#include "shell/common/MessageNotifier.h"

#include "data/Errors.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
    // The flag decides only which button Enter presses. A box closed without an answer counts as
    // No.
    return QMessageBox::question(QApplication::activeWindow(), caption, text, QMessageBox::Yes | QMessageBox::No,
                                 defaultYes ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

bool MessageNotifier::Confirm(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    // Named here too: the Korean Qt texts may be missing on the machine.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("확인"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("취소"));
    return box.exec() == QMessageBox::Ok;
}

Notifier::Answer MessageNotifier::AskYesNoCancel(const QString& caption, const QString& text)
{
    // The buttons are added with their own texts instead of standard ones, so the answer is read
    // from clickedButton and not from the result of exec.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QPushButton* yes = box.addButton(QStringLiteral("예"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("아니오"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("취소"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (box.clickedButton() == no)
        return Answer::No;
    return Answer::Cancel;
}

int MessageNotifier::Choose(const QString& caption, const QString& text, const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    QList<QPushButton*> pushed;
    // The last button gets the reject role and doubles as the answer for Escape. With three texts,
    // 0 and 1 accept and 2 rejects; a single text is a reject button.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        pushed << box.addButton(buttons[i], i + 1 < buttons.size() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    // An empty list returns before a box is shown, and first and last below rely on that.
    if (pushed.isEmpty())
        return -1;
    box.setDefaultButton(pushed.first());
    box.setEscapeButton(pushed.last());
    box.exec();
    const qsizetype index = pushed.indexOf(box.clickedButton());
    return int(index < 0 ? pushed.size() - 1 : index);
}

bool RunGuarded(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        // Catching by reference keeps the exception's real type for UserMessage. Whatever work did
        // before it threw stays done.
        AppNotifier().Show(kProductName, UserMessage(e), Notifier::Icon::Error);
    }
    return false;
}
