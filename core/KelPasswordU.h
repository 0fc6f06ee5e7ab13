#pragma once
// Application passwords are kept as salted, slow hashes (argon2id).
#include <QString>

namespace KelPassword {
QString hash(const QString& password);
bool isHash(const QString& stored);
// Whether `typed` is the password `stored` holds (a hash, or a plain password
// left from before hashing).  An empty typed password never matches.
bool matches(const QString& stored, const QString& typed);
} // namespace KelPassword
