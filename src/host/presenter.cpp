/*
 * Picks the presenter from the mode: only inline_calls gives the inline one, which takes no
 * stop_requested, so that callback is then dropped.
 */
#include "host/presenter.h"

#include "host/inline_presenter.h"
#include "host/threaded_presenter.h"

#include <utility>

namespace zav::host {

std::unique_ptr<Presenter> make_presenter(Screen& screen, PresentMode mode,
                                          std::function<bool()> stop_requested) {
  if (mode == PresentMode::inline_calls) return std::make_unique<InlinePresenter>(screen);
  return std::make_unique<ThreadedPresenter>(screen, std::move(stop_requested));
}

}  // namespace zav::host
