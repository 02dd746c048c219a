#pragma once

#include "data/PostingFixture.h"

#include "data/Settings.h"
#include "masters/Pickers.h"
#include "vouchers/VoucherWindow.h"

#include <QApplication>
#include <QCoreApplication>

// The voucher windows on a posting database, the settings at their defaults and no cash question on
// saving; after each test the pickers have no stand-in and the voucher windows it opened are gone.
class VoucherWindowsTest : public PostingFixture
{
protected:
    void SetUp() override
    {
        PostingFixture::SetUp();
        ResetSettingsToDefaults();
        ConfirmPaymentCashOnSaving = 0;
    }
    void TearDown() override
    {
        SetPickerStandIn(nullptr);
        ResetSettingsToDefaults();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TVoucherWindow*>(w))
                delete w;
        PostingFixture::TearDown();
    }

    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    RecordingNotifier notifier;
};
