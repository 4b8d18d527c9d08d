#include "paths.h"

#include <limits.h>
#include <unistd.h>

namespace seqfile {

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);  // npos + 1 is 0: the whole path
}

std::string InFolder(const std::string& folder, const std::string& leaf) {
  if (folder.empty()) return leaf;
  return folder + (folder == "/" ? "" : "/") + leaf;
}

std::string LinkTarget(std::string path) {
  constexpr int kMaxHops = 40;  // as many as the kernel follows
  for (int hop = 0; hop < kMaxHops; ++hop) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof buf) return path;  // not a link
    const std::string target(buf, static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : InFolder(FolderOf(path), target);
  }
  return path;
}

}  // namespace seqfile
