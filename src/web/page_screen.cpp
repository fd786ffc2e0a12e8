#include "web/page_screen.h"

#include <emscripten.h>

#include <chrono>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "web/page_keys.h"

// The page's side of these calls is the object Module.page of the page's script.

EM_JS(int, zav_page_open, (), { return Module.page.open() ? 1 : 0; });

EM_JS(void, zav_page_present, (const uint32_t* rgba, const int32_t* runs, int run_count), {
  Module.page.present(rgba, runs, run_count);
});

EM_JS(void, zav_page_picture, (const uint32_t* rgba), { Module.page.picture(rgba); });

EM_JS(void, zav_page_output, (const char* text, int size), {
  Module.page.output(UTF8ToString(text, size));
});

EM_JS(int, zav_page_stop_requested, (), { return Module.page.stopRequested() ? 1 : 0; });

// The next queued key event: its code into code (NUL-terminated), and in info: down, repeat,
// ctrl, the character typed (0: none). 0 when the queue is empty.
EM_JS(int, zav_page_next_key, (char* code, int code_size, int* info), {
  const key = Module.page.nextKey();
  if (!key) return 0;
  stringToUTF8(key.code, code, code_size);
  HEAP32[info >> 2] = key.down ? 1 : 0;
  HEAP32[(info >> 2) + 1] = key.repeat ? 1 : 0;
  HEAP32[(info >> 2) + 2] = key.ctrl ? 1 : 0;
  HEAP32[(info >> 2) + 3] = key.character;
  return 1;
});

EM_ASYNC_JS(void, zav_page_sleep, (double ms), { await Module.page.sleep(ms); });

EM_ASYNC_JS(void, zav_page_yield, (), { await Module.page.yieldToBrowser(); });

namespace zav::web {

namespace {

using host::picture_pixels;

// Unchanged lines between two changed ones, at most, that are put with them.
constexpr int run_gap = 4;

int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void to_canvas_pixels(std::span<const uint32_t> picture, std::span<uint32_t> rgba) {
  std::size_t i = 0;
#ifdef __wasm_simd128__
  // Four pixels at a time: B, G, R, 0 to R, G, B, FF.
  const v128_t alpha = wasm_i32x4_splat(static_cast<int32_t>(0xFF000000u));
  for (; i + 4 <= picture.size(); i += 4) {
    const v128_t p = wasm_v128_load(picture.data() + i);
    const v128_t q = wasm_i8x16_shuffle(p, p, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    wasm_v128_store(rgba.data() + i, wasm_v128_or(q, alpha));
  }
#endif
  for (; i < picture.size(); ++i) {
    const uint32_t p = picture[i];  // 0x00RRGGBB; wasm is little endian: R is the first byte
    rgba[i] = 0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  }
}

bool PageScreen::open(std::string& error) {
  if (zav_page_open() != 0) return true;
  error = "the page has no canvas to draw on";
  return false;
}

void PageScreen::present_lines(std::span<const uint32_t> picture,
                               std::span<const uint64_t> versions) {
  if (stopped_ || picture.size() < picture_pixels) return;
  const bool known = versions.size() >= host::picture_height;
  // The same buffer every time, so that the page keeps one view of it.
  rgba_.resize(picture_pixels);
  shown_.resize(host::picture_height, 0);
  runs_.clear();
  for (int y = 0; y < host::picture_height; ++y) {
    const auto line = static_cast<std::size_t>(y);
    const uint64_t version = known ? versions[line] : 0;
    if (version != 0 && version == shown_[line]) continue;
    shown_[line] = version;
    const std::size_t at = line * host::picture_width;
    to_canvas_pixels(picture.subspan(at, host::picture_width),
                     std::span(rgba_).subspan(at, host::picture_width));
    // A gap of a few lines is put with the lines around it: one call of the canvas's fewer.
    if (!runs_.empty() && y - (runs_[runs_.size() - 2] + runs_.back()) <= run_gap) {
      runs_.back() = y + 1 - runs_[runs_.size() - 2];
    } else {
      runs_.push_back(y);
      runs_.push_back(1);
    }
  }
  zav_page_present(rgba_.data(), runs_.data(), static_cast<int>(runs_.size() / 2));
}

void PageScreen::pump_events(host::InputSink& input) {
  zav_page_yield();
  char code[32];
  int info[4];
  while (zav_page_next_key(code, sizeof code, info) != 0) {
    PageKeyEvent event;
    event.code = code;
    event.down = info[0] != 0;
    event.repeat = info[1] != 0;
    event.ctrl = info[2] != 0;
    event.character = static_cast<char32_t>(info[3]);
    send_key(event, input);
  }
}

bool page_screenshot(std::span<const uint32_t> picture, std::string& error) {
  if (picture.size() < picture_pixels) {
    error = "the page's picture: picture size does not match its pixels";
    return false;
  }
  std::vector<uint32_t> rgba(picture_pixels);
  to_canvas_pixels(picture.first(picture_pixels), rgba);
  zav_page_picture(rgba.data());
  return true;
}

void page_sleep_until(int64_t steady_ns) {
  zav_page_sleep(static_cast<double>(steady_ns - steady_now_ns()) / 1e6);
}

bool page_stop_requested() { return zav_page_stop_requested() != 0; }

void page_output(std::string_view text) {
  zav_page_output(text.data(), static_cast<int>(text.size()));
}

}  // namespace zav::web
