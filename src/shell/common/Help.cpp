/*
 * Finds the help page that belongs to a widget and opens it from the local disk. F1, caught by an
 * application-wide event filter, and the help menu entry both go through ShowHelpFor, which gets a
 * context number from HelpContextOf and passes it to ShowHelpPage. The number comes from a
 * property set on a widget or from a table keyed by window object name. Zero stands for no context
 * throughout and ends in an empty page path, which brings up the notice instead.
 */
#include "shell/common/Help.h"

#include "data/Common.h"
#include "data/Notifier.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QWidget>

namespace {

const char* const kHelpContextProperty = "helpContext";

class HelpKeyFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application, so it sees events of non-widget objects too; the
        // widget check is what makes the cast to QWidget below valid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // The first receiver is the focused widget: its own context, or the nearest around it.
        ShowHelpFor(static_cast<QWidget*>(watched));
        // Taking the key stops Qt from offering the same press to the parent widgets, where this
        // filter would run again and open the page once more for each.
        return true;
    }
};

} // namespace

void SetHelpContext(QWidget* widget, int context)
{
    // Zero or a negative number works as naming no context, because HelpContextOf accepts only
    // positive values.
    widget->setProperty(kHelpContextProperty, context);
}

const std::vector<WindowHelp>& WindowHelpTable()
{
    // Voucher windows and the dialogs they open, opening balances, stock windows, quotations,
    // wizards and the print windows. Lists, editors and reports name theirs themselves.
    static const std::vector<WindowHelp> table = {
        {"frmSaleEditor", 6001},
        {"frmLastSaleOfItems", 6001},
        {"frmInOutEditor", 6005},
        {"frmCashEditor", 7001},
        {"frmBankEditor", 7002},
        {"frmNoteEditor", 7003},
        {"frmNoteInfoEditor", 7003},
        {"frmCardEditor", 7004},
        {"TfrmAssemblyEditor", 6006},
        {"TfrmAssemblyItemEditor", 6006},
        {"TfrmInvAdjust", 6007},
        {"TfrmInvAdjustEditor", 6007},
        {"frmQuoteEditor", 190101},
        {"frmQuoteItemEditor", 190101},
        {"frmQuoteRefEditor", 190101},
        {"frmSelectQuoteRef", 190101},
        {"frmQuotePreview", 190101},
        {"TfrmItemTransfer", 3003},
        {"TfrmCreditDebtTransfer", 3003},
        {"TfrmBankbookTransfer", 3003},
        {"TfrmCashTransfer", 3003},
        {"TfrmNoteTransfer", 3003},
        {"TfrmNoteTransferEditor", 3003},
        {"TfrmReceivePayEtcTransfer", 3003},
        {"TfrmReceivePayEtcTransferEditor", 3003},
        {"frmStockValueCalcWizard", 3001},
        {"frmConfirmRecalcStockValueAll", 3001},
        {"TfrmCloseWizard", 3002},
        {"TfrmResetWizard", 3004},
        {"TfrmCompanyWizard", 3005},
        {"TfrmItemAssemblyEditor", 5008},
        {"TfrmItemAssemblyItemEditor", 5008},
        {"frmPrcAdjust", 20003},
        {"frmSelectBusiPart", 5002},
        {"frmSelectItem", 5003},
        {"frmSelectEmployee", 5005},
        {"frmCustomPrinterSetup", 12001},
        {"frmCustomPreview", 12002},
        {"frmCustomPreview2", 12002},
        {"frmInvoicePreview", 10002},
        {"frmInvoicePrinterSetting", 10002},
        {"frmTaxbillPrinterSetting", 10001},
    };
    return table;
}

namespace {

// The object name must match exactly, case included. A window without an object name matches no
// entry and gives 0.
int tableContext(const QWidget* window)
{
    for (const WindowHelp& entry : WindowHelpTable())
        if (window->objectName() == QLatin1String(entry.ObjectName))
            return entry.Context;
    return 0;
}

} // namespace

// Example: a dialog named frmSelectItem without the property, opened from frmSaleEditor, gives
// 5003 from its own table entry and never reaches the owner's 6001. A null widget gives 0.
int HelpContextOf(const QWidget* widget)
{
    // Window by window from the focus outwards: the context named nearest the widget inside its
    // window, else the window's own entry in the table. Only a dialog with neither takes its
    // owner's, so a dialog opened from a window that names a page still opens its own.
    for (const QWidget* w = widget; w;) {
        const QWidget* window = w->window();
        // The window itself is checked before the break, so w equals window when the loop ends and
        // never becomes null inside it.
        for (;; w = w->parentWidget()) {
            const QVariant context = w->property(kHelpContextProperty);
            if (context.isValid() && context.toInt() > 0)
                return context.toInt();
            if (w == window)
                break;
        }
        if (const int context = tableContext(window))
            return context;
        // The parent of a top-level window is its owner, so the search goes on from the widget
        // that owns the dialog; a window without an owner ends it.
        w = window->parentWidget();
    }
    return 0;
}

namespace {

// Context 6001 becomes help/6001.html. The result is empty for a context of zero or less, for an
// empty program path and for a file that does not exist, so callers need only test for empty.
QString pageFile(int context)
{
    if (context <= 0)
        return {};
    const QString page = ProgramFile(QStringLiteral("help/%1.html").arg(context));
    return !page.isEmpty() && QFileInfo::exists(page) ? page : QString();
}

} // namespace

bool HelpPageExists(int context)
{
    return !pageFile(context).isEmpty();
}

bool ShowHelpPage(int context)
{
    const QString page = pageFile(context);
    if (page.isEmpty()) {
        AppNotifier().Show(kHelpCaption, kNoHelpMessage, Notifier::Icon::Information);
        return false;
    }
    // Building the URL from a local path keeps characters such as # or % in a folder name from
    // being read as URL syntax.
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    return true;
}

bool ShowHelpFor(const QWidget* widget)
{
    return ShowHelpPage(HelpContextOf(widget));
}

QAction* AddHelpMenu(QMenuBar* bar, QWidget* window, const QString& title)
{
    QMenu* menu = bar->addMenu(title);
    menu->setObjectName(QStringLiteral("mnuHelp"));
    QAction* entry = menu->addAction(kHelpCaption);
    entry->setObjectName(QStringLiteral("actHelp"));
    // The window is also the connection's context object, so the connection goes away with it and
    // the captured pointer is not used afterwards. The search starts at the window, so contexts
    // named by widgets inside it do not count here.
    QObject::connect(entry, &QAction::triggered, window, [window] { ShowHelpFor(window); });
    return entry;
}

void InstallHelpKey()
{
    static HelpKeyFilter* filter = nullptr;
    // A call made before the application object exists leaves the pointer null, so a later call
    // can still install the filter.
    if (filter || !QCoreApplication::instance())
        return;
    filter = new HelpKeyFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
