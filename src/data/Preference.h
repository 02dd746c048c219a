#pragma once

#include <QString>

// Named settings under one key of the user's settings store (QSettings, organisation and
// application "Tessaro"). A key path such as "Software\Tessaro\Option\Printer" names the group
// "Option/Printer". Each call opens the store and leaves it synchronised.
class TPreference
{
public:
    enum RootKey { CurrentUser };

    TPreference(RootKey root, const QString& keyPath);

    void SetRootKey(RootKey root) { m_root = root; }
    void SetKeyPath(const QString& keyPath);

    bool ValueExists(const QString& name) const;
    // A missing number is first stored as -1 (callers read -1 as "not set"). A stored value
    // that is no number raises AppError.
    int ReadInteger(const QString& name);
    double ReadFloat(const QString& name);
    // "" when missing; nothing is stored.
    QString ReadString(const QString& name) const;
    void WriteInteger(const QString& name, int value);
    void WriteFloat(const QString& name, double value);
    void WriteString(const QString& name, const QString& value);
    void DeleteValue(const QString& name);

    // The QSettings group of a registry-style key path.
    static QString GroupOf(const QString& keyPath);

private:
    QString key(const QString& name) const;

    RootKey m_root;
    QString m_group;
};
