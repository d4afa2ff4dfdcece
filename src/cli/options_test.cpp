#include "cli/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vsw::cli {
namespace {

constexpr Flag FLAGS[] = {{"json"}, {"no-mouse"}, {"no-colour"}};
constexpr Program PROGRAM = {"PROG", FLAGS};

Parsed parse_words(std::vector<std::string> words) {
  std::vector<char*> argv{const_cast<char*>("path/to/PROG")};
  for (std::string& w : words) argv.push_back(w.data());
  return parse(PROGRAM, static_cast<int>(argv.size()), argv.data());
}

using Action = Parsed::Action;

TEST(Options, ReadsTheLineAsGnuToolsDo) {
  struct Case {
    std::vector<std::string> words;
    Action action;
    std::vector<bool> given;  // for run
    const char* file;         // for run; nullptr: none
  };
  const Case cases[] = {
      {{}, Action::run, {false, false, false}, nullptr},
      {{"A.FIL"}, Action::run, {false, false, false}, "A.FIL"},
      {{"A.FIL", "--json"}, Action::run, {true, false, false}, "A.FIL"},  // options after FILE
      {{"--j", "--no-m"}, Action::run, {true, true, false}, nullptr},     // unambiguous abbreviations
      {{"--no-colour", "--no-colour"}, Action::run, {false, false, true}, nullptr},
      {{"--", "--json"}, Action::run, {false, false, false}, "--json"},  // -- ends the options
      {{"--", "-h"}, Action::run, {false, false, false}, "-h"},
      {{"-"}, Action::run, {false, false, false}, "-"},
      {{"--json", "--", "-"}, Action::run, {true, false, false}, "-"},
      {{"--help"}, Action::help, {}, nullptr},
      {{"-h"}, Action::help, {}, nullptr},
      {{"--he"}, Action::help, {}, nullptr},
      {{"--bogus", "-h"}, Action::help, {}, nullptr},  // help wins anywhere
      {{"-x", "--help"}, Action::help, {}, nullptr},
      {{"A", "B", "C", "--help"}, Action::help, {}, nullptr},
      {{"", "--help"}, Action::help, {}, nullptr},
      {{"--version", "--help"}, Action::help, {}, nullptr},
      {{"--version"}, Action::version, {}, nullptr},
      {{"--vers", "A.FIL"}, Action::version, {}, nullptr},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& w : c.words) trace += "'" + w + "' ";
    SCOPED_TRACE(trace);
    const Parsed p = parse_words(c.words);
    EXPECT_EQ(p.action, c.action) << p.error;
    if (c.action != Action::run) continue;
    EXPECT_EQ(p.given, c.given);
    EXPECT_EQ(p.file.has_value(), c.file != nullptr);
    if (c.file != nullptr && p.file) {
      EXPECT_EQ(*p.file, c.file);
    }
  }
}

TEST(Options, NamesWhatIsWrongOnOneLine) {
  struct Case {
    std::vector<std::string> words;
    const char* error;
  };
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, nullptr},  // help, in a bundle of short options
      {{"-xq"}, "unknown option '-x'"},
      {{"A.FIL", "--colour"}, "unknown option '--colour'"},
      {{"--no"}, "option '--no' is ambiguous: it could be '--no-mouse' or '--no-colour'"},
      {{"--json=yes"}, "option '--json' takes no argument"},
      {{"--js=yes"}, "option '--json' takes no argument"},
      {{"--version=2"}, "option '--version' takes no argument"},
      {{"--bogus", "--version"}, "unknown option '--bogus'"},
      {{"--version", "--bogus"}, "unknown option '--bogus'"},
      {{"-\x1b[2J"}, "unknown option '-\\e'"},
      {{"-\x9b"}, "unknown option '-\\x9b'"},
      {{"A.FIL", "-q"}, "unknown option '-q'"},
      {{"A.FIL", "--bogus"}, "unknown option '--bogus'"},
      {{"--\x1b[2J"}, "unknown option '--\\e[2J'"},
      {{"A", "B"}, "one FILE at most; 'B' is one too many"},
      {{"A", "--json", "\x9b"}, "one FILE at most; '\\x9b' is one too many"},
      {{""}, "the FILE name is empty"},
      {{"--", ""}, "the FILE name is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front());
    const Parsed p = parse_words(c.words);
    if (c.error == nullptr) {
      EXPECT_EQ(p.action, Action::help);
      continue;
    }
    EXPECT_EQ(p.action, Action::usage_error);
    EXPECT_EQ(p.error, c.error);
  }
}

TEST(Options, MessagesHaveOneForm) {
  EXPECT_EQ(usage_error_text("WRTSET.EXE", "unknown option '-x'"),
            "WRTSET.EXE: unknown option '-x'\nTry 'WRTSET.EXE --help' for more information.\n");
  EXPECT_EQ(file_error_text("vswsetup", "A\x1b.FIL", "is 34 bytes long, not 35"),
            "vswsetup: A\\e.FIL: is 34 bytes long, not 35\n");
  const std::string version = version_text("WRTSET.EXE");
  EXPECT_TRUE(version.starts_with("WRTSET.EXE (vswsetup) ")) << version;
  EXPECT_NE(version.find("\nLicense: MIT"), std::string::npos) << version;
  EXPECT_NE(version.find("the vswsetup authors"), std::string::npos) << version;
  EXPECT_TRUE(version_text("vswsetup").starts_with("vswsetup 1.")) << version_text("vswsetup");
}

}  // namespace
}  // namespace vsw::cli
