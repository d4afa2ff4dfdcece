#include "present/session.h"

namespace vsw {

uint8_t Session::next_key(const Console& model) {
  for (;;) {
    const InputEvent event = next_event(model);
    if (const auto* key = std::get_if<uint8_t>(&event)) return *key;
  }
}

InputEvent Session::next_event(const Console& model) {
  if (input_closed_) throw InputClosed{};
  for (bool looked = false;;) {
    answer(backend_.happenings(), model);
    if (backend_.layout().too_small) {
      // Keys typed on a screen too small to show the menus are not for
      // them; Escape leaves through the shutdown path.
      while (const auto event = backend_.take_event())
        if (event == InputEvent{KEY_ESCAPE}) input_gone();
    } else if (auto event = backend_.take_event()) {
      return *event;
    }
    // Keys typed ahead are all taken before a frame is drawn: a burst costs
    // one frame, the last one.
    if (!looked) {
      looked = true;
      wait(0);
      continue;
    }
    present(model);
    looked = false;
    wait(backend_.wait_ms());
  }
}

void Session::present(const Console& model) {
  const Layout& layout = backend_.layout();
  if (layout.too_small)
    backend_.show_notice(too_small_notice(layout));
  else
    backend_.show(model, cursor_plan(model, backend_.shows_highlight(), layout));
}

void Session::answer(Happenings happened, const Console& model) {
  if (happened.stop) {
    // A stop that the system discards (an orphaned process group) returns
    // at once: the terminal was given away all the same.
    backend_.stop();
    const int meanwhile = backend_.happenings().ending;
    if (meanwhile != 0 && (happened.ending == 0 || meanwhile < happened.ending)) happened.ending = meanwhile;
  }
  if (happened.ending != 0) throw Ending{happened.ending};
  if (happened.stop || happened.resumed) {
    // After a stop the shell may have changed the modes and the screen.
    backend_.take_back(false);
    present(model);
  } else if (happened.resized) {
    backend_.take_size();
    present(model);
  }
}

void Session::wait(int timeout_ms) {
  if (!backend_.wait(timeout_ms)) lost_input();
}

// Escape at the too-small notice: the program's own way out.
void Session::input_gone() {
  input_closed_ = true;
  throw InputClosed{};
}

void Session::lost_input() {
  input_closed_ = true;
  if (const int ending = backend_.ending_of_lost_input(); ending != 0) throw Ending{ending};
  throw InputClosed{};
}

void Session::run(const char* command_line) {
  // An ending that came while the record was written: the command is not started.
  if (const int ending = backend_.pending_ending(); ending != 0) throw Ending{ending};
  backend_.hand_over();
  const CommandRun ran = backend_.run_command(command_line);
  backend_.flush_keys();
  if (ran.ending != 0) throw Ending{ran.ending};
  const std::string message = command_failure(command_line, ran.status, ran.not_found);
  if (!message.empty()) {
    backend_.show_failure(message);
    backend_.wait_for_any_key();
    backend_.end_failure();
    backend_.flush_keys();
  }
  backend_.take_back(true);
}

}  // namespace vsw
