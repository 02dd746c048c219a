#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class QBoxLayout;
class QDateEdit;
class QDialog;
class QEvent;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QMenu;
class QWidget;

// Small dialogs and window helpers shared by every window.

// A modal input box; true and the edited text on OK. The edit holds at most 255 characters.
bool AskText(const QString& caption, const QString& prompt, QString& text, QWidget* parent = nullptr);
// A right-aligned row of push buttons under the layout, each given as object name and caption,
// made in that order; none takes Enter as a default button.
std::vector<QPushButton*> AddButtonRow(QWidget* owner, QBoxLayout* layout,
                                       std::initializer_list<std::pair<const char*, const char*>> buttons);
// The row of a dialog's "확인" (btnOk) and "취소" (btnCancel) buttons, right-aligned under the
// layout; Cancel rejects, what OK does is the caller's. Neither takes Enter as a default button.
void AddOkCancelButtons(QDialog* dialog, QBoxLayout* layout, QPushButton*& ok, QPushButton*& cancel);
// "정말 삭제하시겠습니까?" under "삭제 확인", Yes/No with No preselected.
bool ConfirmDelete(QWidget* parent = nullptr);
// The first top-level window whose class has that name (compared without case), or nullptr.
QWidget* FindAppComponent(const QString& className);
// Pops the menu up under the label's bottom-left corner.
void PopupMenuUnder(QLabel* label, QMenu* menu);
int TextPixelWidth(const QString& text, const QFont& font);

// Each channel c becomes c - SafeTrunc((100 - percent) * c / 100).
QColor DarkenColor(const QColor& color, int percent);
// A band 29 pixels high across the top of the window, shading from the button-shadow colour
// at the left to the button-face colour at the right. Call from the window's paintEvent.
void PaintTitleGradient(QWidget* window);

// Gives a date field its calendar, opened by the arrow beside it and by F12 (OpenCalendar). In the
// open calendar moving changes nothing; Enter or a click picks the day; Esc, or a click
// elsewhere, closes it with the date as it was when it opened. Its weeks start on Sunday.
void UseCalendarPopup(QDateEdit* date);
// Opens a date field's calendar, as F12 and the field's arrow do. A field without a calendar,
// read-only or disabled is left alone.
void OpenCalendar(QDateEdit* date);
// The centre of the date field's arrow, which opens its calendar, in the field's coordinates.
QPoint CalendarArrow(const QDateEdit* date);
// Whether the date field's calendar is open (Enter then picks the day there).
bool CalendarOpen(const QDateEdit* date);

// Code, barcode, number and date boxes take no Korean input: a code typed in the Korean mode would
// become Hangul, which no record has. The box's input method stays off, also after the box was
// made read-only and writable again; a second call changes nothing.
void KeepImeOff(QWidget* control);

// A box that only shows what was chosen (a specification, a partner picked by its button): read-only
// and out of the Tab order, so Tab and the Enter chains go past it to the next box the user types
// in; a click still puts the cursor there to select and copy its text.
void MakeShowOnly(QLineEdit* box);

// A field typed into but not chosen (a partner, an account) keeps the focus when the user leaves it,
// unless for the window's "취소" (btnCancel): KeepsUnchosenFocus tells whether a focus-out is such
// a leave, HoldFocusWhileUnchosen takes the focus back when the edit has text and no chosen id.
bool KeepsUnchosenFocus(QWidget* window, QEvent* focusOut);
void HoldFocusWhileUnchosen(QLineEdit* edit, int64_t chosenId);

// A box where a code or name is typed and a record must be chosen (a partner, an item, an account).
// What the window put there itself (a record chosen, a stored document's) is chosen, and so is an
// empty box; text the user typed since (QLineEdit::isModified, which every setText clears) is not,
// until the window puts a record's there again. So a window whose choice never calls setText (the
// record already shown chosen again) calls setModified(false). `caption` names the box to the user
// ("거래처"); `howToChoose` ends the refusal (by default F12 or the find button). An empty caption
// takes the mark off, for a box that is a free text or unused in some of its window's layouts.
void MarkChoiceBox(QLineEdit* box, const QString& caption, const QString& howToChoose = QString());
bool HoldsUnchosenText(const QLineEdit* box);
inline const QString kUnchosenTextMessage = QStringLiteral(
    "%1 칸에 입력한 \"%2\"이(가) 선택되지 않아 저장하지 않았습니다.\n%3 선택하거나, 입력한 내용을 지우십시오.");
// The same for a run that writes from the window's choices (a wizard's or an adjustment's range),
// told as a run not started.
inline const QString kUnchosenTextRunMessage = QStringLiteral(
    "%1 칸에 입력한 \"%2\"이(가) 선택되지 않아 실행하지 않았습니다.\n%3 선택하거나, 입력한 내용을 지우십시오.");
// Asked first by every save of a window, whichever way it was asked for (a button, a key, closing
// and answering 예): while a marked box of `window` that takes input holds unchosen text, nothing
// may be stored. The user is told which box (by `message`), its page is brought forward and the
// focus goes there; false. True when every box is chosen or empty.
bool RefuseUnchosenText(QWidget* window, const QString& caption, const QString& message = kUnchosenTextMessage);
// The same refusal for one marked box the window found it cannot take (its own check of the typed
// text): told by `message` (%1 the box, %2 its text, %3 how to choose), its page brought forward, the
// focus there.
void RefuseUnchosenBox(QWidget* window, QLineEdit* box, const QString& caption, const QString& message);

// The main window's busy indicator; the main window installs the function that shows it.
void SetBusyText(const QString& text);
void SetBusyTextHandler(void (*handler)(const QString&));
