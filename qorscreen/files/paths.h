// The parts of a path, and where writing through a name that is a symbolic link lands.
#pragma once

#include <string>

namespace seqfile {

// The folder part of a path ("" for none, "/" for the root) and its last part.
std::string FolderOf(const std::string& path);
std::string LeafOf(const std::string& path);
// leaf in the folder: as a path, beside the folder's other names ("" is the current one).
std::string InFolder(const std::string& folder, const std::string& leaf);

// Where a chain of symbolic links ends: the path that writing through it reaches, which need not
// exist yet (replacing that path keeps every link a link); or, where a link of the chain is one of
// the process's own descriptor links (/proc/self/fd/N, which /dev/stdout, /dev/fd/N and the like
// stand for), that descriptor. The link is told by what it is, the same entry as the process's
// own link of that number, not by how it is spelt: another process's descriptor links are paths
// like any other.
struct LinkEnd {
  std::string path;
  int descriptor = -1;  // -1: no descriptor of the process
};
LinkEnd FollowLinks(std::string path);

}  // namespace seqfile
