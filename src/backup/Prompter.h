#pragma once

#include <QString>

// How the archive component and the backup flows talk to the user. The program shows message
// boxes; tests answer from a script; without either, texts go to standard error.
class TPrompter {
public:
    virtual ~TPrompter() = default;
    // An error box with an OK button (the component's error messages).
    virtual void Error(const QString& text) = 0;
    // OK and Cancel; true when OK was chosen (the volume prompt).
    virtual bool OkCancel(const QString& text) = 0;
    // A short notice, titled as the result boxes.
    virtual void Message(const QString& text) = 0;
    virtual void Information(const QString& caption, const QString& text) = 0;
    virtual void Warning(const QString& caption, const QString& text) = 0;
    // Yes and No; true for Yes. A question whose Yes cannot be undone has No as its default,
    // so a stray Enter answers No.
    virtual bool Question(const QString& caption, const QString& text, bool defaultYes = true) = 0;
};

// Writes every text to standard error and answers Cancel and No: nobody is there to swap a volume.
class TConsolePrompter : public TPrompter {
public:
    void Error(const QString& text) override;
    bool OkCancel(const QString& text) override;
    void Message(const QString& text) override;
    void Information(const QString& caption, const QString& text) override;
    void Warning(const QString& caption, const QString& text) override;
    bool Question(const QString& caption, const QString& text, bool defaultYes = true) override;

    static TConsolePrompter& Instance();
};
