#pragma once
// Reading a stemma archived on its own: the bytes of a typed stream (of the
// platform or of the older system) whose first object is a performance
// score. Only the classes a stemma is made of are created (scores and their
// operators, initial sets, simplices, events, matrices, ordered lists,
// weights and weight watchers), and values for the instrument. Every fault
// raises ns::Exception with the byte offset where the read stood; nothing
// read is kept then.

#include <vector>

#include "Frameworks/Gestura/LocalGestura.h"
#include "Platform/Foundation/Data.h"

// The classes a stemma archive may create, among those loaded.
std::vector<const ns::Class*> stemmaClasses();

// The score the archive holds.
ns::Ref<LocalGestura> readStemma(const ns::Data& data);
