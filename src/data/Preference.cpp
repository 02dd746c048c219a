#include "data/Preference.h"

#include "data/Errors.h"

#include <QSettings>

namespace {

QSettings openStore()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tessaro"),
                     QStringLiteral("Tessaro"));
}

[[noreturn]] void wrongType(const QString& name)
{
    throw AppError(QStringLiteral("설정값 '%1'의 형식이 올바르지 않습니다.").arg(name));
}

} // namespace

TPreference::TPreference(RootKey root, const QString& keyPath) : m_root(root)
{
    SetKeyPath(keyPath);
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
    return openStore().contains(key(name));
}

int TPreference::ReadInteger(const QString& name)
{
    QSettings store = openStore();
    if (!store.contains(key(name)))
        store.setValue(key(name), -1);
    bool ok = false;
    const int v = store.value(key(name)).toString().trimmed().toInt(&ok);
    if (!ok)
        wrongType(name);
    return v;
}

double TPreference::ReadFloat(const QString& name)
{
    QSettings store = openStore();
    if (!store.contains(key(name)))
        store.setValue(key(name), -1.0);
    bool ok = false;
    const double v = store.value(key(name)).toString().trimmed().toDouble(&ok);
    if (!ok)
        wrongType(name);
    return v;
}

QString TPreference::ReadString(const QString& name) const
{
    return openStore().value(key(name)).toString();
}

void TPreference::WriteInteger(const QString& name, int value)
{
    openStore().setValue(key(name), value);
}

void TPreference::WriteFloat(const QString& name, double value)
{
    openStore().setValue(key(name), value);
}

void TPreference::WriteString(const QString& name, const QString& value)
{
    openStore().setValue(key(name), value);
}

void TPreference::DeleteValue(const QString& name)
{
    openStore().remove(key(name));
}
