#pragma once

#include "backup/Prompter.h"

#include <QMessageBox>

class QWidget;

// The program's message boxes; plain notices, errors and the volume prompt are titled "자료백업/복원".
class TMessageBoxPrompter : public TPrompter {
public:
    explicit TMessageBoxPrompter(QWidget* parent = nullptr) : FParent(parent) { }
    void SetParent(QWidget* parent) { FParent = parent; }

    // Unattended (a command-line run): every text also goes to standard error, and a box left
    // unanswered closes itself after UnattendedTimeoutMs with its safe answer (OK for a notice,
    // Cancel and No for a question), so the run always ends.
    void SetUnattended(bool unattended) { FUnattended = unattended; }
    bool Unattended() const { return FUnattended; }
    static inline int UnattendedTimeoutMs = 60000;

    void Error(const QString& text) override;
    bool OkCancel(const QString& text) override;
    void Message(const QString& text) override;
    void Information(const QString& caption, const QString& text) override;
    void Warning(const QString& caption, const QString& text) override;
    bool Question(const QString& caption, const QString& text, bool defaultYes = true) override;

private:
    QMessageBox::StandardButton Show(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                     QMessageBox::StandardButton escapeButton);

    QWidget* FParent;
    bool FUnattended = false;
};
