/*
 * Builds the pattern files the tests load and reads back what the program did with them. One
 * running index goes through the whole set: it picks each pattern's colour, so a colour on screen
 * can be turned back into a digit. A requested fault damages one file and leaves the colours of
 * the others alone. Separately, a machine trace is reduced to a short list of names that tests can
 * compare in order.
 */
#include "app_fixture.h"

#include <fstream>

#include "support/bfnt_builder.h"

namespace zav::testing {
namespace {

struct SetFile {
  const char* name;
  int size, count;
};
// The order fixes the numbering: the files start at entries 0, 17, 21, 25 and 29, and the last one
// ends at 40.
constexpr SetFile set_files[5] = {{"zav16.bft", 16, 17},
                                   {"zav24.bft", 24, 4},
                                   {"zav32.bft", 32, 4},
                                   {"zav48.bft", 48, 4},
                                   {"zav64.bft", 64, 12}};

}  // namespace

int fixture_colour(int index) {
  if (index <= 9) return 2 + index;
  if (index == 40) return 0;
  // Stays clear of the digit colours: entry 10 gives 14, entry 33 gives 13.
  return 12 + index % 4;
}

int digit_of_pixel(uint32_t rgb) {
  // DefaultPalette entries 2 to 11 through the 4-bit levels of the scan-out.
  constexpr uint32_t colours[10] = {0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00,
                                    0xFFFFFF, 0x777777, 0x0000AA, 0xAA0000, 0xAA00AA};
  // The position in the array is the digit, and the match is exact, so a faded shade gives -1.
  for (int d = 0; d < 10; ++d) {
    if (colours[d] == rgb) return d;
  }
  return -1;
}

std::vector<uint8_t> bfnt_file(int size, int count, int first_index) {
  test::BfntFile file;
  file.dot_width = static_cast<uint16_t>(size);
  file.dot_height = static_cast<uint16_t>(size);
  // The field holds the last pattern's number, so count must be at least 1; 0 would wrap to 65535.
  file.last_number = static_cast<uint16_t>(count - 1);
  for (int k = 0; k < count; ++k) {
    file.patterns.push_back(
        test::BfntFile::solid(file.dot_width, file.dot_height, fixture_colour(first_index + k)));
  }
  return file.bytes();
}

void write_pattern_set(const std::filesystem::path& dir, SetFault fault) {
  int index = 0;
  for (const SetFile& entry : set_files) {
    const std::string name = entry.name;
    int count = entry.count;
    // 29 + 11 = 40, so the set stops at entry 39.
    if (fault == SetFault::no_erase_block && name == "zav64.bft") count = 11;
    std::vector<uint8_t> bytes = bfnt_file(entry.size, count, index);
    if (fault == SetFault::truncated_file && name == "zav48.bft") {
      // At 4 bits a pixel a pattern takes 48 * 48 / 2 = 1152 bytes; two and a half make 2880, and
      // the file is cut at 2912.
      bytes.resize(32 + static_cast<std::size_t>(entry.size * entry.size / 2) * 5 / 2);
    }
    // Advanced before the skip below, so zav24.bft starts at entry 17 even when zav16.bft is not
    // written.
    index += count;
    if (fault == SetFault::missing_first_file && name == "zav16.bft") continue;
    std::ofstream file(dir / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
}

machine::MachineOptions options_with_drive(const std::filesystem::path& dir) {
  machine::MachineOptions options;
  options.drive_a = dir;
  return options;
}

// Names: install_break_handler, flush_keyboard, time, load, output (MS-DOS); ems (any
// expanded memory call); graphics_on, graphics_off, hide_cursor, show_cursor (BIOS);
// console sequences by their operation; console_cursor (the DCh cursor call);
// graphics_start (port 6Ah = 41h), reset_palette (port 6Ah = 0), detect_joystick (the board
// ports). Everything else (memory calls, line BIOS probes, drawing ports) is left out.
std::vector<std::string> service_names(const std::vector<machine::TraceEvent>& trace) {
  std::vector<std::string> names;
  auto add = [&names](const std::string& name) {
    // Only neighbours merge: a name can return after a different one, while events that add no
    // name do not split a run.
    if (names.empty() || names.back() != name) names.push_back(name);
  };
  std::string console;  // the characters of a console sequence being written
  auto flush_console = [&]() {
    if (console.empty()) return;
    if (console == "\x1b[2J") add("clear_text_screen");
    else if (console == "\x1b[>1h") add("hide_function_keys");
    else if (console == "\x1b[>1l") add("show_function_keys");
    else if (console == "\x1b[>5l") add("show_console_cursor");
    else add("console:" + console);
    console.clear();
  };
  for (const machine::TraceEvent& e : trace) {
    using Kind = machine::TraceEvent::Kind;
    const int ah = e.value >> 8;
    if (e.kind == Kind::interrupt && e.number == 0x29) {
      console.push_back(static_cast<char>(e.value & 0xFF));
      // A final letter closes the sequence; the size test keeps a lone letter from closing one.
      if (console.size() >= 2 && (console.back() == 'h' || console.back() == 'l' ||
                                  console.back() == 'J')) {
        flush_console();
      }
      continue;
    }
    if (e.kind == Kind::interrupt) {
      // Any other interrupt ends pending console text first, so its name keeps its place in the
      // order. Port writes do not.
      flush_console();
      if (e.number == 0x21) {
        if (ah == 0x25) add("install_break_handler");
        else if (ah == 0x0C) add("flush_keyboard");
        else if (ah == 0x2A || ah == 0x2C) add("time");
        else if (ah == 0x3D || ah == 0x3F || ah == 0x3E) add("load");
        else if (ah == 0x40) add("output");
      } else if (e.number == 0x67) {
        add("ems");
      } else if (e.number == 0x18) {
        if (ah == 0x40) add("graphics_on");
        else if (ah == 0x41) add("graphics_off");
        else if (ah == 0x11) add("show_cursor");
        else if (ah == 0x12) add("hide_cursor");
      } else if (e.number == 0xDC) {
        add("console_cursor");
      }
      continue;
    }
    if (e.number == 0x6A && e.value == 0x41) add("graphics_start");
    else if (e.number == 0x6A && e.value == 0x00) add("reset_palette");
    else if (e.number == 0xE3E0 || e.number == 0xE5E0 || e.number == 0xE7E0) add("detect_joystick");
  }
  // Text still pending when the trace ends would otherwise be lost.
  flush_console();
  return names;
}

}  // namespace zav::testing
