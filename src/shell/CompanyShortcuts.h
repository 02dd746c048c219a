#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "사업장 바로가기 구성": renames and deletes the business-place shortcuts; the business places'
// data is never touched.
class TfrmCompanyFavoriteManager : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCompanyFavoriteManager(QWidget* parent = nullptr);

    // Fills the list from the shortcuts and selects the first.
    void LoadList();
    void Button1Click();
    void Button2Click();
    void EditListBox1EditStart(int index);
    // The name typed in place for the remembered item; false refuses it (the old name stays).
    bool EditListBox1EditDone(const QString& newName);
    void EditListBox1SelChange(int index);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QListWidget* EditListBox1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;

private:
    int m_editIndex = -1;
};

void ShowCompanyFavoriteManager();
