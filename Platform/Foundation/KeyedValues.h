#pragma once
// What the keyed archiver and unarchiver share: the keys of the platform's
// layouts, and the walk over the scalars of a type encoding (with the C++
// types Coder.h fixes per code) for values coded in sequence.

#include <functional>
#include <span>
#include <string>

#include "Platform/Foundation/Class.h"

namespace ns::keyed {

inline constexpr const char* String = "NS.string";
inline constexpr const char* Objects = "NS.objects";
inline constexpr const char* Keys = "NS.keys";
inline constexpr const char* Time = "NS.time";
inline constexpr const char* DataBytes = "NS.data";

// Calls visit(code, address) for every scalar of a sequence of type
// encodings, each laid out at its address, structures and arrays field by
// field. Raises unless there is one address per encoding.
void forEachScalar(const char* types, std::span<void* const> addresses,
                   const std::function<void(char code, void* at)>& visit);
std::size_t sizeOfType(const char* type);

// The archived form of one scalar: numbers for numbers, texts for C texts
// and class names, reference(object) for objects.
Ref<Object> scalarObject(char code, const void* at,
                         const std::function<Ref<Object>(const Object*)>& reference);
// Stores an archived scalar back; resolve turns a reference into its object.
// Raises ArchiverArchiveInconsistency when the value does not fit the code.
void storeScalar(char code, Object* value, void* at,
                 const std::function<Ref<Object>(Object*)>& resolve);

}  // namespace ns::keyed
