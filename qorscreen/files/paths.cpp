#include "paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>

namespace seqfile {

namespace {

// The descriptor that path, a link whose last part is a number, stands for: the process's own
// link of that number, as the process itself or its thread sees it, is the very same entry.
int OwnDescriptorLink(const std::string& path) {
  const std::string leaf = LeafOf(path);
  int fd = -1;
  const auto [end, err] = std::from_chars(leaf.data(), leaf.data() + leaf.size(), fd);
  if (leaf.empty() || err != std::errc() || end != leaf.data() + leaf.size() || fd < 0) return -1;
  struct stat link, own;
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return -1;
  for (const char* folder : {"/proc/self/fd/", "/proc/thread-self/fd/"}) {
    const std::string ownPath = folder + leaf;
    if (lstat(ownPath.c_str(), &own) == 0 && own.st_dev == link.st_dev && own.st_ino == link.st_ino)
      return fd;
  }
  return -1;
}

}  // namespace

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

LinkEnd FollowLinks(std::string path) {
  constexpr int kMaxHops = 40;  // as many as the kernel follows
  for (int hop = 0; hop < kMaxHops; ++hop) {
    if (const int fd = OwnDescriptorLink(path); fd >= 0) return {.path = path, .descriptor = fd};
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<std::size_t>(n) == sizeof buf) break;  // not a link
    const std::string target(buf, static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : InFolder(FolderOf(path), target);
  }
  return {.path = path};
}

}  // namespace seqfile
