#pragma once
// An input event (NSEvent): its type, the platform's modifier bits, the
// characters of a key without modifiers, the location in its window and the
// time stamp. Ctrl on this keyboard is the platform's Command key as well as
// its Control key, so a Ctrl chord sets both bits.

#include <cstdint>
#include <string>

#include "Platform/AppKit/Geometry.h"
#include "Platform/Foundation/Class.h"

class QInputEvent;

namespace ns {

enum EventModifierFlags : std::uint32_t {
  ShiftKeyMask = 1u << 17,
  ControlKeyMask = 1u << 18,
  AlternateKeyMask = 1u << 19,
  CommandKeyMask = 1u << 20,
};

class Event : public Object {
  NS_CLASS(Event)
 public:
  enum class Type {
    None,
    KeyDown,
    KeyUp,
    LeftMouseDown,
    LeftMouseUp,
    LeftMouseDragged,
    MouseMoved,
    Periodic
  };

  Event() = default;
  Event(Type type, std::uint32_t modifierFlags, Point location, double timestamp = 0,
        std::string characters = {});
  // The event of a Qt key or mouse event; location in the receiving widget.
  static Ref<Event> fromQt(const QInputEvent& event);
  static Ref<Event> keyDown(std::string characters, std::uint32_t modifierFlags);

  Type type() const { return type_; }
  std::uint32_t modifierFlags() const { return flags_; }
  Point locationInWindow() const { return location_; }
  double timestamp() const { return timestamp_; }
  std::string charactersIgnoringModifiers() const { return characters_; }
  std::int64_t windowNumber() const { return window_; }
  void setWindowNumber(std::int64_t n) { window_ = n; }

  // A key-down of Ctrl+period (Command-period) or Esc: the user's "stop".
  bool isStopKey() const;

 private:
  Type type_ = Type::None;
  std::uint32_t flags_ = 0;
  Point location_;
  double timestamp_ = 0;
  std::string characters_;
  std::int64_t window_ = 0;
};

// The platform's modifier bits of Qt's keyboard modifiers.
std::uint32_t modifierFlagsOfQt(int qtModifiers);

}  // namespace ns
