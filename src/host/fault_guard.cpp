/*
 * Calls the given run and passes its status through, or reports an escaping exception; bad_alloc
 * is caught ahead of its base std::exception to get its own wording.
 */
#include "host/fault_guard.h"

#include <cstdio>
#include <exception>
#include <new>

namespace zav::host {

int run_guarded(const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    std::fputs("zav: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zav: %s\n", e.what());
  } catch (...) {
    std::fputs("zav: stopped by an unknown fault\n", stderr);
  }
  return 1;
}

}  // namespace zav::host
