#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

#include <algorithm>

// How a log shows its lines: the rows of ink drawn in the widget (its text), as (top, height)
// bands from top to bottom, found in a picture of it. Two lines that touch make one band.
inline QList<QPair<int, int>> InkBands(QWidget* log)
{
    const QImage picture = log->grab().toImage();
    QList<QPair<int, int>> bands;
    int top = -1;
    for (int y = 0; y < picture.height(); ++y) {
        bool ink = false;
        // The frame's columns at either side are no text.
        for (int x = 8; x < picture.width() - 8 && !ink; ++x)
            ink = qGray(picture.pixel(x, y)) < 128;
        if (ink && top < 0)
            top = y;
        if (!ink && top >= 0) {
            bands.append({top, y - top});
            top = -1;
        }
    }
    return bands;
}

// The narrowest blank between two bands against the tallest band, in percent; -1 for fewer than
// two bands.
inline int NarrowestLineGapPercent(const QList<QPair<int, int>>& bands)
{
    if (bands.size() < 2)
        return -1;
    int gap = bands[1].first - bands[0].first - bands[0].second;
    int tallest = bands[0].second;
    for (qsizetype i = 1; i < bands.size(); ++i) {
        tallest = std::max(tallest, bands[i].second);
        if (i + 1 < bands.size())
            gap = std::min(gap, bands[i + 1].first - bands[i].first - bands[i].second);
    }
    return tallest > 0 ? gap * 100 / tallest : -1;
}
