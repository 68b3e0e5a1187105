#include "Thing.h"

void bind(ns::Class& c) { NS_OPERATION(c, "setValueOf:", &Thing::setValueOfTo); }
