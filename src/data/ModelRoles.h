#pragma once

// The role under which a grid model's horizontal header gives a column's field name; a model
// without it is matched by its header text. Models in rule libraries answer it too, so it lives
// here rather than with the widget-side layout helpers.
inline constexpr int kFieldNameRole = 0x0100 + 77; // Qt::UserRole + 77
