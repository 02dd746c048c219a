/*
 * Shows a progress window while a job occupies the main thread, and keeps the user out of the
 * other windows meanwhile. ProgressWindowSink passes the data layer's reports to a TModallessDlg,
 * which owns the form from Show to Close. The job does not return to the event loop, so updates
 * pump events themselves, without user input, to get the window painted.
 */
#include "shell/ProgressDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QVBoxLayout>

TfrmProgressDlgA::TfrmProgressDlgA(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmProgressDlgA"));
    setWindowTitle(kProgressCaption);
    Label1 = new QLabel(kProgressMessage, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 16, 30, 12);
    layout->addWidget(Label1, 1);
    layout->addWidget(Label2);
    layout->addWidget(ProgressBar1);
    resize(235, 105);
}

void TfrmProgressDlgA::closeEvent(QCloseEvent* event)
{
    // Only the job ends the window.
    event->ignore();
}

void TfrmProgressDlgA::keyPressEvent(QKeyEvent* event)
{
    // QDialog answers Escape with reject(), which would hide the window in mid-job.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

TModallessDlg::~TModallessDlg()
{
    Close();
}

void TModallessDlg::Show(const QString& caption, const QString& message)
{
    // A second Show must first give back the windows and the form of the one before.
    Close();
    Form = new TfrmProgressDlgA;
    // Close deletes the form, so Qt must not delete it as well.
    Form->setAttribute(Qt::WA_DeleteOnClose, false);
    Form->ProgressBar1->setVisible(WantProgressBar);
    ProgressBar = Form->ProgressBar1;
    Form->setWindowTitle(caption);
    Form->Label1->setText(message);

    const QFontMetrics fm(Form->Label1->font());
    int width = 0;
    // "\r\n" comes first in the pattern so that it counts as one break. The widest line sets the
    // width: 171 pixels of text give a window of 171 + 64 = 235.
    for (const QString& line : message.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        width = std::max(width, fm.horizontalAdvance(line));
    Form->Label1->setMinimumWidth(width);
    Form->resize(width + 64, std::max(105, Form->sizeHint().height()));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        Form->move(area.center() - QPoint(Form->width() / 2, Form->height() / 2));
    }

    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Only windows enabled now are recorded, so one that was already disabled stays so after
        // Close.
        if (w != Form && w->isVisible() && w->isEnabled()) {
            w->setEnabled(false);
            DisabledWindows.append(w);
        }
    }
    Form->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TModallessDlg::SetMessage(const QString& text)
{
    if (!Form)
        return;
    Form->Label2->setVisible(true);
    Form->Label2->setText(text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TModallessDlg::Close()
{
    // The QPointer is null for a window destroyed during the job. Enabling comes before hiding, so
    // a window of this program can take the activation.
    for (const QPointer<QWidget>& w : std::as_const(DisabledWindows))
        if (w)
            w->setEnabled(true);
    DisabledWindows.clear();
    if (Form) {
        Form->hide();
        delete Form;
        Form = nullptr;
    }
    ProgressBar = nullptr;
}

void ProgressWindowSink::Begin(const QString& caption, const QString& message, int maximum)
{
    m_dialog = std::make_unique<TModallessDlg>();
    // Show reads this flag, so it must be set first.
    if (maximum > 0)
        m_dialog->ShowProgressBar();
    m_dialog->Show(caption, message);
    if (m_dialog->ProgressBar) {
        m_dialog->ProgressBar->setMaximum(std::max(0, maximum));
        m_dialog->ProgressBar->setValue(0);
    }
}

void ProgressWindowSink::SetMessage(const QString& message)
{
    if (m_dialog)
        m_dialog->SetMessage(message);
}

void ProgressWindowSink::SetPosition(int position)
{
    if (m_dialog && m_dialog->ProgressBar) {
        m_dialog->ProgressBar->setValue(position);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void ProgressWindowSink::End()
{
    m_dialog.reset();
}
