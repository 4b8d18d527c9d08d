// Which file a name reaches, whatever the name: so that the output is never the image itself.
#pragma once

#include <sys/types.h>

namespace seqfile {

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

}  // namespace seqfile
