#pragma once
// Reads the old-style text form of property lists: quoted or bare texts,
// ( arrays , ), { dictionaries = ; } and <hex data>, with // and /* */
// comments. Every leaf is a text (the form has no numbers). Malformed input
// raises ParseErrorException naming the line and offset.

#include <string_view>

#include "Platform/Foundation/PropertyListBuilder.h"

namespace ns {

class PropertyListTextReader {
 public:
  static Ref<Object> read(std::string_view bytes,
                          PropertyListMutability mutability = PropertyListMutability::Immutable);
};

}  // namespace ns
