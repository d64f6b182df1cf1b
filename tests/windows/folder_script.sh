#!/usr/bin/env bash
# The cmd script of the README that converts a folder of VOC files, run as printed by wine's cmd:
# each target must be what the Linux build makes of its source, names with blanks included,
# an existing target is replaced, and a source that fails to convert, or an exit code 0 with no
# target made, makes the script's exit code 1.
#
#   bash tests/windows/folder_script.sh LINUX-BUILD WINDOWS-BUILD
#
# wine's cmd differs from Windows's in two places the script avoids: `cd ... || exit` leaves even
# after a cd that worked, and a block redirected as a whole, `> file (echo a& echo b)`, sends only
# its first line to the file.
set -euo pipefail
cd "$(dirname "$0")/../.."

linux=$(realpath "$1")
windows=$(realpath "$2")
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$windows/wine-prefix}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The indented block after "save this as `convert-voc.cmd`", with the line ends of cmd.
awk '/save this as `convert-voc.cmd`/ { found = 1; next }
     found && /^    / { sub(/^    /, ""); print; started = 1; next }
     started { exit }' README.md | sed 's/$/\r/' >"$work/convert-voc.cmd"
[ -s "$work/convert-voc.cmd" ] || { echo "no cmd script in README.md"; exit 1; }

mkdir "$work/voices" "$work/expected"
cp fuzz/corpus/voc_blocks/type1-sound-data "$work/voices/first take.voc"
cp fuzz/corpus/voc_blocks/multi-block "$work/voices/second.voc"
echo older >"$work/voices/second.qob"
for source in "first take" second; do
  (cd "$work/voices" && printf '%s\n%s\n' "$source.voc" "../expected/$source.qob" |
    setsid -w "$linux/vocimport/kestrin" >/dev/null)
done

run_script() {
  (cd "$work" && WINEPATH="$(winepath -w "$windows/vocimport")" wine cmd /c convert-voc.cmd voices)
}

status=0
run_script >"$work/log" 2>&1 || status=$?
for source in "first take" second; do
  if ! cmp -s "$work/voices/$source.qob" "$work/expected/$source.qob"; then
    echo "FAILED: $source.qob is not what the Linux build makes of $source.voc"
    cat "$work/log"
    exit 1
  fi
done
[ "$status" -eq 0 ] || { echo "FAILED: the script ended with $status"; cat "$work/log"; exit 1; }

# A source cut short: runtime error 100, and the script ends with 1.
head -c 40 fuzz/corpus/voc_blocks/type1-sound-data >"$work/voices/third.voc"
status=0
run_script >"$work/log" 2>&1 || status=$?
if [ "$status" -ne 1 ] || ! grep -q 'third.voc: kestrin failed' "$work/log"; then
  echo "FAILED: with a source cut short the script ended with $status:"
  cat "$work/log"
  exit 1
fi

# A program that ends with exit code 0 and leaves no target (a stand-in for kestrin that takes
# its answers and does nothing, as kestrin does with a source it may not read): the script
# names the source and ends with 1.
mkdir "$work/stand-in" "$work/untouched"
printf 'int main() { return 0; }\n' |
  x86_64-w64-mingw32-g++-posix -static -x c++ - -o "$work/stand-in/kestrin.exe"
cp fuzz/corpus/voc_blocks/type1-sound-data "$work/untouched/only.voc"
status=0
(cd "$work" && WINEPATH="$(winepath -w "$work/stand-in")" wine cmd /c convert-voc.cmd untouched) \
  >"$work/log" 2>&1 || status=$?
if [ "$status" -ne 1 ] || ! grep -q 'only.voc: not converted: no only.qob' "$work/log"; then
  echo "FAILED: with no target made after exit code 0 the script ended with $status:"
  cat "$work/log"
  exit 1
fi

# The session the script is called from is left as it was: the folder, and none of the script's
# variables. (wine's chcp knows no code page, so the code page put back cannot be seen here.)
session=$(cd "$work" && WINEPATH="$(winepath -w "$windows/vocimport")" \
  wine cmd /c 'call convert-voc.cmd voices >nul 2>&1 & cd & set' 2>&1 | tr -d '\r' || true)
if ! grep -qxF "$(winepath -w "$work")" <<<"$session" ||
  grep -qiE '^(failed|answers|codepage)=' <<<"$session"; then
  echo "FAILED: the script changed the session it was called from:"
  echo "$session"
  exit 1
fi
echo "the README's cmd script under wine: converted as on Linux, the session left as it was"
