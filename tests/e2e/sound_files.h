// Small sound files built byte by byte for the end-to-end tests.
#pragma once

#include <cstdint>
#include <string>

inline void AppendLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

struct WavFormat {
  std::uint16_t Channels = 1;
  std::uint32_t SampleRate = 11025;
  std::uint16_t BitsPerSample = 8;
  std::uint32_t ByteRate() const { return SampleRate * Channels * BitsPerSample / 8; }
};

// A canonical WAV file: RIFF header, 16-byte format chunk, data chunk.
inline std::string WavFile(const WavFormat& format, const std::string& samples,
                           std::uint32_t byteRate = 0) {
  std::string out = "RIFF";
  AppendLe(out, static_cast<std::uint32_t>(36 + samples.size()),
           4);  // +36 = "WAVE" + fmt + data header
  out += "WAVEfmt ";
  AppendLe(out, 16, 4);
  AppendLe(out, 1, 2);  // PCM
  AppendLe(out, format.Channels, 2);
  AppendLe(out, format.SampleRate, 4);
  AppendLe(out, byteRate != 0 ? byteRate : format.ByteRate(), 4);
  AppendLe(out, static_cast<std::uint32_t>(format.Channels * format.BitsPerSample / 8), 2);
  AppendLe(out, format.BitsPerSample, 2);
  out += "data";
  AppendLe(out, static_cast<std::uint32_t>(samples.size()), 4);
  return out + samples;
}

inline std::string Ramp(std::size_t length) {
  std::string samples(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    samples[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  }
  return samples;
}

// The 47-byte QOB header as bytes.
inline std::string QobHeaderBytes(std::uint8_t playCommand, std::uint8_t stereo, std::uint16_t rate,
                                  std::uint8_t channels, std::uint32_t dataLength) {
  std::string out = "QOB";
  AppendLe(out, 1, 2);
  AppendLe(out, playCommand, 1);
  AppendLe(out, stereo, 1);
  AppendLe(out, rate, 2);
  AppendLe(out, channels, 1);
  AppendLe(out, 0, 1);
  AppendLe(out, dataLength, 4);
  return out + std::string(32, '\0');
}

// The 26-byte VOC file header: identifier, header size 26, version 1.10 and its check word.
inline std::string VocFileHeader() {
  std::string out = "Creative Voice File\x1A";
  AppendLe(out, 26, 2);
  AppendLe(out, 0x010A, 2);
  AppendLe(out, 0x1129, 2);
  return out;
}

// A VOC block with the given BlockLength, which need not match what follows it.
inline std::string VocBlockWithLength(std::uint8_t type, std::uint32_t length,
                                      const std::string& body) {
  std::string out(1, static_cast<char>(type));
  AppendLe(out, length, 3);
  return out + body;
}

// A VOC block whose BlockLength counts exactly the body.
inline std::string VocBlock(std::uint8_t type, const std::string& body) {
  return VocBlockWithLength(type, static_cast<std::uint32_t>(body.size()), body);
}

inline std::string VocSoundData(std::uint8_t timeConstant, std::uint8_t pack,
                                const std::string& samples) {
  std::string fields;
  AppendLe(fields, timeConstant, 1);
  AppendLe(fields, pack, 1);
  return VocBlock(1, fields + samples);
}

inline std::string VocExtended(std::uint16_t timeConstant, std::uint8_t pack, std::uint8_t mode) {
  std::string fields;
  AppendLe(fields, timeConstant, 2);
  AppendLe(fields, pack, 1);
  AppendLe(fields, mode, 1);
  return VocBlock(8, fields);
}

// The 12 field bytes of a type 9 block, between its BlockLength and its samples.
inline std::string VocNewSoundFields(std::uint32_t sampleRate, std::uint8_t bitsPerSample,
                                     std::uint8_t channelCount, std::uint16_t codec) {
  std::string fields;
  AppendLe(fields, sampleRate, 4);
  AppendLe(fields, bitsPerSample, 1);
  AppendLe(fields, channelCount, 1);
  AppendLe(fields, codec, 2);
  AppendLe(fields, 0, 4);  // reserved
  return fields;
}

inline std::string VocNewSoundData(std::uint32_t sampleRate, std::uint8_t channelCount,
                                   std::uint16_t codec, const std::string& samples,
                                   std::uint8_t bitsPerSample = 8) {
  return VocBlock(9, VocNewSoundFields(sampleRate, bitsPerSample, channelCount, codec) + samples);
}

inline const std::string kVocTerminator(1, '\0');
