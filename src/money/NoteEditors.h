#pragma once

#include "money/SettlementEditor.h"
#include "money/SettlementRules.h"

class QDateEdit;
class QMenu;

#include <functional>

// The note line: a new note received or issued (typed number, amount, due date), or a note the
// business holds, chosen from the notes on hand. The note waits in the document's cache.
class TfrmNoteEditor : public TfrmSettlementEditor
{
    Q_OBJECT
public:
    TfrmNoteEditor(QWidget* parent, TVoucherDocument& doc, int64_t settlementKey, int kind, Money proposed);

    QLineEdit* eNote;
    QToolButton* btnFindNote;
    QLabel* lblParValue;
    QLabel* lblPayDate;
    QDateEdit* ePayDate;
    QAction* mnuNoteInfo;

    int64_t NoteId() const { return m_noteId; }
    const TNoteRecord& WorkingNote() const { return m_note; }
    void btnFindNoteClick();
    void mnuNoteInfoClick();

protected:
    bool saveLine() override;
    void kindChanged(int kind) override;
    void f12In(QWidget* field) override;

private:
    void showParValue(bool amount);

    TVoucherDocument& m_doc;
    int64_t m_key;
    TNoteRecord m_note;
    int64_t m_noteId = 0;
    bool m_filling = false;
    bool m_noPayDate = false; // a stored note without a due date, left so until the date is changed
};

// The note reports of a note dialog's related menu; the partner reports open for the partner
// `partner` gives when the entry is chosen (all partners when it gives 0).
void AddNoteReports(QMenu* menu, std::function<int64_t()> partner);

// "추가 어음 정보 입력": publisher, payer and their dates of a note. True on OK, with the record
// changed; on Cancel it is left as it was.
bool EditNoteInfo(TNoteRecord& note, QWidget* parent = nullptr);

class TfrmNoteInfoEditor : public QDialog
{
    Q_OBJECT
public:
    TfrmNoteInfoEditor(const TNoteRecord& note, QWidget* parent = nullptr);
    // The record with the boxes written into it.
    TNoteRecord Result() const;

    QLineEdit* eNoteNumber;
    QLineEdit* eAmount;
    QLineEdit* ePublisher;
    QDateEdit* ePublishDate;
    QLineEdit* ePayer;
    QDateEdit* ePayDate;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    TNoteRecord m_note;
};

// A date box that can hold no date: its lowest date shows blank and reads as "".
QDateEdit* NewOptionalDateEdit(QWidget* parent, const char* name);
void SetOptionalDate(QDateEdit* box, const QString& ymd);
QString OptionalDate(const QDateEdit* box);
