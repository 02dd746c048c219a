#include "data/Preference.h"

#include "data/Notifier.h"

#include <QSettings>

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
