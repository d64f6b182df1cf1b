#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

Every file is built by hand here, field by field; run it again after changing it and commit the
files it writes. Files already in a corpus folder that this script does not write (inputs kept
from a fuzzer's findings) are left as they are.
"""

import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def le16(value):
    return struct.pack("<H", value)


def le32(value):
    return struct.pack("<I", value)


def le24(value):
    return struct.pack("<I", value)[:3]


def samples(count, start=0x80):
    return bytes((start + i * 7) & 0xFF for i in range(count))


# VOC files: the 26-byte header, then blocks.

VOC_HEADER = b"Creative Voice File\x1a" + le16(26) + le16(0x010A) + le16(0x1129)
TERMINATOR = b"\x00"


def block(block_type, fields=b"", data=b"", length=None):
    if length is None:
        length = len(fields) + len(data)
    return bytes([block_type]) + le24(length) + fields + data


def sound_data(time_constant, pack, data, length=None):
    return block(1, bytes([time_constant, pack]), data, length)


def continuation(data):
    return block(2, data=data)


def silence(length, time_constant):
    return block(3, le16(length) + bytes([time_constant]))


def marker(number):
    return block(4, le16(number))


def text(message):
    return block(5, data=message)


def repeat_start(count):
    return block(6, le16(count))


def repeat_end():
    return block(7)


def extended(time_constant, pack, mode):
    return block(8, le16(time_constant) + bytes([pack, mode]))


def new_sound_data(rate, bits, channels, codec, data, length=None):
    fields = le32(rate) + bytes([bits, channels]) + le16(codec) + b"\x00" * 4
    return block(9, fields, data, length)


def voc(*blocks):
    return VOC_HEADER + b"".join(blocks)


VOC_FILES = {
    "type0-terminator-only": voc(TERMINATOR),
    "type1-sound-data": voc(sound_data(0xA6, 0, samples(40)), TERMINATOR),
    "type2-continuation": voc(sound_data(0x83, 1, samples(10)), continuation(samples(20)),
                              TERMINATOR),
    "type3-silence": voc(silence(1000, 0xA6), TERMINATOR),
    "type4-marker": voc(marker(7), TERMINATOR),
    "type5-text": voc(text(b"made by hand\x00"), TERMINATOR),
    "type6-repeat-start": voc(repeat_start(0xFFFF), sound_data(0xA6, 0, samples(8)), TERMINATOR),
    "type7-repeat-end": voc(repeat_start(2), repeat_end(), TERMINATOR),
    "type8-extended-stereo": voc(extended(0xD414, 0, 1), sound_data(0xA6, 0, samples(16)),
                                 TERMINATOR),
    "type9-new-sound-data": voc(new_sound_data(22050, 8, 1, 0, samples(30)), TERMINATOR),
    "type9-16-bit-stereo": voc(new_sound_data(11025, 16, 2, 4, samples(32)), TERMINATOR),
    "type9-no-channels": voc(new_sound_data(8000, 8, 0, 0, samples(4)), TERMINATOR),
    "multi-block": voc(
        text(b"a text block first"),
        extended(0xE95F, 1, 0),
        sound_data(0x9C, 2, samples(24)),
        continuation(samples(12, 0x10)),
        silence(500, 0x9C),
        marker(1),
        repeat_start(3),
        new_sound_data(8000, 3, 1, 2, samples(18, 0x40)),
        repeat_end(),
        b"\x0a\xff\x11",  # bytes that start no block
        sound_data(0xA6, 3, samples(6)),
        TERMINATOR,
    ),
    # Refused: a length shorter than the block's own fields, a rate too high for a QOB file.
    "type1-shorter-than-fields": voc(sound_data(0xA6, 0, b"", length=1), TERMINATOR),
    "type9-shorter-than-fields": voc(new_sound_data(8000, 8, 1, 0, b"", length=11), TERMINATOR),
    "type9-rate-too-high": voc(new_sound_data(40000, 8, 2, 0, samples(8)), TERMINATOR),
    # Runtime error 100: the source ends inside a block, or before any terminator.
    "type1-longer-than-file": voc(sound_data(0xA6, 0, samples(10), length=1000)),
    "type5-longer-than-file": voc(block(5, data=b"cut", length=70000)),
    "no-terminator": voc(sound_data(0xA6, 0, samples(5))),
    "header-only-part": VOC_HEADER[:20],
}

# QOB files: the 47-byte header, then the samples.


def qob(play_command, stereo, rate, data, data_length=None, channels=None):
    if data_length is None:
        data_length = len(data)
    if channels is None:
        channels = stereo + 1
    header = (b"QOB" + le16(1) + bytes([play_command, stereo]) + le16(rate) +
              bytes([channels, 0]) + struct.pack("<i", data_length) + b"\x00" * 32)
    assert len(header) == 47
    return header + data


QOB_FILES = {
    "mono-8-bit": qob(0x14, 0, 8000, samples(64)),
    "stereo-8-bit": qob(0x14, 1, 44100, samples(64)),
    "16-bit-0xb6": qob(0xB6, 1, 22050, samples(48)),
    "reference-byte-0x75": qob(0x75, 0, 11025, samples(20)),
    "adpcm-2-bit": qob(0x16, 0, 8000, samples(20)),
    "no-data": qob(0x14, 0, 8000, b""),
    "stereo-field-7": qob(0x74, 7, 9000, samples(10)),
    "unknown-command": qob(0x99, 0, 8000, samples(16)),
    "negative-length": qob(0x14, 0, 8000, samples(16), data_length=-16),
    "longer-than-file": qob(0x14, 0, 8000, samples(16), data_length=4000),
    "header-cut-short": qob(0x14, 0, 8000, b"")[:30],
}

# WAV files: the canonical 44-byte start of an 8-bit PCM file, then the samples; the converter
# reads the first 32 bytes and copies the rest.


def wav(channels, sample_rate, data, byte_rate=None):
    if byte_rate is None:
        byte_rate = sample_rate * channels
    fmt = le16(1) + le16(channels) + le32(sample_rate) + le32(byte_rate) + le16(channels) + le16(8)
    body = b"WAVE" + b"fmt " + le32(len(fmt)) + fmt + b"data" + le32(len(data)) + data
    return b"RIFF" + le32(len(body)) + body


WAV_FILES = {
    "mono": wav(1, 8000, samples(100)),
    "stereo": wav(2, 22050, samples(100)),
    "exactly-32-bytes": wav(1, 11025, b"")[:32],
    "31-bytes": wav(1, 11025, b"")[:31],
    "rate-too-high": wav(2, 44100, samples(10)),
    "no-channels": wav(0, 8000, samples(10), byte_rate=8000),
}

# Key input: a flags byte, the capacity, then what the keyboard sends (see key_input_fuzzer.cpp).
PIPE, SIGNALS, QUESTION, TYPED_AHEAD = 0x01, 0x02, 0x04, 0x08
ESC = b"\x1b"
CSI = ESC + b"["
SS3 = ESC + b"O"


def keys(sequence, flags=0, capacity=255):
    return bytes([flags, capacity]) + sequence


KEY_FILES = {
    "csi-keys": keys(b"a" + b"".join(CSI + final for final in [
        b"A", b"B", b"C", b"D", b"H", b"F", b"1~", b"2~", b"3~", b"4~", b"5~", b"6~", b"7~",
        b"8~", b"11~", b"15~", b"17~", b"21~", b"23~", b"24~", b"1;5C", b"2;3~", b"Z", b"P",
        b"99~", b" q"]) + b"b\r"),
    "ss3-and-linux-console-keys": keys(SS3 + b"P" + SS3 + b"Q" + SS3 + b"R" + SS3 + b"S" +
                                       SS3 + b"A" + SS3 + b"H" + SS3 + b"5D" + CSI + b"[A" +
                                       CSI + b"[E" + CSI + b"[Z" + b"x\r"),
    "lone-escape": keys(b"abc" + ESC + b"\xff\x00" + b"d" + ESC + b"e\r", flags=SIGNALS),
    "escape-at-end": keys(b"name" + ESC),
    "broken-off-sequences": keys(CSI + b"12\r" + CSI + b"\x7f" + SS3 + b"\x03" + CSI + b"1" +
                                 b"\xff\x00" + b"q\r", flags=SIGNALS),
    "utf8": keys(b"\xc3\xa4\xe6\x97\xa5\xf0\x9f\x98\x80e\xcc\x81\x7f\x7f\xff\xc3x\x80\xe6\x97\r"),
    "backspace": keys(b"abc\x7f\x08\x08\x08\x08d\x7f\r"),
    "127-characters": keys(b"a" * 127 + b"\r"),
    "255-bytes-of-two-byte-characters": keys(b"\xc3\xa9" * 130 + b"\r"),
    "small-capacity": keys(b"abcdefgh\xc3\xa9\r", capacity=5),
    "pipe-line-ends": keys(b"first\r\nsecond\nthird\r\rlast", flags=PIPE),
    "question": keys(b"source.voc\rtarget.qob\ry" + CSI + b"A", flags=QUESTION),
    "break": keys(b"ab\xff\x01cd\r", flags=SIGNALS),
    "wrapped-line": keys(b"a" * 45 + b"\x7f" * 3 + b"\xe6\x97\xa5" * 9 + b"\x7f" + b"e\xcc\x81\x7f" +
                         ESC + b"\xff\x00" + b"x" * 30 + b"\r", flags=SIGNALS),
    "alt-and-nul": keys(b"a" + ESC + b"x" + ESC + b"\x7f" + ESC + b"7" + b"\x00" + ESC + b"\xc3\xa9" +
                        ESC + ESC + CSI + b"A" + b"b\x00\r"),
    "question-utf8": keys(b"s\rt\r\xc3\xa9", flags=QUESTION),
    "wake-without-break": keys(b"ab\xff\x02c\r\xff\xff\r", flags=SIGNALS),
    "continued": keys(b"ab\xe6\x97\xa5\xff\x03\x7fc\r\xff\x03y", flags=SIGNALS | QUESTION),
    "controls": keys(b"\x00\x01\x03\x09\x0a\x1a\x1c\x1f ok\r"),
    "new-line-mode-enters": keys(b"s\r\nt\r\x00y\r\n", flags=QUESTION),
    "editing-keys": keys(b"music/old/tak" + b"\x17" + CSI + b"D" + CSI + b"1;5D" + ESC + b"b" +
                         b"\xe6\x97\xa5e\xcc\x81" + CSI + b"H" + b"x" * 20 + CSI + b"3~" + b"\x01" +
                         b"\x05" + ESC + b"f" + CSI + b"1;5C" + CSI + b"C" + b"\x0b" + b"\x15" +
                         CSI + b"A" + CSI + b"B" + b"a" * 130 + CSI + b"D" * 3 + b"\x7f" + b"\r",
                         flags=SIGNALS),
    "resized": keys(b"a" * 40 + CSI + b"D" * 5 + b"\xff\x04" + b"\x7f" + CSI + b"\xff\x04A" + b"\r",
                    flags=SIGNALS),
    "tab-and-paste": keys(b"no\t\t" + CSI + b"Z" + b"a" + CSI + b"200~b\r\n" + ESC + CSI + b"201~" +
                          b"c\r" + CSI + b"200~'x y' " + CSI + b"201~\r" + CSI + b"200~y\r" +
                          CSI + b"201~n", flags=QUESTION),
    "typed-ahead": keys(b"wrong" + ESC + b"in" + ESC + CSI + b"A" + ESC + b"\xc3\xa9" + SS3 + b"P" +
                        b"\r" + ESC, flags=TYPED_AHEAD),
}


def write(target, files):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for name, content in files.items():
        (folder / name).write_bytes(content)


def main():
    write("voc_blocks", VOC_FILES)
    write("qob_header", QOB_FILES)
    write("wav_header", WAV_FILES)
    write("key_input", KEY_FILES)


if __name__ == "__main__":
    main()
