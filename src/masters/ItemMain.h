#pragma once

#include "masters/MasterList.h"

class QAction;

// The item list "상품 정보" (target 1020): items in their specifications, with their bills of
// materials.
class TfrmItemMain : public TfrmMasterList
{
    Q_OBJECT
public:
    explicit TfrmItemMain(QWidget* parent = nullptr);

    QAction* MakeNewItem;
    QAction* AddSubItem;
    QAction* actEditAssembly;

protected:
    void NewRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
};

void ShowItemMain();
TMasterListDescription ItemListDescription();
// The list's second question before every item shown goes: the list's own, and where bills of
// materials of products that stay use those items, the products named.
QString ItemDeleteAllQuestion(const QStringList& products);
