#include "Thing.h"

void bind(ns::Class& c) { NS_OPERATION(c, "setTitle:", &Thing::setName); }
