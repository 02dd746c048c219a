#include "backup/MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

QMessageBox::StandardButton TMessageBoxPrompter::Show(QMessageBox::Icon icon, const QString& caption,
                                                      const QString& text, QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton,
                                                      QMessageBox::StandardButton escapeButton)
{
    if (FUnattended)
        TConsolePrompter::Instance().Information(caption, text);
    QMessageBox box(icon, caption, text, buttons, FParent);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    if (FUnattended) {
        QTimer::singleShot(UnattendedTimeoutMs, &box, [&box] {
            if (QAbstractButton* button = box.escapeButton())
                button->click();
        });
    }
    box.exec();
    return box.standardButton(box.clickedButton());
}

void TMessageBoxPrompter::Error(const QString& text)
{
    Show(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok);
}

bool TMessageBoxPrompter::OkCancel(const QString& text)
{
    return Show(QMessageBox::Information, QApplication::applicationName(), text,
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

void TMessageBoxPrompter::Message(const QString& text)
{
    Show(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok);
}

void TMessageBoxPrompter::Information(const QString& caption, const QString& text)
{
    Show(QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void TMessageBoxPrompter::Warning(const QString& caption, const QString& text)
{
    Show(QMessageBox::Warning, caption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

bool TMessageBoxPrompter::Question(const QString& caption, const QString& text)
{
    return Show(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                QMessageBox::No)
        == QMessageBox::Yes;
}
