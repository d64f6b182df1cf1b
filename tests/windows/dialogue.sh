#!/usr/bin/env bash
# The dialogue of the Windows programs on a console: each program runs under wine in a tmux
# pane, driven by send-keys and read by capture-pane. Checked: the clear screen and the prompts,
# Backspace, Escape (also of a name wrapped over two rows, and after Backspace back over the
# wrap), the cursor and kill keys and Up at the target prompt, Tab and Shift+Tab cycling through
# the names that match, the overwrite question answered with "n", "y" and a function key, Ctrl-C
# at a prompt and at the question (exit code 255), runtime errors with their numbers and
# locations (the same lines as the Linux build's: a read-only target), the console as target
# refused, and conversions.
#
#   bash tests/windows/dialogue.sh LINUX-BUILD WINDOWS-BUILD
#
# Where wine's console in a terminal differs from a Windows console, the programs keep the
# behaviour Microsoft documents, and the checks stay within what both do:
# - wine gives the Escape key as a key event without its character (0): the programs take
#   Escape by its virtual-key code, as they do on Windows, where the character is 27;
# - tmux's Home and End keys reach the programs as key events without a key code or a character,
#   and so do nothing under wine: they are not sent here (Ctrl-A and Ctrl-E are);
# - wine's console keeps the width of its screen buffer when the terminal is resized and sends no
#   event of the size change: a resize is not tried here;
# - Ctrl-C reaches the console control handler even with processed input off: the programs
#   keep processed input on, which on Windows is what makes Ctrl-C a signal and not a key;
# - wine runs as root here and would write a read-only file: the programs refuse it themselves;
# - wine's console keeps a screen buffer of its own, which it draws into the terminal: the pane
#   shows what that buffer holds, not the bytes the programs wrote. It keeps virtual-terminal
#   sequences in it as characters: the programs clear the screen, move the cursor and erase with
#   the console's calls, as a Windows console without those sequences needs too.
# A failed check is counted and the next case runs: no set -e.
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1

linux=$(realpath "$1")
windows=$(realpath "$2")
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$windows/wine-prefix}

