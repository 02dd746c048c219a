#pragma once

#include "data/PostingFixture.h"

#include "app/Windows.h"

#include "vouchers/VoucherWindow.h"

#include <QApplication>
#include <QSet>

// A posting database with every subsystem's windows registered as the program registers them; the
// voucher windows a test opened are gone after it.
class VoucherWindowFixture : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        RegisterSubsystemWindows();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TVoucherWindow*>(w))
                delete w;
        PostingFixture::TearDown();
    }

    // The voucher window the opener showed, or null.
    template <class Open>
    static TVoucherWindow* opened(Open open)
    {
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            before << w;
        open();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible())
                if (auto* v = qobject_cast<TVoucherWindow*>(w))
                    return v;
        return nullptr;
    }
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};
