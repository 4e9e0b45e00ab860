#pragma once

#include "platform/Component.h"

#include <map>
#include <string>

namespace platform {

// What a form class publishes to its description: the fields that receive the components the
// description creates, and the handlers its events may name.
class FormBindings {
public:
  template <class T>
  void Component(const std::string& name, T*& field) {
    fields_[name] = [&field](TComponent* component) {
      field = dynamic_cast<T*>(component);
      return field != nullptr;
    };
  }

  template <class Form>
  void Handler(const std::string& name, Form* form, void (Form::*method)(TObject*)) {
    notify_[name] = [form, method](TObject* sender) { (form->*method)(sender); };
  }

  template <class Form>
  void Handler(const std::string& name, Form* form, void (Form::*method)(TObject*, runtime::WORD&, TShiftState)) {
    key_[name] = [form, method](TObject* sender, runtime::WORD& key, TShiftState shift) { (form->*method)(sender, key, shift); };
  }

  // Each returns false when the name is not published (or the component has the wrong class).
  bool BindComponent(const std::string& name, TComponent* component) const {
    const auto it = fields_.find(name);
    return it != fields_.end() && it->second(component);
  }
  bool FindNotify(const std::string& name, TNotifyEvent& out) const { return Find(notify_, name, out); }
  bool FindKey(const std::string& name, TKeyEvent& out) const { return Find(key_, name, out); }

private:
  template <class Map, class Out>
  static bool Find(const Map& map, const std::string& name, Out& out) {
    const auto it = map.find(name);
    if (it == map.end()) {
      return false;
    }
    out = it->second;
    return true;
  }

  std::map<std::string, std::function<bool(TComponent*)>> fields_;
  std::map<std::string, TNotifyEvent> notify_;
  std::map<std::string, TKeyEvent> key_;
};

} // namespace platform
