#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A small ini file of our own in UTF-8: "[section]" lines followed by "key=value" lines.
// Section and key names compare without case and may hold any character but "]" and "="
// (Korean window titles and "/" stay as they are). The whole file is read when constructed;
// an unreadable or damaged file reads as empty. UpdateFile() writes it to a temporary file
// beside it and renames that over it, so a crash or a failed write leaves the old file whole;
// a failure raises AppError.
class IniFile
{
public:
    explicit IniFile(QString fileName);

    const QString& FileName() const { return m_fileName; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList Sections() const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Text that is no whole number gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // "1"/"0" (also "true"/"false"); anything else gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);

    // False when the file exists but is no such ini file (not UTF-8 text, or a line that is
    // neither a section, a key=value inside one, a comment nor blank).
    bool Parses() const { return m_parses; }

    bool Modified() const { return m_modified; }
    void UpdateFile();

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    const Section* find(const QString& section) const;
    Section& obtain(const QString& section);
    void load();

    QString m_fileName;
    QList<Section> m_sections;
    bool m_modified = false;
    bool m_parses = true;
};

// The layout store of the windows. The main window may set it; when empty, custom.ini in the
// user's configuration folder ("~/.config/Tessaro/custom.ini").
extern QString CustomIniFileName;
QString LayoutFileName();
