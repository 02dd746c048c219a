#pragma once

// Installs the routes to the trade reports: menu, report tree and record openers.
void RegisterTradeReports();
