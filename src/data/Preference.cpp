#include "data/Preference.h"

#include "data/Notifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QUtf8StringView>

namespace {

// What a settings file holds: groups, "key=value" lines, comments and blank lines, all text.
bool isSettingLine(const QByteArray& line)
{
    if (!QUtf8StringView(line).isValidUtf8())
        return false;
    for (const char c : line)
        if ((uchar(c) < 0x20 && c != '\t') || c == 0x7f)
            return false;
    const QByteArray text = line.trimmed();
    if (text.isEmpty() || text.startsWith(';') || text.startsWith('#'))
        return true;
    if (text.startsWith('['))
        return text.endsWith(']') && text.size() > 2;
    const qsizetype eq = text.indexOf('=');
    return eq > 0 && !text.left(eq).trimmed().isEmpty();
}

// A dropped line as the user can read it: what is not printable text shows as "?".
QString shownLine(const QByteArray& line)
{
    QString text = QString::fromUtf8(line);
    for (QChar& c : text)
        if (!c.isPrint() || c == QChar::ReplacementCharacter)
            c = u'?';
    constexpr int kShown = 60;
    return text.size() > kShown ? text.left(kShown) + QStringLiteral("…") : text;
}

enum class Aside { Move, Copy };

// Moves or copies the file (or whatever stands under its name) to the first free "<name>.old",
// ".old2" ... "" when it could not be.
QString setAside(const QString& file, Aside how)
{
    for (int n = 1; n < 100; ++n) {
        const QString aside = file + QStringLiteral(".old") + (n == 1 ? QString() : QString::number(n));
        if (QFileInfo::exists(aside) || QFileInfo(aside).isSymLink())
            continue;
        const bool done = how == Aside::Move ? QDir().rename(file, aside) : QFile::copy(file, aside);
        return done ? aside : QString();
    }
    return QString();
}

} // namespace

std::unique_ptr<QSettings> OpenPreferenceStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                                       QStringLiteral("Tessaro"));
}

TPreference::TPreference(RootKey root, const QString& keyPath) : m_root(root)
{
    SetKeyPath(keyPath);
}

void TellUnreadableSettings(const QString& file, const QStringList& keys)
{
    if (keys.isEmpty())
        return;
    AppNotifier().Show(kProductName,
                       QStringLiteral("설정값 '%1'의 형식이 올바르지 않아 기본값을 사용합니다.\n\n설정 파일: %2")
                           .arg(keys.join(QStringLiteral("', '")), file),
                       Notifier::Icon::Warning);
}

TPreference::TPreference(QSettings& store, const QString& keyPath, QStringList* unreadable)
    : m_store(&store), m_unreadable(unreadable)
{
    SetKeyPath(keyPath);
}

template <class F>
auto TPreference::withStore(F&& f) const
{
    if (m_store)
        return f(*m_store);
    const auto own = OpenPreferenceStore();
    return f(*own);
}

