#include "attributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace seqfile {

namespace {

// What a call that fills a buffer of bytes gives: the buffer grown until all of it fits (the
// call asked with no buffer says how much), again when a signal interrupted it. Nothing on a
// failure, errno then its reason.
template <class Fill>
std::optional<std::string> Filled(Fill fill) {
  std::string bytes(256, '\0');
  for (;;) {
    const ssize_t n = fill(bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.resize(static_cast<std::size_t>(n));
      return bytes;
    }
    if (errno == EINTR) continue;
    if (errno != ERANGE) return std::nullopt;
    const ssize_t needed = fill(nullptr, 0);
    if (needed < 0 && errno != EINTR) return std::nullopt;
    bytes.resize(
        std::max(bytes.size() * 2, static_cast<std::size_t>(std::max<ssize_t>(needed, 0))));
  }
}

// The names of fd's attributes; none on a file system without them.
std::optional<std::vector<std::string>> Names(int fd) {
  std::optional<std::string> list =
      Filled([fd](char* at, std::size_t size) { return flistxattr(fd, at, size); });
  if (!list) {
    if (errno == ENOTSUP) return std::vector<std::string>();
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (std::size_t at = 0; at < list->size();) {
    const std::size_t end = std::min(list->find('\0', at), list->size());
    if (end > at) names.push_back(list->substr(at, end - at));
    at = end + 1;
  }
  return names;
}

std::optional<std::string> Value(int fd, const std::string& name) {
  return Filled([&](char* at, std::size_t size) { return fgetxattr(fd, name.c_str(), at, size); });
}

// Another call again when a signal interrupted it: 0, or -1 with errno set.
template <class Call>
int Again(Call call) {
  int result;
  do result = call();
  while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

bool CopyAttributes(int from, int to) {
  const std::optional<std::vector<std::string>> given = Names(from);
  if (!given) return false;
  const std::optional<std::vector<std::string>> had = Names(to);
  if (!had) return false;
  for (const std::string& name : given.value()) {
    const std::optional<std::string> value = Value(from, name);
    if (!value) {
      if (errno == ENODATA) continue;  // gone meanwhile
      return false;
    }
    if (Again([&] { return fsetxattr(to, name.c_str(), value->data(), value->size(), 0); }) == 0)
      continue;
    // Refused, yet the file may have that very value already (a security label given at its
    // making, the ACL its folder gave it).
    const std::optional<std::string> own = Value(to, name);
    if (!own || *own != *value) return false;
  }
  for (const std::string& name : had.value()) {
    if (std::find(given->begin(), given->end(), name) != given->end()) continue;
    if (Again([&] { return fremovexattr(to, name.c_str()); }) != 0 && errno != ENODATA)
      return false;
  }
  return true;
}

}  // namespace seqfile
