// The code of a one-driver test bundle; the build names the class and key.
#include "tests/Frameworks/Ombrino/bundles/TestDriver.h"

TEST_DRIVER(TEST_DRIVER_CLASS, TEST_DRIVER_KEY)
