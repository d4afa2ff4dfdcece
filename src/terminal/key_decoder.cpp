#include "terminal/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "screen/cp437.h"
#include "screen/keys.h"

namespace vsw {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr size_t LONGEST_SEQUENCE = 32;
constexpr size_t X10_REPORT_SIZE = 5;  // "[M" and the three bytes
constexpr size_t MOUSE_QUEUE_LIMIT = 64;

// What a known sequence gives: a plain key byte, or an extended key's scan code.
struct SequenceKey {
  std::string_view form;  // the sequence without ESC, modifiers and parameters removed
  uint8_t code;
  bool extended = true;
};

// Every sequence is looked up by its form: a CSI sequence "[" with its final
// byte, or "[" with its first parameter and "~" for the keys numbered that
// way; an SS3 sequence "O" with its final byte. So xterm's modified keys
// (CSI 1;5A, CSI 3;2~, SS3 5P) and rxvt's (CSI 3^, CSI 3$, CSI 3@) find the
// entry of the plain key.
constexpr SequenceKey SEQUENCES[] = {
    // xterm and its descendants, tmux and screen in normal cursor mode;
    // CSI E is the keypad's centre key with Num Lock off.
    {"[A", SCAN_UP},
    {"[B", SCAN_DOWN},
    {"[C", SCAN_RIGHT},
    {"[D", SCAN_LEFT},
    {"[H", SCAN_HOME},
    {"[F", SCAN_END},
    {"[E", SCAN_KEYPAD_5},
    // The same keys in application cursor mode, as vt100 sends its arrows
    // once the host has set that mode.
    {"OA", SCAN_UP},
    {"OB", SCAN_DOWN},
    {"OC", SCAN_RIGHT},
    {"OD", SCAN_LEFT},
    {"OH", SCAN_HOME},
    {"OF", SCAN_END},
    {"OE", SCAN_KEYPAD_5},
    // vt100 PF1 to PF4, which xterm, screen and tmux send for F1 to F4; with a
    // modifier xterm sends them as CSI 1;m P to S.
    {"OP", SCAN_F1},
    {"OQ", SCAN_F1 + 1},
    {"OR", SCAN_F1 + 2},
    {"OS", SCAN_F1 + 3},
    {"[P", SCAN_F1},
    {"[Q", SCAN_F1 + 1},
    {"[R", SCAN_F1 + 2},
    {"[S", SCAN_F1 + 3},
    // The keypad's Enter in application keypad mode is Enter.
    {"OM", KEY_ENTER, false},
    // vt220 editing keys (Find and Select stand where Home and End are) and
    // function keys; xterm, the Linux console, screen, tmux and rxvt share them.
    {"[1~", SCAN_HOME},
    {"[2~", SCAN_INSERT},
    {"[3~", SCAN_DELETE},
    {"[4~", SCAN_END},
    {"[5~", SCAN_PAGE_UP},
    {"[6~", SCAN_PAGE_DOWN},
    {"[15~", SCAN_F1 + 4},
    {"[17~", SCAN_F1 + 5},
    {"[18~", SCAN_F1 + 6},
    {"[19~", SCAN_F1 + 7},
    {"[20~", SCAN_F1 + 8},
    {"[21~", SCAN_F10},
    {"[23~", SCAN_F11},
    {"[24~", SCAN_F12},
    // The Linux console: F1 to F5, and the keypad's centre key.
    {"[[A", SCAN_F1},
    {"[[B", SCAN_F1 + 1},
    {"[[C", SCAN_F1 + 2},
    {"[[D", SCAN_F1 + 3},
    {"[[E", SCAN_F1 + 4},
    {"[G", SCAN_KEYPAD_5},
    // rxvt and urxvt (PuTTY too): Home and End, F1 to F4, and the arrows with
    // Shift (CSI a to d) or Control (SS3 a to d).
    {"[7~", SCAN_HOME},
    {"[8~", SCAN_END},
    {"[11~", SCAN_F1},
    {"[12~", SCAN_F1 + 1},
    {"[13~", SCAN_F1 + 2},
    {"[14~", SCAN_F1 + 3},
    {"[a", SCAN_UP},
    {"[b", SCAN_DOWN},
    {"[c", SCAN_RIGHT},
    {"[d", SCAN_LEFT},
    {"Oa", SCAN_UP},
    {"Ob", SCAN_DOWN},
    {"Oc", SCAN_RIGHT},
    {"Od", SCAN_LEFT},
    // Shift+Tab, as xterm, rxvt, the Linux console, screen and tmux send it.
    {"[Z", SCAN_SHIFT_TAB},
};

bool is_parameter(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }
// rxvt ends its Shift forms with "$", which is otherwise an intermediate byte.
bool is_final(uint8_t byte) { return (byte >= 0x40 && byte <= 0x7E) || byte == '$'; }
bool is_intermediate(uint8_t byte) { return byte >= 0x20 && byte <= 0x2F && byte != '$'; }

// The lookup form of a complete sequence (see SEQUENCES).
std::string form_of(std::string_view seq) {
  if (seq.substr(0, 2) == "[[") return std::string(seq);
  const char final_byte = seq.back();
  std::string form(1, seq.front());
  std::string_view body = seq.substr(1, seq.size() - 2);
  // Private markers (as in CSI ? ... or CSI < ...) keep such sequences apart.
  while (!body.empty() && body.front() >= '<' && body.front() <= '?') {
    form += body.front();
    body.remove_prefix(1);
  }
  if (seq.front() == '[' &&
      (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@')) {
    for (const char c : body) {
      if (c < '0' || c > '9') break;
      form += c;
    }
    return form + '~';
  }
  for (const char c : body)
    if (is_intermediate(static_cast<uint8_t>(c))) form += c;
  return form + final_byte;
}

const SequenceKey* find_key(std::string_view form) {
  for (const SequenceKey& k : SEQUENCES)
    if (k.form == form) return &k;
  return nullptr;
}

// The SGR mouse form, CSI < ..., complete or not.
bool is_sgr_mouse(std::string_view seq) { return seq.starts_with("[<"); }

// The button byte both mouse forms share (less its offset of 32 in X10):
// the button in the low two bits, 4 Shift, 8 Alt, 16 Ctrl, 32 motion, 64 the
// wheel, 128 buttons 8 to 11.
MouseEvent mouse_from_code(int code) {
  MouseEvent event;
  event.shift = (code & 4) != 0;
  event.alt = (code & 8) != 0;
  event.ctrl = (code & 16) != 0;
  event.motion = (code & 32) != 0;
  using Button = MouseEvent::Button;
  const int button = code & 3;
  if ((code & 128) != 0)
    event.button = Button::other;
  else if ((code & 64) != 0)
    event.button = button == 0 ? Button::wheel_up : button == 1 ? Button::wheel_down : Button::other;
  else
    event.button = button == 0   ? Button::left
                   : button == 1 ? Button::middle
                   : button == 2 ? Button::right
                                 : Button::none;
  return event;
}

// "[<" button ";" column ";" row and "M" or "m": the event, or nothing when
// the numbers are not all there.
std::optional<MouseEvent> parse_sgr_mouse(std::string_view seq) {
  const char final_byte = seq.back();
  if (final_byte != 'M' && final_byte != 'm') return std::nullopt;
  std::string_view body = seq.substr(2, seq.size() - 3);
  int numbers[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), numbers[i]);
    if (error != std::errc{} || numbers[i] < 0) return std::nullopt;
    body.remove_prefix(static_cast<size_t>(end - body.data()));
    if (i < 2) {
      if (!body.starts_with(';')) return std::nullopt;
      body.remove_prefix(1);
    }
  }
  if (!body.empty()) return std::nullopt;
  MouseEvent event = mouse_from_code(numbers[0]);
  event.pressed = final_byte == 'M';
  event.column = numbers[1];
  event.row = numbers[2];
  return event;
}

}  // namespace

