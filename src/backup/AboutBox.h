#pragma once

#include <QDialog>

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
};

// Shows the box modally; it frees itself when closed.
void ShowAboutBox(QWidget* parent);
