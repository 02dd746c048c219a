#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Texts inside archives are in the Korean ANSI code page (CP949), as the archives of the
// Windows program were. Both return nothing when a text cannot be converted faithfully.
namespace vaultro {
std::optional<QByteArray> ToAnsi(const QString& text);
std::optional<QString> FromAnsi(const QByteArray& bytes);
}
