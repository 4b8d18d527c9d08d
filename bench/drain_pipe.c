/* The floor for keys piped into a program: read standard input to its end, 64 KiB at a time, and
   end. Linked as the programs are. drain_pipe < INPUT */
#include <unistd.h>

int main(void) {
  static char buf[65536];
  ssize_t n;
  while ((n = read(STDIN_FILENO, buf, sizeof buf)) > 0) {
  }
  return n == 0 ? 0 : 1;
}
