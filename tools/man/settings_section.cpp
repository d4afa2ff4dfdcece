/*
 * Turns the menu tables into roff source and keeps a manual page in step with it. Generation walks
 * the categories and their menu rows, passes the labels and help texts through the escaping
 * helpers and lists a shared value menu once. Comparing and replacing both rest on between_marks,
 * which finds the stretch of the page that belongs to the section. It all works on strings in
 * memory; the caller reads and writes the page.
 */
#include "man/settings_section.h"

#include <set>
#include <span>
#include <string_view>

#include "driver/setting_help.h"
#include "menus/catalog.h"
#include "menus/help.h"
#include "record/settings_table.h"

namespace vsw::man {
namespace {

// Text for roff: a backslash is printed as itself, a double quote cannot end
// a macro argument, and a line never starts as a request.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '"') {
      out += "\\(dq";
    } else {
      out += c;
    }
  }
  // Only the front of the whole text needs this guard, since prose breaks lines before capitals
  // only. The \& prints nothing but keeps the dot or quote from starting a request.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

// A help text as roff writes prose: each sentence on a line of its own, so
// that the formatter sees where sentences end.
std::string prose(std::string_view text) {
  std::string out = escaped(text);
  // "Sets it. Use F1." breaks after "it.", while "approx. 5" stays on one line. The newline
  // replaces the space, so the length stays the same and the search can go on from at + 1.
  for (size_t at = out.find(". "); at != std::string::npos; at = out.find(". ", at + 1))
    if (at + 2 < out.size() && out[at + 2] >= 'A' && out[at + 2] <= 'Z') out[at + 1] = '\n';
  return out;
}

// A quoted argument of a font macro.
std::string argument(std::string_view text) { return "\"" + escaped(text) + "\""; }

void add_values(std::string& out, const Setting& first) {
  out += ".RS\n";
  for (const Setting& page : pages_of(first))
    for (const MenuItem& i : page.menu->items) {
      out += ".TP\n.B " + argument(trimmed(i.label)) + "\n";
      out += prose(i.help) + "\n";
    }
  out += ".RE\n";
}

}  // namespace

std::string settings_section() {
  std::string out;
  out += ".SH SETTINGS\n";
  out += "These are the texts that F1 shows, menu by menu.\n";
  out += "Under each setting stand its values in the order of its menu;\n";
  out += "the pages of a paged setting follow one another.\n";
  // Value menus that serve several settings are listed at the first.
  std::set<std::string_view> listed;
  for (const Category& c : CATEGORIES) {
    out += ".SS " + argument(trimmed_label(MAIN_MENU, c.main_row)) + "\n";
    out += prose(item_help(MAIN_MENU, c.main_row)) + "\n";
    for (const MenuItem& i : c.menu->items) {
      const Setting* s = setting_at(*c.menu, i.row);
      if (s == nullptr) continue;
      out += ".TP\n.B " + argument(trimmed(i.label)) + "\n";
      out += prose(i.help) + "\n";
      // .BR alternates bold and roman, which puts the full stop right after the bold default
      // without a space.
      out += "Default:\n.BR " + argument(default_label(*s)) + " .\n";
      const Setting* first_user = nullptr;
      // The reference below names the first user in SETTINGS order, while the values are listed
      // where the category walk first meets the menu, so both orders must agree on that setting.
      for (const Setting& other : SETTINGS)
        if (other.menu == s->menu && first_user == nullptr) first_user = &other;
      if (listed.insert(s->menu->name).second) {
        add_values(out, *s);
      } else if (first_user != nullptr) {
        out += "Its values are those of\n.BR " +
               argument(trimmed_label(*first_user->category, first_user->row)) + " .\n";
      }
    }
  }
  for (const int16_t row : {SAVE_ROW, EXIT_ROW}) {
    out += ".SS " + argument(trimmed_label(MAIN_MENU, row)) + "\n";
    out += prose(item_help(MAIN_MENU, row)) + "\n";
  }
  return out;
}

namespace {

struct Span {
  size_t begin, end;  // of the text between the marker lines
};

std::optional<Span> between_marks(std::string_view page) {
  const std::string begin = std::string(BEGIN_MARK) + "\n";
  const std::string end = std::string(END_MARK) + "\n";
  const size_t b = page.find(begin);
  if (b == std::string_view::npos) return std::nullopt;
  // Searching from behind the begin marker enforces the order; markers with nothing between them
  // give an empty span.
  const size_t e = page.find(end, b + begin.size());
  if (e == std::string_view::npos) return std::nullopt;
  return Span{b + begin.size(), e};
}

}  // namespace

std::optional<std::string> section_drift(std::string_view page, std::string_view section) {
  const std::optional<Span> span = between_marks(page);
  if (!span)
    return "the page lacks the settings' marker lines:\n  " + std::string(BEGIN_MARK) + "\n  " +
           std::string(END_MARK);
  std::string_view have = page.substr(span->begin, span->end - span->begin);
  std::string_view want = section;
  // Line numbers as an editor counts them, from the top of the page.
  size_t line = 1;
  for (size_t i = 0; i < span->begin; ++i) line += page[i] == '\n' ? 1 : 0;
  while (!have.empty() || !want.empty()) {
    const std::string_view h = have.substr(0, have.find('\n'));
    const std::string_view w = want.substr(0, want.find('\n'));
    // An empty line and the end of the text both give an empty view here; comparing emptiness
    // tells them apart, so an extra blank line at the end counts as drift.
    if (h != w || have.empty() != want.empty())
      return "line " + std::to_string(line) + " differs from the menu tables:\n  page:   " +
             (have.empty() ? std::string("(end of the section)") : std::string(h)) +
             "\n  tables: " + (want.empty() ? std::string("(end of the section)") : std::string(w));
    // The last line may lack its newline, and then size + 1 would run past the end.
    have.remove_prefix(std::min(have.size(), h.size() + 1));
    want.remove_prefix(std::min(want.size(), w.size() + 1));
    ++line;
  }
  return std::nullopt;
}

bool has_marks(std::string_view page) { return between_marks(page).has_value(); }

std::string with_section(std::string_view page, std::string_view section) {
  const std::optional<Span> span = between_marks(page);
  if (!span) return std::string(page);
  // Both markers lie outside the span and survive, so the page can be rewritten again. The section
  // must end in a newline to leave the end marker on its own line.
  return std::string(page.substr(0, span->begin)) + std::string(section) +
         std::string(page.substr(span->end));
}

}  // namespace vsw::man