// Looked up in the entry's order: where it gives one string for two keys,
// the first has it.
KeyDecoder::KeyDecoder(bool utf8, const EntryKeys& entry) : utf8_(utf8) {
  for (const auto& [bytes, scan] : entry.keys) {
    if (bytes.empty() || static_cast<uint8_t>(bytes[0]) != ESC) continue;
    std::string sequence = bytes.substr(1);
    if (sequence == "[M" && !entry.mouse.empty()) continue;  // the start of the X10 report
    entry_keys_.push_back({std::move(sequence), scan});
  }
}

const EntryKeys::Key* KeyDecoder::entry_key(std::string_view sequence) const {
  const auto found = std::ranges::find(entry_keys_, sequence, &EntryKeys::Key::bytes);
  return found == entry_keys_.end() ? nullptr : &*found;
}

void KeyDecoder::feed(std::span<const uint8_t> read, int64_t now_ms) {
  if (!read.empty()) last_byte_ms_ = now_ms;
  for (const uint8_t byte : read) {
    switch (state_) {
      case State::ground:
        ground(byte);
        break;
      case State::utf8:
        utf8_byte(byte);
        break;
      case State::x10_mouse:
        sequence_ += static_cast<char>(byte);
        if (sequence_.size() == X10_REPORT_SIZE) finish_x10_mouse();
        break;
      default:
        sequence_byte(byte);
        break;
    }
  }
}

