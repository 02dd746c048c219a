#include "backup/MessageBoxPrompter.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

// The plain boxes (notices, errors, the volume prompt) carry the title the result boxes carry:
// the program's name is not Korean.
const QString kPlainCaption = QStringLiteral("자료백업/복원");

QMargins FrameMargins(const QWidget& window)
{
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// Qt places a box by its guess of window frames it cannot see: where the display draws none (no
// window manager) the guess puts the box well off its window's middle. So the box, once it has
// its size, is placed here: its middle over its window's, or the screen's when it has no window
// on view, and all of it on that screen.
class TCentredBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        if (!event->spontaneous())
            Centre();
    }

private:
    void Centre()
    {
        const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
        if (window && !window->isVisible())
            window = nullptr;
        QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect area = screen->availableGeometry();
        // Before it is first shown the box's own frame is not known: its window's stands in for it.
        QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (frame.isNull() && window)
            frame = FrameMargins(*window);
        QRect box(QPoint(), size().grownBy(frame));
        box.moveCenter(window ? window->frameGeometry().center() : area.center());
        box.moveLeft(std::max(area.left(), std::min(box.left(), area.right() + 1 - box.width())));
        box.moveTop(std::max(area.top(), std::min(box.top(), area.bottom() + 1 - box.height())));
        move(box.topLeft());
    }
};

}

QMessageBox::StandardButton TMessageBoxPrompter::Show(QMessageBox::Icon icon, const QString& caption,
                                                      const QString& text, QMessageBox::StandardButtons buttons,
                                                      QMessageBox::StandardButton defaultButton,
                                                      QMessageBox::StandardButton escapeButton)
{
    if (FUnattended)
        TConsolePrompter::Instance().Information(caption, text);
    TCentredBox box(icon, caption, text, buttons, FParent);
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
