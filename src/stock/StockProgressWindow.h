#pragma once

#include "data/Notifier.h"

#include <QPointer>

class QProgressDialog;

// A small progress window for the queue's drain and the whole-database recalculation when the
// shell supplies none: caption, message, a second line and a bar. It blocks input to the
// other windows while it is shown.
class StockProgressWindow final : public ProgressSink
{
public:
    StockProgressWindow() = default;
    ~StockProgressWindow() override;

    void Begin(const QString& caption, const QString& message, int maximum) override;
    void SetMessage(const QString& message) override;
    void SetPosition(int position) override;
    void End() override;

private:
    QPointer<QProgressDialog> m_dialog;
    QString m_message;
};
