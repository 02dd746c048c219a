#pragma once

// Installs the routes to the money and daily reports: menu, tree and record openers.
void RegisterBookReports();
