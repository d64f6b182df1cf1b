#include "line_completion.h"

#include <algorithm>
#include <utility>

#include "console.h"
#include "console_cursor.h"

namespace {

// The rows of the screen a list leaves to the rest: the line above it, the line drawn again below
// it and one more, so that the line above stays in sight.
constexpr int kRowsBesideTheList = 3;

}  // namespace

LineCompletion::LineCompletion(LineEditor& editor, std::string_view prompt, TabCompletion style,
                               FolderLister list)
    : editor_(editor), prompt_(prompt), style_(style), list_(std::move(list)) {}

void LineCompletion::Complete(bool backward) {
  editor_.FlushPartial();
  if (style_ == TabCompletion::kCycling) {
    Cycle(backward);
  } else if (backward) {
    EndRun();
  } else {
    CompleteAsShellDoes();
  }
}

void LineCompletion::EndRun() {
  offered_.clear();
  cycle_.Reset();
}

LineRoom LineCompletion::Room() const {
  const LineBuffer& line = editor_.Line();
  const std::size_t bytes = editor_.Text().size();
  return LineRoom{kLineCharactersAtMost - std::min(line.Size(), kLineCharactersAtMost),
                  line.ByteLimit() - std::min(bytes, line.ByteLimit())};
}

void LineCompletion::CompleteAsShellDoes() {
  if (!offered_.empty()) {
    ListCandidates();
    return;
  }
  ShellCompletion completion = CompleteAsShell(editor_.TextBeforeCursor(), Room(), list_);
  if (completion.Bell) {
    WriteText("\a");
    offered_ = std::move(completion.Candidates);
    return;
  }
  editor_.InsertAtCursor(completion.Insert);
}

// Below the line: the rows of the list, then the prompt and the line again.
void LineCompletion::ListCandidates() {
  const std::vector<std::string> rows =
      CandidateListRows(offered_, ConsoleWidth(), ConsoleRows() - kRowsBesideTheList);
  editor_.MoveToEnd();
  for (const std::string& row : rows) {
    WriteText("\r\n" + row);
  }
  editor_.ShowAgain(prompt_);
}

void LineCompletion::Cycle(bool backward) {
  if (!cycle_.Active() && !cycle_.Start(editor_.TextBeforeCursor(), Room(), list_)) {
    return;
  }
  LineBuffer& line = editor_.Line();
  const std::string before = editor_.TextBeforeCursor();
  const std::size_t partStart =
      SplitCharacters(std::string_view(before).substr(0, cycle_.PartStart())).size();
  line.Erase(partStart, line.Cursor());
  editor_.InsertAtCursor(cycle_.Step(backward));
}
