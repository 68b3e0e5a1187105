#pragma once
// A menu item (NSMenuItem) as a model object: title, action selector and
// target, key equivalent, tag, represented object, submenu, enabled state
// and on/off state. Menus are models; QtMenu shows them in Qt.

#include <string>

#include "Platform/Foundation/Class.h"

namespace ns {

class Menu;

class MenuItem : public Object {
  NS_CLASS(MenuItem)
 public:
  MenuItem();
  MenuItem(std::string title, std::string action, std::string keyEquivalent);
  ~MenuItem() override;
  static Ref<MenuItem> with(std::string title, std::string action = {},
                            std::string keyEquivalent = {});

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const std::string& action() const { return action_; }
  void setAction(std::string a) { action_ = std::move(a); }
  Object* target() const { return target_.get(); }
  void setTarget(Object* t) { target_ = t; }
  const std::string& keyEquivalent() const { return key_; }
  void setKeyEquivalent(std::string k) { key_ = std::move(k); }
  std::int64_t tag() const { return tag_; }
  void setTag(std::int64_t t) { tag_ = t; }
  Object* representedObject() const { return represented_.get(); }
  void setRepresentedObject(Object* o) { represented_ = o; }
  Menu* submenu() const { return submenu_.get(); }
  void setSubmenu(Menu* m);
  bool hasSubmenu() const { return submenu_ != nullptr; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  std::int64_t state() const { return state_; }
  void setState(std::int64_t s) { state_ = s; }

  // Sends the action to the target with the item as sender, through the
  // action funnel; false when there is no target, it does not answer the
  // action, or the action failed (and was reported).
  bool sendAction();

 private:
  std::string title_, action_, key_;
  Weak<Object> target_;  // targets are not retained
  std::int64_t tag_ = 0;
  Ref<Object> represented_;
  Ref<Menu> submenu_;
  bool enabled_ = true;
  std::int64_t state_ = 0;
};

}  // namespace ns
