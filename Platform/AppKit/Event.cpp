/*
 * Translates Qt key and mouse events into the program's own Event objects. fromQt maps the
 * modifiers first, then fills in characters for a key, or a type and location for the mouse.
 * isStopKey works on the result, so it depends on the characters and Command bit produced here.
 */
#include "Platform/AppKit/Event.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace ns {

NS_REGISTER_CLASS_FULL(Event, "NSEvent", Object, 0, NS_FACTORY(Event), NS_NO_SETUP)

Event::Event(Type type, std::uint32_t modifierFlags, Point location, double timestamp,
             std::string characters)
    : type_(type),
      flags_(modifierFlags),
      location_(location),
      timestamp_(timestamp),
      characters_(std::move(characters)) {}

Ref<Event> Event::keyDown(std::string characters, std::uint32_t modifierFlags) {
  return make<Event>(Type::KeyDown, modifierFlags, Point{}, 0.0, std::move(characters));
}

std::uint32_t modifierFlagsOfQt(int qtModifiers) {
  std::uint32_t flags = 0;
  if (qtModifiers & Qt::ShiftModifier) flags |= ShiftKeyMask;
  // Setting both bits lets a test for either Control or Command succeed on a Ctrl chord.
  if (qtModifiers & Qt::ControlModifier) flags |= ControlKeyMask | CommandKeyMask;
  if (qtModifiers & Qt::AltModifier) flags |= AlternateKeyMask;
  if (qtModifiers & Qt::MetaModifier) flags |= CommandKeyMask;
  return flags;
}

namespace {

// The key's characters as an unmodified key would type them.
std::string charactersOf(const QKeyEvent& key) {
  if (key.key() == Qt::Key_Escape) return "\x1b";
  if (key.key() == Qt::Key_Tab) return "\t";
  if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) return "\r";
  // Printable ASCII is taken from the key code, because Ctrl can turn the event's text into a
  // control character. Qt's letter codes are capitals: Key_A is 0x41 and gives "a", or "A" with
  // Shift held.
  if (key.key() >= 0x20 && key.key() < 0x7f) {
    char c = static_cast<char>(key.key());
    if (c >= 'A' && c <= 'Z' && !(key.modifiers() & Qt::ShiftModifier))
      c = static_cast<char>(c - 'A' + 'a');
    return std::string(1, c);
  }
  // Keys outside ASCII fall back to Qt's text, which may be empty, as for a function key.
  return key.text().toStdString();
}

}  // namespace

Ref<Event> Event::fromQt(const QInputEvent& event) {
  const auto flags = modifierFlagsOfQt(static_cast<int>(event.modifiers()));
  // Qt counts milliseconds, Event seconds: 1500 becomes 1.5.
  const double time = static_cast<double>(event.timestamp()) / 1000.0;
  if (auto* key = dynamic_cast<const QKeyEvent*>(&event))
    return make<Event>(key->type() == QEvent::KeyRelease ? Type::KeyUp : Type::KeyDown, flags,
                       Point{}, time, charactersOf(*key));
  // An event that is neither key nor mouse keeps this type and a zero location.
  Type type = Type::None;
  Point where;
  if (auto* mouse = dynamic_cast<const QMouseEvent*>(&event)) {
    where = {mouse->position().x(), mouse->position().y()};
    switch (mouse->type()) {
      case QEvent::MouseButtonPress:
      // Qt sends this in place of the second press of a double click, so it must count as a button
      // going down too.
      case QEvent::MouseButtonDblClick:
        type = Type::LeftMouseDown;
        break;
      case QEvent::MouseButtonRelease:
        type = Type::LeftMouseUp;
        break;
      case QEvent::MouseMove:
        // A move has no button of its own, so the buttons held during it tell a drag from a plain
        // move.
        type = (mouse->buttons() & Qt::LeftButton) ? Type::LeftMouseDragged : Type::MouseMoved;
        break;
      default:
        break;
    }
  }
  return make<Event>(type, flags, where, time);
}

// Esc counts with or without modifiers, a period only with Command. Releases are excluded, so one
// stroke does not count twice.
bool Event::isStopKey() const {
  if (type_ != Type::KeyDown) return false;
  return characters_ == "\x1b" || ((flags_ & CommandKeyMask) && characters_ == ".");
}

}  // namespace ns
