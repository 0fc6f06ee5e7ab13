#pragma once
// PostgreSQL's codes of the built-in types the program reads and writes (the
// oids of pg_type; the server has kept them fixed since its early versions).
#include <postgres_ext.h>

namespace KelPgType {
inline constexpr Oid Bool = 16;
inline constexpr Oid Bytea = 17;
inline constexpr Oid Int8 = 20;
inline constexpr Oid Int2 = 21;
inline constexpr Oid Int4 = 23;
inline constexpr Oid Text = 25;
inline constexpr Oid ObjectId = 26;
inline constexpr Oid Float4 = 700;
inline constexpr Oid Float8 = 701;
inline constexpr Oid Bpchar = 1042;
inline constexpr Oid Varchar = 1043;
inline constexpr Oid Date = 1082;
inline constexpr Oid Timestamp = 1114;
inline constexpr Oid TimestampTz = 1184;
inline constexpr Oid Numeric = 1700;
} // namespace KelPgType
