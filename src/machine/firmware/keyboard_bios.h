// The keyboard as the BIOS keeps it: the key-state table at 0000:052Ah-0539h (bit (code & 7) of
// byte 052Ah + (code >> 3), 1 = held) and the keyboard buffer that typed keys go into and that
// MS-DOS function 0Ch empties. A key typed into a full buffer is dropped, with a beep unless bit
// 5 of the flag byte at 0000:0500h is set; the beeps are counted, not sounded. Key codes
// 70h-77h (SHIFT, CAPS, KANA, GRPH, CTRL) are mirrored in the shift-state byte at 0000:053Ah.
// Codes of 80h and above are no keys and are ignored.
// Not modelled: the keyboard controller's ports (41h, 43h), key repeat, and the sound of the beep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "machine/memory.h"

namespace zav::machine {

class KeyboardBios {
 public:
  static constexpr std::size_t buffer_capacity = 16;
  explicit KeyboardBios(Memory& memory);

  void key_down(uint8_t code);
  void key_up(uint8_t code);
  bool key_held(uint8_t code);
  // Byte `index` of the key-state table (BIOS interrupt 18h, AH = 04h).
  uint8_t group(uint8_t index);
  void type_key(uint16_t key);  // scan code << 8 | character
  void flush() { buffer_.clear(); }
  std::size_t buffered() const { return buffer_.size(); }
  bool pop(uint16_t& key);      // takes the oldest key; false when empty
  bool peek(uint16_t& key) const;  // the oldest key, left in the buffer; false when empty
  int beeps() const { return beeps_; }

 private:
  void set_key(uint8_t code, bool held);

  Memory& memory_;
  std::deque<uint16_t> buffer_;
  int beeps_ = 0;
};

}  // namespace zav::machine
