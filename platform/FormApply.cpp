/*
 * Turns a parsed form description into settings on a live form. TForm::Apply walks the form's own
 * properties, then its child components; small converters turn each parsed value into the type a
 * setter takes. Handler and component names are resolved through the FormBindings passed in, so
 * the form must have published them beforehand. A value of the wrong kind or an unknown name
 * throws FormDescriptionError, and whatever was applied before it stays applied.
 */
#include "platform/Form.h"

#include "forms/FormDescription.h"
#include "platform/Timer.h"

#include <string_view>

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& resource, const forms::FormProperty& property, const std::string& what) {
  throw forms::FormDescriptionError("form description " + resource + ", line " + std::to_string(property.line) + ": " +
                             what + " '" + property.name + "'");
}

std::int64_t IntegerOf(const std::string& resource, const forms::FormProperty& p) {
  if (p.value.kind != forms::FormValue::Kind::Integer) {
    Fail(resource, p, "expected an integer for");
  }
  return p.value.integer;
}

// N is deduced from the table, so adding a name means adding a row only. Names match exactly, case
// included, and a value that is not an identifier goes straight to the failure.
template <class Enum, std::size_t N>
Enum EnumOf(const std::string& resource, const forms::FormProperty& p, const std::pair<std::string_view, Enum> (&names)[N]) {
  if (p.value.kind == forms::FormValue::Kind::Identifier) {
    for (const auto& [name, value] : names) {
      if (name == p.value.text) {
        return value;
      }
    }
  }
  Fail(resource, p, "unknown value '" + p.value.text + "' for");
}

// Red sits in the low byte and blue in the high one: clRed is 0x0000FF, so the integer 255 gives
// the same colour.
raster::TColor ColorOf(const std::string& resource, const forms::FormProperty& p) {
  static constexpr std::pair<std::string_view, raster::TColor> kNames[] = {
      {"clBlack", raster::clBlack}, {"clWhite", raster::clWhite}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clBlue", 0xFF0000}};
  if (p.value.kind == forms::FormValue::Kind::Integer) {
    return static_cast<raster::TColor>(p.value.integer);
  }
  return EnumOf(resource, p, kNames);
}

bool BoolOf(const std::string& resource, const forms::FormProperty& p) {
  static constexpr std::pair<std::string_view, bool> kNames[] = {{"True", true}, {"False", false}};
  return EnumOf(resource, p, kNames);
}

// `find` fills `event` and returns whether the name was found; it runs only for an identifier. The
// caller's event is assigned from the result, so it keeps its old value when this throws.
template <class Event, class Find>
Event HandlerOf(const std::string& resource, const forms::FormProperty& p, Find&& find) {
  Event event;
  if (p.value.kind != forms::FormValue::Kind::Identifier || !find(p.value.text, event)) {
    Fail(resource, p, "no published handler '" + p.value.text + "' for");
  }
  return event;
}

} // namespace

// Properties take effect in the order listed, so a repeated one ends with its last value.
void TForm::Apply(const forms::FormObject& description, const FormBindings& bindings) {
  const std::string& res = descriptionResource_;
  SetName(description.name);
  for (const forms::FormProperty& p : description.properties) {
    if (p.name == "Left") {
      SetLeft(static_cast<int>(IntegerOf(res, p)));
    } else if (p.name == "Top") {
      SetTop(static_cast<int>(IntegerOf(res, p)));
    } else if (p.name == "Width") {
      SetWidth(static_cast<int>(IntegerOf(res, p)));
    } else if (p.name == "Height") {
      SetHeight(static_cast<int>(IntegerOf(res, p)));
    } else if (p.name == "BorderStyle") {
      static constexpr std::pair<std::string_view, TFormBorderStyle> kNames[] = {
          {"bsNone", bsNone},     {"bsSingle", bsSingle},         {"bsSizeable", bsSizeable},
          {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow}, {"bsSizeToolWin", bsSizeToolWin}};
      SetBorderStyle(EnumOf(res, p, kNames));
    } else if (p.name == "WindowState") {
      static constexpr std::pair<std::string_view, TWindowState> kNames[] = {
          {"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}};
      SetWindowState(EnumOf(res, p, kNames));
    } else if (p.name == "Color") {
      SetColor(ColorOf(res, p));
    } else if (p.name == "Caption") {
      if (p.value.kind != forms::FormValue::Kind::String) {
        Fail(res, p, "expected a string for");
      }
      SetCaption(p.value.text);
    } else if (p.name == "OnCreate") {
      // Notify and key handlers are looked up in separate maps, so a key handler named for
      // OnCreate counts as unpublished.
      OnCreate = HandlerOf<TNotifyEvent>(res, p, [&](const std::string& n, TNotifyEvent& e) { return bindings.FindNotify(n, e); });
    } else if (p.name == "OnKeyDown") {
      OnKeyDown = HandlerOf<TKeyEvent>(res, p, [&](const std::string& n, TKeyEvent& e) { return bindings.FindKey(n, e); });
    } else {
      Fail(res, p, "unknown property");
    }
  }

  for (const forms::FormObject& child : description.children) {
    if (child.className != "TTimer") {
      throw forms::FormDescriptionError("form description " + res + ": unknown component class '" + child.className + "'");
    }
    // Adopt receives the ownership; the raw pointer serves for the rest of the setup and for the
    // form's field.
    TTimer* timer = Adopt(std::make_unique<TTimer>(this));
    timer->SetName(child.name);
    // Fails for an unpublished name and also for a field whose type a TTimer cannot be cast to.
    if (!bindings.BindComponent(child.name, timer)) {
      throw forms::FormDescriptionError("form description " + res + ": no published field '" + child.name + "'");
    }
    for (const forms::FormProperty& p : child.properties) {
      if (p.name == "Interval") {
        const std::int64_t ms = IntegerOf(res, p);
        // Tested while still signed: cast to a 32-bit unsigned, -1 would become 4294967295.
        if (ms < 0) {
          Fail(res, p, "negative value for");
        }
        timer->SetInterval(static_cast<unsigned>(ms));
      } else if (p.name == "Enabled") {
        timer->SetEnabled(BoolOf(res, p));
      } else if (p.name == "OnTimer") {
        timer->OnTimer =
            HandlerOf<TNotifyEvent>(res, p, [&](const std::string& n, TNotifyEvent& e) { return bindings.FindNotify(n, e); });
      } else {
        Fail(res, p, "unknown property");
      }
    }
  }
}

} // namespace platform
