// The screen image read into rows: a value, with the failure that cut the reading short and what
// lies past the rows.
#pragma once

#include <optional>
#include <string>

#include "errors.h"
#include "file_id.h"
#include "file_name.h"
#include "image.h"
#include "line_reader.h"

namespace seqfile {

struct ImageRead {
  qorscreen::Image image;  // its name, its rows, why they stop short, what lies past them
  FileId id;               // which file it is, so that the output is never the image itself
  bool opened = false;     // false: image.failure says why it could not be opened
};

// An image opened and not yet read: the conversion opens its output between the two, so that the
// output can be held against the image before a byte of it is read.
class ImageInput {
 public:
  // Opens the file that file names, or standard input (through a descriptor of its own, read from
  // where it stands, as is a name that stands for one of the process's descriptors, /dev/stdin
  // say); a directory is refused.
  explicit ImageInput(const FileName& file);

  // Why the image could not be opened, naming it; nothing when it is open.
  const std::optional<Failure>& OpenFailure() const { return openFailure_; }
  FileId Id() const { return id_; }

  // Reads the image's rows, at most 25, by the line rules (line_reader.h); on a failure the rows
  // before it and the failure (error 14 at its row for a line too long, a read's error naming the
  // file). Then, in a regular file that read to its end without a failure, looks at most 64 KiB
  // further: for text after a Ctrl-Z that ended the data within the rows, or for the first
  // non-blank row after the 25th; a failing read there ends the look silently. A pipe or a
  // terminal is never read further than the rows need. Closes the file; read once.
  ImageRead Read();
  // The same reading a row at a time, for a conversion that takes each row as it comes: Begin
  // gives the image without its rows; each NextRow adds the next row to image.rows and says true,
  // or, once there is none (25 read, the data's end, a failure), sets what Read sets after the
  // rows, closes the file and says false.
  ImageRead Begin();
  bool NextRow(qorscreen::Image& image);

  // A regular image's first head bytes, its last tail bytes (none in a file shorter than that) and
  // its size, read where they lie without moving the reading on, before Read; nothing for another
  // kind of file (a pipe, a device: never read twice), or when a read fails. A file no longer than
  // head is read once: Read takes its lines from the bytes read here.
  struct Ends {
    std::string head;
    std::string tail;
    std::size_t size = 0;
  };
  std::optional<Ends> PeekEnds(std::size_t head, std::size_t tail);

 private:
  std::string name_;
  std::optional<Failure> openFailure_;
  FileId id_;
  bool regular_ = false;
  bool fromStart_ = false;  // opened here by its name, so read from its first byte
  std::size_t size_ = 0;
  int fd_ = -1;  // reader_'s, while it is open
  std::optional<LineReader> reader_;
};

// The image that file names, opened and read as ImageInput does.
ImageRead ReadImage(const FileName& file);

}  // namespace seqfile
