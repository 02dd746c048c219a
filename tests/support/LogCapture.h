#pragma once

// What the programs write to their log (Qt's warnings and other messages) while the object lives,
// kept for the test to read; the handler before it is back afterwards. Messages of other threads
// count too.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>

class LogCapture
{
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::keep)) { current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        const std::lock_guard<std::mutex> lock(mutex());
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QString Text() const
    {
        const std::lock_guard<std::mutex> lock(mutex());
        return m_lines.join(u'\n');
    }
    void Clear()
    {
        const std::lock_guard<std::mutex> lock(mutex());
        m_lines.clear();
    }

private:
    static void keep(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        const std::lock_guard<std::mutex> lock(mutex());
        if (current())
            current()->m_lines.append(text);
    }
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }

    QtMessageHandler m_previous;
    QStringList m_lines;
};
