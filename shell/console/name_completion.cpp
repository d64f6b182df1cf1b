/*
 * Finds the names that can finish the last part of the path before the cursor, in two styles. The
 * text is split at LastPartStart, the caller's lister reads the folder, and its entries are
 * filtered by the part. CompleteAsShell answers with text to insert or a bell, and the candidates
 * that may come with the bell are laid out in columns by CandidateListRows. CompletionCycle
 * instead keeps a sorted list between calls, so Step may be called only after Start returned true.
 * Editing the line and writing to the screen are left to the caller.
 */
#include "name_completion.h"

#include <algorithm>
#include <utility>

#include "line_buffer.h"
#include "text_width.h"
#include "upper_ascii.h"

namespace {

// In the shell style a backslash is an ordinary byte of a name.
bool IsSeparator(char c, TabCompletion style) {
  return c == '/' || (style == TabCompletion::kCycling && c == '\\');
}

// Both limits count, since a character can take several bytes: "é" in UTF-8 uses one of Characters
// but two of Bytes.
bool Fits(std::string_view text, LineRoom room) {
  return text.size() <= room.Bytes && SplitCharacters(text).size() <= room.Characters;
}

// The folder of the path and its last part, split at `partStart`.
struct SplitPath {
  std::string Folder;
  // A view into the text that was split, so that text must outlive it.
  std::string_view Part;
};
// The separator stays with the folder: "src/ma" split at 4 gives "src/" and "ma". Without a
// separator the folder is empty.
SplitPath Split(std::string_view before, std::size_t partStart) {
  return {std::string(before.substr(0, partStart)), before.substr(partStart)};
}

// "." and "..", and any other name that starts with ".", only when the part does.
bool MayOffer(std::string_view name, std::string_view part) {
  if (name == "." || name == "..") {
    return false;
  }
  return name.front() != '.' || (!part.empty() && part.front() == '.');
}

bool StartsWith(std::string_view name, std::string_view part) {
  return name.substr(0, part.size()) == part;
}

bool StartsWithIgnoringCase(std::string_view name, std::string_view part) {
  if (name.size() < part.size()) {
    return false;
  }
  for (std::size_t i = 0; i < part.size(); ++i) {
    if (UpperAscii(static_cast<std::uint8_t>(name[i])) !=
        UpperAscii(static_cast<std::uint8_t>(part[i]))) {
      return false;
    }
  }
  return true;
}

// The longest start that all of `names` share, cut back to where a character ends in each of
// them: a UTF-8 sequence is never split.
std::string CommonStart(const std::vector<FolderEntry>& names) {
  // Starts from the first name and shrinks with each further one, so `names` must not be empty.
  std::string_view common = names.front().Name;
  for (const FolderEntry& entry : names) {
    const auto differ =
        std::mismatch(common.begin(), common.end(), entry.Name.begin(), entry.Name.end());
    common = common.substr(0, static_cast<std::size_t>(differ.first - common.begin()));
  }
  // Names can differ inside a character: "é" (C3 A9) and "è" (C3 A8) share the byte C3, which is
  // no character, so the cut goes back to 0.
  std::size_t cut = common.size();
  for (const FolderEntry& entry : names) {
    std::size_t whole = 0;
    for (const std::string& character : SplitCharacters(entry.Name)) {
      if (whole + character.size() > cut) {
        break;
      }
      whole += character.size();
    }
    cut = whole;
  }
  return std::string(common.substr(0, cut));
}

// Measures what ShownText will write, not the raw name, so that the padding matches the screen.
int ShownColumns(std::string_view name) {
  int columns = 0;
  for (const std::string& character : SplitCharacters(name)) {
    columns += ColumnsOf(Shown(character));
  }
  return columns;
}

std::string ShownText(std::string_view name) {
  std::string shown;
  for (const std::string& character : SplitCharacters(name)) {
    shown += Shown(character);
  }
  return shown;
}

// A layout of names filled down each column: the count of rows and the width of each column.
struct Layout {
  std::size_t Rows = 0;
  std::vector<int> Widths;
};

constexpr int kColumnGap = 2;

// The layout with the most columns whose rows fit in `width`, one column if none does; no rows
// for no names.
Layout LayOut(const std::vector<int>& columnsOf, std::size_t count, int width) {
  for (std::size_t columns = count; columns >= 1; --columns) {
    const std::size_t rows = (count + columns - 1) / columns;
    // Five names in 4 columns need 2 rows, but 2 rows fill only 3 columns, so 4 is passed over and
    // 3 is tried.
    if ((count + rows - 1) / rows != columns) {
      continue;  // the same rows as a layout with fewer columns
    }
    std::vector<int> widths(columns, 0);
    for (std::size_t i = 0; i < count; ++i) {
      // Names run down the columns, so name i stands in column i / rows.
      widths[i / rows] = std::max(widths[i / rows], columnsOf[i]);
    }
    int total = kColumnGap * static_cast<int>(columns - 1);
    for (const int w : widths) {
      total += w;
    }
    if (total <= width || columns == 1) {
      return {rows, widths};
    }
  }
  return {};
}

}  // namespace

// Returns the index just after the last separator, or 0 when the whole text is the part. Text that
// ends in a separator gives its own size, hence an empty part.
std::size_t LastPartStart(std::string_view before, TabCompletion style) {
  for (std::size_t at = before.size(); at > 0; --at) {
    if (IsSeparator(before[at - 1], style)) {
      return at;
    }
  }
  // A drive alone ("C:name") on the Windows console: the part starts after the colon.
  if (style == TabCompletion::kCycling && before.size() >= 2 && before[1] == ':') {
    return 2;
  }
  return 0;
}

