/*
 * Exercises the key decoder without a terminal: bytes go in as reads stamped with made-up times,
 * and the key bytes and mouse events that come out are compared with lists. Tables of named cases
 * cover the built-in sequences, UTF-8, mouse reports and a terminal entry's own strings, through
 * helpers that build a fresh decoder, feed it, let the gap run out and drain it. The timing tests
 * instead keep one decoder alive over several reads, since what matters there is whether advance()
 * comes between them. No test sleeps; the clock is just a number passed to feed(), advance() and
 * wait_ms().
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"

namespace vsw {
namespace {

using Keys = std::vector<uint8_t>;

// The two bytes emit_extended() queues, in that order: the 0 tells a reader that the next byte is
// a scan code and not a character.
Keys extended(uint8_t scan) { return {0, scan}; }

// Takes key bytes until the queue is empty. This also moves the decoder's count of taken keys on,
// so a mouse report queued behind those keys becomes available to take_mouse().
Keys drain(KeyDecoder& d) {
  Keys out;
  while (const auto key = d.take()) out.push_back(*key);
  return out;
}

// The length comes from the view, so a NUL byte inside a read is fed like any other. An empty read
// changes nothing, not even the time of the last byte.
void feed_read(KeyDecoder& d, std::string_view read, int64_t at) {
  d.feed(std::span(reinterpret_cast<const uint8_t*>(read.data()), read.size()), at);
}

// All bytes arrive in one read, as a terminal writes one key; then a poll
// finds nothing for a long time.
Keys decode(const std::string& input, bool utf8 = true) {
  KeyDecoder d(utf8);
  feed_read(d, input, 0);
  // 1000 ms after the read is far beyond the 25 ms gap, so whatever is still pending is settled
  // before the drain; a lone Escape would otherwise never come out.
  d.advance(1000);
  return drain(d);
}

// The input is a std::string so that it can hold a NUL byte, which needs the constructor with a
// count: a literal "\0" converted to a string would be empty.
struct Case {
  const char* what;
  std::string input;
  Keys keys;
};

// Each case gets its own decoder through decode(), so state left by one input cannot help or spoil
// the next.
void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(decode(c.input), c.keys) << c.what;
}

// These bytes are all settled in ground(), with no sequence involved. "H" guards against letters
// being matched with the last byte of a sequence: it means Home only after ESC [ or ESC O.
TEST(KeyDecoderTest, PlainAndControlBytes) {
  expect_cases({
      {"letter", "a", {'a'}},
      {"tilde", "~", {KEY_TILDE}},
      {"capital H is no arrow", "H", {'H'}},
      {"Enter as CR", "\r", {KEY_ENTER}},
      {"Enter as CR LF, a terminal in newline mode", "\r\n", {KEY_ENTER}},
      {"Ctrl+J is the control byte LF", "\n", {10}},
      {"Backspace as BS", "\b", {KEY_BACKSPACE}},
      {"Backspace as DEL", "\x7F", {KEY_BACKSPACE}},
      {"Ctrl+C", "\x03", {3}},
      {"Ctrl+Z", "\x1A", {26}},
      {"Ctrl+backslash", "\x1C", {28}},
      {"Tab", "\t", {9}},
      {"Ctrl+Space", std::string(1, '\0'), extended(SCAN_CTRL_2)},
      {"typed ahead", "ab\r", {'a', 'b', KEY_ENTER}},
  });
}

TEST(KeyDecoderTest, XtermNormalCursorMode) {
  expect_cases({
      {"Up", "\x1B[A", extended(SCAN_UP)},
      {"Down", "\x1B[B", extended(SCAN_DOWN)},
      {"Right", "\x1B[C", extended(SCAN_RIGHT)},
      {"Left", "\x1B[D", extended(SCAN_LEFT)},
      {"Home", "\x1B[H", extended(SCAN_HOME)},
      {"End", "\x1B[F", extended(SCAN_END)},
      {"keypad 5", "\x1B[E", extended(SCAN_KEYPAD_5)},
      {"F1", "\x1BOP", extended(SCAN_F1)},
      {"F4", "\x1BOS", extended(SCAN_F1 + 3)},
      {"F5", "\x1B[15~", extended(SCAN_F1 + 4)},
      {"F10", "\x1B[21~", extended(SCAN_F10)},
      {"F11", "\x1B[23~", extended(SCAN_F11)},
      {"F12", "\x1B[24~", extended(SCAN_F12)},
      {"Shift+Tab", "\x1B[Z", extended(SCAN_SHIFT_TAB)},
  });
}

// Keypad Enter is the one entry of the built-in table marked as not extended, so it must come out
// as a single byte without the leading 0.
TEST(KeyDecoderTest, XtermApplicationCursorAndKeypadMode) {
  expect_cases({
      {"Up", "\x1BOA", extended(SCAN_UP)},
      {"Down", "\x1BOB", extended(SCAN_DOWN)},
      {"Right", "\x1BOC", extended(SCAN_RIGHT)},
      {"Left", "\x1BOD", extended(SCAN_LEFT)},
      {"Home", "\x1BOH", extended(SCAN_HOME)},
      {"End", "\x1BOF", extended(SCAN_END)},
      {"keypad Enter", "\x1BOM", {KEY_ENTER}},
  });
}

// form_of() drops the modifiers before the lookup. "[1;5A" has no intermediate bytes between its
// ends, so it becomes "[A"; "[3;5~" keeps the digits up to the semicolon and becomes "[3~". A
// caller therefore cannot tell Ctrl+Up from Up.
TEST(KeyDecoderTest, ModifiedKeysAreThePlainKeys) {
  expect_cases({
      {"Ctrl+Up", "\x1B[1;5A", extended(SCAN_UP)},
      {"Shift+Down", "\x1B[1;2B", extended(SCAN_DOWN)},
      {"Alt+Right", "\x1B[1;3C", extended(SCAN_RIGHT)},
      {"Ctrl+Shift+Left", "\x1B[1;6D", extended(SCAN_LEFT)},
      {"old xterm Ctrl+Up", "\x1B[5A", extended(SCAN_UP)},
      {"SS3 with modifier", "\x1BO5A", extended(SCAN_UP)},
      {"Shift+F1", "\x1B[1;2P", extended(SCAN_F1)},
      {"Ctrl+F1 in SS3", "\x1BO5P", extended(SCAN_F1)},
      {"Ctrl+Delete", "\x1B[3;5~", extended(SCAN_DELETE)},
      {"Shift+F5", "\x1B[15;2~", extended(SCAN_F1 + 4)},
  });
}

// Different strings may lead to one scan code: "[1~" gives Home here just as "[H" does in xterm's
// mode. The function key numbers have gaps, 15 being F5 and 17 F6, so the scan code cannot be
// computed from the number.
TEST(KeyDecoderTest, Vt100AndVt220) {
  expect_cases({
      {"vt100 Up", "\x1BOA", extended(SCAN_UP)},
      {"vt100 PF2", "\x1BOQ", extended(SCAN_F1 + 1)},
      {"vt100 PF3", "\x1BOR", extended(SCAN_F1 + 2)},
      {"vt220 Find", "\x1B[1~", extended(SCAN_HOME)},
      {"vt220 Insert", "\x1B[2~", extended(SCAN_INSERT)},
      {"vt220 Remove", "\x1B[3~", extended(SCAN_DELETE)},
      {"vt220 Select", "\x1B[4~", extended(SCAN_END)},
      {"vt220 Prev", "\x1B[5~", extended(SCAN_PAGE_UP)},
      {"vt220 Next", "\x1B[6~", extended(SCAN_PAGE_DOWN)},
      {"vt220 F6", "\x1B[17~", extended(SCAN_F1 + 5)},
      {"vt220 F7", "\x1B[18~", extended(SCAN_F1 + 6)},
      {"vt220 F8", "\x1B[19~", extended(SCAN_F1 + 7)},
      {"vt220 F9", "\x1B[20~", extended(SCAN_F1 + 8)},
  });
}

// The second "[" is itself in the range of final bytes. Without the linux_function state the
// sequence would end there, and the "A" of F1 would come out as a typed letter.
TEST(KeyDecoderTest, LinuxConsole) {
  expect_cases({
      {"F1", "\x1B[[A", extended(SCAN_F1)},
      {"F2", "\x1B[[B", extended(SCAN_F1 + 1)},
      {"F3", "\x1B[[C", extended(SCAN_F1 + 2)},
      {"F4", "\x1B[[D", extended(SCAN_F1 + 3)},
      {"F5", "\x1B[[E", extended(SCAN_F1 + 4)},
      {"F6", "\x1B[17~", extended(SCAN_F1 + 5)},
      {"Up", "\x1B[A", extended(SCAN_UP)},
      {"Home", "\x1B[1~", extended(SCAN_HOME)},
      {"End", "\x1B[4~", extended(SCAN_END)},
      {"keypad 5", "\x1B[G", extended(SCAN_KEYPAD_5)},
  });
}

// Case counts in the final byte: "[a" is its own table entry, apart from "[A". The "^", "$" and
// "@" endings are turned into "~" by form_of(), so "[3$" is looked up as "[3~"; that works because
// is_final() accepts "$", which would otherwise be collected as an intermediate byte.
TEST(KeyDecoderTest, RxvtAndUrxvt) {
  expect_cases({
      {"Home", "\x1B[7~", extended(SCAN_HOME)},
      {"End", "\x1B[8~", extended(SCAN_END)},
      {"F1", "\x1B[11~", extended(SCAN_F1)},
      {"F4", "\x1B[14~", extended(SCAN_F1 + 3)},
      {"Shift+Up", "\x1B[a", extended(SCAN_UP)},
      {"Shift+Down", "\x1B[b", extended(SCAN_DOWN)},
      {"Shift+Right", "\x1B[c", extended(SCAN_RIGHT)},
      {"Shift+Left", "\x1B[d", extended(SCAN_LEFT)},
      {"Ctrl+Up", "\x1BOa", extended(SCAN_UP)},
      {"Ctrl+Left", "\x1BOd", extended(SCAN_LEFT)},
      {"Ctrl+Delete", "\x1B[3^", extended(SCAN_DELETE)},
      {"Shift+Delete", "\x1B[3$", extended(SCAN_DELETE)},
      {"Ctrl+Shift+Insert", "\x1B[2@", extended(SCAN_INSERT)},
  });
}

// One decoder has to accept both cursor modes at once, as it is never told which mode the terminal
// is in.
TEST(KeyDecoderTest, ScreenAndTmux) {
  expect_cases({
      {"Up", "\x1BOA", extended(SCAN_UP)},
      {"Down in normal mode", "\x1B[B", extended(SCAN_DOWN)},
      {"Home", "\x1B[1~", extended(SCAN_HOME)},
      {"End", "\x1B[4~", extended(SCAN_END)},
      {"F1", "\x1BOP", extended(SCAN_F1)},
      {"F12", "\x1B[24~", extended(SCAN_F12)},
      {"Page Down", "\x1B[6~", extended(SCAN_PAGE_DOWN)},
  });
}

TEST(KeyDecoderTest, UnknownSequencesAreSwallowedWhole) {
  // A menu that ignores the leading 0 or acts on the scan code must not mistake an unknown
  // sequence for a movement, Enter or Escape.
  static_assert(SCAN_UNKNOWN != SCAN_UP && SCAN_UNKNOWN != SCAN_DOWN && SCAN_UNKNOWN != SCAN_LEFT &&
                SCAN_UNKNOWN != SCAN_RIGHT && SCAN_UNKNOWN != KEY_ENTER && SCAN_UNKNOWN != KEY_ESCAPE);
  // The device attributes reply shows why form_of() keeps private markers: its form is "[?c",
  // whereas plain "[c" is rxvt's Shift+Right. In the last string sequence_ stops growing at 32
  // characters and overlong_ is set, which skips both lookups; the remaining digits are still
  // consumed up to the final "A".
  const std::vector<std::string> unknown = {
      "\x1B[200~",                            // start of a bracketed paste
      "\x1B[?1;2c",                           // a device attributes reply
      "\x1B[27;5;13~",                        // a modified Enter
      "\x1B[I",                               // focus gained
      "\x1BOz",                               // an SS3 final nobody uses
      "\x1B[[Z",                              // beyond the Linux console's F5
      "\x1B[99~",                             // a key number nobody uses
      "\x1B[" + std::string(200, '1') + "A",  // longer than any key
  };
  for (const std::string& seq : unknown) {
    // The "x" proves that the sequence ended exactly at its final byte: a byte too few consumed
    // would add a key, one too many would swallow the "x". The message leaves out the ESC so that
    // it does not upset the terminal showing it.
    EXPECT_EQ(decode(seq + "x"), (Keys{0, SCAN_UNKNOWN, 'x'})) << seq.substr(1);
  }
}

// An introducer alone, "[" or "O", is still a plausible Alt combination, so giving up on it yields
// Escape and that character. Once more bytes have followed, the remains become one unknown key. In
// "\x1B[1;\r" the CR cannot belong to a sequence: give_up_pending() queues 0 and SCAN_UNKNOWN,
// then ground() handles the CR as Enter.
TEST(KeyDecoderTest, EscapeAndAlt) {
  expect_cases({
      {"lone Escape", "\x1B", {KEY_ESCAPE}},
      {"Alt+x", "\x1Bx", {KEY_ESCAPE, 'x'}},
      {"Alt+Enter", "\x1B\r", {KEY_ESCAPE, KEY_ENTER}},
      {"Alt+Up", "\x1B\x1B[A", {KEY_ESCAPE, 0, SCAN_UP}},
      {"Escape twice", "\x1B\x1B", {KEY_ESCAPE, KEY_ESCAPE}},
      {"Alt+[", "\x1B[", {KEY_ESCAPE, '['}},
      {"Alt+O", "\x1BO", {KEY_ESCAPE, 'O'}},
      {"a control byte breaks a sequence", "\x1B[1;\r", {0, SCAN_UNKNOWN, KEY_ENTER}},
      {"an Escape breaks a sequence", "\x1B[1;5\x1B[A", {0, SCAN_UNKNOWN, 0, SCAN_UP}},
      {"a control byte after the introducer", "\x1B[\t", {KEY_ESCAPE, '[', '\t'}},
  });
}

// Bytes with their arrival times, and pauses, against the keys decoded so far.
struct Step {
  // In milliseconds, on the same scale as SEQUENCE_GAP_MS; the steps of a timeline must not go
  // back in time.
  int64_t at;
  std::string bytes;  // empty: nothing arrives, the caller's wait ran out
  // Cumulative from the start of the timeline, not just the keys of this step.
  Keys keys_so_far;
  int wait;  // what wait_ms says once those keys are taken
};

TEST(KeyDecoderTest, TimingSeparatesEscapeFromSequences) {
  struct Timeline {
    const char* what;
    std::vector<Step> steps;
  };
  const Keys esc = {KEY_ESCAPE};
  const Keys up = {0, SCAN_UP};
  // The expected waits follow from the last byte's time plus 25 less the present time. After an
  // Escape at 0, a poll at 24 leaves 1 ms, and at 25 the gap is over. A new byte restarts the gap:
  // "[" at 24 allows until 49, so "A" at 48 is in time even though the whole key took longer than
  // 25 ms. The step at 3000 has no advance() before it, which is why its bytes still complete the
  // arrow.
  const std::vector<Timeline> timelines = {
      {"a lone Escape waits the gap, then counts", {{0, "\x1B", {}, 25}, {24, "", {}, 1}, {25, "", esc, -1}}},
      {"a sequence whose bytes come just inside the gap",
       {{0, "\x1B", {}, 25}, {24, "[", {}, 25}, {48, "A", up, -1}}},
      {"a byte after an idle gap is a key of its own",
       {{0, "\x1B", {}, 25}, {25, "", esc, -1}, {26, "[", {KEY_ESCAPE, '['}, -1}}},
      {"bytes read late were waiting: they finish the sequence", {{0, "\x1B", {}, 25}, {3000, "[A", up, -1}}},
      {"an idle poll inside the gap times nothing out",
       {{0, "\x1B[", {}, 25}, {10, "", {}, 15}, {11, "A", up, -1}}},
      {"Escape, pause, then a whole arrow",
       {{0, "\x1B", {}, 25}, {100, "", esc, -1}, {200, "\x1B[A", {KEY_ESCAPE, 0, SCAN_UP}, -1}}},
      {"a sequence cut off by the gap is swallowed",
       {{0, "\x1B[1;", {}, 25}, {25, "", {0, SCAN_UNKNOWN}, -1}}},
      {"a UTF-8 character cut off by the gap", {{0, "\xC3", {}, 25}, {25, "", {UNKNOWN_CHARACTER}, -1}}},
      {"plain keys never wait", {{0, "a", {'a'}, -1}}},
      {"Enter is ready at once; an LF after an idle poll is a key of its own",
       {{0, "\r", {KEY_ENTER}, 25}, {25, "", {KEY_ENTER}, -1}, {30, "\n", {KEY_ENTER, 10}, -1}}},
      {"a late LF that was waiting belongs to its CR",
       {{0, "\r", {KEY_ENTER}, 25}, {900, "\n", {KEY_ENTER}, -1}}},
  };
  for (const Timeline& t : timelines) {
    KeyDecoder d(true);
    Keys got;
    for (const Step& s : t.steps) {
      // Feeding and idling are alternatives: advance() is called just for a step without bytes,
      // and the empty feed after it has no effect. Calling advance() before late bytes too would
      // break the cases where they were already waiting.
      if (s.bytes.empty()) d.advance(s.at);
      feed_read(d, s.bytes, s.at);
      const Keys now = drain(d);
      got.insert(got.end(), now.begin(), now.end());
      // Checked after the drain, because wait_ms() returns 0 as long as a key byte is queued,
      // whatever is pending behind it.
      EXPECT_EQ(d.wait_ms(s.at), s.wait) << t.what << " at " << s.at;
      EXPECT_EQ(got, s.keys_so_far) << t.what << " at " << s.at;
    }
  }
}

// A character yields one byte at most: its code page 437 byte if that is 0x80 or above, otherwise
// UNKNOWN_CHARACTER. When a lead byte is followed by something that does not continue it, that
// byte is handled again from the ground state, so the "a" after "\xC3" is kept. The literals
// before "a" are split because a hex escape would take the "a" as one more digit.
TEST(KeyDecoderTest, Utf8CharactersBecomeOneCodePage437Byte) {
  expect_cases({
      {"e acute", "\xC3\xA9", {0x82}},
      {"u umlaut", "\xC3\xBC", {0x81}},
      {"pound sign", "\xC2\xA3", {0x9C}},
      {"no-break space", "\xC2\xA0", {0xFF}},
      {"box vertical", "\xE2\x94\x82", {0xB3}},
      {"euro sign, not in code page 437", "\xE2\x82\xAC", {UNKNOWN_CHARACTER}},
      {"a four-byte character", "\xF0\x9F\x98\x80", {UNKNOWN_CHARACTER}},
      {"a C1 control", "\xC2\x85", {UNKNOWN_CHARACTER}},
      {"two characters", "\xC3\xA9\xC3\xBC", {0x82, 0x81}},
      {"stray continuation byte",
       "\x80"
       "a",
       {UNKNOWN_CHARACTER, 'a'}},
      {"lead byte without continuation",
       "\xC3"
       "a",
       {UNKNOWN_CHARACTER, 'a'}},
      {"overlong encoding", "\xE0\x80\xAF", {UNKNOWN_CHARACTER}},
      {"invalid lead byte", "\xC0\xAF", {UNKNOWN_CHARACTER, UNKNOWN_CHARACTER}},
      {"surrogate", "\xED\xA0\x80", {UNKNOWN_CHARACTER}},
      {"Alt with a character", "\x1B\xC3\xA9", {KEY_ESCAPE, 0x82}},
  });
}

TEST(KeyDecoderTest, WithoutUtf8HighBytesPassThrough) {
  for (const std::string input : {"\xE9", "\x80", "\xFF", "\xC3\xA9"}) {
    // char may be signed, but the conversion to uint8_t works modulo 256, so "\xE9" becomes 0xE9
    // as expected.
    Keys bytes(input.begin(), input.end());
    EXPECT_EQ(decode(input, false), bytes);
  }
  // Escape sequences are recognized the same way whether or not UTF-8 is on.
  EXPECT_EQ(decode("\x1B[A", false), (Keys{0, SCAN_UP}));
}

TEST(KeyDecoderTest, ReadyKeysAndResetStopTheWait) {
  KeyDecoder d(true);
  d.feed('a', 0);
  d.feed(0x1B, 0);
  EXPECT_EQ(d.wait_ms(0), 0);  // 'a' is ready although an Escape is pending
  // This second ESC turns the first into a finished Escape key and stays pending itself. With the
  // "[" that follows, reset() has both queued keys and a half-read sequence to forget.
  d.feed(0x1B, 0);
  d.feed('[', 0);
  d.reset();
  EXPECT_EQ(d.wait_ms(0), -1);
  // Had the "[" survived the reset, this byte would complete ESC [ A and come out as Up instead of
  // a letter.
  d.feed('A', 1);
  EXPECT_EQ(drain(d), Keys{'A'});
}

// Reads as the caller makes them, each fed whole and seconds apart, with no
// idle poll between (the bytes were waiting); then a poll finds nothing.
Keys decode_reads(const std::vector<std::string>& reads) {
  KeyDecoder d(true);
  int64_t at = 0;
  for (const std::string& read : reads) {
    feed_read(d, read, at);
    // Far more than the 25 ms gap, to show that elapsed time by itself times nothing out.
    at += 3000;
  }
  d.advance(at + 1000);
  return drain(d);
}

// after_cr_ lives for one byte: ground() clears it on entry and sets it again for a CR. So in CR
// LF LF the first LF is absorbed and the second is key 10, while in CR CR LF each CR is an Enter
// and the LF belongs to the second. The ESC of a sequence clears it as well, which makes the LF
// after that sequence a key of its own.
TEST(KeyDecoderTest, CrLfInOneReadIsOneEnter) {
  struct ReadsCase {
    const char* what;
    std::vector<std::string> reads;
    Keys keys;
  };
  const std::vector<ReadsCase> cases = {
      {"CR LF", {"\r\n"}, {KEY_ENTER}},
      {"CR LF twice in one read", {"\r\n\r\n"}, {KEY_ENTER, KEY_ENTER}},
      {"CR and LF in two reads, the LF waiting", {"\r", "\n"}, {KEY_ENTER}},
      {"CR LF cut by the read buffer", {"a\r", "\nb\r", "\n"}, {'a', KEY_ENTER, 'b', KEY_ENTER}},
      {"lone LF", {"\n"}, {10}},
      {"LF then P, a lead byte and its scan code", {"\nP"}, {10, 'P'}},
      {"LF CR", {"\n\r"}, {10, KEY_ENTER}},
      {"CR CR LF", {"\r\r\n"}, {KEY_ENTER, KEY_ENTER}},
      {"CR LF LF", {"\r\n\n"}, {KEY_ENTER, 10}},
      {"typed ahead around a CR LF", {"a\r\nb"}, {'a', KEY_ENTER, 'b'}},
      {"Alt+Enter in newline mode", {"\x1B\r\n"}, {KEY_ESCAPE, KEY_ENTER}},
      {"a sequence between CR and LF", {"\r\x1B[B\n"}, {KEY_ENTER, 0, SCAN_DOWN, 10}},
      {"Backspace as DEL, then Ctrl+Space", {std::string("\x7F\0", 2)}, {KEY_BACKSPACE, 0, SCAN_CTRL_2}},
  };
  for (const ReadsCase& c : cases) EXPECT_EQ(decode_reads(c.reads), c.keys) << c.what;
}

// Builds the expected output for a run of the same key, appending all of its bytes each time.
Keys repeated(const Keys& key, size_t times) {
  Keys out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), key.begin(), key.end());
  return out;
}

// A terminal that stops reading for seconds gets the waiting bytes in reads
// cut anywhere; an Escape may end one read and its sequence start the next.
TEST(KeyDecoderTest, SequencesSplitAcrossReadsWithLongGapsStayWhole) {
  const std::string down = "\x1B[B";
  std::string input;
  for (int i = 0; i < 8000; ++i) input += down;
  // Sizes that are no multiple of the three-byte sequence move the cut along. With reads of 2 the
  // pieces are ESC [, then B ESC, then [ B, so both places inside a sequence are hit.
  for (size_t read_size = 1; read_size <= 8; ++read_size) {
    KeyDecoder d(true);
    Keys got;
    int64_t at = 0;
    for (size_t pos = 0; pos < input.size(); pos += read_size) {
      // substr() shortens the last piece where fewer bytes are left than the read size.
      feed_read(d, std::string_view(input).substr(pos, read_size), at);
      at += 3000;  // the bytes were waiting all that time
      // Draining after each read checks that taking keys does not disturb a sequence still being
      // collected.
      const Keys now = drain(d);
      got.insert(got.end(), now.begin(), now.end());
    }
    d.advance(at + 1000);
    const Keys rest = drain(d);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, repeated({0, SCAN_DOWN}, 8000)) << "reads of " << read_size << " bytes";
  }

  const Keys page_down = {0, SCAN_PAGE_DOWN};
  // The cut falls after a parameter here, a place the three-byte arrows above do not have.
  EXPECT_EQ(decode_reads({"\x1B[6", "~"}), page_down) << "a Page Down in two reads";
  EXPECT_EQ(decode_reads({"\x1B", "[", "6", "~"}), page_down) << "a Page Down in four reads";
  EXPECT_EQ(decode_reads({"\x1B[B\x1B", "[B"}), repeated({0, SCAN_DOWN}, 2)) << "a read ending in Escape";
}

// The caller's loop: poll with wait_ms(), read what is waiting, and call
// advance() only when the poll found nothing. Every key costs time to act on,
// as in a slow build, so that reads come later than the gap.
TEST(KeyDecoderTest, APasteReadSlowlyLosesNothing) {
  std::string paste;
  for (int i = 0; i < 20000; ++i) paste += "\x1B[B";
  KeyDecoder d(true);
  Keys got;
  // A simulated clock that moves with the work done and the waits, so the outcome does not depend
  // on the machine.
  int64_t now = 0;
  size_t read_pos = 0;
  // Goes on after the last read until wait_ms() says -1, that is, until no key is queued and
  // nothing is pending.
  while (read_pos < paste.size() || d.wait_ms(now) >= 0) {
    while (const auto key = d.take()) {
      got.push_back(*key);
      // A read of 256 bytes holds 85 whole arrows, 170 key bytes, and the ESC of the next one.
      // Taking them costs 170 ms, so the rest of that arrow arrives well after its gap; it must
      // still be joined to its ESC.
      now += 1;
    }
    if (read_pos < paste.size()) {
      const size_t n = std::min<size_t>(256, paste.size() - read_pos);
      feed_read(d, std::string_view(paste).substr(read_pos, n), now);
      read_pos += n;
    } else {
      // Taking the last keys may leave nothing pending, and wait_ms() then returns -1; max() keeps
      // that from turning the clock back.
      now += std::max(d.wait_ms(now), 0);
      d.advance(now);
    }
  }
  EXPECT_EQ(got, repeated({0, SCAN_DOWN}, 20000));
}

using Button = MouseEvent::Button;

// Leaves the modifiers and motion at MouseEvent's own defaults; the tests that need them set them
// on the result.
MouseEvent mouse(Button button, bool pressed, int column, int row) {
  MouseEvent e;
  e.button = button;
  e.pressed = pressed;
  e.column = column;
  e.row = row;
  return e;
}

struct MouseCase {
  const char* what;
  std::string report;
  std::optional<MouseEvent> event;  // none: dropped
};

// Each report is followed by "x": its own bytes must never come out as keys.
TEST(KeyDecoderTest, MouseReportsAreEventsNotKeys) {
  MouseEvent ctrl_shift_left = mouse(Button::left, true, 2, 3);
  ctrl_shift_left.ctrl = ctrl_shift_left.shift = true;
  // A column of 300 cannot be sent in the X10 form, where a byte less 32 ends at 223, so this one
  // is for an SGR report.
  MouseEvent alt_right = mouse(Button::right, true, 300, 200);
  alt_right.alt = true;
  MouseEvent drag = mouse(Button::left, true, 7, 8);
  drag.motion = true;
  // X10 bytes carry an offset of 32: "#*+" is 35, 42 and 43, hence code 3 (a release) at column
  // 10, row 11. The "4" of the Ctrl and Shift case is 52, giving 20, which is 16 for Ctrl plus 4
  // for Shift. An Escape byte, 27, lies below the first coordinate value of 33 and reads as 0. SGR
  // numbers have no offset: 10 is 8 for Alt plus button 2, and 66 is the wheel bit with 2, a
  // button without a name here. The eleven-digit number overflows int, so parsing fails.
  const std::vector<MouseCase> cases = {
      {"X10 left press at the top left", "\x1B[M !!", mouse(Button::left, true, 1, 1)},
      {"X10 release", "\x1B[M#*+", mouse(Button::none, false, 10, 11)},
      {"X10 with tildes for coordinates", "\x1B[M ~~", mouse(Button::left, true, 94, 94)},
      {"X10 middle", "\x1B[M!$%", mouse(Button::middle, true, 4, 5)},
      {"X10 wheel up", "\x1B[M`!!", mouse(Button::wheel_up, true, 1, 1)},
      {"X10 wheel down", "\x1B[Ma!!", mouse(Button::wheel_down, true, 1, 1)},
      {"X10 with Ctrl and Shift", "\x1B[M4\"#", ctrl_shift_left},
      {"X10 beyond column 94, bytes that are no UTF-8", "\x1B[M \xFF\xC3",
       mouse(Button::left, true, 223, 163)},
      {"X10 with an Escape byte for a coordinate", "\x1B[M \x1B!", mouse(Button::left, true, 0, 1)},
      {"SGR press", "\x1B[<0;10;5M", mouse(Button::left, true, 10, 5)},
      {"SGR release", "\x1B[<0;10;5m", mouse(Button::left, false, 10, 5)},
      {"SGR right with Alt far out", "\x1B[<10;300;200M", alt_right},
      {"SGR wheel down", "\x1B[<65;3;4M", mouse(Button::wheel_down, true, 3, 4)},
      {"SGR sideways wheel", "\x1B[<66;3;4M", mouse(Button::other, true, 3, 4)},
      {"SGR drag", "\x1B[<32;7;8M", drag},
      {"SGR with a number missing", "\x1B[<0;10M", std::nullopt},
      {"SGR with a number too large", "\x1B[<0;99999999999;1M", std::nullopt},
      {"SGR longer than any report", "\x1B[<0;1;1" + std::string(100, '1') + "M", std::nullopt},
  };
  for (const MouseCase& c : cases) {
    KeyDecoder d(true);
    feed_read(d, c.report + "x", 0);
    d.advance(1000);
    EXPECT_EQ(drain(d), Keys{'x'}) << c.what;
    EXPECT_EQ(d.take_mouse(), c.event) << c.what;
    // One report must give one event, and a dropped report must leave nothing behind.
    EXPECT_EQ(d.take_mouse(), std::nullopt) << c.what;
  }
}

// "~" is the byte for coordinate 94 in X10 and also a valid CSI final byte, so it would end the
// report early if the decoder looked at values instead of counting bytes.
TEST(KeyDecoderTest, MouseReportsSplitOrCutOffGiveNoKeys) {
  for (const std::string report : {"\x1B[M ~~", "\x1B[<0;94;94M"}) {
    // Split at every byte, with the bytes waiting: one event.
    for (size_t cut = 1; cut < report.size(); ++cut) {
      KeyDecoder d(true);
      feed_read(d, report.substr(0, cut), 0);
      // The added "~" must come out as a key: it shows that the report took its own bytes and no
      // more.
      feed_read(d, report.substr(cut) + "~", 5000);
      d.advance(6000);
      EXPECT_EQ(drain(d), Keys{KEY_TILDE}) << report.substr(1) << " cut at " << cut;
      EXPECT_EQ(d.take_mouse(), mouse(Button::left, true, 94, 94)) << report.substr(1) << " cut at " << cut;
    }
    // Cut off by an idle gap: dropped, and what follows is read afresh.
    for (size_t cut = 3; cut < report.size(); ++cut) {
      // Cuts start at 3 because fewer bytes do not identify a report yet: ESC alone or ESC [ would
      // rightly come out as Escape or Alt+[ once the gap is over.
      KeyDecoder d(true);
      feed_read(d, report.substr(0, cut), 0);
      // Exactly the gap after the read is enough, since advance() holds back only for less than
      // SEQUENCE_GAP_MS.
      d.advance(KeyDecoder::SEQUENCE_GAP_MS);
      feed_read(d, "x", 100);
      EXPECT_EQ(drain(d), Keys{'x'}) << report.substr(1) << " cut at " << cut;
      EXPECT_EQ(d.take_mouse(), std::nullopt) << report.substr(1) << " cut at " << cut;
    }
  }
}

// Every report is queued with the number of key bytes decoded before it and is held until that
// many have been taken. Here the first report waits for 1, the "a", and the second for 3, as Down
// counts as two bytes.
TEST(KeyDecoderTest, MouseReportsComeInOrderWithKeys) {
  KeyDecoder d(true);
  feed_read(d, "a\x1B[<0;1;2M\x1B[B\x1B[<65;3;4Mb", 0);
  EXPECT_EQ(d.wait_ms(0), 0);
  EXPECT_EQ(d.take_mouse(), std::nullopt) << "the 'a' before it is not taken yet";
  EXPECT_EQ(d.take(), 'a');
  EXPECT_EQ(d.take_mouse(), mouse(Button::left, true, 1, 2));
  EXPECT_EQ(d.take_mouse(), std::nullopt);
  EXPECT_EQ(d.take(), 0);
  EXPECT_EQ(d.take_mouse(), std::nullopt) << "half of the Down is not taken yet";
  EXPECT_EQ(d.take(), SCAN_DOWN);
  EXPECT_EQ(d.take_mouse(), mouse(Button::wheel_down, true, 3, 4));
  EXPECT_EQ(d.take(), 'b');
  EXPECT_EQ(d.wait_ms(0), -1);

  // A caller that takes keys only is never held up by mouse reports, and
  // reset() forgets them.
  for (int i = 0; i < 1000; ++i) feed_read(d, "\x1B[<0;1;1M", 0);
  // By now the mouse queue has been held at 64 reports by dropping the oldest; the key must be
  // available without any report being taken.
  feed_read(d, "c", 0);
  EXPECT_EQ(drain(d), Keys{'c'});
  d.reset();
  EXPECT_EQ(d.take_mouse(), std::nullopt);
  // The key counters are not set back to zero by reset(), just made equal, so a new report with no
  // keys before it can be taken at once.
  feed_read(d, "\x1B[<2;5;6M", 0);
  EXPECT_EQ(d.take_mouse(), mouse(Button::right, true, 5, 6));
}

// Key strings as terminals' entries in the terminal database have them, a
// few of each; the names say whose.
const EntryKeys LINUX_CONSOLE{
    {{"\x1B[[A", SCAN_F1}, {"\x1B[[E", SCAN_F1 + 4}, {"\x1B[1~", SCAN_HOME}, {"\x1B[6~", SCAN_PAGE_DOWN}},
    "\x1B[M"};
const EntryKeys RXVT{{{"\x1B[7~", SCAN_HOME}, {"\x1B[8~", SCAN_END}, {"\x1B[11~", SCAN_F1}}, "\x1B[M"};
// Its keys in application mode: the program leaves the keypad in normal mode.
const EntryKeys SCREEN{{{"\x1BOA", SCAN_UP}, {"\x1BOP", SCAN_F1}, {"\x1B[1~", SCAN_HOME}}, "\x1B[M"};
// None of the "z" sequences is in the built-in table, so these keys depend on the entry. The last
// string does not start with ESC, and the constructor leaves it out.
const EntryKeys SUN{
    {{"\x1B[224z", SCAN_F1}, {"\x1B[214z", SCAN_HOME}, {"\x1B[247z", SCAN_INSERT}, {"\x7F", SCAN_DELETE}},
    ""};
// FreeBSD's console: no clicks, F1 where xterm's mouse reports start, F4
// where xterm's F1 with modifiers is, Page Down where the Linux console's
// keypad 5 is.
const EntryKeys CONS25{
    {{"\x1B[M", SCAN_F1}, {"\x1B[P", SCAN_F1 + 3}, {"\x1B[G", SCAN_PAGE_DOWN}, {"\x1B[A", SCAN_UP}}, ""};
// Delete as ESC [ 9, which is no whole sequence.
const EntryKeys MACH{{{"\x1BOT", SCAN_F1 + 4}, {"\x1B[@", SCAN_INSERT}, {"\x1B[9", SCAN_DELETE}}, ""};
const EntryKeys VT100{{{"\x1BOx", SCAN_F10}, {"\x1BOP", SCAN_F1}}, ""};
// ESC and a letter for the arrows (ESC written in octal, which a letter
// does not continue), BS for Left.
const EntryKeys VT52{{{"\033A", SCAN_UP}, {"\b", SCAN_LEFT}, {"\x1B?t", SCAN_F1 + 4}}, ""};
// Made up: strings that would take the lone Escape, characters and the
// mouse reports away, and one string for two keys.
const EntryKeys CLASHING{{{"\x1B", SCAN_F1},
                          {"a", SCAN_UP},
                          {"a[A", SCAN_DOWN},
                          {"\r", SCAN_DOWN},
                          {"\x1B[<0;1;1M", SCAN_F1 + 1},
                          {"\x1B[M", SCAN_F1 + 2},
                          {"\x1B[224z", SCAN_F1 + 3},
                          {"\x1B[224z", SCAN_F1 + 4}},
                         "\x1B[M"};

// The entry is held by reference, which works because the entries are constants at namespace scope
// and outlive the table of cases.
struct EntryCase {
  const char* what;
  const EntryKeys& entry;
  std::string input;
  Keys keys;
  std::optional<MouseEvent> event = std::nullopt;
};

// The entry's strings are merged into the built-in table: its own keys
// work, xterm's keys in both cursor modes still do, and no string takes
// Escape, Alt, a character or a mouse report away.
TEST(KeyDecoderTest, KeysOfTheTerminalsOwnEntry) {
  // On CONS25 the constructor keeps "[M", so the "M" ends a key and the "!!x" after it is typed
  // text. Its "[1;2P" matches no entry string exactly and falls back to the form "[P" in the
  // built-in table, which is F1, although the entry gives plain "[P" to F4. MACH's "[9" is stored
  // but never looked up: no final byte arrives, and the gap turns it into an unknown key.
  // CLASHING's SGR string loses because finish_sequence() tests for a mouse report before it
  // consults the entry.
  const std::vector<EntryCase> cases = {
      {"Linux console F1", LINUX_CONSOLE, "\x1B[[A", extended(SCAN_F1)},
      {"Linux console F5", LINUX_CONSOLE, "\x1B[[E", extended(SCAN_F1 + 4)},
      {"Linux console Page Down", LINUX_CONSOLE, "\x1B[6~", extended(SCAN_PAGE_DOWN)},
      {"rxvt Home", RXVT, "\x1B[7~", extended(SCAN_HOME)},
      {"rxvt End", RXVT, "\x1B[8~", extended(SCAN_END)},
      {"rxvt F1", RXVT, "\x1B[11~", extended(SCAN_F1)},
      {"screen Up in application mode", SCREEN, "\x1BOA", extended(SCAN_UP)},
      {"screen Up in normal mode", SCREEN, "\x1B[A", extended(SCAN_UP)},
      {"screen Home", SCREEN, "\x1B[1~", extended(SCAN_HOME)},
      {"sun F1 and a letter", SUN, "\x1B[224zx", {0, SCAN_F1, 'x'}},
      {"sun Home", SUN, "\x1B[214z", extended(SCAN_HOME)},
      {"sun Insert", SUN, "\x1B[247z", extended(SCAN_INSERT)},
      {"sun Delete as DEL is Backspace still", SUN, "\x7F", {KEY_BACKSPACE}},
      {"cons25 F1 and keys, no mouse report", CONS25, "\x1B[M!!x", {0, SCAN_F1, '!', '!', 'x'}},
      {"cons25 F4, not xterm's F1", CONS25, "\x1B[P", extended(SCAN_F1 + 3)},
      {"xterm's Shift+F1 on cons25 still", CONS25, "\x1B[1;2P", extended(SCAN_F1)},
      {"cons25 Page Down, not keypad 5", CONS25, "\x1B[G", extended(SCAN_PAGE_DOWN)},
      {"cons25 Ctrl+Up, the modified form from the built-in table", CONS25, "\x1B[1;5A", extended(SCAN_UP)},
      {"mach F5", MACH, "\x1BOT", extended(SCAN_F1 + 4)},
      {"mach Insert", MACH, "\x1B[@", extended(SCAN_INSERT)},
      {"mach Delete, no whole sequence, is not taken", MACH, "\x1B[9", extended(SCAN_UNKNOWN)},
      {"vt100 F10", VT100, "\x1BOx", extended(SCAN_F10)},
      {"vt100 F1", VT100, "\x1BOP", extended(SCAN_F1)},
      {"vt52 Up is Alt+A still", VT52, "\033A", {KEY_ESCAPE, 'A'}},
      {"vt52 Left is Backspace still", VT52, "\b", {KEY_BACKSPACE}},
      {"vt52 F5 is Alt+? and t still", VT52, "\x1B?t", {KEY_ESCAPE, '?', 't'}},
      {"a lone Escape stays Escape", CLASHING, "\x1B", {KEY_ESCAPE}},
      {"Alt+x stays Alt+x", CLASHING, "\x1Bx", {KEY_ESCAPE, 'x'}},
      {"a letter stays a letter", CLASHING, "a", {'a'}},
      {"Up stays Up", CLASHING, "\x1B[A", extended(SCAN_UP)},
      {"Enter stays Enter", CLASHING, "\r", {KEY_ENTER}},
      {"the first of two keys keeps their string", CLASHING, "\x1B[224z", extended(SCAN_F1 + 3)},
      {"an SGR report stays a report", CLASHING, "\x1B[<0;1;1M", {}, mouse(Button::left, true, 1, 1)},
      {"an X10 report of an entry with clicks stays a report",
       CLASHING,
       "\x1B[M !!",
       {},
       mouse(Button::left, true, 1, 1)},
  };
  for (const EntryCase& c : cases) {
    KeyDecoder d(true, c.entry);
    feed_read(d, c.input, 0);
    // Settles inputs that have no final byte, such as the lone Escape and MACH's ESC [ 9.
    d.advance(1000);
    // Keys are drained first, as take_mouse() would withhold a report that had keys before it.
    EXPECT_EQ(drain(d), c.keys) << c.what;
    EXPECT_EQ(d.take_mouse(), c.event) << c.what;
  }
}

}  // namespace
}  // namespace vsw
