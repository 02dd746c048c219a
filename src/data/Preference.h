#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// Named settings under one key of the user's settings store (QSettings, organisation and
// application "Tessaro"). A key path such as "Software\Tessaro\Option\Printer" names the group
// "Option/Printer". Each call opens the store and leaves it synchronised, unless the
// accessor was given a store the caller holds open: then nothing reaches the disk before
// that store is synchronised or goes, so many values cost one write of the file.
class TPreference
{
public:
    enum RootKey { CurrentUser };

    TPreference(RootKey root, const QString& keyPath);
    // unreadable: where the keys of stored numbers that could not be read go, for the caller to
    // tell once; without it each is told as it is read.
    TPreference(QSettings& store, const QString& keyPath, QStringList* unreadable = nullptr);

    void SetRootKey(RootKey root) { m_root = root; }
    void SetKeyPath(const QString& keyPath);

    bool ValueExists(const QString& name) const;
    // A missing number is first stored as -1 (callers read -1 as "not set"). A stored value
    // that is no number is read as -1 too, left as the user's file holds it, and told.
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
    template <class F>
    auto withStore(F&& f) const;
    template <class T, class Convert>
    T readNumber(const QString& name, Convert convert);

    RootKey m_root = CurrentUser;
    QString m_group;
    QSettings* m_store = nullptr;
    QStringList* m_unreadable = nullptr;
};

// The user's settings store, for the accessors that share it.
std::unique_ptr<QSettings> OpenPreferenceStore();

// Looks at the settings file once, before the start reads it. A file that cannot be read at all
// (a folder in its place, no right to read it, nothing in it a settings file holds) is set aside
// under a free name, so the settings start anew and what is chosen afterwards is kept. A line
// that is no setting (neither "[group]", "key=value" nor a comment, or no text) is dropped: the
// file is set aside and written anew without it. Either is told once, naming the file and the
// lines dropped.
void CheckPreferenceFile();

// One notice naming the settings file and the keys whose values could not be read, which are
// taken as not set.
void TellUnreadableSettings(const QString& file, const QStringList& keys);
