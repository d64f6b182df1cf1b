#!/usr/bin/env bash
# The Windows programs under wine against the Linux build, byte for byte: each case runs the
# same program of both builds in a folder of its own holding the same fixture files, with the
# same names and answers on standard input, and the two runs must give the same console output
# (standard output), the same exit code and the same files afterwards.
#
#   bash tests/windows/compare_with_linux.sh LINUX-BUILD WINDOWS-BUILD
#
# The fixtures: the seed corpus of the fuzz targets (VOC, QOB and WAV files, cut short and
# corrupted among them) through each of the three programs, the key streams of the key decoder's
# corpus as the dialogue's input, files of several chunks, and the dialogue's ways out: a missing
# source, the overwrite question answered, a read-only, folder or unreachable target, the same
# file as source and target, standard output as target (a file, a pipe, which kestrin cannot
# seek: 029, and a file opened for appending only, which kestrin refuses: 029, the file left as it
# was), and --help and --version.
set -euo pipefail
cd "$(dirname "$0")/../.."

linux=$1
windows=$2
export WINEDEBUG=-all
export WINEPREFIX=${WINEPREFIX:-$PWD/$windows/wine-prefix}

work=$(mktemp -d)
# QOB_KEEP_CASES=1 keeps the folders and names each case's exit code.
if [ -z "${QOB_KEEP_CASES:-}" ]; then
  trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
else
  echo "cases in $work"
fi

declare -A linuxProgram=([tulsema]=$linux/wavimport/tulsema [kestrin]=$linux/vocimport/kestrin
  [mobrane]=$linux/vocexport/mobrane)
declare -A windowsProgram=([tulsema]=$windows/wavimport/tulsema.exe
  [kestrin]=$windows/vocimport/kestrin.exe [mobrane]=$windows/vocexport/mobrane.exe)
for program in tulsema kestrin mobrane; do
  linuxProgram[$program]=$(realpath "${linuxProgram[$program]}")
  windowsProgram[$program]=$(realpath "${windowsProgram[$program]}")
done

# The fixture files every case's folder starts with.
fixtures=$work/fixtures
mkdir -p "$fixtures"
for corpus in voc_blocks qob_header wav_header key_input; do
  for file in fuzz/corpus/$corpus/*; do
    cp "$file" "$fixtures/$corpus-${file##*/}"
  done
done
# Little-endian fields, as printf escapes.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
le24() { printf '\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
# 204,800 sample bytes, every byte value in turn: three chunks and a part.
for value in $(seq 0 255); do printf "\\x$(printf %02x "$value")"; done >"$work/ramp"
for _ in $(seq 800); do cat "$work/ramp"; done >"$work/samples"
samples=$(stat -c %s "$work/samples")
{
  printf "RIFF$(le32 $((36 + samples)))WAVEfmt $(le32 16)$(le16 1)$(le16 1)$(le32 11025)"
  printf "$(le32 11025)$(le16 1)$(le16 8)data$(le32 "$samples")"
  cat "$work/samples"
} >"$fixtures/long.wav"
{
  printf 'Creative Voice File\x1a\x1a\x00\x0a\x01\x29\x11'
  printf "\\x01$(le24 $((samples + 2)))\\xa6\\x00"
  cat "$work/samples"
  printf "\\x03$(le24 3)\\x10\\x00\\xa6\\x00"
} >"$fixtures/long.voc"
{
  printf "QOB$(le16 1)\\x14\\x00$(le16 11025)\\x01\\x00$(le32 "$samples")"
  head -c 32 /dev/zero
  cat "$work/samples"
} >"$fixtures/long.qob"
cp "$fixtures/long.wav" "$fixtures/$(printf 'Stimme \xc3\xa4\xe2\x82\xac.wav')"  # UTF-8: ä€
echo kept >"$fixtures/existing.qob"
echo kept >"$fixtures/existing.voc"
cp "$fixtures/existing.qob" "$fixtures/read-only.qob"
chmod a-w "$fixtures/read-only.qob"
mkdir "$fixtures/folder.qob"
ln -s nowhere.qob "$fixtures/dangling.qob"

cases=0
failures=0

# A Windows program run with its standard output opened for appending only, as >> opens it on
# Linux (wine's own >> hands on a handle that may write anywhere).
appendLauncher=$(realpath "$windows/tests/windows/append_launcher.exe")

# run_case NAME PROGRAM INPUT [HOW]: INPUT is what standard input carries, or @FILE for the
# bytes of FILE; HOW is "file" for a standard input and output that are files (the default),
# "pipe" for a standard output that is a pipe, "piped-input" for a standard input that is one,
# "append" for a standard output that appends to existing.qob, or an argument for the program.
run_case() {
  local name=$1 program=$2 input=$3 how=${4:-file} host binary folder status
  if [[ $input == @* ]]; then
    cp "${input#@}" "$work/input"
  else
    printf '%s' "$input" >"$work/input"
  fi
  cases=$((cases + 1))
  for host in linux windows; do
    folder=$work/cases/$name/$host
    mkdir -p "$folder"
    cp -a "$fixtures/." "$folder/"
    if [ "$host" = linux ]; then
      # The Windows programs take every text as UTF-8; the Linux build takes the user's locale.
      binary=(env LC_ALL=C.UTF-8 setsid -w "${linuxProgram[$program]}")
    else
      binary=(wine "${windowsProgram[$program]}")
    fi
    status=0
    case $how in
      file) (cd "$folder" && "${binary[@]}" <"$work/input") >"$folder.out" 2>"$folder.err" ||
        status=$? ;;
      pipe) (cd "$folder" && "${binary[@]}" <"$work/input" | cat) >"$folder.out" \
        2>"$folder.err" || status=$? ;;
      piped-input) (cd "$folder" && cat "$work/input" | "${binary[@]}") >"$folder.out" \
        2>"$folder.err" || status=$? ;;
      append)
        if [ "$host" = windows ]; then
          binary=(wine "$appendLauncher" existing.qob "${windowsProgram[$program]}")
          (cd "$folder" && "${binary[@]}" <"$work/input") >"$folder.out" 2>"$folder.err" ||
            status=$?
        else
          (cd "$folder" && "${binary[@]}" <"$work/input" >>existing.qob) 2>"$folder.err" ||
            status=$?
          : >"$folder.out"
        fi ;;
      *) (cd "$folder" && "${binary[@]}" <"$work/input" "$how") >"$folder.out" \
        2>"$folder.err" || status=$? ;;
    esac
    echo "$status" >"$folder.status"
  done
  local base=$work/cases/$name
  # The usage names the manual as each system has it: the page on Linux, the README beside the
  # programs in the ZIP file on Windows.
  if [ "$how" = --help ]; then
    sed -i 's/^\(Any other argument is ignored\. The manual: \)man \([a-z]*\)$/\1README.md beside \2.exe/' \
      "$base/linux.out"
  fi
  if [ -n "${QOB_KEEP_CASES:-}" ]; then
    echo "$name: exit code $(cat "$base/linux.status")"
  fi
  if ! cmp -s "$base/linux.out" "$base/windows.out" ||
    ! cmp -s "$base/linux.status" "$base/windows.status" ||
    ! diff -r --no-dereference "$base/linux" "$base/windows" >/dev/null; then
    failures=$((failures + 1))
    echo "DIFFERENT: $name ($program, exit codes $(cat "$base/linux.status") on Linux and" \
      "$(cat "$base/windows.status") under wine)"
    diff <(od -c "$base/linux.out") <(od -c "$base/windows.out") | head -20 || true
    diff -r --no-dereference "$base/linux" "$base/windows" | head -5 || true
    head -5 "$base/windows.err"
  fi
}

