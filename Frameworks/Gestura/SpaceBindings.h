#pragma once
// Binds the space protocol's operations by name for a class T adopting it,
// T supplying the setters and space() and the protocol the other answers.

#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"
#include "Platform/Foundation/Binding.h"

template <class T>
void bindSpaceProtocol(ns::Class& c) {
  c.addProtocol("SpaceProtocol");
  NS_OPERATION(c, "setSpaceAt:to:", &T::setSpaceAtTo);
  NS_OPERATION(c, "setSpaceTo:", &T::setSpaceTo);
  NS_OPERATION(c, "space", &T::space);
  NS_OPERATION(c, "spaceAt:", &T::spaceAt);
  NS_OPERATION(c, "directionAt:", &T::directionAt);
  NS_OPERATION(c, "direction", &T::direction);
  NS_OPERATION(c, "dimension", &T::dimension);
  NS_OPERATION(c, "dimensionAtIndex:", &T::dimensionAtIndex);
  NS_OPERATION(c, "dimensionOfIndex:", &T::dimensionOfIndex);
  NS_OPERATION(c, "indexOfDimension:", &T::indexOfDimension);
  NS_OPERATION(c, "isSubspaceFor:", &T::isSubspaceFor);
  NS_OPERATION(c, "isSuperspaceFor:", &T::isSuperspaceFor);
}
