#pragma once

#include <QString>

// What the start-up and the place switch tell of a place that cannot be opened, how they read a
// folder the user typed, and how a new place's template is checked.

// Why the engine failed, in Korean, by its result code: the message of every DbError an engine
// failure raises, for the user, where the engine's own words (which go to the log) would mean
// nothing to them.
QString DbFailureReason(int code);

// %1: the folder; %2: why.
inline const QString kPlaceNotOpenedMessage = QStringLiteral("지정한 위치 %1 의 사업장을 열 수 없습니다.\n\n%2");

// A place another connection holds exclusively (a restore, a backup, a closing, a wizard
// rewriting it). %1: the folder.
inline const QString kPlaceBusyMessage = QStringLiteral(
    "지정한 위치 %1 의 사업장은 지금 다른 작업(복원, 백업, 마감 등)이 사용하고 있습니다.");

// A folder as the user typed it: blanks around it dropped, a leading "~" read as the home
// folder, "." and ".." resolved.
QString TypedFolder(const QString& text);

// A template a new place is made from (a new place's, a closing's new file) is checked as a place
// is before it is opened: raises AppError naming it in Korean when it is missing or no whole
// place (the engine's words go to the log). %1: the template.
void CheckTemplateFile(const QString& file);
inline const QString kTemplateMissingMessage = QStringLiteral("새 데이터 파일의 원본(default.dat)을 찾을 수 없습니다.\n%1");
inline const QString kTemplateBadMessage = QStringLiteral(
    "새 데이터 파일의 원본(default.dat)이 올바른 사업장 데이터 파일이 아닙니다. 프로그램을 다시 설치하십시오.\n%1");
