// A file's extended attributes (its ACL, system.posix_acl_access, among them), given to another
// file, so that a new file can take an old one's place with nothing of it lost.
#pragma once

namespace seqfile {

// Gives to every extended attribute that from has, with from's value, and takes from to those
// that from lacks (such as an ACL from its folder's default ACL): true when to then has exactly
// from's attributes, false when one could not be read, given or taken (another's security label,
// a capability that only a privileged user may set). A file system without extended attributes
// has none to give.
bool CopyAttributes(int from, int to);

}  // namespace seqfile