QString TPreference::GroupOf(const QString& keyPath)
{
    QString path = keyPath;
    path.replace(u'\\', u'/');
    const QString prefix = QStringLiteral("Software/Tessaro");
    if (path.startsWith(prefix, Qt::CaseInsensitive))
        path.remove(0, prefix.size());
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

void TPreference::SetKeyPath(const QString& keyPath)
{
    m_group = GroupOf(keyPath);
}

QString TPreference::key(const QString& name) const
{
    return m_group.isEmpty() ? name : m_group + u'/' + name;
}

bool TPreference::ValueExists(const QString& name) const
{
    return withStore([&](QSettings& store) { return store.contains(key(name)); });
}

// A missing number is stored as -1 first. A stored text that does not convert stands for "not
// set" as well, but stays as it is: the file is the user's, and a value replaced without a word is a
// change the user never made.
template <class T, class Convert>
T TPreference::readNumber(const QString& name, Convert convert)
{
    return withStore([&](QSettings& store) {
        if (!store.contains(key(name)))
            store.setValue(key(name), T(-1));
        bool ok = false;
        const T v = convert(store.value(key(name)).toString().trimmed(), &ok);
        if (ok)
            return v;
        if (m_unreadable) {
            if (!m_unreadable->contains(key(name)))
                *m_unreadable << key(name);
        } else {
            TellUnreadableSettings(store.fileName(), {key(name)});
        }
        return T(-1);
    });
}

int TPreference::ReadInteger(const QString& name)
{
    return readNumber<int>(name, [](const QString& text, bool* ok) { return text.toInt(ok); });
}

double TPreference::ReadFloat(const QString& name)
{
    return readNumber<double>(name, [](const QString& text, bool* ok) { return text.toDouble(ok); });
}

QString TPreference::ReadString(const QString& name) const
{
    return withStore([&](QSettings& store) { return store.value(key(name)).toString(); });
}

void TPreference::WriteInteger(const QString& name, int value)
{
    withStore([&](QSettings& store) { store.setValue(key(name), value); });
}

void TPreference::WriteFloat(const QString& name, double value)
{
    withStore([&](QSettings& store) { store.setValue(key(name), value); });
}

void TPreference::WriteString(const QString& name, const QString& value)
{
    withStore([&](QSettings& store) { store.setValue(key(name), value); });
}

void TPreference::DeleteValue(const QString& name)
{
    withStore([&](QSettings& store) { store.remove(key(name)); });
}

void CheckPreferenceFile()
{
    const QString file = OpenPreferenceStore()->fileName();
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink())
        return;
    QFile f(file);
    const bool readable = info.isFile() && f.open(QIODevice::ReadOnly);
    const QByteArray bytes = readable ? f.readAll() : QByteArray();
    f.close();

    // A byte-order mark some editors put first is no part of the first line, as the settings
    // store reads it. A file written anew keeps it, so it differs only by the lines told.
    const QByteArray mark = bytes.startsWith("\xEF\xBB\xBF") ? bytes.left(3) : QByteArray();
    QByteArrayList kept;
    QStringList dropped;
    bool holdsSettings = false;
    QByteArrayList lines = bytes.mid(mark.size()).split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        if (isSettingLine(line)) {
            kept << line;
            holdsSettings = holdsSettings || !line.trimmed().isEmpty();
        } else {
            dropped << QStringLiteral("%1: %2").arg(n + 1).arg(shownLine(line));
        }
    }
    if (readable && dropped.isEmpty())
        return;

    QString told;
    if (!readable || !holdsSettings) {
        const QString aside = setAside(file, Aside::Move);
        told = aside.isEmpty()
                   ? QStringLiteral("설정 파일 %1 을(를) 읽을 수 없어 기본 설정으로 시작합니다. 이 파일을 옮길 수 없어 "
                                    "이번에 바꾸는 설정은 저장되지 않습니다.")
                         .arg(file)
                   : QStringLiteral("설정 파일 %1 을(를) 읽을 수 없어 기본 설정으로 시작합니다. 읽을 수 없던 파일은 "
                                    "%2 (으)로 옮겨 두었습니다.")
                         .arg(file, aside);
    } else {
        // Copied aside, not moved: killed before the new file is in place, the settings stay as
        // they were under their own name.
        const QString aside = setAside(file, Aside::Copy);
        bool written = false;
        if (!aside.isEmpty()) {
            QSaveFile out(file);
            written = out.open(QIODevice::WriteOnly) && out.write(mark + kept.join('\n') + '\n') >= 0 && out.commit();
            if (!written)
                QFile::remove(aside);
        }
        told = written ? QStringLiteral("설정 파일 %1 에서 설정이 아닌 줄을 지우고 다시 기록했습니다. 원래 파일은 %2 (으)로 "
                                        "옮겨 두었습니다.")
                             .arg(file, aside)
                       : QStringLiteral("설정 파일 %1 에 설정이 아닌 줄이 있으나, 파일을 옮기거나 다시 기록할 수 없어 "
                                        "고치지 못했습니다.")
                             .arg(file);
        constexpr int kListed = 10;
        told += QStringLiteral("\n\n") + (written ? QStringLiteral("지운 줄:") : QStringLiteral("설정이 아닌 줄:"));
        for (qsizetype i = 0; i < dropped.size() && i < kListed; ++i)
            told += u'\n' + dropped[i];
        if (dropped.size() > kListed)
            told += QStringLiteral("\n외 %1줄").arg(dropped.size() - kListed);
    }
    AppNotifier().Show(kProductName, told, Notifier::Icon::Warning);
}
