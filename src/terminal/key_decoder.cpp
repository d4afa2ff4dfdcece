#include "terminal/key_decoder.h"

#include <string_view>

#include "screen/console.h"
#include "screen/cp437.h"

namespace vsw {
namespace {

constexpr uint8_t ESC = 0x1B;
constexpr size_t LONGEST_SEQUENCE = 32;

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

}  // namespace

void KeyDecoder::feed(uint8_t byte, int64_t now_ms) {
  advance(now_ms);
  last_byte_ms_ = now_ms;
  switch (state_) {
    case State::ground:
      ground(byte);
      break;
    case State::utf8:
      utf8_byte(byte);
      break;
    default:
      sequence_byte(byte);
      break;
  }
}

void KeyDecoder::advance(int64_t now_ms) {
  if (state_ != State::ground && now_ms - last_byte_ms_ >= SEQUENCE_GAP_MS) give_up_pending();
}

std::optional<uint8_t> KeyDecoder::take() {
  if (keys_.empty()) return std::nullopt;
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

int KeyDecoder::wait_ms(int64_t now_ms) const {
  if (!keys_.empty()) return 0;
  if (state_ == State::ground) return -1;
  const int64_t left = last_byte_ms_ + SEQUENCE_GAP_MS - now_ms;
  return left > 0 ? static_cast<int>(left) : 0;
}

void KeyDecoder::reset() {
  state_ = State::ground;
  sequence_.clear();
  keys_.clear();
}

void KeyDecoder::emit_extended(uint8_t scan) {
  keys_.push_back(0);
  keys_.push_back(scan);
}

void KeyDecoder::ground(uint8_t byte) {
  if (byte == ESC) {
    state_ = State::escape;
    sequence_.clear();
    overlong_ = false;
  } else if (byte == '\r' || byte == '\n') {
    keys_.push_back(KEY_ENTER);
  } else if (byte == 127 || byte == 8) {
    keys_.push_back(KEY_BACKSPACE);
  } else if (byte == 0) {
    emit_extended(SCAN_CTRL_2);
  } else if (byte < 0x80 || !utf8_) {
    keys_.push_back(byte);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::utf8;
    utf8_length_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    utf8_needed_ = utf8_length_ - 1;
    code_point_ = byte & (0x7F >> utf8_length_);
  } else {
    keys_.push_back(UNKNOWN_CHARACTER);  // a stray continuation byte or one no encoding uses
  }
}

void KeyDecoder::utf8_byte(uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {
    give_up_pending();
    ground(byte);
    return;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (--utf8_needed_ > 0) return;
  state_ = State::ground;
  constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = code_point_ >= SMALLEST[utf8_length_] && code_point_ <= 0x10FFFF &&
                     (code_point_ < 0xD800 || code_point_ > 0xDFFF);
  const uint8_t cp437 = valid ? unicode_to_cp437(code_point_) : 0;
  keys_.push_back(cp437 >= 0x80 ? cp437 : UNKNOWN_CHARACTER);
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
        keys_.push_back(KEY_ESCAPE);  // the second ESC may start a sequence
      } else {
        keys_.push_back(KEY_ESCAPE);  // Alt with a key: Escape, then the key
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
  const SequenceKey* key = overlong_ ? nullptr : find_key(form_of(sequence_));
  if (key == nullptr)
    emit_extended(SCAN_UNKNOWN);
  else if (key->extended)
    emit_extended(key->code);
  else
    keys_.push_back(key->code);
  sequence_.clear();
}

void KeyDecoder::give_up_pending() {
  switch (state_) {
    case State::ground:
      return;
    case State::escape:
      keys_.push_back(KEY_ESCAPE);
      break;
    case State::utf8:
      keys_.push_back(UNKNOWN_CHARACTER);
      break;
    default:
      if (sequence_.size() == 1) {
        // Alt+[ or Alt+O: nothing followed the introducer.
        keys_.push_back(KEY_ESCAPE);
        keys_.push_back(static_cast<uint8_t>(sequence_[0]));
      } else {
        emit_extended(SCAN_UNKNOWN);  // a broken sequence is swallowed whole
      }
      break;
  }
  state_ = State::ground;
  sequence_.clear();
}

}  // namespace vsw
