#pragma once

#include "trade/rules/QuotePages.h"

#include <QString>

class QWidget;
class TPageDocument;

// Draws the quotation's pages onto a page document (A4 portrait, titled "견적서 <number>").
void RenderQuote(TPageDocument& surface, const TQuoteDocument& doc);
// The quotation preview behind right 210101: paging, zoom, printing of a page range, PDF.
void ShowQuotePreview(const QString& quoteNo, QWidget* parent = nullptr);
