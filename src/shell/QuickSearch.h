#pragma once

#include <QString>

// The quick search over partners and items. The page is HTML for the search tab's viewer; every
// value from the database is escaped, and each link's target is "id?pkid" built from numbers only.

// The page shown before any search, and after a failed one.
QString QuickSearchStartPage();
// The result page for the text; with no text, or when the database fails, the start page.
QString QuickSearch(const QString& text);
// A LIKE pattern that finds the text anywhere, with "%", "_" and "\" matched as themselves
// (the statement says ESCAPE '\').
QString ContainsPattern(const QString& text);

inline const QString kSearchCaption = QStringLiteral("빠른찾기");
inline const QString kEnterSearchText = QStringLiteral("검색어를 입력하세요");
inline const QString kSearchHint =
    QStringLiteral("업체/상품 정보를 빠르게 검색합니다.\r\n업체명 또는 상품명을 입력해 보세요.");
