// The code of a ".patch" companion: its class (PATCH_MARKER, named by the
// build) is the sign that it loaded.
#include "Platform/Foundation/Class.h"

#define TEST_PATCH_TEXT2(x) #x
#define TEST_PATCH_TEXT(x) TEST_PATCH_TEXT2(x)

class PATCH_MARKER : public ns::Object {
  NS_CLASS(PATCH_MARKER)
};

NS_REGISTER_CLASS_FULL(PATCH_MARKER, TEST_PATCH_TEXT(PATCH_MARKER), ns::Object, 0,
                       NS_FACTORY(PATCH_MARKER), NS_NO_SETUP)
