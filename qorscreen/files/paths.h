// The parts of a path, and where writing through a name that is a symbolic link lands.
#pragma once

#include <string>

namespace seqfile {

// The folder part of a path ("" for none, "/" for the root) and its last part.
std::string FolderOf(const std::string& path);
std::string LeafOf(const std::string& path);
// leaf in the folder: as a path, beside the folder's other names ("" is the current one).
std::string InFolder(const std::string& folder, const std::string& leaf);

// The path that writing through path reaches: path itself, or the end of its chain of symbolic
// links (which need not exist yet). Replacing that path keeps every link a link.
std::string LinkTarget(std::string path);

}  // namespace seqfile
