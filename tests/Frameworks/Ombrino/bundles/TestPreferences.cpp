// The code of a bundle whose preferences class finds its file of type
// "TestPrefs" among the bundle's resources.
#include "Frameworks/Ombrino/Preferences.h"

class TestBundlePreferences : public Preferences {
  NS_CLASS(TestBundlePreferences)
 public:
  TestBundlePreferences() { setFiletype("TestPrefs"); }
};

NS_REGISTER_CLASS(TestBundlePreferences, Preferences, 0)
