#include "Frameworks/Predicates/TestBrowser.h"

NS_REGISTER_CLASS(TestBrowser, ns::WindowController, 0)
