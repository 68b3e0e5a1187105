#pragma once
// What the JVX writer asks its provider, from plain fields: the melodies
// and the keyboard switch (no code base). For programs that build the
// writer's sources without the plug-in.

#include "Figurel/Melodie.h"
#include "Platform/Foundation/Binding.h"

class MelodiesProvider : public ns::Object {
  NS_CLASS(MelodiesProvider)
 public:
  ns::Array* originalMelodies() const { return melodies.get(); }
  bool jvxIncludeKeyboardVectorField() const { return keyboard; }

  ns::Ref<ns::Array> melodies = ns::Array::mutableArray();
  bool keyboard = false;
};

NS_REGISTER_CLASS_WITH(MelodiesProvider, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "originalMelodies", &MelodiesProvider::originalMelodies);
  NS_OPERATION(c, "jvxIncludeKeyboardVectorField",
               &MelodiesProvider::jvxIncludeKeyboardVectorField);
})
