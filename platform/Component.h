#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Word.h"

namespace platform {

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A component is owned by another and destroyed with it: the application owns its forms, a form
// owns the components its description creates. Owned components are destroyed newest first.
class TComponent : public TObject {
public:
  // The owner keeps the component alive (Adopt); the component never needs it back.
  explicit TComponent(TComponent* /*owner*/) {}
  ~TComponent() override { DestroyComponents(); }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  template <class T>
  T* Adopt(std::unique_ptr<T> component) {
    T* raw = component.get();
    owned_.push_back(std::move(component));
    return raw;
  }

protected:
  // For owners whose own members must outlive the components they own.
  void DestroyComponents() {
    while (!owned_.empty()) {
      owned_.pop_back();
    }
  }

private:
  std::string name_;
  std::vector<std::unique_ptr<TComponent>> owned_;
};

struct TShiftState {
  bool Shift = false;
  bool Alt = false;
  bool Ctrl = false;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, runtime::WORD& Key, TShiftState Shift)>;

} // namespace platform
