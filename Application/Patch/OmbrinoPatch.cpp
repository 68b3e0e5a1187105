/*
 * Registers the class by name; it adds no behaviour.
 */
#include "Application/Patch/OmbrinoPatch.h"

NS_REGISTER_CLASS(OmbrinoPatch, ns::Object, 0)
