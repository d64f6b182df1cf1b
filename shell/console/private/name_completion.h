// Tab at a name prompt: what the text before the cursor, read as a path, can be completed to.
// Host-free: the folder is listed by a function the caller passes (the host's listing, or a fake
// one in a test).
//
// The path's folder is the text up to its last separator (`/`; on the Windows console `\` too,
// and the `:` of a drive), the current folder when it has none; its last part is the rest. The
// candidates are the folder's entries that start with the last part: a name that starts with "."
// only when the part does, "." and ".." never.
//
// Two styles, one for each kind of console (TabCompletion, console.h):
// - the shell's: the rest of the one candidate, a folder followed by `/`; of several, their
//   longest common start; when that adds nothing, the bell, and the candidates for a list under
//   the line (CandidateListRows), should Tab come again;
// - the Windows console's: the candidates matched without regard to case, one after another in
//   place of the last part (CompletionCycle).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console.h"

// The entries of `folder` (empty: the current folder), in any order; nothing when it cannot be
// listed.
using FolderLister = std::function<std::optional<std::vector<FolderEntry>>(const std::string&)>;

// What a line can still take: characters (a UTF-8 sequence counts as one) and bytes.
struct LineRoom {
  std::size_t Characters = 0;
  std::size_t Bytes = 0;
};

// Where the last part of the path `before` begins: the byte after its last separator, 0 when it
// has none.
std::size_t LastPartStart(std::string_view before, TabCompletion style);

// The shell's Tab. `Insert` goes in at the cursor; `Bell` rings when nothing can be inserted: no
// candidate, a folder that cannot be listed, a completion that does not fit in `room`, or several
// candidates that share nothing more. In that last case `Candidates` holds them, sorted by their
// bytes, each folder ending in `/`, for a list at the next Tab.
struct ShellCompletion {
  std::string Insert;
  bool Bell = false;
  std::vector<std::string> Candidates;
};
ShellCompletion CompleteAsShell(std::string_view before, LineRoom room, const FolderLister& list);

// The rows of the list of `candidates` (as CompleteAsShell gives them) below the line: in
// columns across `width`, filled down each column as `ls` lays them out, two blanks between two
// columns; at most `maxRows` rows of names, and when not all of them fit, a row "(N more)" after
// them that counts the rest. Each name is shown as line input echoes it.
std::vector<std::string> CandidateListRows(const std::vector<std::string>& candidates, int width,
                                           int maxRows);

// The Windows console's Tab: a run of Tabs and Shift+Tabs, each putting the next or the one
// before of the candidates (sorted without regard to case) in place of the last part. Any other
// key ends the run (Reset).
class CompletionCycle {
 public:
  // True while a run goes on: the line's last part is one of the candidates.
  bool Active() const { return active_; }

  // Starts a run on the path `before`: false when there is no candidate, the folder cannot be
  // listed, or none fits in place of the last part within `room` (which counts the last part as
  // free). Candidates that would not fit are left out.
  bool Start(std::string_view before, LineRoom room, const FolderLister& list);

  // The candidate that goes in place of the last part at this key: the first at the run's first
  // Tab (the last at its first Shift+Tab), then each next (`backward`: each one before), round
  // and round.
  const std::string& Step(bool backward);

  // Where the last part begins in the path the run started on (a byte offset): what Step gives
  // goes in place of the text from there to the cursor.
  std::size_t PartStart() const { return partStart_; }

  void Reset() { active_ = false; }

 private:
  std::vector<std::string> candidates_;
  std::size_t next_ = 0;
  bool started_ = false;  // a candidate is in place
  bool active_ = false;
  std::size_t partStart_ = 0;
};
