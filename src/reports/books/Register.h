#pragma once

// Registers the openers of the cash book and bank reports with the main window's dispatcher.
void RegisterBookReports();
