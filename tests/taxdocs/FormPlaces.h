#pragma once

#include "taxdocs/rules/FormLayout.h"

#include <QRect>

#include <algorithm>

// Whether a ruled line of a form runs through a text's place (both in 0.1 mm): a rule covers its
// line, half its width to each side and beyond its ends; a place its whole rectangle.
inline bool RuleCrossesPlace(const TFormRule& rule, const QRect& place)
{
    const double half = rule.Width / 20.0;
    const double x1 = std::min(rule.Line.x1(), rule.Line.x2()) - half;
    const double x2 = std::max(rule.Line.x1(), rule.Line.x2()) + half;
    const double y1 = std::min(rule.Line.y1(), rule.Line.y2()) - half;
    const double y2 = std::max(rule.Line.y1(), rule.Line.y2()) + half;
    const double left = place.left(), top = place.top();
    const double right = left + place.width(), bottom = top + place.height();
    return x2 > left && x1 < right && y2 > top && y1 < bottom;
}
