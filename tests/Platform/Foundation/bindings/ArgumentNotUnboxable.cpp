#include "Thing.h"

// The arity and the name are right; the argument's type is not one a send carries.
void bind(ns::Class& c) { NS_OPERATION(c, "setPlain:", &Thing::setPlain); }
