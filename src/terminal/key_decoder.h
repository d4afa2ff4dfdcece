// Turns the bytes a terminal sends, with the times they arrived, into the key
// bytes the menus read: a character as its byte, a key without a character as
// 0 followed by its PC scan code. No terminal library is involved; the caller
// reads the input and polls with the time-out the decoder asks for.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace vsw {

// Scan codes of the keys a terminal can send besides the four arrows.
inline constexpr uint8_t SCAN_CTRL_2 = 3;  // what a terminal's NUL (Ctrl+Space) stands for
inline constexpr uint8_t SCAN_SHIFT_TAB = 15;
inline constexpr uint8_t SCAN_F1 = 59;  // F1 to F10 are 59 to 68
inline constexpr uint8_t SCAN_F10 = 68;
inline constexpr uint8_t SCAN_HOME = 71;
inline constexpr uint8_t SCAN_PAGE_UP = 73;
inline constexpr uint8_t SCAN_KEYPAD_5 = 76;
inline constexpr uint8_t SCAN_END = 79;
inline constexpr uint8_t SCAN_PAGE_DOWN = 81;
inline constexpr uint8_t SCAN_INSERT = 82;
inline constexpr uint8_t SCAN_DELETE = 83;
inline constexpr uint8_t SCAN_F11 = 133;
inline constexpr uint8_t SCAN_F12 = 134;
// A complete escape sequence of a key this decoder does not know: no
// navigator acts on it, and read as a plain byte it is ignored too.
inline constexpr uint8_t SCAN_UNKNOWN = 255;
// A character of a UTF-8 locale that code page 437 cannot show.
inline constexpr uint8_t UNKNOWN_CHARACTER = 0xFE;

class KeyDecoder {
 public:
  // How long a pending Escape, or an unfinished sequence, waits for its next
  // byte before it counts as typed on its own.
  static constexpr int64_t SEQUENCE_GAP_MS = 25;

  explicit KeyDecoder(bool utf8) : utf8_(utf8) {}

  // One input byte that arrived at `now_ms` (any monotonic clock).
  void feed(uint8_t byte, int64_t now_ms);
  // No byte has arrived up to `now_ms`.
  void advance(int64_t now_ms);
  // The next key byte, once decoded.
  std::optional<uint8_t> take();
  // How long the caller may wait for input before it must call advance():
  // 0 when a key byte is ready, -1 when nothing is pending.
  int wait_ms(int64_t now_ms) const;
  // Forgets pending bytes and decoded keys alike.
  void reset();

 private:
  enum class State : uint8_t { ground, escape, csi, ss3, linux_function, utf8 };

  void ground(uint8_t byte);
  void sequence_byte(uint8_t byte);
  void utf8_byte(uint8_t byte);
  void finish_sequence();
  void give_up_pending();
  void add_to_sequence(uint8_t byte);
  void emit_extended(uint8_t scan);

  bool utf8_;
  State state_ = State::ground;
  std::string sequence_;  // the pending escape sequence without its ESC
  bool overlong_ = false;
  char32_t code_point_ = 0;
  int utf8_needed_ = 0;
  int utf8_length_ = 0;
  int64_t last_byte_ms_ = 0;
  std::deque<uint8_t> keys_;
};

}  // namespace vsw