ShellCompletion CompleteAsShell(std::string_view before, LineRoom room, const FolderLister& list) {
  const SplitPath path = Split(before, LastPartStart(before, TabCompletion::kShell));
  const std::optional<std::vector<FolderEntry>> entries = list(path.Folder);
  ShellCompletion completion;
  // The bell is set first, so every early return below rings; only an insert that fits clears it.
  completion.Bell = true;
  if (!entries) {
    return completion;
  }
  std::vector<FolderEntry> candidates;
  for (const FolderEntry& entry : *entries) {
    if (MayOffer(entry.Name, path.Part) && StartsWith(entry.Name, path.Part)) {
      candidates.push_back(entry);
    }
  }
  if (candidates.empty()) {
    return completion;
  }
  // With "src" as the one match for "sr", this leaves "c", and a folder gets its slash: "c/". A
  // file already typed in full leaves nothing to insert, and no bell.
  std::string insert = CommonStart(candidates).substr(path.Part.size());
  if (candidates.size() == 1 && candidates.front().IsFolder) {
    insert += '/';
  }
  // Several names and nothing more in common: only here are candidates handed back, which the
  // caller keeps for the next Tab to list.
  if (candidates.size() > 1 && insert.empty()) {
    std::sort(candidates.begin(), candidates.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.Name < b.Name; });
    for (const FolderEntry& candidate : candidates) {
      completion.Candidates.push_back(candidate.IsFolder ? candidate.Name + '/' : candidate.Name);
    }
    return completion;
  }
  // An insert too long for the line is refused whole, not shortened.
  if (!Fits(insert, room)) {
    return completion;
  }
  completion.Insert = std::move(insert);
  completion.Bell = false;
  return completion;
}

// Gives at most maxRows rows of names (at least one), plus a closing row with the count of those
// left out.
std::vector<std::string> CandidateListRows(const std::vector<std::string>& candidates, int width,
                                           int maxRows) {
  std::vector<int> columnsOf;
  columnsOf.reserve(candidates.size());
  for (const std::string& candidate : candidates) {
    columnsOf.push_back(ShownColumns(candidate));
  }
  const auto rowLimit = static_cast<std::size_t>(std::max(maxRows, 1));
  // As many names as fit in the rows there are: at most one a column of one cell and its gap.
  const auto mostColumns =
      static_cast<std::size_t>(std::max((width + kColumnGap) / (1 + kColumnGap), 1));
  std::size_t count = std::min(candidates.size(), rowLimit * mostColumns);
  Layout layout = LayOut(columnsOf, count, width);
  // Drops names from the end until the rows fit. This ends, since a single name needs one row and
  // rowLimit is at least 1.
  while (layout.Rows > rowLimit) {
    --count;
    layout = LayOut(columnsOf, count, width);
  }
  std::vector<std::string> rows;
  for (std::size_t row = 0; row < layout.Rows; ++row) {
    std::string text;
    int pad = 0;
    for (std::size_t i = row; i < count; i += layout.Rows) {
      text += std::string(static_cast<std::size_t>(pad), ' ') + ShownText(candidates[i]);
      // The padding is written only before a following name, so a row has no blanks at its end.
      pad = layout.Widths[i / layout.Rows] - columnsOf[i] + kColumnGap;
    }
    rows.push_back(std::move(text));
  }
  if (count < candidates.size()) {
    std::string more = "(";
    more += std::to_string(candidates.size() - count);
    more += " more)";
    rows.push_back(std::move(more));
  }
  return rows;
}

// Clears the earlier run first, so a failed Start leaves no old candidates behind.
bool CompletionCycle::Start(std::string_view before, LineRoom room, const FolderLister& list) {
  active_ = false;
  started_ = false;
  next_ = 0;
  candidates_.clear();
  partStart_ = LastPartStart(before, TabCompletion::kCycling);
  const SplitPath path = Split(before, partStart_);
  const std::optional<std::vector<FolderEntry>> entries = list(path.Folder);
  if (!entries) {
    return false;
  }
  // The chosen name replaces the part, so the part's own space counts as free: with 3 bytes left
  // and "ab" typed, a name may have 5.
  const LineRoom free{room.Characters + SplitCharacters(path.Part).size(),
                      room.Bytes + path.Part.size()};
  for (const FolderEntry& entry : *entries) {
    if (MayOffer(entry.Name, path.Part) && StartsWithIgnoringCase(entry.Name, path.Part) &&
        Fits(entry.Name, free)) {
      candidates_.push_back(entry.Name);
    }
  }
  // Orders without regard to case; names equal that way are ordered by their bytes, so the order
  // doesn't depend on the listing.
  std::sort(candidates_.begin(), candidates_.end(), [](const std::string& a, const std::string& b) {
    const auto folded = [](const std::string& text) {
      std::string upper;
      for (const char c : text) {
        upper.push_back(static_cast<char>(UpperAscii(static_cast<std::uint8_t>(c))));
      }
      return upper;
    };
    const std::string foldedA = folded(a);
    const std::string foldedB = folded(b);
    return foldedA != foldedB ? foldedA < foldedB : a < b;
  });
  active_ = !candidates_.empty();
  return active_;
}

// Needs at least one candidate. The first step gives the first name, or the last one when going
// backward.
const std::string& CompletionCycle::Step(bool backward) {
  const std::size_t count = candidates_.size();
  if (!started_) {
    next_ = backward ? count - 1 : 0;
    started_ = true;
  } else {
    // Adding count before taking 1 away keeps the unsigned index from going below zero: with 3
    // names, back from 0 is (0 + 3 - 1) % 3 = 2.
    next_ = backward ? (next_ + count - 1) % count : (next_ + 1) % count;
  }
  return candidates_[next_];
}
