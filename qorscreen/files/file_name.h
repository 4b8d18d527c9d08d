// A file that the conversion reads or writes, by its name; or standard input or output (a "-" on
// the command line), which the messages then call by that name.
#pragma once

#include <string>

namespace seqfile {

struct FileName {
  std::string name;
  bool standardStream = false;
};

}  // namespace seqfile
