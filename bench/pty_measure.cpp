/*
 * Reads a process's peak memory from /proc and sorts terminal output by kind. peak_until_exit
 * polls peak_resident_kib between pumps of the harness and keeps the highest reading, since the
 * figure is gone once the program exits. anatomy_of walks the bytes once and puts each in exactly
 * one class, so its four byte totals add up to the input's length.
 */
#include "pty_measure.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vsw::bench {

long peak_resident_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    // stol skips the blanks after the label and stops before the unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long peak_until_exit(pty::PtyTerminal& term, pty::milliseconds timeout, bool& ended) {
  const pid_t pid = term.pid();
  long peak = -1;
  const auto deadline = pty::Clock::now() + timeout;
  // The harness reaps the program in running(), so the reading comes first.
  for (;;) {
    // A failed reading is -1, so max keeps the peak already found.
    peak = std::max(peak, peak_resident_kib(pid));
    if (!term.running()) break;
    if (pty::Clock::now() >= deadline) {
      ended = false;
      return peak;
    }
    term.pump(pty::milliseconds(1));
  }
  // Output written just before the exit may still wait in the pty, so it is pumped dry before
  // returning.
  while (term.pump(pty::milliseconds(0))) {
  }
  ended = true;
  return peak;
}

std::string Anatomy::summary() const {
  std::ostringstream out;
  out << text_bytes << " B text (" << glyphs << " glyphs), " << sgr_bytes << " B in " << sgr_count << " SGR, "
      << move_bytes << " B in " << move_count << " moves, " << other_bytes << " B in " << other_count
      << " other";
  return out.str();
}

Anatomy anatomy_of(std::string_view s) {
  Anatomy a;
  for (size_t i = 0; i < s.size();) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte == 0x1b && i + 1 < s.size() && s[i + 1] == '[') {
      size_t end = i + 2;
      while (end < s.size() && (static_cast<unsigned char>(s[end]) < 0x40 || s[end] == 0x7f)) ++end;
      // A sequence cut off by the end of the input takes what is left: ESC [ 3 1 gives end = 3,
      // length 4, and counts as other.
      if (end >= s.size()) end = s.size() - 1;
      const char final_byte = s[end];
      const int length = static_cast<int>(end - i + 1);
      const bool private_mode = i + 2 < s.size() && (s[i + 2] == '?' || s[i + 2] == '>');
      if (final_byte == 'm') {
        ++a.sgr_count;
        a.sgr_bytes += length;
      } else if (!private_mode && std::string_view("HfABCDGdEF").find(final_byte) != std::string_view::npos) {
        ++a.move_count;
        a.move_bytes += length;
      } else {
        ++a.other_count;
        a.other_bytes += length;
      }
      i = end + 1;
    } else if (byte == 0x1b) {
      // ESC with one more byte (charset choice, keypad mode and the like).
      ++a.other_count;
      const bool charset = i + 1 < s.size() && (s[i + 1] == '(' || s[i + 1] == ')');
      // Clamped to the input, so a lone ESC at the end counts one byte.
      const size_t length = std::min<size_t>(charset ? 3 : 2, s.size() - i);
      a.other_bytes += static_cast<int>(length);
      i += length;
    } else if (byte == '\r' || byte == '\n' || byte == '\b') {
      ++a.move_count;
      ++a.move_bytes;
      ++i;
    } else if (byte < 0x20 || byte == 0x7f) {
      ++a.other_count;
      ++a.other_bytes;
      ++i;
    } else {
      ++a.text_bytes;
      // UTF-8 continuation bytes add no glyph: C3 A9 is two text bytes but one glyph.
      if ((byte & 0xC0) != 0x80) ++a.glyphs;
      ++i;
    }
  }
  return a;
}

std::string shown(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      out += '^';
      // ESC is 0x1b + 0x40 = 0x5b, '['. Newlines are converted too, to ^J.
      out += static_cast<char>(byte + 0x40);
    } else if (byte == 0x7f) {
      out += "^?";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace vsw::bench
