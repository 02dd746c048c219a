#pragma once

#include <QPixmap>

// The picture beside the stock wizards and dialogs (our own artwork, from the library's
// resources).
QPixmap StockWizardPicture();
