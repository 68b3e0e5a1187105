/*
 * Turns hand-made Qt key and mouse events into the toolkit's events and checks the type, modifier
 * bits, characters and stop-key answer they carry, without a widget or an event loop.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include "Platform/AppKit/Event.h"

using namespace ns;

TEST(Event, QtKeysCarryThePlatformsModifierBitsAndUnmodifiedCharacters) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    // Qt's one Control modifier becomes two bits, control and command: 1 << 18 and 1 << 20
    // together make 0x140000.
    std::uint32_t flags;
    // Not simply the event's text: Ctrl+period has no text yet gives ".", and Ctrl+C carries
    // "\x03" yet gives "c".
    std::string characters;
    bool stops;
  } cases[] = {
      {Qt::Key_Period, Qt::ControlModifier, "", ControlKeyMask | CommandKeyMask, ".", true},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0, "\x1b", true},
      {Qt::Key_Period, Qt::NoModifier, ".", 0, ".", false},
      {Qt::Key_C, Qt::ControlModifier, "\x03", ControlKeyMask | CommandKeyMask, "c", false},
      {Qt::Key_A, Qt::ShiftModifier, "A", ShiftKeyMask, "A", false},
      {Qt::Key_Tab, Qt::AltModifier, "\t", AlternateKeyMask, "\t", false},
  };
  for (const auto& c : cases) {
    QKeyEvent qt(QEvent::KeyPress, c.key, c.mods, c.text);
    Ref<Event> e = Event::fromQt(qt);
    EXPECT_EQ(e->type(), Event::Type::KeyDown);
    EXPECT_EQ(e->modifierFlags(), c.flags) << c.characters;
    EXPECT_EQ(e->charactersIgnoringModifiers(), c.characters);
    EXPECT_EQ(e->isStopKey(), c.stops) << c.characters;
  }
  EXPECT_EQ(ShiftKeyMask, 1u << 17);
  EXPECT_EQ(ControlKeyMask, 1u << 18);
  EXPECT_EQ(CommandKeyMask, 1u << 20);

  // A move names no button of its own, so the held left button is what makes it a drag.
  QMouseEvent drag(QEvent::MouseMove, QPointF(3, 4), QPointF(3, 4), Qt::NoButton, Qt::LeftButton,
                   Qt::ShiftModifier);
  Ref<Event> moved = Event::fromQt(drag);
  EXPECT_EQ(moved->type(), Event::Type::LeftMouseDragged);
  EXPECT_EQ(moved->locationInWindow(), (Point{3, 4}));
  EXPECT_EQ(moved->modifierFlags(), ShiftKeyMask);
}
