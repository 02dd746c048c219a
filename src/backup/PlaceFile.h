#pragma once

#include <QString>
#include <QStringList>

// Whether a file is a business place's database as the main program asks it when it opens a
// place: every table it requires, and a version mark it knows. The backup program shares no code
// with the main program, so the criteria are written here again; a test of the main program's
// data layer holds both to the same tables and the same current version.
struct TPlaceFileCheck {
    enum Kind {
        Place,
        Unreadable,     // no database SQLite can read (damaged, or no database at all)
        NotAPlace,      // a database, but not of ours: another program's, an empty one
        NewerVersion,   // written by a newer program, which the main program refuses to open
        UnknownVersion, // a version mark that is no version
    };
    Kind Result = Unreadable;
    QString Version; // the version mark as stored; "0.0.0.0" when there is none
};

// The tables a place's file must hold (the price table arrives with an upgrade step).
const QStringList& PlaceTables();
// The newest version mark the main program opens.
QString CurrentPlaceVersion();
// True when version a is lower than b, four numbers compared in order; false when either is no
// version.
bool IsPlaceVersionLess(const QString& a, const QString& b);

// Reads the file without changing it.
TPlaceFileCheck CheckPlaceFile(const QString& fileName);
