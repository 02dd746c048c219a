#pragma once

#include <QString>

// What the start-up and the place switch tell of a place that cannot be opened, and how they read
// a folder the user typed.

// Why the engine failed, in Korean, by its result code: the message of every DbError an engine
// failure raises, for the user, where the engine's own words (which go to the log) would mean
// nothing to them.
QString DbFailureReason(int code);

// %1: the folder; %2: why.
inline const QString kPlaceNotOpenedMessage = QStringLiteral("지정한 위치 %1 의 사업장을 열 수 없습니다.\n\n%2");

// A folder as the user typed it: blanks around it dropped, a leading "~" read as the home
// folder, "." and ".." resolved.
QString TypedFolder(const QString& text);
