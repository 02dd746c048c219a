#pragma once

#include <QDialog>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

// One row of the zip-code database.
struct TZipCodeRow
{
    QString ZipCode, Sido, Gugun, Dong, Ri, Bunji;
    // sido gugun dong ri, the text the search words are looked for in
    QString SearchText() const;
    // "%s %s %s %s %s" of the five parts, as the grid shows it
    QString DisplayAddress() const;
    // sido gugun dong ri: what the caller gets back (house numbers left out)
    QString ChosenAddress() const;
};

// Reads every row of zipcode.mdb beside the program (read-only). Raises AppError when the
// file is missing or unreadable, telling what mends it.
std::vector<TZipCodeRow> ReadZipCodes(const QString& fileName);
QString ZipCodeFile();
// The search words of a text: cut at blanks, a word beginning with a region name becomes that
// name alone (서울특별시 → 서울, 경기도 → 경기).
QStringList SplitSearchWords(const QString& text);
// Each word occurs in sido, gugun, dong and ri (case significant); no words match every row.
bool MatchesSearchWords(const TZipCodeRow& row, const QStringList& words);

// Lets the user choose a zip code. ZipCode is cleared at once; on a choice Address and ZipCode
// take the row's address and code; on cancel Address stays as it was.
void SelectZipCode(QString& address, QString& zipCode);

class TfrmSelectZipCode : public QDialog
{
    Q_OBJECT
public:
    TfrmSelectZipCode(std::vector<TZipCodeRow> rows, QWidget* parent = nullptr);
    ~TfrmSelectZipCode() override;

    void btnFindNextClick(); // the search
    void Label35Click();     // 전체보기
    int ShownRows() const;
    // The chosen row (the grid's current), or nullptr.
    const TZipCodeRow* CurrentRow() const;

    QLabel* lblPrompt;
    QLabel* Label2;
    QLineEdit* eFind;
    QToolButton* btnFindNext;
    QTableView* DataView;
    QPushButton* btnOk;
    QPushButton* Button2;
    QLabel* Label35;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The keys of the find box, the list and the buttons, as one table.
    void buildKeys();
    class Model;
    class Filter;
    void choose();
    std::vector<TZipCodeRow> m_rows;
    Model* m_model;
    Filter* m_filter;
};

inline const QString kZipCodeTitle = QStringLiteral("우편번호 찾기");
inline const QString kZipCodeUnreadable = QStringLiteral("우편번호 자료(%1)를 읽을 수 없습니다.\r%2");
inline const QString kZipCodeFileBad =
    QStringLiteral("우편번호 파일이 없거나 손상되었습니다. 프로그램을 다시 설치하십시오.");
inline const QString kZipCodeNoAccess = QStringLiteral("우편번호 파일을 열 수 없습니다. 파일의 읽기 권한을 확인하십시오.");
