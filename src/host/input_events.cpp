/*
 * Replays recorded screen events into another sink in the order they came, each by the call that
 * recorded it.
 */
#include "host/input_events.h"

namespace zav::host {

void InputEvents::append(InputEvents& other) {
  events_.insert(events_.end(), other.events_.begin(), other.events_.end());
  other.events_.clear();
}

void InputEvents::deliver(InputSink& input) {
  // The queue is emptied before the first call, so events that input's handlers record here wait
  // for the next deliver.
  std::vector<Event> events;
  events.swap(events_);
  for (const Event& e : events) {
    switch (e.kind) {
      case Kind::key_down: input.key_down(static_cast<uint8_t>(e.value)); break;
      case Kind::key_up: input.key_up(static_cast<uint8_t>(e.value)); break;
      case Kind::type_key: input.type_key(e.value); break;
      case Kind::press_break: input.press_break(); break;
      case Kind::close: input.close_requested(); break;
    }
  }
}

}  // namespace zav::host
