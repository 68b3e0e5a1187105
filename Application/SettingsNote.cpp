/*
 * Fetches the standard defaults' note and raises a one-button alert unless it is empty.
 */
#include "Application/SettingsNote.h"

#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/UserDefaults.h"

void alertUnreadableSettings() {
  const std::string& note = ns::UserDefaults::standardUserDefaults()->unreadableStoreNote();
  if (!note.empty()) ns::runAlertPanel("Settings", note, {"OK"});
}
