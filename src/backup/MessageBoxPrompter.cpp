#include "backup/MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QTimer>

#include <utility>

namespace {

// The plain boxes (notices, errors, the volume prompt) carry the title the result boxes carry:
// the program's name is not Korean.
const QString kPlainCaption = QStringLiteral("자료백업/복원");

}

QMessageBox::StandardButton TMessageBoxPrompter::Show(QMessageBox::Icon icon, const QString& caption,
                                                      const QString& text, QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton,
                                                      QMessageBox::StandardButton escapeButton)
{
    if (FUnattended)
        TConsolePrompter::Instance().Information(caption, text);
    QMessageBox box(icon, caption, text, buttons, FParent);
    // Named here too: the Korean Qt texts may be missing on the machine.
    for (const auto& [button, label] : {std::pair {QMessageBox::Ok, "확인"}, std::pair {QMessageBox::Cancel, "취소"},
                                        std::pair {QMessageBox::Yes, "예"}, std::pair {QMessageBox::No, "아니요"}})
        if (QAbstractButton* b = box.button(button))
            b->setText(QString::fromUtf8(label));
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
    Show(QMessageBox::Critical, kPlainCaption, text, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok);
}

bool TMessageBoxPrompter::OkCancel(const QString& text)
{
    return Show(QMessageBox::Information, kPlainCaption, text,
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, QMessageBox::Cancel)
        == QMessageBox::Ok;
}

void TMessageBoxPrompter::Message(const QString& text)
{
    Show(QMessageBox::Information, kPlainCaption, text, QMessageBox::Ok, QMessageBox::Ok,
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

bool TMessageBoxPrompter::Question(const QString& caption, const QString& text, bool defaultYes)
{
    return Show(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                defaultYes ? QMessageBox::Yes : QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}
