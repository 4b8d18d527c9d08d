/* The floor for a conversion over an existing output: the job's own system calls in a statically
   linked program that does nothing else. It reads the image and writes its bytes to a new file
   beside the output, created with O_CREAT|O_EXCL under a name no other run uses, then renames that
   file over the output, so the output is replaced whole or not at all. On a failure the new file
   is removed and the status is 1. floor_convert IMAGE OUTPUT */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const char* output = argv[2];
  const char* slash = strrchr(output, '/');
  const int folder = slash ? (int)(slash - output + 1) : 0;
  const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) return 1;

  /* ".NAME.floor-PID-N" in the output's folder; the next N when that name is taken. */
  char temp[4096];
  const long pid = (long)getpid();
  int out = -1;
  for (unsigned n = 0; out < 0; ++n) {
    const int len = snprintf(temp, sizeof temp, "%.*s.%s.floor-%ld-%u", folder, output,
                             output + folder, pid, n);
    if (len < 0 || (size_t)len >= sizeof temp) return 1;
    out = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0 && errno != EEXIST) return 1;
  }

  char buf[65536];
  ssize_t n;
  while ((n = read(in, buf, sizeof buf)) > 0) {
    if (write(out, buf, (size_t)n) != n) break;
  }
  if (n != 0 || close(out) != 0 || rename(temp, output) != 0) {
    unlink(temp);
    return 1;
  }
  return 0;
}
