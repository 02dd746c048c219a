#pragma once

#include "backup/Prompter.h"

class QWidget;

// The program's message boxes; plain notices carry the program's name as their caption.
class TMessageBoxPrompter : public TPrompter {
public:
    explicit TMessageBoxPrompter(QWidget* parent = nullptr) : FParent(parent) { }
    void SetParent(QWidget* parent) { FParent = parent; }

    void Error(const QString& text) override;
    bool OkCancel(const QString& text) override;
    void Message(const QString& text) override;
    void Information(const QString& caption, const QString& text) override;
    void Warning(const QString& caption, const QString& text) override;
    bool Question(const QString& caption, const QString& text) override;

private:
    QWidget* FParent;
};
