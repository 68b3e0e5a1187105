#pragma once
// Tells the user once, at start-up, in an alert titled "Settings", that the
// settings file could not be read and what became of it
// (UserDefaults::unreadableStoreNote); says nothing when it was read.

void alertUnreadableSettings();
