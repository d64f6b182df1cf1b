// Tab and Shift+Tab at a name prompt: the name before the cursor completed in the console's way
// (TabCompletion, console.h), from the folder listing the console asks (name_completion.h).
//
// The shell's way: what the candidates share goes in at the cursor; when nothing can go in, the
// bell (BEL); a Tab right after one that rang for several candidates lists them below the line,
// then draws the prompt and the line again under the list, the cursor where it was. Shift+Tab
// changes nothing.
//
// The Windows console's way: each Tab puts the next candidate in place of the last part of the
// name, Shift+Tab the one before; no list, no bell.
//
// Any other key ends a run of Tabs (EndRun).
#pragma once

#include <string>
#include <string_view>

#include "line_editor.h"
#include "name_completion.h"

class LineCompletion {
 public:
  LineCompletion(LineEditor& editor, std::string_view prompt, TabCompletion style,
                 FolderLister list);

  // Tab, or Shift+Tab (`backward`).
  void Complete(bool backward);

  // A key that is no Tab: a run of Tabs ends there.
  void EndRun();

 private:
  void CompleteAsShellDoes();
  void ListCandidates();
  void Cycle(bool backward);
  LineRoom Room() const;

  LineEditor& editor_;
  std::string_view prompt_;
  TabCompletion style_;
  FolderLister list_;
  std::vector<std::string> offered_;  // the candidates the last Tab rang for
  CompletionCycle cycle_;
};
