#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own pictures, drawn at run time: the splash and about picture, the tool-bar
// icons and the three states of the main window's tab strip.

// 451 x 325.
QPixmap SplashPicture();

enum class ToolIcon { Partner, Item, Sale, Purchase, Receive, Pay, InOut, Options, Search, Quote };
QIcon ToolBarIcon(ToolIcon icon);

// The small box in front of each quick-search hit.
QPixmap HitBulletPicture();

// 299 x 24, the tab in front being 0 (journal), 1 (web) or 2 (quick search).
QPixmap TabStripPicture(int front);
inline constexpr int kTabStripWidth = 299;
inline constexpr int kTabStripHeight = 24;
// The tab under an x position of the strip: 2..99 journal, 101..198 web, any other x the search.
int TabAtX(int x);
