#include "harness/trails.h"

#include <algorithm>

#include "harness/saver_harness.h"

namespace zav::harness {

namespace {

// One run of the saver from the given start. `on_show` sees each frame as it goes on show;
// after options.frames of them ESC is held, so the saver shuts down and the run returns.
SaverResult run_with_clear(const CompareOptions& options, FrameClear clear,
                           const std::function<void(int frame, const Picture&)>& on_show) {
  SaverRun run;
  run.machine.drive_a = options.dir;
  run.machine.clock.start = options.start;
  if (options.speed_up) run.arguments.push_back("/S");
  if (options.benchmark) run.arguments.push_back("/B");
  run.loop.clear = clear;
  run.frames = std::max(options.frames, 0);
  Picture picture;
  run.on_show = [&](machine::Machine& machine, int frame) {
    screen(machine, picture);
    on_show(frame, picture);
    return true;
  };
  if (run.frames == 0) run.on_show = nullptr;
  return run_saver(run);
}

}  // namespace

CompareReport compare_frame_clears(const CompareOptions& options, int detailed) {
  CompareReport report;
  const auto note_status = [&](const SaverResult& run) {
    if (report.exit_status == 0) report.exit_status = run.status;
  };

  std::vector<uint64_t> hashes;
  hashes.reserve(static_cast<std::size_t>(std::max(options.frames, 0)));
  const SaverResult own_clear = run_with_clear(
      options, FrameClear::blue_and_red,
      [&](int, const Picture& p) { hashes.push_back(picture_hash(p)); });
  note_status(own_clear);
  report.output = own_clear.output;

  std::vector<int> differing;
  const SaverResult cleared = run_with_clear(options, FrameClear::all_planes,
                                [&](int frame, const Picture& p) {
                                  const auto f = static_cast<std::size_t>(frame);
                                  if (f >= hashes.size() || hashes[f] != picture_hash(p))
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
  run_with_clear(shorter, FrameClear::blue_and_red, [&](int frame, const Picture& p) {
    if (std::find(differing.begin(), differing.end(), frame) != differing.end()) kept.push_back(p);
  });
  std::size_t next = 0;
  run_with_clear(shorter, FrameClear::all_planes, [&](int frame, const Picture& p) {
    if (next >= kept.size() || frame != differing[next]) return;
    const Picture& saver = kept[next++];
    FrameDifference d;
    d.frame = frame;
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (saver[i] == p[i]) continue;
      if (d.pixels++ == 0) {
        d.x = static_cast<int>(i % machine::Machine::screen_width);
        d.y = static_cast<int>(i / machine::Machine::screen_width);
        d.saver = saver[i];
        d.cleared = p[i];
      }
    }
    report.first.push_back(d);
  });
  return report;
}

}  // namespace zav::harness
