#pragma once
// Archives as the older system wrote them, shared by the predicate and the
// predicate-base archive tests.

#include <string>

#include "tests/Platform/Foundation/ArchiveTestSupport.h"

// A simple predicate E = 60: the older system's header, its root class
// "Object" and its text class "String".
inline const std::string kNeXTSimplePredicate =
    std::string(archivetest::NeXTHeader) +
    "84 01 '@' 84 84 84 0f 'SimplePredicate' 01 84 84 10 'GenericPredicate' 01 "
    "84 84 06 'Object' 00 85 "
    "92 84 84 84 06 'String' 00 95 84 03 '*cc' 84 84 01 'E' 01 00 86 "
    "92 85 "
    "92 84 97 97 84 84 02 '60' 01 00 86 "
    "86";
