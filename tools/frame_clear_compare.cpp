#include "frame_clear_compare.h"

#include <algorithm>
#include <functional>

#include "app/frame_loop.h"
#include "app/program.h"
#include "machine/machine.h"

namespace bfnt {

namespace {

using Machine = zav::machine::Machine;
using Picture = std::vector<uint32_t>;
constexpr uint8_t esc_key = 0x00;

// FNV-1a over the pixel words.
uint64_t hash_of(const Picture& picture) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const uint32_t pixel : picture) h = (h ^ pixel) * 0x100000001b3ull;
  return h;
}

struct Run {
  int exit_status = 0;
  int shown = 0;
};

// One run of the saver from the given start. `on_show` sees each frame as it goes on show;
// after options.frames of them ESC is held, so the saver shuts down and the run returns.
Run run_saver(const CompareOptions& options, zav::FrameClear clear, std::string& output,
              const std::function<void(int frame, const Picture&)>& on_show) {
  zav::machine::MachineOptions machine_options;
  machine_options.drive_a = options.dir;
  machine_options.clock.start = options.start;
  Machine machine(machine_options);

  // The graphics start switches the display on and shows page 0; the frame loop's set-up
  // switches it on again, and from then on each change of page puts a new frame on show.
  int display_ons = 0;
  int last_page = -1;
  Run run;
  Picture picture(static_cast<std::size_t>(Machine::screen_width * Machine::screen_height));
  machine.hooks().graphics_display = [&](bool on) { display_ons += on ? 1 : 0; };
  machine.hooks().output = [&](std::string_view text) { output += text; };
  machine.hooks().display_page = [&](int page) {
    if (page == last_page) return;
    last_page = page;
    if (run.shown >= options.frames || display_ons < 2 || !machine.graphics_display_on()) return;
    machine.scan_out(picture);
    on_show(run.shown++, picture);
    if (run.shown == options.frames) machine.key_down(esc_key);
  };

  std::vector<const char*> argv = {"A:\\ZAV.EXE"};
  if (options.speed_up) argv.push_back("/S");
  if (options.benchmark) argv.push_back("/B");
  zav::FrameLoopOptions loop;
  loop.clear = clear;
  run.exit_status = zav::run_program_with(machine, static_cast<int>(argv.size()), argv.data(), loop);
  return run;
}

}  // namespace

CompareReport compare_frame_clears(const CompareOptions& options, int detailed) {
  CompareReport report;
  const auto note_status = [&](const Run& run) {
    if (report.exit_status == 0) report.exit_status = run.exit_status;
  };

  std::vector<uint64_t> hashes;
  hashes.reserve(static_cast<std::size_t>(std::max(options.frames, 0)));
  std::string output;
  note_status(run_saver(options, zav::FrameClear::blue_and_red, output,
                        [&](int, const Picture& p) { hashes.push_back(hash_of(p)); }));
  report.output = output;

  std::vector<int> differing;
  std::string ignored;
  const Run cleared = run_saver(options, zav::FrameClear::all_planes, ignored,
                                [&](int frame, const Picture& p) {
                                  const auto f = static_cast<std::size_t>(frame);
                                  if (f >= hashes.size() || hashes[f] != hash_of(p))
                                    differing.push_back(frame);
                                });
  note_status(cleared);
  report.frames = std::min(static_cast<int>(hashes.size()), cleared.shown);
  // A run that showed more frames than the other differs in those it alone showed.
  std::erase_if(differing, [&](int frame) { return frame >= report.frames; });
  report.differing = static_cast<int>(differing.size());
  if (differing.empty() || detailed <= 0) return report;

  // The pictures behind the first few differing hashes: kept from a third run, compared in a
  // fourth.
  differing.resize(std::min(differing.size(), static_cast<std::size_t>(detailed)));
  CompareOptions shorter = options;
  shorter.frames = differing.back() + 1;
  std::vector<Picture> kept;
  run_saver(shorter, zav::FrameClear::blue_and_red, ignored, [&](int frame, const Picture& p) {
    if (std::find(differing.begin(), differing.end(), frame) != differing.end()) kept.push_back(p);
  });
  std::size_t next = 0;
  run_saver(shorter, zav::FrameClear::all_planes, ignored, [&](int frame, const Picture& p) {
    if (next >= kept.size() || frame != differing[next]) return;
    const Picture& saver = kept[next++];
    FrameDifference d;
    d.frame = frame;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (saver[i] == p[i]) continue;
      if (d.pixels++ == 0) {
        d.x = static_cast<int>(i % Machine::screen_width);
        d.y = static_cast<int>(i / Machine::screen_width);
        d.saver = saver[i];
        d.cleared = p[i];
      }
    }
    report.first.push_back(d);
  });
  return report;
}

}  // namespace bfnt