work=$(mktemp -d)
socket=qob-windows-dialogue-$$
tmux_() { tmux -L "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true; wineserver -k 2>/dev/null || true; chmod -R u+w "$work"; rm -rf "$work"' EXIT

# A mono 8-bit WAV file of 100 samples, and a VOC file with a text block, a sound block and a
# silence.
{
  printf 'RIFF\x88\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00'
  printf '\x40\x1f\x00\x00\x40\x1f\x00\x00\x01\x00\x08\x00data\x64\x00\x00\x00'
  head -c 100 /dev/zero | tr '\0' '\200'
} >"$work/in.wav"
{
  printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
  printf '\x05\x06\x00\x00hello\x00'
  printf '\x01\x0c\x00\x00\xa6\x00'
  head -c 10 /dev/zero | tr '\0' '\177'
  printf '\x03\x03\x00\x00\x10\x00\xa6\x00'
} >"$work/in.voc"
# What the Linux build writes for them.
(cd "$work" && printf 'in.wav\nexpected.qob\n' | setsid -w "$linux/wavimport/tulsema" >/dev/null) ||
  exit 1
(cd "$work" && printf 'in.voc\nexpected-voc.qob\n' | setsid -w "$linux/vocimport/kestrin" >/dev/null) ||
  exit 1

failures=0
fail() {
  echo "FAILED: $current: $*"
  echo "--- the pane:"
  tmux_ capture-pane -p -t dialogue | sed -e '/^$/d'
  echo "---"
  failures=$((failures + 1))
}

# start PROGRAM [COLUMNS]: PROGRAM's .exe under wine in a fresh pane of 25 rows, after a line of
# text that the clear screen must take away; the pane's shell shows the exit code when the
# program has ended.
declare -A folderOf=([tulsema]=wavimport [kestrin]=vocimport [mobrane]=vocexport)
start() {
  local program=$1 columns=${2:-80}
  tmux_ kill-session -t dialogue 2>/dev/null || true
  tmux_ new-session -d -s dialogue -x "$columns" -y 25 \
    "cd '$work' && echo 'text before the program' &&
     wine '$windows/${folderOf[$program]}/$program.exe'; echo \"EXIT=\$?\"; sleep 600"
}
# A session that lives as long as the script, so that the server does not end between two runs.
tmux_ new-session -d -s keeper "sleep 3600"
# The wine server kept running for the whole script and started before the first program: a cold
# start of wine can take longer than the first prompt is waited for.
wineserver -p
wine cmd /c exit >/dev/null 2>&1 || true

# wait_for TEXT: until the pane shows TEXT (a fixed string; the pane's rows come without their
# trailing blanks, and so does TEXT), at most 20 seconds.
wait_for() {
  local tries text=${1%"${1##*[! ]}"}
  for tries in $(seq 200); do
    if tmux_ capture-pane -p -t dialogue | grep -qF -- "$text"; then
      return 0
    fi
    sleep 0.1
  done
  fail "no \"$1\" on the screen"
  return 1
}

# keys KEY...: sent one by one with a pause after each, so that Escape stays a key of its own
# (an ESC followed at once by a letter is Alt with that letter).
keys() {
  local key
  for key in "$@"; do
    tmux_ send-keys -t dialogue "$key"
    sleep 0.3
  done
}
type_text() { tmux_ send-keys -t dialogue -l "$1"; sleep 0.3; }

# line N: the pane's row N (from 1), without trailing blanks.
line() { tmux_ capture-pane -p -t dialogue | sed -n "$1p" | sed -e 's/ *$//'; }

# expect_line N TEXT: row N comes to read TEXT, looked at again for up to 20 seconds, since the
# console draws what the keys did a moment after they are sent.
expect_line() {
  local row=$1 expected=$2 tries
  for tries in $(seq 200); do
    [ "$(line "$row")" = "$expected" ] && return 0
    sleep 0.1
  done
  fail "row $row is \"$(line "$row")\", not \"$expected\""
}

fresh_target() { echo kept >"$work/out.qob"; chmod u+w "$work/out.qob"; }
# tulsema's two names typed, in.wav and the existing out.qob, up to the overwrite question.
names_to_the_question() {
  type_text "in.wav"
  keys Enter
  wait_for "convert to: "
  type_text "out.qob"
  keys Enter
  wait_for "kills it): "
}

current="prompts, Backspace, Escape and the answer n"
fresh_target
start tulsema
wait_for "Enter in WAV file to be converted: " && {
  expect_line 1 "           TULSEMA: WAV to QOB Sound File Converter"
  expect_line 2 "                            QOB Sound Tools 1.0"
  type_text "in.wavx"
  keys BSpace Enter
  wait_for "Enter in QOB file to convert to: "
  type_text "wrong"
  keys Escape
  type_text "out.qob"
  keys Enter
  wait_for "any other key kills it): "
  expect_line 4 "Enter in QOB file to convert to: out.qob"
  keys n
  wait_for "EXIT=0"
  expect_line 5 "File exists! overwrite? ('N' for No, any other key kills it): N"
  [ "$(cat "$work/out.qob")" = kept ] || fail "the target was changed"
}

current="the answer y converts"
fresh_target
start tulsema
wait_for "converted: " && {
  names_to_the_question
  keys y
  wait_for "EXIT=0"
  expect_line 5 "File exists! overwrite? ('N' for No, any other key kills it): Y"
  cmp -s "$work/out.qob" "$work/expected.qob" || fail "the target is not what the Linux build writes"
}

current="a function key at the question is any other key"
fresh_target
start tulsema
wait_for "converted: " && {
  names_to_the_question
  keys F1
  wait_for "EXIT=0"
  cmp -s "$work/out.qob" "$work/expected.qob" || fail "the target was not overwritten"
}

current="Ctrl-C at the source prompt"
start kestrin
wait_for "VOC file to be converted: " && {
  type_text "in.v"
  keys C-c
  wait_for "EXIT=255"
  expect_line 3 "Enter in VOC file to be converted: in.v^C"
}

current="Ctrl-C at the question"
fresh_target
start tulsema
wait_for "converted: " && {
  names_to_the_question
  keys C-c
  wait_for "EXIT=255"
  expect_line 5 "File exists! overwrite? ('N' for No, any other key kills it): ^C"
  [ "$(cat "$work/out.qob")" = kept ] || fail "the target was changed"
}

current="a read-only target ends with runtime error 5"
fresh_target
chmod a-w "$work/out.qob"
report=$(cd "$work" && printf 'in.wav\nout.qob\ny' | setsid -w "$linux/wavimport/tulsema" | tail -1 |
  tr -d '\r') || true
start tulsema
wait_for "converted: " && {
  names_to_the_question
  keys y
  wait_for "EXIT=5"
  expect_line 6 "$report"
  [ "$(cat "$work/out.qob")" = kept ] || fail "the target was changed"
}
chmod u+w "$work/out.qob"

# tulsema's source name typed, then a target name of 62 characters, which wraps onto a second row.
wrapped_target_typed() {
  type_text "in.wav"
  keys Enter
  wait_for "convert to: "
  type_text "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"
  wait_for "789abcdefghijklmnopqrstuvwxyz"
}

current="Escape erases a name wrapped over two rows"
start tulsema 60
wait_for "converted: " && {
  wrapped_target_typed
  keys Escape
  expect_line 4 "Enter in QOB file to convert to:"
  expect_line 5 ""
  type_text "new.qob"
  keys Enter
  wait_for "EXIT=0"
  cmp -s "$work/new.qob" "$work/expected.qob" || fail "new.qob is not what the Linux build writes"
}

current="Backspace back over a wrapped name, then Escape, erases the name only"
start tulsema 60
wait_for "converted: " && {
  wrapped_target_typed
  # 40 of the 62 characters taken back: the name ends on the prompt's row again.
  tmux_ send-keys -t dialogue $(printf 'BSpace %.0s' $(seq 40))
  expect_line 4 "Enter in QOB file to convert to: abcdefghijklmnopqrstuv"
  expect_line 5 ""
  keys Escape
  expect_line 1 "           TULSEMA: WAV to QOB Sound File Converter"
  expect_line 4 "Enter in QOB file to convert to:"
  type_text "again.qob"
  keys Enter
  wait_for "EXIT=0"
  expect_line 4 "Enter in QOB file to convert to: again.qob"
  cmp -s "$work/again.qob" "$work/expected.qob" || fail "again.qob is not what the Linux build writes"
}

current="the cursor keys, the kill keys and the source name brought back with Up"
rm -f "$work/out.qob"
start tulsema
wait_for "converted: " && {
  type_text "n.wavx"
  keys C-a
  type_text "i"
  keys C-e BSpace Left Left Left C-Left
  type_text "junk/"
  keys C-w
  expect_line 3 "Enter in WAV file to be converted: in.wav"
  keys Enter
  wait_for "convert to: "
  type_text "x"
  keys Up
  expect_line 4 "Enter in QOB file to convert to: in.wav"
  keys Down
  expect_line 4 "Enter in QOB file to convert to: x"
  keys Up BSpace BSpace BSpace
  type_text "qob"
  keys Left Left Left
  type_text "tail"
  keys C-k
  expect_line 4 "Enter in QOB file to convert to: in.tail"
  keys C-u
  type_text "out"
  keys Left Left Left DC
  type_text "o"
  keys C-e
  type_text ".qob"
  expect_line 4 "Enter in QOB file to convert to: out.qob"
  keys Enter
  wait_for "EXIT=0"
  cmp -s "$work/out.qob" "$work/expected.qob" || fail "out.qob is not what the Linux build writes"
}

current="Tab puts each candidate in place of the name's last part, Shift+Tab the one before"
rm -f "$work/tab.qob"
start tulsema
wait_for "converted: " && {
  type_text "IN"
  keys Tab
  expect_line 3 "Enter in WAV file to be converted: in.voc"
  keys Tab
  expect_line 3 "Enter in WAV file to be converted: in.wav"
  keys BTab
  expect_line 3 "Enter in WAV file to be converted: in.voc"
  keys BTab
  expect_line 3 "Enter in WAV file to be converted: in.wav"
  keys Enter
  # No list and no other row: the target prompt comes right below.
  expect_line 4 "Enter in QOB file to convert to:"
  type_text "tab.qob"
  keys Enter
  wait_for "EXIT=0"
  cmp -s "$work/tab.qob" "$work/expected.qob" || fail "tab.qob is not what the Linux build writes"
}

current="kestrin reports the blocks"
rm -f "$work/out.qob"
start kestrin
wait_for "converted: " && {
  type_text "in.voc"
  keys Enter
  wait_for "convert to: "
  type_text "out.qob"
  keys Enter
  wait_for "EXIT=0"
  # The block report and the summary, row by row as the Linux build writes them.
  expected=$(cd "$work" && printf 'in.voc\nother.qob\n' | setsid -w "$linux/vocimport/kestrin" |
    tr -d '\r' | sed -n '5,15p' | sed -e 's/ *$//')
  shown=$(tmux_ capture-pane -p -t dialogue | sed -n '5,15p' | sed -e 's/ *$//')
  [ "$shown" = "$expected" ] || fail "the report is not the Linux build's: $expected"
  cmp -s "$work/out.qob" "$work/expected-voc.qob" || fail "the target is not what the Linux build writes"
}

for target in "" CON; do
  current="the console as target (\"$target\") is refused"
  start kestrin
  wait_for "converted: " && {
    type_text "in.voc"
    keys Enter
    wait_for "convert to: "
    [ -z "$target" ] || type_text "$target"
    keys Enter
    wait_for "EXIT=1"
    expect_line 5 "Sound data is not written to a terminal."
  }
done

current="missing source"
start mobrane
wait_for "QOB file to be converted: " && {
  type_text "missing.qob"
  keys Enter
  wait_for "EXIT=0"
  expect_line 4 "Source File Doesn't Exist!"
}

echo "dialogue under wine: $failures failed"
[ "$failures" -eq 0 ]
