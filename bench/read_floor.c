/* The floor for reading standard input: read() 512 bytes at a time, the
   size of the shell's input buffer, and nothing else. */
#include <unistd.h>

int main(void) {
  char buffer[512];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
