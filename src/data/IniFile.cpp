#include "data/IniFile.h"

#include "data/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

QString CustomIniFileName;

QString LayoutFileName()
{
    if (!CustomIniFileName.isEmpty())
        return CustomIniFileName;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tessaro/custom.ini");
}

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName))
{
    load();
}

void IniFile::load()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // A file that is not text (damaged, or something else saved under the name) gives the
    // defaults rather than garbage values.
    if (decoder.hasError() || text.contains(QChar(0))) {
        m_parses = false;
        return;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    Section* current = nullptr;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            if (close <= 0) {
                m_parses = false;
                current = nullptr;
                continue;
            }
            current = &obtain(line.mid(1, close - 1).toString());
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0) {
            m_parses = false;
            continue;
        }
        const QString key = line.left(eq).trimmed().toString();
        const QString value = line.mid(eq + 1).toString();
        bool replaced = false;
        for (Entry& e : current->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
                break;
            }
        if (!replaced)
            current->entries.append({key, value});
    }
    m_modified = false;
}

const IniFile::Section* IniFile::find(const QString& section) const
{
    for (const Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section& IniFile::obtain(const QString& section)
{
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return s;
    m_sections.append({section, {}});
    return m_sections.last();
}

bool IniFile::SectionExists(const QString& section) const
{
    return find(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    const Section* s = find(section);
    if (!s)
        return false;
    return std::any_of(s->entries.cbegin(), s->entries.cend(),
                       [&key](const Entry& e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
}

QStringList IniFile::Sections() const
{
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = find(section))
        for (const Entry& e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int v = ReadString(section, key, QString()).trimmed().toInt(&ok);
    return ok ? v : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    const QString v = ReadString(section, key, QString()).trimmed();
    if (v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (v == u"0" || v.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // A line break in a value would start a new line of the file.
    QString clean = value;
    clean.replace(u'\r', u' ').replace(u'\n', u' ');
    Section& s = obtain(section);
    for (Entry& e : s.entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            if (e.value != clean) {
                e.value = clean;
                m_modified = true;
            }
            return;
        }
    s.entries.append({key, clean});
    m_modified = true;
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    for (Section& s : m_sections)
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            for (qsizetype i = 0; i < s.entries.size(); ++i)
                if (s.entries[i].key.compare(key, Qt::CaseInsensitive) == 0) {
                    s.entries.removeAt(i);
                    m_modified = true;
                    return;
                }
}

void IniFile::EraseSection(const QString& section)
{
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) {
            m_sections.removeAt(i);
            m_modified = true;
            return;
        }
}

void IniFile::UpdateFile()
{
    QString text;
    for (const Section& s : m_sections) {
        text += u'[' + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            text += e.key + u'=' + e.value + u'\n';
        text += u'\n';
    }
    const auto fail = [this](const QString& why) {
        throw AppError(QStringLiteral("설정 파일 %1 을(를) 저장할 수 없습니다: %2").arg(m_fileName, why));
    };
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        fail(file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size())
        fail(file.errorString());
    if (!file.commit())
        fail(file.errorString());
    m_modified = false;
}
