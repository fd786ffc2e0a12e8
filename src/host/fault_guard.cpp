/*
 * Calls the given run and turns an escaping exception into status 1.
 */
#include "host/fault_guard.h"

#include <cstdio>
#include <exception>
#include <new>

#include "host/message_prefix.h"

namespace zav::host {

int run_guarded(const std::function<int()>& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    // A fixed text, since building a string here could run out of memory again.
    std::fputs("zav: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fputs((message(e.what()) + "\n").c_str(), stderr);
  } catch (...) {
    std::fputs("zav: stopped by an unknown fault\n", stderr);
  }
  return 1;
}

}  // namespace zav::host
