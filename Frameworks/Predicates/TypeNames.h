#pragma once
// The type names of forms and the kind names of values, as exact texts, and
// the shared text objects that stand for them.

#include <string_view>

namespace ns {
class String;
}

namespace TypeNames {

inline constexpr const char* Generic = "GENERIC";
inline constexpr const char* Empty = "EMPTY";
inline constexpr const char* Predicate = "PREDICATE";
inline constexpr const char* Integer = "INTEGER";
inline constexpr const char* Floating = "FLOATING";
inline constexpr const char* Boolean = "BOOLEAN";
inline constexpr const char* String = "STRING";
inline constexpr const char* Musical = "MUSICAL";
inline constexpr const char* Fraction = "FRACTION";
inline constexpr const char* List = "LIST";
inline constexpr const char* Product = "PRODUCT";
inline constexpr const char* Coproduct = "COPRODUCT";
inline constexpr const char* Subset = "SUBSET";
// The kind of a value that is neither text, number nor fraction.
inline constexpr const char* Error = "error";

// One text object per name, made on first request and kept for the whole
// run, so that kind names can be answered as borrowed texts. Ask only for the
// fixed names above: every name asked for is kept.
ns::String* text(std::string_view name);

}  // namespace TypeNames
