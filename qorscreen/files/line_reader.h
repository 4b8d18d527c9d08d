// Reads a screen image, or any text file, line by line.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

namespace seqfile {

// Which file a name reaches, whatever the name.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

// An open text file read from its first byte. CR LF, CR or LF ends a line (CR LF counts once),
// NUL bytes are dropped, and the data ends at the file's end or at its first Ctrl-Z byte (0x1A).
// Every failure raises its numbered error, naming the file.
class LineReader {
 public:
  // Where the lines come from: the file name names, or standard input (name is then what the
  // messages call it).
  enum class Source { kFile, kStandardInput };
  // Opens an existing file; a directory is refused.
  explicit LineReader(const std::string& name, Source source = Source::kFile);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True when no byte is left to read. Consumes nothing.
  bool EndOfData();
  // The next line without its line end. At the end of the data it raises error 62; a line longer
  // than a string may be, its dropped NUL bytes counted, raises error 14 with its row.
  std::string ReadLine();

  const std::string& Name() const { return name_; }
  FileId Id() const { return id_; }

  // The lines read so far, and whether the last of them ended with a line end (rather than at
  // the end of the data).
  int LinesRead() const { return linesRead_; }
  bool LineEndRead() const { return lineEnded_; }
  // The data has ended at a Ctrl-Z byte, not at the file's end (known once EndOfData says so).
  bool EndedAtCtrlZ() const { return ctrlZ_; }
  // A regular file: whatever follows can be read at once, without waiting for a writer.
  bool IsFile() const { return regular_; }
  // Reads on through at most limit bytes, by the same rules, for the first line that holds a
  // byte other than a blank (NUL bytes are dropped): its number, counting on from the lines
  // read; 0 when there is none before the limit or the end of the data. A failing read raises.
  int RowWithTextAhead(std::size_t limit);
  // After a Ctrl-Z ended the data: whether the limit bytes after it (or fewer, up to the file's
  // end) hold text, any byte but a blank, CR, LF, NUL or Ctrl-Z. A failing read ends the look.
  bool TextAfterCtrlZ(std::size_t limit);

 private:
  // At least one byte waits in the buffer, unless the file has ended.
  bool Fill();

  std::string name_;
  int fd_ = -1;
  FileId id_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t pos_ = 0;      // the next byte to read
  std::size_t end_ = 0;      // past the last byte read into the buffer
  bool ended_ = false;       // the physical end reached
  bool ctrlZ_ = false;       // a Ctrl-Z at pos_ has ended the data
  bool regular_ = false;
  int linesRead_ = 0;
  bool lineEnded_ = false;
};

}  // namespace seqfile
