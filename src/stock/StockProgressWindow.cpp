/*
 * Shows progress in one modal dialog that Begin creates, SetMessage and SetPosition update, and
 * End destroys. Updates outside a Begin/End pair do nothing, because each tests the pointer first.
 */
#include "stock/StockProgressWindow.h"

#include <QApplication>
#include <QProgressDialog>

namespace {

void refresh()
{
    // Repaints without delivering clicks or keys.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

StockProgressWindow::~StockProgressWindow()
{
    End();
}

void StockProgressWindow::Begin(const QString& caption, const QString& message, int maximum)
{
    // A second Begin replaces the dialog still open.
    End();
    m_message = message;
    // A maximum of zero or less gives the range 0 to 0, which Qt draws as a busy bar.
    m_dialog = new QProgressDialog(message, QString(), 0, maximum > 0 ? maximum : 0, QApplication::activeWindow());
    m_dialog->setWindowTitle(caption);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
    m_dialog->show();
    refresh();
}

void StockProgressWindow::SetMessage(const QString& message)
{
    if (!m_dialog)
        return;
    m_dialog->setLabelText(m_message + QLatin1Char('\n') + message);
    refresh();
}

void StockProgressWindow::SetPosition(int position)
{
    if (m_dialog)
        m_dialog->setValue(position);
}

void StockProgressWindow::End()
{
    if (m_dialog) {
        m_dialog->close();
        delete m_dialog;
    }
}
