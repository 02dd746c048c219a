#include "backup/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>

void TMessageBoxPrompter::Error(const QString& text)
{
    QMessageBox::critical(FParent, QApplication::applicationName(), text);
}

bool TMessageBoxPrompter::OkCancel(const QString& text)
{
    return QMessageBox::information(FParent, QApplication::applicationName(), text,
                                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

void TMessageBoxPrompter::Message(const QString& text)
{
    QMessageBox::information(FParent, QApplication::applicationName(), text);
}

void TMessageBoxPrompter::Information(const QString& caption, const QString& text)
{
    QMessageBox::information(FParent, caption, text);
}

void TMessageBoxPrompter::Warning(const QString& caption, const QString& text)
{
    QMessageBox::warning(FParent, caption, text);
}

bool TMessageBoxPrompter::Question(const QString& caption, const QString& text)
{
    return QMessageBox::question(FParent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}
