/*
 * Turns key, button, wheel and pointer events into calls on the run's InputSink, in one of two
 * modes fixed at construction. Normally keys set and clear key-state bits, break or type, and the
 * mouse is ignored; with end_on_input_ the program is given no keys, and the first event that
 * counts reaches end(), which asks for the close once.
 */
#include "host/input_rules.h"

#include <cstdlib>

namespace zav::host {

namespace {

uint16_t typed_with(Pc98Key key, char character) {
  return static_cast<uint16_t>((key_code(key) << 8) | static_cast<uint8_t>(character));
}

// The control character that a key types with CTRL or on its own, if any.
std::optional<uint16_t> typed_control_key(Pc98Key key, bool ctrl) {
  switch (key) {
    case Pc98Key::esc: return typed_with(key, 0x1B);
    case Pc98Key::enter: return typed_with(key, 0x0D);
    case Pc98Key::backspace: return typed_with(key, 0x08);
    case Pc98Key::tab: return typed_with(key, 0x09);
    default: break;
  }
  if (!ctrl) return std::nullopt;
  const char letter = key_info(key).plain;
  if (letter < 'a' || letter > 'z') return std::nullopt;
  // 'a' gives 1 and 'z' gives 26.
  return typed_with(key, static_cast<char>(letter - 'a' + 1));
}

}  // namespace

void InputRules::key(const KeyEvent& event, InputSink& run) {
  if (end_on_input_) {
    if (event.down) end(run);
    return;
  }
  if (!event.down) {
    if (event.key) run.key_up(key_code(*event.key));
    return;
  }
  if (event.key && !event.repeat) run.key_down(key_code(*event.key));
  // Tested before the typing below, so that CTRL+C breaks without also typing 0x03; a repeat is
  // swallowed too.
  if (event.key == Pc98Key::stop || (event.ctrl && event.key == Pc98Key::c)) {
    if (!event.repeat) run.press_break();
    return;
  }
  if (auto control = event.key ? typed_control_key(*event.key, event.ctrl) : std::nullopt) {
    run.type_key(*control);
  } else if (!event.ctrl && event.character != 0) {
    typed(event.character, run);
  }
}

void InputRules::typed(char32_t character, InputSink& run) {
  if (end_on_input_) return;
  if (auto key = typed_key(character)) run.type_key(*key);
}

void InputRules::button(InputSink& run) {
  if (end_on_input_) end(run);
}

void InputRules::wheel(InputSink& run) {
  if (end_on_input_) end(run);
}

void InputRules::pointer(int x, int y, InputSink& run) {
  if (!end_on_input_) return;
  if (!origin_) {
    origin_ = Point{x, y};
    return;
  }
  // Each axis is measured alone from the origin: with a slack of 4, a move of 4 is ignored and one
  // of 5 ends the run.
  if (std::abs(x - origin_->x) > pointer_slack || std::abs(y - origin_->y) > pointer_slack) {
    end(run);
  }
}

void InputRules::pointer_origin(int x, int y) { origin_ = Point{x, y}; }

void InputRules::end(InputSink& run) {
  if (ended_) return;
  ended_ = true;
  run.close_requested();
}

}  // namespace zav::host
