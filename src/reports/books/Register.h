#pragma once

// Installs the routes to the cash book and bank reports: menu, tree and record openers.
void RegisterBookReports();
