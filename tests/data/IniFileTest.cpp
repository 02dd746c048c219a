/*
 * Writes settings through IniFile into a temporary folder and reads them back, both as raw bytes
 * and through a fresh IniFile. Damaged and missing files must fall back to the caller's defaults,
 * while a write that cannot be done must raise.
 */
#include "data/Errors.h"
#include "data/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// GoogleTest finds PrintTo in the namespace of the type, and QString is in the global one, so this
// cannot move into a namespace.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

TEST(IniFile, KoreanSectionsWithSlashesRoundTrip)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet; UpdateFile has to make it.
    const QString name = dir.path() + "/sub/custom.ini";
    {
        IniFile ini(name);
        ini.WriteString("기타채권/채무집계표", "Item0Caption", "거래처 / 이름");
        ini.WriteInteger("기타채권/채무집계표", "Width", 640);
        ini.WriteBool("매출명세서", "Maximized", true);
        ini.WriteString("매출명세서", "Memo", "첫 줄\r\n둘째 줄");
        ini.UpdateFile();
    }
    QFile raw(name);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(raw.readAll()).contains("[기타채권/채무집계표]\nItem0Caption=거래처 / 이름\n"));

    IniFile ini(name);
    EXPECT_EQ(ini.ReadString("기타채권/채무집계표", "item0caption", ""), "거래처 / 이름");
    EXPECT_EQ(ini.ReadInteger("기타채권/채무집계표", "WIDTH", 0), 640);
    EXPECT_TRUE(ini.ReadBool("매출명세서", "Maximized", false));
    // The carriage return and the line feed each become a space, hence two spaces, and the value
    // stays on one line of the file.
    EXPECT_EQ(ini.ReadString("매출명세서", "Memo", ""), "첫 줄  둘째 줄");
    EXPECT_EQ(ini.Sections(), QStringList({"기타채권/채무집계표", "매출명세서"}));
    ini.EraseSection("기타채권/채무집계표");
    EXPECT_FALSE(ini.SectionExists("기타채권/채무집계표"));
    EXPECT_EQ(ini.ReadInteger("기타채권/채무집계표", "Width", 600), 600);
}

TEST(IniFile, DamagedOrMissingFilesGiveDefaultsAndFailedWritesRaise)
{
    QTemporaryDir dir;
    const QString name = dir.path() + "/custom.ini";
    // The first content needs its explicit length because it begins with a zero byte. The second
    // is invalid UTF-8. In the third, Height follows an unclosed header and so does not count as
    // part of [x].
    for (const QByteArray& content : {QByteArray("\x00\x01\xff\xfe[x]\nWidth=5", 12), QByteArray("\xc3\x28[x]\nWidth=5"),
                                      QByteArray("Width=5\n[x\nHeight=7\n[x]\nWidth=abc\n")}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        const IniFile ini(name);
        EXPECT_EQ(ini.ReadInteger("x", "Width", 600), 600);
        EXPECT_EQ(ini.ReadInteger("x", "Height", 400), 400);
        EXPECT_FALSE(ini.Parses());
    }
    EXPECT_EQ(IniFile(dir.path() + "/none.ini").ReadString("a", "b", "d"), "d");
    // A missing file counts as empty, not as damaged.
    EXPECT_TRUE(IniFile(dir.path() + "/none.ini").Parses());
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\xef\xbb\xbf; comment\r\n\r\n[x]\r\nWidth=5\r\n# other\r\n[빈 구역]\r\n");
    }
    EXPECT_TRUE(IniFile(name).Parses());

    // Folders cannot be created under /proc, even by root, so the write fails whoever runs the
    // test.
    IniFile bad("/proc/no/such/custom.ini");
    bad.WriteInteger("a", "b", 1);
    EXPECT_THROW(bad.UpdateFile(), AppError);
}
