#include "host/presenter.h"

#include "host/inline_presenter.h"
#include "host/threaded_presenter.h"

namespace zav::host {

std::unique_ptr<Presenter> make_presenter(Screen& screen, PresentMode mode) {
  if (mode == PresentMode::inline_calls) return std::make_unique<InlinePresenter>(screen);
  return std::make_unique<ThreadedPresenter>(screen);
}

}  // namespace zav::host
