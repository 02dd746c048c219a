#pragma once

#include <QString>

// User passwords are kept only as Argon2id hashes (libsodium's string form, salt included).
// Raises AppError when hashing fails (out of memory).
QString HashPassword(const QString& password);
// True when the password matches the stored hash; anything that is no hash never matches.
bool VerifyPassword(const QString& storedHash, const QString& password);
