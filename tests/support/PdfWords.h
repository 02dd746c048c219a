#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

// Reads a written PDF back with poppler's tools, as a reader of the printout would see it.

inline QString RunPdfTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of the PDF laid out as on the page: one line of text per printed line.
inline QString PdfLayoutText(const QString& file)
{
    return RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// A word of the PDF, in millimetres from the page's top-left corner; `page` from 1.
struct PdfWord
{
    QString Text;
    int Page = 1;
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    double CentreX() const { return (Left + Right) / 2; }
    double CentreY() const { return (Top + Bottom) / 2; }
};

inline std::vector<PdfWord> PdfWords(const QString& file)
{
    const QString html = RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression token(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    constexpr double mm = 25.4 / 72;
    std::vector<PdfWord> out;
    int page = 0;
    for (auto it = token.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        out.push_back({text, page, m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm,
                       m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm});
    }
    return out;
}
