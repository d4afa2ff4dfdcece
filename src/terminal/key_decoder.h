// Turns the bytes a terminal sends, with the times they arrived, into the key
// bytes the menus read: a character as its byte, a key without a character as
// 0 followed by its PC scan code. No terminal library is involved; the caller
// reads the input, polls with the time-out the decoder asks for and passes in
// the key strings of the terminal's own entry.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/keys.h"
#include "screen/utf8.h"
#include "terminal/mouse_event.h"

namespace vsw {

// What a terminal's entry in the terminal database says its keys send, with
// ESC and all. The decoder knows the keys of the common terminals already;
// these are merged in, for terminals whose keys differ.
struct EntryKeys {
  struct Key {
    std::string bytes;  // as the entry has it
    uint8_t scan;       // the scan code of the key
  };
  std::vector<Key> keys;
  std::string mouse;  // kmous, empty where the entry reports no clicks
};

class KeyDecoder {
 public:
  // How long a pending Escape, or an unfinished sequence, waits for its next
  // byte before it counts as typed on its own.
  static constexpr int64_t SEQUENCE_GAP_MS = 25;

  // The strings of `entry` are looked up, before the built-in table, for a
  // sequence the decoder has read whole: ESC and a CSI or SS3 sequence, the
  // form nearly every terminal's keys have. So a string of another
  // form takes no other meaning away: ESC alone stays Escape, ESC and a
  // character Alt with the character, a single byte the key of that byte.
  // ESC [ < stays the SGR mouse report, and ESC [ M the X10 one where the
  // entry reports clicks. Modified forms of the keys (xterm's CSI 1;5A) come
  // from the built-in table.
  explicit KeyDecoder(bool utf8, const EntryKeys& entry = {});

  // The bytes of one read, which arrived at `now_ms` (any monotonic clock).
  // Feeding never times out what is pending, however late the bytes come:
  // bytes that were waiting to be read belong to what came before them. So a
  // CR followed by LF is one Enter (a terminal in newline mode sends both for
  // Return) within one read, or when the LF starts the next read with no
  // advance() between; an LF on its own is the control byte 10.
  void feed(std::span<const uint8_t> read, int64_t now_ms);
  // A read of one byte.
  void feed(uint8_t byte, int64_t now_ms) { feed(std::span<const uint8_t>(&byte, 1), now_ms); }
  // Nothing was waiting to be read at `now_ms`: call this only after a poll
  // with the time-out of wait_ms() found no input. A pending Escape or an
  // unfinished sequence then counts as typed on its own once its gap is over,
  // and an LF after a CR is a key of its own.
  void advance(int64_t now_ms);
  // The next key byte, once decoded. Never times anything out.
  std::optional<uint8_t> take();
  // The next mouse report, once every key byte that came before it has been
  // taken: mouse reports and keys are taken in the order they came. A mouse
  // report gives no key byte.
  std::optional<MouseEvent> take_mouse();
  // How long the caller may wait for input before it must call advance():
  // 0 when a key byte is ready, -1 when nothing is pending (a CR that may
  // still get its LF counts as pending). Mouse reports do not count: take
  // them with take_mouse() before waiting.
  int wait_ms(int64_t now_ms) const;
  // Forgets pending bytes, decoded keys and mouse reports alike.
  void reset();

 private:
  enum class State : uint8_t { ground, escape, csi, ss3, linux_function, x10_mouse, utf8 };

  void ground(uint8_t byte);
  void sequence_byte(uint8_t byte);
  void utf8_byte(uint8_t byte);
  void finish_sequence();
  void finish_x10_mouse();
  void give_up_pending();
  void add_to_sequence(uint8_t byte);
  void push_key(uint8_t key);
  void emit_extended(uint8_t scan);
  void push_mouse(const MouseEvent& event);
  const EntryKeys::Key* entry_key(std::string_view sequence) const;

  struct QueuedMouse {
    MouseEvent event;
    uint64_t keys_before;  // how many key bytes had been decoded before it
  };

  bool utf8_;
  std::vector<EntryKeys::Key> entry_keys_;  // the strings taken, without their ESC
  State state_ = State::ground;
  std::string sequence_;  // the pending escape sequence without its ESC
  bool overlong_ = false;
  bool after_cr_ = false;  // the last byte was a CR taken as Enter
  Utf8Decoder utf8_decoder_;
  int64_t last_byte_ms_ = 0;
  std::deque<uint8_t> keys_;
  uint64_t keys_pushed_ = 0;
  uint64_t keys_taken_ = 0;
  std::deque<QueuedMouse> mouse_;
};

}  // namespace vsw