void KeyDecoder::advance(int64_t now_ms) {
  if (now_ms - last_byte_ms_ < SEQUENCE_GAP_MS) return;
  after_cr_ = false;
  give_up_pending();
}

std::optional<uint8_t> KeyDecoder::take() {
  if (keys_.empty()) return std::nullopt;
  const uint8_t key = keys_.front();
  keys_.pop_front();
  ++keys_taken_;
  return key;
}

std::optional<MouseEvent> KeyDecoder::take_mouse() {
  if (mouse_.empty() || mouse_.front().keys_before > keys_taken_) return std::nullopt;
  const MouseEvent event = mouse_.front().event;
  mouse_.pop_front();
  return event;
}

int KeyDecoder::wait_ms(int64_t now_ms) const {
  if (!keys_.empty()) return 0;
  if (state_ == State::ground && !after_cr_) return -1;
  const int64_t left = last_byte_ms_ + SEQUENCE_GAP_MS - now_ms;
  return left > 0 ? static_cast<int>(left) : 0;
}

void KeyDecoder::reset() {
  state_ = State::ground;
  sequence_.clear();
  utf8_decoder_.reset();
  after_cr_ = false;
  keys_.clear();
  keys_taken_ = keys_pushed_;
  mouse_.clear();
}

void KeyDecoder::push_key(uint8_t key) {
  keys_.push_back(key);
  ++keys_pushed_;
}

void KeyDecoder::emit_extended(uint8_t scan) {
  push_key(0);
  push_key(scan);
}

void KeyDecoder::push_mouse(const MouseEvent& event) {
  // A caller that never asks for mouse reports keeps only the latest.
  if (mouse_.size() == MOUSE_QUEUE_LIMIT) mouse_.pop_front();
  mouse_.push_back({event, keys_pushed_});
}

void KeyDecoder::ground(uint8_t byte) {
  const bool after_cr = after_cr_;
  after_cr_ = false;
  if (byte == ESC) {
    state_ = State::escape;
    sequence_.clear();
    overlong_ = false;
  } else if (byte == '\r') {
    push_key(KEY_ENTER);
    after_cr_ = true;
  } else if (byte == '\n') {
    if (!after_cr) push_key(byte);  // the LF of a CR LF is part of its Enter
  } else if (byte == 127 || byte == 8) {
    push_key(KEY_BACKSPACE);  // the Backspace key sends 127 on most terminals
  } else if (byte == 0) {
    emit_extended(SCAN_CTRL_2);  // a PC keyboard gives Ctrl+Space as 0, 3
  } else if (byte < 0x80 || !utf8_) {
    push_key(byte);
  } else if (utf8_decoder_.feed(byte) == Utf8Step::incomplete) {
    state_ = State::utf8;
  } else {
    push_key(UNKNOWN_CHARACTER);  // a stray continuation byte or one no encoding uses
  }
}

void KeyDecoder::utf8_byte(uint8_t byte) {
  const Utf8Step step = utf8_decoder_.feed(byte);
  if (step == Utf8Step::incomplete) return;
  state_ = State::ground;
  if (step == Utf8Step::interrupted) {
    push_key(UNKNOWN_CHARACTER);
    ground(byte);
    return;
  }
  const uint8_t cp437 = step == Utf8Step::character ? unicode_to_cp437(utf8_decoder_.code_point()) : 0;
  push_key(cp437 >= 0x80 ? cp437 : UNKNOWN_CHARACTER);
}

