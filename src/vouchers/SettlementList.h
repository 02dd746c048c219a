#pragma once

#include "data/Money.h"

#include <QListWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class TVoucherDocument;

// The settlement-line dialogs the list opens: a new line of the kind with the proposed amount,
// and the line under a key changed. Each window hands over the money library's dialogs; true
// when the user confirmed and the document changed.
struct TSettlementDialogs
{
    std::function<bool(QWidget* parent, TVoucherDocument& doc, int kind, Money proposed)> New;
    std::function<bool(QWidget* parent, TVoucherDocument& doc, int64_t key)> Edit;
};

// The settlement list of every voucher window: one entry per settlement line of the document
// (its text left, shortened with "..." when the amount would not fit, the amount right), each
// carrying the line's key; its menu adds, changes and deletes lines through the window's actions.
class TSettlementList : public QListWidget
{
    Q_OBJECT
public:
    TSettlementList(TSettlementDialogs dialogs, QWidget* parent = nullptr);

    // Lists the document's lines again, keeping the selected one.
    void Show(TVoucherDocument& doc);
    // The key of the selected line; nothing when none is selected. A new voucher's first line
    // has the key 0, so 0 is a line like any other.
    std::optional<int64_t> Selected() const;
    // A new line of the kind through its dialog with the proposed amount (then selected), the
    // selected line changed through its dialog, or deleted after the question. Each lists the
    // lines again and tells whether the document changed.
    bool AddLine(TVoucherDocument& doc, int kind, Money proposed);
    bool EditSelected(TVoucherDocument& doc);
    bool DeleteSelected(TVoucherDocument& doc);
    // The window's actions behind the list's context menu.
    void SetActions(QAction* cash, QAction* bank, QAction* note, QAction* card, QAction* modify, QAction* remove);

private:
    TSettlementDialogs m_dialogs;
    QAction* m_adds[4] = {};
    QAction* m_modify = nullptr;
    QAction* m_remove = nullptr;
};
