#include "masters/BusiPartEditor.h"

#include "data/Notifier.h"

// The window follows; until then the openers say so.
void EditBusiPart(TMasterTable&)
{
    AppNotifier().Show(kBusiPartEditorTitle, QStringLiteral("이 기능은 아직 준비 중입니다."), Notifier::Icon::Information);
}

void EditBusiPartById(int64_t)
{
    AppNotifier().Show(kBusiPartEditorTitle, QStringLiteral("이 기능은 아직 준비 중입니다."), Notifier::Icon::Information);
}

void NewBusiPart(TMasterTable*)
{
    AppNotifier().Show(kBusiPartEditorTitle, QStringLiteral("이 기능은 아직 준비 중입니다."), Notifier::Icon::Information);
}

void NewBusiPartWithRole(TMasterTable* table, int)
{
    NewBusiPart(table);
}
