// The code of a ".patch" companion: its class is the sign that it loaded.
#include "Platform/Foundation/Class.h"

class TestPatchMarker : public ns::Object {
  NS_CLASS(TestPatchMarker)
};

NS_REGISTER_CLASS(TestPatchMarker, ns::Object, 0)
