// The code of the plug-in bundle TestDrivers.ombrette.
#include "tests/Frameworks/Ombrino/bundles/TestDriver.h"

TEST_DRIVER(TestDriverA, "Tonvel")
TEST_DRIVER(TestDriverB, "Arcol")
