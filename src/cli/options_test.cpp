/*
 * Runs lists of words through parse and compares the Parsed that comes back with tables of
 * expected results, then checks the wording of the message functions. PROGRAM has flags and no
 * commands, COMMAND_PROGRAM has commands and no flags of its own, so the two reach different
 * readers inside parse. Each row gets its own argv, and scan restarts getopt_long for each pass,
 * so rows do not depend on their order. Words from the row go into a trace that identifies it when
 * a check fails.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace vsw::cli {
namespace {

// Results are indexed in this order, so given[0] is json. The two names that begin with "no-" make
// "--no" ambiguous while "--no-m" still picks one.
constexpr Flag FLAGS[] = {{"json"}, {"no-mouse"}, {"no-colour"}};
constexpr Program PROGRAM = {"PROG", FLAGS};

// The words are taken by value because argv needs writable char pointers, and they must stay alive
// until parse returns; Parsed keeps strings of its own, so the result may outlive them. argv has
// no closing null here: parse copies exactly argc pointers and scan appends the null to its copy.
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
  // In {"A.FIL", "--json"} getopt_long passes over the operand and returns 0x101, which less
  // FIRST_FLAG is index 0, so given[0] is set and A.FIL remains as the FILE. Some help rows hold
  // bad options or too many operands on purpose: scan returns at the help option, before
  // read_file_line looks at errors or counts operands.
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
    // EXPECT_EQ does not end the test, so a missing file has to be ruled out before it is
    // dereferenced.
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
  // scan keeps the first problem, so "-xq" reports x and not q. "--js=yes" is reported as '--json'
  // because matches finds one name beginning with js. An escape byte after one dash is a short
  // option by itself, giving '-\e', while after two dashes the whole word is quoted.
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
    // In "-hx" the h comes first in the bundle and scan returns before x is read, so there is no
    // error to compare.
    if (c.error == nullptr) {
      EXPECT_EQ(p.action, Action::help);
      continue;
    }
    EXPECT_EQ(p.action, Action::usage_error);
    EXPECT_EQ(p.error, c.error);
  }
}

// A program of commands, as vswctl is: the command word first, then its own
// options among its operands; help, version and "--" as for the others.
constexpr Flag FILE_FLAGS[] = {{"file", 'f', "FILE"}};
constexpr Flag EXPORT_FLAGS[] = {{"changed", 'c'}, {"json", 'j'}};
// get has no flags, so its given and values are empty and only help and version are known options
// after it.
constexpr Command COMMANDS[] = {{"set", FILE_FLAGS}, {"export", EXPORT_FLAGS}, {"get"}};
constexpr Program COMMAND_PROGRAM = {"CTL", {}, COMMANDS};

TEST(Options, ReadsACommandAndItsOwnOptions) {
  struct Case {
    std::vector<std::string> words;
    Action action;
    const char* command;                // for run
    std::vector<bool> given;            // for run
    std::vector<std::string> values;    // for run
    std::vector<std::string> operands;  // for run; for usage_error, the error alone
  };
  // {"set", "a=1", "--file", "T.FIL", "b=2"} takes two passes: the first stops at set, the second
  // reads the rest and leaves a=1 and b=2 in their order. After a leading "--" there is no second
  // pass, so "--json" stays an operand of get. In {"bogus", "--json"} the second pass does find an
  // unknown option, but its error is dropped since no command was recognised.
  const Case cases[] = {
      {{"set", "a=1", "--file", "T.FIL", "b=2"}, Action::run, "set", {true}, {"T.FIL"}, {"a=1", "b=2"}},
      {{"set", "-fT.FIL", "a=1"}, Action::run, "set", {true}, {"T.FIL"}, {"a=1"}},
      {{"set", "--fi=T.FIL"}, Action::run, "set", {true}, {"T.FIL"}, {}},
      {{"export", "--c", "-j", "A"}, Action::run, "export", {true, true}, {"", ""}, {"A"}},
      {{"export", "-cj"}, Action::run, "export", {true, true}, {"", ""}, {}},
      {{"--", "get", "--json"}, Action::run, "get", {}, {}, {"--json"}},  // -- ends the options
      {{"get", "--", "-x", ""}, Action::run, "get", {}, {}, {"-x", ""}},  // empty operands are the program's
      {{"--he"}, Action::help, nullptr, {}, {}, {}},
      {{"--bogus", "--help"}, Action::help, nullptr, {}, {}, {}},  // help wins anywhere
      {{"bogus", "-x", "-h"}, Action::help, nullptr, {}, {}, {}},
      {{"set", "--json", "a=1", "--help"}, Action::help, nullptr, {}, {}, {}},
      {{"--vers"}, Action::version, nullptr, {}, {}, {}},
      {{"set", "a=1", "--version"}, Action::version, nullptr, {}, {}, {}},
      {{"bogus", "--version"}, Action::version, nullptr, {}, {}, {}},
      {{}, Action::usage_error, nullptr, {}, {}, {"a COMMAND is needed"}},
      {{"bogus", "--json"}, Action::usage_error, nullptr, {}, {}, {"unknown command 'bogus'"}},
      {{"--", "--help"}, Action::usage_error, nullptr, {}, {}, {"unknown command '--help'"}},
      {{"Set"}, Action::usage_error, nullptr, {}, {}, {"unknown command 'Set'"}},
      {{"--json", "export"}, Action::usage_error, nullptr, {}, {}, {"unknown option '--json'"}},
      {{"get", "--json"}, Action::usage_error, nullptr, {}, {}, {"unknown option '--json' for get"}},
      {{"export", "-cx"}, Action::usage_error, nullptr, {}, {}, {"unknown option '-x' for export"}},
      {{"export", "--json=1"}, Action::usage_error, nullptr, {}, {}, {"option '--json' takes no argument"}},
      {{"set", "--fi"}, Action::usage_error, nullptr, {}, {}, {"option '--file' needs an argument"}},
      {{"set", "-f"}, Action::usage_error, nullptr, {}, {}, {"option '-f' needs an argument"}},
      {{"set", "--file", "", "a=1"}, Action::usage_error, nullptr, {}, {}, {"the FILE name is empty"}},
      {{"set", "--bogus", "--version"},
       Action::usage_error,
       nullptr,
       {},
       {},
       {"unknown option '--bogus' for set"}},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& w : c.words) trace += "'" + w + "' ";
    SCOPED_TRACE(trace);
    std::vector<std::string> words = c.words;
    std::vector<char*> argv{const_cast<char*>("CTL")};
    for (std::string& w : words) argv.push_back(w.data());
    const Parsed p = parse(COMMAND_PROGRAM, static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(p.action, c.action) << p.error;
    if (c.action == Action::usage_error) {
      EXPECT_EQ(p.error, c.operands.at(0));
    } else if (c.action == Action::run) {
      // ASSERT leaves the test at a null command, which the next line would dereference; the
      // remaining rows are then not run.
      ASSERT_NE(p.command, nullptr);
      EXPECT_STREQ(p.command->name, c.command);
      EXPECT_EQ(p.given, c.given);
      EXPECT_EQ(p.values, c.values);
      EXPECT_EQ(p.operands, c.operands);
    }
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
  // This holds only if VSW_VERSION is defined to begin with "1." where options.cpp is compiled;
  // the fallback "unknown" fails here.
  EXPECT_TRUE(version_text("vswsetup").starts_with("vswsetup 1.")) << version_text("vswsetup");
  EXPECT_EQ(output_error_text("vswctl", EFBIG),
            "vswctl: standard output could not be written: File too large\n");
  EXPECT_EQ(output_error_text("vswctl", 0), "vswctl: standard output could not be written\n");
}

}  // namespace
}  // namespace vsw::cli
