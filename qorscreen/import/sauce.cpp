/*
 * Cuts the trailing metadata off a file's bytes and decodes the fields of it that Sauce keeps. The
 * data returned is a view into the caller's bytes, so it must not outlive them.
 */
#include "sauce.h"

namespace qorscreen {

namespace {

constexpr std::size_t kRecord = 128;
constexpr std::size_t kCommentLine = 64;
constexpr std::string_view kCommentId = "COMNT";

int Byte(std::string_view record, std::size_t at) {
  return static_cast<unsigned char>(record[at]);
}

// Low byte first: 0x50 0x00 gives 80.
int Word(std::string_view record, std::size_t at) {
  return Byte(record, at) | Byte(record, at + 1) << 8;
}

}  // namespace

SauceSplit SplitSauce(std::string_view bytes) {
  SauceSplit split{.sauce = std::nullopt, .data = bytes};
  if (bytes.size() >= kRecord && bytes.substr(bytes.size() - kRecord, 7) == "SAUCE00") {
    const std::string_view record = bytes.substr(bytes.size() - kRecord);
    split.sauce = Sauce{.dataType = Byte(record, 94),
                        .fileType = Byte(record, 95),
                        .width = Word(record, 96),
                        .height = Word(record, 98),
                        .iceColours = (Byte(record, 105) & 1) != 0};
    std::size_t end = bytes.size() - kRecord;
    const std::size_t comments = static_cast<std::size_t>(Byte(record, 104));
    const std::size_t block = kCommentId.size() + comments * kCommentLine;
    // The block is believed only if its mark stands where the count puts it: 2 comments make 5 + 2
    // * 64 = 133 bytes before the record. Otherwise the data runs up to the record.
    if (comments > 0 && end >= block && bytes.substr(end - block, kCommentId.size()) == kCommentId)
      end -= block;
    split.data = bytes.substr(0, end);
  }
  if (const std::size_t z = split.data.find('\x1a'); z != std::string_view::npos)
    split.data = split.data.substr(0, z);
  return split;
}

}  // namespace qorscreen
