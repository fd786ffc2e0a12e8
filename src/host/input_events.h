// The screen's events written down in order, to be handed to the run at a later moment or on
// another thread: what the present thread's pump heard, what a window procedure was told.
#pragma once

#include <cstdint>
#include <vector>

#include "host/screen.h"

namespace zav::host {

class InputEvents final : public InputSink {
 public:
  void key_down(uint8_t code) override { events_.push_back({Kind::key_down, code}); }
  void key_up(uint8_t code) override { events_.push_back({Kind::key_up, code}); }
  void type_key(uint16_t key) override { events_.push_back({Kind::type_key, key}); }
  void press_break() override { events_.push_back({Kind::press_break, 0}); }
  void close_requested() override { events_.push_back({Kind::close, 0}); }

  bool empty() const { return events_.empty(); }
  // Moves what `other` holds to the end of these.
  void append(InputEvents& other);
  // Hands every event to input, in order, and forgets them.
  void deliver(InputSink& input);

 private:
  enum class Kind : uint8_t { key_down, key_up, type_key, press_break, close };
  struct Event {
    Kind kind;
    uint16_t value;
  };
  std::vector<Event> events_;
};

}  // namespace zav::host
