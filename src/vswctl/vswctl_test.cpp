/*
 * Runs vswctl's run() inside the test process and checks what a user would see: the exit status,
 * both output streams and the bytes of the files written. A test that touches files first sets up
 * a temporary folder, in which set writes records, get, show, diff and export read them back, and
 * import turns text, JSON or a record into a record again. The expected bytes come from the
 * default record, from the record layer's own functions or from a copy read before the command
 * ran, so an unwanted write shows as a changed byte.
 */
#include "vswctl/vswctl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#ifndef _WIN32
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli/options.h"
#include "record/bad_inputs_test.h"
#include "record/names.h"
#include "settings/settings_record.h"
#include "testkit/in_child.h"
#include "testkit/temp_dir.h"
#include "wrtset/wrtset.h"

namespace vsw::ctl {
namespace {

using testkit::InTempDir;
using testkit::read_file;

// The two streams are kept apart, so that a test can demand an empty standard output while a
// message went to standard error.
struct Ran {
  int status;
  std::string out, err;
};

// `input` stands in for standard input. Left out, it is an empty stream, so an import that reads
// it meets the end at once and does not wait for a terminal.
Ran ctl(const std::vector<std::string>& args, const std::string& input = "") {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = run(args, in, out, err);
  return {status, out.str(), err.str()};
}

// The length comes from the iterators, so bytes of 0 inside the record count like any others when
// this is compared with a file's contents.
std::string image_of(const SettingsRecord& r) { return {r.bytes.begin(), r.bytes.end()}; }

// set then get, and export | import in each form, for every legal value of
// every setting; the record written holds what the names say.
TEST(Vswctl, EveryValueSetsGetsAndTravelsThroughEachExport) {
  InTempDir dir;
  for (const record::NamedSetting& s : record::named_settings())
    for (const record::Value& v : record::legal_values(s)) {
      SCOPED_TRACE(std::string(s.name) + " = " + std::string(v.label));
      // With no file in place, set starts from the defaults, which is what `want` below assumes. A
      // file left by the previous round would bring in that round's bytes.
      std::filesystem::remove("TEMP.FIL");
      ASSERT_EQ(ctl({"set", std::string(s.name) + "=" + std::string(v.label)}).status, DONE);
      // set was given the name and get is given the label, so each round covers both spellings of
      // a setting.
      const Ran got = ctl({"get", std::string(s.label)});
      EXPECT_EQ(got.out, std::string(v.label) + "\n");
      const std::string image = read_file("TEMP.FIL");
      // Built by put_value straight from the table entry, without the command line's parsing of
      // names and labels, so that a mistake there cannot appear on both sides of the comparison.
      SettingsRecord want = DEFAULT_SETTINGS;
      record::put_value(s, v, want);
      EXPECT_EQ(image, image_of(want));
      for (const std::vector<std::string>& form : {std::vector<std::string>{"export"},
                                                   {"export", "--json"},
                                                   {"export", "--changed"},
                                                   {"export", "--changed", "--json"}}) {
        const Ran exported = ctl(form);
        ASSERT_EQ(exported.status, DONE) << exported.err;
        // The export came from TEMP.FIL and the import goes to B.FIL, which leaves `image`
        // untouched as the yardstick for all four forms.
        const Ran imported = ctl({"import", "--file", "B.FIL", "-"}, exported.out);
        ASSERT_EQ(imported.status, DONE) << form.back() << ": " << imported.err;
        EXPECT_EQ(read_file("B.FIL"), image) << form.back();
      }
    }
}

TEST(Vswctl, SetIsAllOrNothingAndKeepsTheOtherSettings) {
  InTempDir dir;
  // This first set has no file to start from; the next one finds IBM in the record and must keep
  // it. Between them the pairs use a name, a label with a blank, a hyphen for the underscore and
  // lower-case values.
  ASSERT_EQ(ctl({"set", "emulation=IBM"}).status, DONE);
  // Options may follow the pairs.
  ASSERT_EQ(ctl({"set", "LINE SPACING=8 lpi", "--file", "TEMP.FIL", "page-length=A4 size"}).status, DONE);
  const std::string before = read_file("TEMP.FIL");
  EXPECT_EQ(ctl({"get", "emulation"}).out, "IBM\n");
  // The good pair stands first on purpose. If set wrote each pair as it went, EMULATION would
  // already have changed when the bad spacing is found.
  const Ran bad = ctl({"set", "emulation=STD/EPSON", "line_spacing=7 LPI"});
  EXPECT_EQ(bad.status, BAD_DATA);
  // The setting was typed as line_spacing but is reported by its menu label, while the refused
  // value is quoted as it was typed.
  EXPECT_EQ(bad.err,
            "vswctl: LINE SPACING has no value '7 LPI'; one of: 1 LPI, 2 LPI, 3 LPI, 4 LPI, 6 LPI, 8 LPI\n");
  EXPECT_EQ(read_file("TEMP.FIL"), before);
  // Naming one setting twice is refused even when both pairs ask for the same value, and whatever
  // the case of the name.
  EXPECT_EQ(ctl({"set", "emulation=IBM", "EMULATION=IBM"}).status, BAD_DATA);
  EXPECT_EQ(ctl({"defaults"}).status, DONE);
  EXPECT_EQ(read_file("TEMP.FIL"), image_of(DEFAULT_SETTINGS));
}

// A paged setting moved back to an earlier page leaves the later page's
// byte as it was, as the menus leave it; no setting shows that byte. set
// keeps it, and every other byte it was not asked to change. The text names
// settings, not bytes: import writes such a byte as its default, and diff
// finds no setting that differs.
TEST(Vswctl, ALeftoverPageByteIsKeptBySetAndDefaultedByImport) {
  InTempDir dir;
  // SLQ SCRIPT puts a value of its own in the third font page's byte. CINEMA, chosen next, is code
  // 4 on page 2, so the bytes become 18 (MORE), 4 and whatever page 3 held before.
  ASSERT_EQ(ctl({"set", "--file", "L.FIL", "font=SLQ SCRIPT"}).status, DONE);
  ASSERT_EQ(ctl({"set", "--file", "L.FIL", "font=cinema"}).status, DONE);
  const std::string leftover = read_file("L.FIL");
  // Checked before the bytes are indexed below.
  ASSERT_EQ(leftover.size(), RECORD_SIZE);
  ASSERT_EQ(ctl({"get", "font", "L.FIL"}).out, "CINEMA\n");
  // The premise of the whole test: if page 3 held its default, a set that kept the byte and one
  // that reset it would look the same.
  ASSERT_NE(leftover[font_page3], static_cast<char>(DEFAULT_SETTINGS[font_page3]));

  for (const record::NamedSetting& s : record::named_settings())
    for (const record::Value& v : record::legal_values(s)) {
      const std::string pair = std::string(s.name) + "=" + std::string(v.label);
      // The unnamed stream is closed at the end of this statement, so the file is complete before
      // set opens it. Rewriting it for every pair makes each start from the same leftover record.
      std::ofstream("X.FIL", std::ios::binary) << leftover;
      ASSERT_EQ(ctl({"set", "--file", "X.FIL", pair}).status, DONE) << pair;
      const std::string got = read_file("X.FIL");
      ASSERT_EQ(got.size(), RECORD_SIZE);
      for (size_t i = 0; i < RECORD_SIZE; ++i) {
        // Looks up whether byte i belongs to the setting being changed; its position in s.bytes is
        // then its page, counted from 0. For a value with v.page 1, positions 0 and 1 may change,
        // while position 2 must keep its byte like those of other settings.
        const auto page =
            std::find_if(s.bytes.begin(), s.bytes.end(), [&](const Setting& b) { return b.field == i; });
        // Only the setting's own pages up to its value's may change.
        if (page == s.bytes.end() || static_cast<size_t>(page - s.bytes.begin()) > v.page) {
          EXPECT_EQ(got[i], leftover[i]) << pair << ": byte " << i;
        }
      }
    }

  // What an import of the text should write: the leftover record with that one byte back at its
  // default and nothing else changed.
  std::string canonical = leftover;
  canonical[font_page3] = static_cast<char>(DEFAULT_SETTINGS[font_page3]);
  for (const std::vector<std::string>& form :
       {std::vector<std::string>{"export", "L.FIL"}, {"export", "--json", "L.FIL"}}) {
    // form[1] is "L.FIL" for the text and "--json" for the JSON, which is enough to tell the two
    // apart in a failure message.
    const Ran exported = ctl(form);
    ASSERT_EQ(ctl({"import", "--file", "I.FIL", "-"}, exported.out).status, DONE) << form[1];
    // Compared in hex, since a raw record would print as unreadable characters when the two
    // differ.
    EXPECT_EQ(testkit::hex(read_file("I.FIL")), testkit::hex(canonical)) << form[1];
    // The two files differ in one byte, yet the status is 0 and nothing is printed, because diff
    // compares what the settings say.
    const Ran d = ctl({"diff", "L.FIL", "I.FIL"});
    EXPECT_EQ(d.status, DONE) << form[1];
    EXPECT_EQ(d.out, "") << form[1];
  }
}

TEST(Vswctl, DiffSaysWhatDiffersWithDiffsStatuses) {
  InTempDir dir;
  // B.FIL holds the defaults, so the two settings given here are the whole difference.
  ASSERT_EQ(ctl({"set", "--file", "A.FIL", "line_spacing=8 LPI", "font=CINEMA"}).status, DONE);
  ASSERT_EQ(ctl({"defaults", "--file", "B.FIL"}).status, DONE);
  const Ran d = ctl({"diff", "A.FIL", "B.FIL"});
  EXPECT_EQ(d.status, 1);
  // The lines follow the order of the settings, font before line_spacing, although set was given
  // them the other way round. The first file's value stands left of the arrow.
  EXPECT_EQ(d.out, "font: CINEMA -> TMS-ROMN\nline_spacing: 8 LPI -> 6 LPI\n");
  // A text and a record with the same settings are the same.
  std::ofstream("A.txt") << ctl({"export", "--changed", "A.FIL"}).out;
  EXPECT_EQ(ctl({"diff", "A.txt", "A.FIL"}).status, 0);
  // An unreadable file gives 2 here, where get and import give 1 for one, because for diff the
  // status 1 already means that differences were found.
  EXPECT_EQ(ctl({"diff", "A.FIL", "NONE.FIL"}).status, 2);
  EXPECT_EQ(ctl({"diff", "A.FIL"}).status, 2);
}

// Bad data: status 1, one line naming the file (and the line), nothing
// written. Bad command lines: status 2 and the pointer to --help.
TEST(Vswctl, StatusesAndMessages) {
  InTempDir dir;
  // Many cases below name no file or refuse to write. A record that differs from the defaults
  // shows if one of them touched TEMP.FIL after all.
  ASSERT_EQ(ctl({"set", "emulation=IBM"}).status, DONE);
  const std::string before = read_file("TEMP.FIL");
  std::ofstream("office.txt") << "vswsetup settings 1\n\n\n\n\n\nLINE SPACING = 7 LPI\n";
  // Three bytes that are neither a whole record nor a settings text, so the message is about the
  // length.
  std::ofstream("short.FIL") << "abc";
  // Each case is one whole command line. An expected text that ends in a line break fixes the
  // first line completely; the others stop early and leave the rest of the message open. "\x9b"
  // and "2J" are separate literals because a hex escape takes in every hex digit that follows, and
  // the 2 would become part of it.
  const struct {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;  // what the first line of the message starts with
  } cases[] = {
      {{"import", "office.txt"},
       "",
       1,
       "vswctl: office.txt:7: LINE SPACING has no value '7 LPI'; one of: 1 LPI"},
      {{"diff", "TEMP.FIL", "office.txt"},
       "",
       2,
       "vswctl: office.txt:7: LINE SPACING has no value '7 LPI'; one of: 1 LPI"},
      // A folder, in the one form of the record layer's reader, whichever command reads it.
      {{"get", "emulation", "."}, "", 1, "vswctl: .: cannot be read: Is a directory\n"},
      {{"import", "."}, "", 1, "vswctl: .: cannot be read: Is a directory\n"},
      {{"set", "--file", ".", "emulation=IBM"}, "", 1, "vswctl: .: cannot be read: Is a directory\n"},
      {{"import"},
       "vswsetup settings 1\nfont = OPTIMO\nfont=OPTIMO\n",
       1,
       "vswctl: -:3: LQ/SLQ FONT is given twice, here and on line 2"},
      {{"import", "-"}, "{\"settings\": [", 1, "vswctl: -: is not valid JSON"},
      {{"import", "-"}, "", 1, "vswctl: -: is empty, not a settings text"},
      {{"import", "missing.txt"}, "", 1, "vswctl: missing.txt: cannot be read: No such file or directory"},
      {{"get", "colour"}, "", 1, "vswctl: no setting is named 'colour'"},
      // A terminal would act on the 8-bit CSI, alone or in UTF-8.
      {{"set",
        "emulation=\x9b"
        "2J"},
       "",
       1,
       "vswctl: EMULATION has no value '\\x9b2J'; one of: "},
      {{"set",
        "emulation=\xc2\x9b"
        "2J"},
       "",
       1,
       "vswctl: EMULATION has no value '\\u009b2J'; one of: "},
      {{"set", "\x1b[2J=IBM"}, "", 1, "vswctl: no setting is named '\\e[2J'"},
      {{"get", "emulation", "short.FIL"}, "", 1, "vswctl: short.FIL: is 3 bytes long, not 35"},
      {{"set", "--file", "short.FIL", "emulation=IBM"}, "", 1, "vswctl: short.FIL: is 3 bytes long, not 35"},
      {{"set", "--file", "office.txt", "emulation=IBM"},
       "",
       1,
       "vswctl: office.txt: is a settings text, not a record: set writes records; import reads texts"},
      {{"set", "--file", "no-such-folder/T.FIL", "emulation=IBM"},
       "",
       1,
       "vswctl: no-such-folder/T.FIL: cannot be written: No such file or directory\n"},
      {{}, "", 2, "vswctl: a COMMAND is needed\nTry 'vswctl --help' for more information.\n"},
      {{"bogus"}, "", 2, "vswctl: unknown command 'bogus'\nTry 'vswctl --help' for more information.\n"},
      {{"show", "--bogus"}, "", 2, "vswctl: unknown option '--bogus' for show\nTry 'vswctl --help'"},
      {{"show", "-x"}, "", 2, "vswctl: unknown option '-x' for show\n"},
      {{"get", "--json", "emulation"}, "", 2, "vswctl: unknown option '--json' for get\n"},
      {{"set", "--file"}, "", 2, "vswctl: option '--file' needs an argument\n"},
      {{"set"}, "", 2, "vswctl: set needs at least one NAME=VALUE\n"},
      {{"set", "emulation"}, "", 2, "vswctl: 'emulation' is not of the form NAME=VALUE\n"},
      {{"show", "A", "B"}, "", 2, "vswctl: show takes one FILE at most\n"},
      {{"get"}, "", 2, "vswctl: get needs a NAME\n"},
      {{"defaults", "X.FIL"}, "", 2, "vswctl: defaults takes no argument"},
      {{"show", "--file", "x"}, "", 2, "vswctl: unknown option '--file' for show\n"},
      {{"show", "--json=x"}, "", 2, "vswctl: option '--json' takes no argument\n"},
      {{"export", "-cx"}, "", 2, "vswctl: unknown option '-x' for export\n"},
      {{"set", "--file", "", "emulation=IBM"}, "", 2, "vswctl: the FILE name is empty\n"},
  };
  for (const auto& c : cases) {
    const Ran r = ctl(c.args, c.input);
    std::string shown;
    // Failure messages carry the arguments, as the cases have no names of their own.
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    EXPECT_TRUE(r.err.starts_with(c.err)) << shown << "\n" << r.err;
    EXPECT_EQ(r.out, "") << shown;
    // Read again after every case and not once at the end, so that the failure names the command
    // that changed the record.
    EXPECT_EQ(read_file("TEMP.FIL"), before) << shown;
  }
  // A failed write must not create the missing folder on its way.
  EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

// Every bad text and JSON, from a file and from standard input: status 1,
// one line naming the input and the line, and the record as it was.
TEST(Vswctl, ImportRefusesEveryBadInputAndWritesNothing) {
  InTempDir dir;
  // The target exists and differs from the defaults, so both a partial import and a reset to the
  // defaults would show.
  ASSERT_EQ(ctl({"set", "--file", "B.FIL", "emulation=IBM"}).status, DONE);
  const std::string before = read_file("B.FIL");
  for (const record::fixtures::BadInput& c : record::fixtures::bad_inputs()) {
    // Binary, so that carriage returns and other odd bytes of a bad input reach import unchanged.
    std::ofstream("in.txt", std::ios::binary) << c.input;
    // The same bytes are offered as a file and as standard input; only the name at the start of
    // the message may differ.
    for (const std::string source : {"in.txt", "-"}) {
      const Ran r = ctl({"import", "--file", "B.FIL", source}, c.input);
      const std::string where = source + (c.line != 0 ? ":" + std::to_string(c.line) : "") + ": ";
      EXPECT_EQ(r.status, BAD_DATA) << c.what;
      EXPECT_TRUE(r.err.starts_with("vswctl: " + where + c.message)) << c.what << "\n" << r.err;
      // One line break in all: the message stays on one line even when the input quoted in it
      // holds breaks of its own.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << "\n" << r.err;
      EXPECT_EQ(read_file("B.FIL"), before) << c.what;
    }
  }
  // With --file given, the default file must not appear as a side effect.
  EXPECT_FALSE(std::filesystem::exists("TEMP.FIL"));
}

// import takes WRTSET.EXE's report as it stands.
TEST(Vswctl, ImportsWhatWrtsetReports) {
  InTempDir dir;
  // One value on a later page, one whose inch mark has to be escaped in JSON and one plain
  // setting, so that the report exercises each kind.
  ASSERT_EQ(ctl({"set", "font=SLQ SCRIPT", "page_length=3\"", "quiet_mode=ON"}).status, DONE);
  std::ostringstream report, err;
  // Given no FILE, WRTSET reads TEMP.FIL, the record just written.
  ASSERT_EQ(wrtset::run({"--json"}, report, err), 0) << err.str();
  // Without an operand import reads standard input, which here is the report, as in a pipe.
  ASSERT_EQ(ctl({"import", "--file", "B.FIL"}, report.str()).status, DONE);
  EXPECT_EQ(read_file("B.FIL"), read_file("TEMP.FIL"));
  // And a record as it stands.
  ASSERT_EQ(ctl({"import", "--file", "C.FIL", "TEMP.FIL"}).status, DONE);
  EXPECT_EQ(read_file("C.FIL"), read_file("TEMP.FIL"));
  std::string bad = read_file("TEMP.FIL");
  // The length stays 35, so the file is still taken for a record and the refusal comes from the
  // check of its reserved bytes.
  bad[33] = 1;
  std::ofstream("BAD.FIL", std::ios::binary) << bad;
  const Ran r = ctl({"import", "--file", "C.FIL", "BAD.FIL"});
  EXPECT_EQ(r.status, BAD_DATA);
  EXPECT_EQ(r.err, "vswctl: BAD.FIL: byte 33 (reserved) holds 1, not 0\n");
}

#ifndef _WIN32
// The writer is SAVE's: the mode of a replaced file stays, and a folder that
// refuses the new file leaves the old one as it was.
TEST(Vswctl, WritesAsSaveDoes) {
  InTempDir dir;
  ASSERT_EQ(ctl({"defaults"}).status, DONE);
  // Owner-only access differs from what a new file gets under a common umask, so a replacement
  // made without copying the mode would show.
  std::filesystem::permissions("TEMP.FIL", std::filesystem::perms(0600));
  ASSERT_EQ(ctl({"set", "emulation=IBM"}).status, DONE);
  EXPECT_EQ(std::filesystem::status("TEMP.FIL").permissions(), std::filesystem::perms(0600));
}

TEST(Vswctl, AFileThatCannotBeWrittenIsLeftAsItWas) {
  // Permission bits do not stop root, so the write below would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  InTempDir dir;
  std::filesystem::create_directory("locked");
  ASSERT_EQ(ctl({"defaults", "--file", "locked/T.FIL"}).status, DONE);
  const std::string before = read_file("locked/T.FIL");
  // Both ways of writing are closed: the file refuses to be written in place, and the folder
  // refuses a new file to rename over it.
  std::filesystem::permissions("locked/T.FIL", std::filesystem::perms(0444));
  std::filesystem::permissions("locked", std::filesystem::perms(0555));
  const Ran r = ctl({"set", "--file", "locked/T.FIL", "emulation=IBM"});
  // Opened again before any check, so that the temporary folder can be deleted whatever the checks
  // find.
  std::filesystem::permissions("locked", std::filesystem::perms(0755));
  EXPECT_EQ(r.status, BAD_DATA);
  EXPECT_TRUE(r.err.starts_with("vswctl: locked/T.FIL: cannot be written: ")) << r.err;
  EXPECT_EQ(read_file("locked/T.FIL"), before);
}

// The writer's rules for two users hold for set: in a sticky shared folder
// another user's file, though everyone may write it, is neither replaced nor
// written into, and stays as it was, its owner and mode too.
TEST(Vswctl, SetLeavesAnotherUsersFileInAStickyFolderAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
  // Two different users, neither of them root. The system calls below take plain numbers, so no
  // such accounts need exist.
  constexpr uid_t SETTER = 65534;
  constexpr uid_t OWNER = 65533;
  InTempDir dir;
  const std::filesystem::path shared = dir.path() / "shared";
  std::filesystem::create_directory(shared);
  const std::string file = (shared / "T.FIL").string();
  ASSERT_EQ(ctl({"defaults", "--file", file}).status, DONE);
  const std::string before = read_file(file);
  ASSERT_EQ(chown(file.c_str(), OWNER, OWNER), 0);
  // Set by chmod, as the mode a file is created with is cut down by the umask.
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  // In a sticky folder an entry may be removed or renamed over by its owner, the folder's owner or
  // root. SETTER is none of these, although the folder is open to all for writing.
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);

  // A process that gives up root this way cannot take it back, so it happens in a child. The
  // result comes back as a string and is checked in the parent, which is still root.
  const std::string said = testkit::in_child([&] {
    // From inside the folder: the test's own folder is root's alone.
    const gid_t groups[] = {SETTER};
    if (chdir(shared.c_str()) != 0) return std::string("<chdir>");
    // The order matters: after setuid the process may no longer change its groups, and would keep
    // root's.
    if (setgroups(1, groups) != 0 || setgid(SETTER) != 0 || setuid(SETTER) != 0)
      return std::string("<setuid>");
    const Ran r = ctl({"set", "--file", "T.FIL", "emulation=IBM"});
    return std::to_string(r.status) + " " + r.err;
  });
  EXPECT_EQ(said,
            "1 vswctl: T.FIL"
            ": cannot be written: Operation not permitted, and it belongs to another user; the file "
            "is as it was\n");
  EXPECT_EQ(read_file(file), before);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, OWNER);
  // The mask drops the file type and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0666U);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(shared))
    names.push_back(e.path().filename().string());
  // The writer must also have removed any new file it made before it was refused.
  EXPECT_EQ(names, std::vector<std::string>{"T.FIL"}) << "no file left behind";
}

#endif

// The line is read as the other programs read theirs: help anywhere wins,
// --version with the licence anywhere, abbreviations, "--", and an empty
// FILE said alike.
TEST(Vswctl, ReadsItsLineAsTheOtherProgramsDo) {
  InTempDir dir;
  // The cases that read a setting need a good record, and the last check needs to know what it
  // held.
  ASSERT_EQ(ctl({"defaults"}).status, DONE);
  const std::string version = cli::version_text("vswctl");
  // `--version` wins over the pair x=1 although no setting has that name, so the pairs are not
  // looked at first. After "--" nothing is an option any more, which makes "--help" an unknown
  // command there.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // what standard output starts with
    std::string err;  // standard error, whole
  } cases[] = {
      {{"--version"}, DONE, version, ""},
      {{"--vers"}, DONE, version, ""},
      {{"set", "x=1", "--version"}, DONE, version, ""},
      {{"--he"}, DONE, "Usage: vswctl COMMAND", ""},
      {{"--bogus", "--help"}, DONE, "Usage: vswctl COMMAND", ""},
      {{"get", "-x", "-h"}, DONE, "Usage: vswctl COMMAND", ""},
      {{"--", "get", "emulation"}, DONE, "STD/EPSON\n", ""},
      {{"get", "emulation", "--", "TEMP.FIL"}, DONE, "STD/EPSON\n", ""},
      {{"export", "--ch", "--j"}, DONE, "{\"file\": \"TEMP.FIL\", \"settings\": [", ""},
      {{"show", ""},
       BAD_COMMAND_LINE,
       "",
       "vswctl: the FILE name is empty\nTry 'vswctl --help' for more information.\n"},
      {{"diff", "TEMP.FIL", ""},
       BAD_COMMAND_LINE,
       "",
       "vswctl: the FILE name is empty\nTry 'vswctl --help' for more information.\n"},
      {{"get", "", "TEMP.FIL"},
       BAD_COMMAND_LINE,
       "",
       "vswctl: the NAME is empty\nTry 'vswctl --help' for more information.\n"},
      {{"--", "--help"},
       BAD_COMMAND_LINE,
       "",
       "vswctl: unknown command '--help'\nTry 'vswctl --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    const Ran r = ctl(c.args);
    std::string shown;
    // Quoted, so that an empty argument can be seen in a failure message.
    for (const std::string& a : c.args) shown += "'" + a + "' ";
    EXPECT_EQ(r.status, c.status) << shown << r.err;
    EXPECT_TRUE(r.out.starts_with(c.out)) << shown << "\n" << r.out;
    EXPECT_EQ(r.err, c.err) << shown;
  }
  EXPECT_EQ(read_file("TEMP.FIL"), image_of(DEFAULT_SETTINGS));
}

TEST(Vswctl, HelpVersionNamesAndValues) {
  EXPECT_TRUE(ctl({"--help"}).out.starts_with("Usage: vswctl COMMAND"));
  EXPECT_TRUE(ctl({"set", "--help"}).out.starts_with("Usage: vswctl COMMAND"));
  EXPECT_TRUE(ctl({"--version"}).out.starts_with("vswctl "));
  const Ran names = ctl({"names"});
  EXPECT_TRUE(names.out.starts_with("emulation\nram_usage\n"));
  // The line breaks on both sides show that the paged setting is listed under its bare name, not
  // as font_page1.
  EXPECT_NE(names.out.find("\nfont\n"), std::string::npos);
  EXPECT_EQ(ctl({"values", "LINE SPACING"}).out, "1 LPI\n2 LPI\n3 LPI\n4 LPI\n6 LPI\n8 LPI\n");
  // An unknown setting counts as bad data, status 1, and not as a bad command line.
  EXPECT_EQ(ctl({"values", "x"}).status, BAD_DATA);
}

TEST(Vswctl, ShowMarksWhatDiffersFromTheDefaults) {
  InTempDir dir;
  ASSERT_EQ(ctl({"set", "line_spacing=8 LPI"}).status, DONE);
  const Ran r = ctl({"show"});
  // Values start in column 15: line_spacing has 12 characters and 3 blanks, emulation below has 9
  // and 6.
  EXPECT_NE(r.out.find("\nline_spacing   8 LPI  (default 6 LPI)\n"), std::string::npos) << r.out;
  // Position 0 makes it the first line, and the break right after the value shows that a default
  // carries no remark.
  EXPECT_EQ(r.out.find("emulation      STD/EPSON\n"), 0U) << r.out;
  EXPECT_TRUE(ctl({"show", "--json"}).out.starts_with("{\"file\": \"TEMP.FIL\", \"settings\": [\n  {"));
}

}  // namespace
}  // namespace vsw::ctl