void KeyDecoder::add_to_sequence(uint8_t byte) {
  if (sequence_.size() < LONGEST_SEQUENCE)
    sequence_ += static_cast<char>(byte);
  else
    overlong_ = true;
}

void KeyDecoder::sequence_byte(uint8_t byte) {
  switch (state_) {
    case State::escape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::csi : State::ss3;
        add_to_sequence(byte);
      } else if (byte == ESC) {
        push_key(KEY_ESCAPE);  // the second ESC may start a sequence
      } else {
        push_key(KEY_ESCAPE);  // Alt with a key: Escape, then the key
        state_ = State::ground;
        ground(byte);
      }
      return;
    case State::csi:
      if (sequence_ == "[" && byte == '[') {
        state_ = State::linux_function;
        add_to_sequence(byte);
        return;
      }
      if (sequence_ == "[" && byte == 'M' && entry_key("[M") == nullptr) {
        // The X10 mouse form: three bytes follow, whatever their values.
        // (SCO consoles and FreeBSD's send CSI M for F1: their entries say so.)
        state_ = State::x10_mouse;
        add_to_sequence(byte);
        return;
      }
      if (is_parameter(byte) || is_intermediate(byte)) {
        add_to_sequence(byte);
        return;
      }
      break;
    case State::ss3:
      if (is_parameter(byte)) {
        add_to_sequence(byte);
        return;
      }
      break;
    default:
      break;
  }
  const bool final_byte = state_ == State::csi ? is_final(byte) : byte >= 0x40 && byte <= 0x7E;
  if (final_byte) {
    add_to_sequence(byte);
    finish_sequence();
    return;
  }
  // A byte no sequence can hold: what came before stands alone.
  give_up_pending();
  ground(byte);
}

void KeyDecoder::finish_sequence() {
  state_ = State::ground;
  if (is_sgr_mouse(sequence_)) {
    // A report that does not parse is dropped all the same: no key comes of it.
    if (const auto event = parse_sgr_mouse(sequence_); event && !overlong_) push_mouse(*event);
    sequence_.clear();
    return;
  }
  const EntryKeys::Key* own = overlong_ ? nullptr : entry_key(sequence_);
  const SequenceKey* key = overlong_ || own != nullptr ? nullptr : find_key(form_of(sequence_));
  if (own != nullptr)
    emit_extended(own->scan);
  else if (key == nullptr)
    emit_extended(SCAN_UNKNOWN);
  else if (key->extended)
    emit_extended(key->code);
  else
    push_key(key->code);
  sequence_.clear();
}

void KeyDecoder::finish_x10_mouse() {
  state_ = State::ground;
  const auto value = [&](size_t i) { return static_cast<uint8_t>(sequence_[i]); };
  const int code = value(2) - 32;
  MouseEvent event = mouse_from_code(code);
  // This form has no release of its own: button 3 without motion stands for it.
  if ((code & 3) == 3 && (code & (32 | 64 | 128)) == 0) event.pressed = false;
  // A coordinate beyond 223 does not fit in the byte: some terminals send 0.
  event.column = value(3) >= 33 ? value(3) - 32 : 0;
  event.row = value(4) >= 33 ? value(4) - 32 : 0;
  push_mouse(event);
  sequence_.clear();
}

void KeyDecoder::give_up_pending() {
  switch (state_) {
    case State::ground:
      return;
    case State::escape:
      push_key(KEY_ESCAPE);
      break;
    case State::utf8:
      push_key(UNKNOWN_CHARACTER);
      utf8_decoder_.reset();
      break;
    case State::x10_mouse:
      break;  // a cut-off mouse report is dropped: no key comes of it
    default:
      if (sequence_.size() == 1) {
        // Alt+[ or Alt+O: nothing followed the introducer.
        push_key(KEY_ESCAPE);
        push_key(static_cast<uint8_t>(sequence_[0]));
      } else if (!is_sgr_mouse(sequence_)) {
        emit_extended(SCAN_UNKNOWN);  // a broken sequence is swallowed whole
      }
      break;
  }
  state_ = State::ground;
  sequence_.clear();
}

}  // namespace vsw
