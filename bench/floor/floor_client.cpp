// The floor for zav on a screen: what pushing zav's changed rows to an X server costs when the
// client does nothing else. Two steps:
//
//   floor_client --record FILE --size WxH [--seconds 20] [--time "1994-07-09 12:00:00"]
//     runs the saver on the virtual clock (no screen), scales each frame as zav does on the
//     window surface of a full screen of that size, and writes the rows that each frame changes;
//   floor_client --replay FILE [--seconds 20]
//     on the root window of $DISPLAY, through one MIT-SHM image of the screen's size, puts those
//     rows at 56.42 frames a second (the display's period), frame by frame as recorded (from the
//     start again when they run out), one XShmPutImage a run of rows and an XSync a frame, as
//     SDL's window surface does: no machine, no program, no pixels written.
//
// Rows are lines of "y height" pairs, one line a frame, after a first line "W H X WIDTH": the
// screen's size and the picture's columns.
// The program's headers before Xlib's, whose macros (Status, Bool) would change them.
#include "harness/saver_harness.h"
#include "host/picture_scaling.h"
#include "machine/clock.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using zav::host::PictureRect;
using zav::host::RowSpan;

constexpr int64_t period_ns = 100'000'000'000 / 5642;  // the display's 56.42 frames a second

struct Frames {
  int width = 0, height = 0;
  PictureRect rect;
  std::vector<std::vector<RowSpan>> rows;
};

bool parse_time(const std::string& text, zav::machine::CalendarTime& t) {
  return std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour,
                     &t.minute, &t.second) == 6;
}

int record(const std::string& file, int width, int height, double seconds, const std::string& time) {
  zav::harness::SaverRun run;
  run.machine.drive_a = ZAV_BUILD_DATA_DIR;
  if (!parse_time(time, run.machine.clock.start)) {
    std::fprintf(stderr, "floor_client: --time wants YYYY-MM-DD HH:MM:SS\n");
    return 2;
  }
  run.frames = static_cast<int>(seconds * 56.42);
  const PictureRect rect = zav::host::place_picture(width, height, zav::host::Aspect::square,
                                                    zav::host::Scaling::sharp);
  zav::host::PictureScaler scaler;
  std::vector<uint32_t> area(static_cast<std::size_t>(width) * height);
  std::vector<uint32_t> picture(zav::host::picture_pixels);
  std::ofstream out(file);
  out << width << ' ' << height << ' ' << rect.x << ' ' << rect.width << '\n';
  run.on_show = [&](zav::machine::Machine& m, int) {
    m.scan_out(picture);
    for (const RowSpan& s : scaler.draw(picture, area.data(), static_cast<std::size_t>(width), rect)) {
      out << s.y << ' ' << s.height << ' ';
    }
    out << '\n';
    return true;
  };
  const zav::harness::SaverResult result = zav::harness::run_saver(run);
  if (result.status != 0 || !out) {
    std::fprintf(stderr, "floor_client: the saver did not run: %s\n", result.output.c_str());
    return 1;
  }
  return 0;
}

bool load(const std::string& file, Frames& f) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return false;
  std::istringstream head(line);
  if (!(head >> f.width >> f.height >> f.rect.x >> f.rect.width)) return false;
  while (std::getline(in, line)) {
    std::istringstream spans(line);
    std::vector<RowSpan> frame;
    RowSpan s;
    while (spans >> s.y >> s.height) frame.push_back(s);
    f.rows.push_back(std::move(frame));
  }
  return !f.rows.empty();
}

int64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

int replay(const std::string& file, double seconds) {
  Frames f;
  if (!load(file, f)) {
    std::fprintf(stderr, "floor_client: no frames in %s\n", file.c_str());
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || !XShmQueryExtension(display)) {
    std::fprintf(stderr, "floor_client: no X display with MIT-SHM\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XShmSegmentInfo shm{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                  nullptr, &shm, static_cast<unsigned>(f.width),
                                  static_cast<unsigned>(f.height));
  if (image == nullptr) return 1;
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
                     IPC_CREAT | 0600);
  if (shm.shmid < 0) return 1;
  shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  shm.readOnly = False;
  shmctl(shm.shmid, IPC_RMID, nullptr);  // gone with the last detach
  std::memset(image->data, 0, static_cast<std::size_t>(image->bytes_per_line) * image->height);
  XShmAttach(display, &shm);
  const GC gc = XCreateGC(display, root, 0, nullptr);
  XShmPutImage(display, root, gc, image, 0, 0, 0, 0, static_cast<unsigned>(f.width),
               static_cast<unsigned>(f.height), False);
  XSync(display, False);

  const int64_t start = now_ns();
  const auto frames = static_cast<std::size_t>(seconds * 56.42);
  for (std::size_t n = 0; n < frames; ++n) {
    const int64_t due = start + static_cast<int64_t>(n + 1) * period_ns;
    const timespec at{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
    for (const RowSpan& s : f.rows[n % f.rows.size()]) {
      XShmPutImage(display, root, gc, image, f.rect.x, s.y, f.rect.x, s.y,
                   static_cast<unsigned>(f.rect.width), static_cast<unsigned>(s.height), False);
    }
    XSync(display, False);
  }
  XShmDetach(display, &shm);
  XDestroyImage(image);
  shmdt(shm.shmaddr);
  XFreeGC(display, gc);
  XCloseDisplay(display);
  std::printf("%zu frames\n", frames);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string record_to, replay_from, size, time = "1994-07-09 12:00:00";
  double seconds = 20;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--record") record_to = argv[i + 1];
    else if (a == "--replay") replay_from = argv[i + 1];
    else if (a == "--size") size = argv[i + 1];
    else if (a == "--seconds") seconds = std::atof(argv[i + 1]);
    else if (a == "--time") time = argv[i + 1];
    else {
      std::fprintf(stderr, "floor_client: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (!record_to.empty()) {
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
      std::fprintf(stderr, "floor_client: --size wants WxH\n");
      return 2;
    }
    return record(record_to, w, h, seconds, time);
  }
  if (!replay_from.empty()) return replay(replay_from, seconds);
  std::fprintf(stderr, "usage: floor_client --record FILE --size WxH | --replay FILE\n");
  return 2;
}
