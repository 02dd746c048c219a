#pragma once

#include "data/Notifier.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QProgressBar;

// The progress window of a long job on the main thread: caption, message, an optional second
// line and an optional bar. While it shows, every other window of the program is disabled.
class TfrmProgressDlgA : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmProgressDlgA(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QProgressBar* ProgressBar1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TModallessDlg
{
public:
    TModallessDlg() = default;
    ~TModallessDlg();
    TModallessDlg(const TModallessDlg&) = delete;
    TModallessDlg& operator=(const TModallessDlg&) = delete;

    // Before Show.
    void ShowProgressBar() { WantProgressBar = true; }
    void Show(const QString& caption, const QString& message);
    void SetMessage(const QString& text);
    // Enables the windows Show disabled and closes the window; safe to call twice.
    void Close();

    TfrmProgressDlgA* Form = nullptr;
    QList<QPointer<QWidget>> DisabledWindows;
    bool WantProgressBar = false;
    QProgressBar* ProgressBar = nullptr;
};

// The data layer's progress reports shown in the progress window (with its bar).
class ProgressWindowSink final : public ProgressSink
{
public:
    void Begin(const QString& caption, const QString& message, int maximum) override;
    void SetMessage(const QString& message) override;
    void SetPosition(int position) override;
    void End() override;

private:
    std::unique_ptr<TModallessDlg> m_dialog;
};

inline const QString kProgressCaption = QStringLiteral("자료집계중.....");
inline const QString kProgressMessage = QStringLiteral("보고서를 작성하는 중입니다.\r\n잠시만 기다려 주십시오.");