# Every fixture through every program, as a source that exists and a target that does not.
for file in "$fixtures"/*; do
  source=${file##*/}
  [ -f "$file" ] || continue
  for program in tulsema kestrin mobrane; do
    run_case "$program-$source" "$program" "$source"$'\n'"$program.out"$'\n'
  done
done

# The key streams as the dialogue's input (unknown names, broken-off keys, a question), from a
# pipe.
for file in "$fixtures"/key_input-*; do
  run_case "keys-${file##*/}" tulsema "@$file" piped-input
done

# The dialogue's ways out, and the targets that cannot be written.
run_case missing-source kestrin $'missing.voc\nout.qob\n'
run_case empty-source kestrin $'\nout.qob\n'
run_case overwrite-declined tulsema $'long.wav\nexisting.qob\nn'
run_case overwrite-confirmed tulsema $'long.wav\nexisting.qob\ny'
run_case overwrite-by-enter mobrane $'long.qob\nexisting.voc\n\n'
run_case read-only-target tulsema $'long.wav\nread-only.qob\ny'
run_case folder-target kestrin $'long.voc\nfolder.qob\n'
run_case unreachable-target mobrane $'long.qob\nmissing/out.voc\n'
run_case folder-source tulsema $'folder.qob\nout.qob\n'
run_case utf-8-names tulsema $'Stimme \xc3\xa4\xe2\x82\xac.wav\n\xc3\xbcber.qob\n'
run_case same-file mobrane $'long.qob\nlong.qob\ny'
run_case other-spelling-same-file tulsema $'long.wav\n./long.wav\ny'
run_case input-closed-at-question tulsema $'long.wav\nexisting.qob\n'
run_case dangling-link-target tulsema $'long.wav\ndangling.qob\n'
# Not compared: an empty target name with the standard output opened on the source. wine gives
# the handle it passes on as standard output no volume (GetFileInformationByHandle fails on it,
# FileIdInfo gives volume 0), so the check that source and target are one file cannot work there;
# on Windows, whose handles carry their volume, it does.
run_case piped-answers kestrin $'long.voc\nexisting.qob\ny' piped-input
run_case piped-answers-with-cr-lf mobrane $'long.qob\r\nexisting.voc\r\nn\r\n' piped-input
for program in tulsema kestrin mobrane; do
  source=long.${program/tulsema/wav}
  source=${source/long.kestrin/long.voc}
  source=${source/long.mobrane/long.qob}
  run_case "$program-standard-output-file" "$program" "$source"$'\n\n'
  run_case "$program-standard-output-pipe" "$program" "$source"$'\n\n' pipe
  # kestrin cannot put its final header back and refuses before anything is written (029).
  run_case "$program-standard-output-appending" "$program" "$source"$'\n\n' append
  if [ "$program" = kestrin ]; then
    # Held until the names are known, the dialogue goes to standard error: the file is as it was.
    for host in linux windows; do
      cmp -s "$fixtures/existing.qob" "$work/cases/$program-standard-output-appending/$host/existing.qob" ||
        { failures=$((failures + 1)); echo "CHANGED: existing.qob of kestrin appending on $host"; }
    done
  fi
  run_case "$program-help" "$program" "" --help
  run_case "$program-version" "$program" "" --version
done

echo "$cases cases, $failures different"
[ "$failures" -eq 0 ]
