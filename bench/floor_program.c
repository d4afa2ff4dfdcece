/* The least a full-screen program must do, as the floor the utility's
 * start-up, memory and work per key are held against: load the terminal
 * database, put the terminal in raw mode, write a first frame, then answer
 * every read of keys with one write of a repaint, and give the terminal
 * back. The frames come from files, already encoded: their bytes are the
 * byte floor's business, not this program's.
 *
 * floor_program FIRST_FRAME REPAINT; ends on 'q', end of input or a hang-up. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

static char *slurp(const char *path, size_t *size) {
  static char buffer[2][8192];
  static int used = 0;
  char *out = buffer[used++ & 1];
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return NULL;
  const ssize_t n = read(fd, out, sizeof buffer[0]);
  close(fd);
  if (n < 0) return NULL;
  *size = (size_t)n;
  return out;
}

int main(int argc, char **argv) {
  size_t first_size = 0;
  size_t repaint_size = 0;
  int found = 0;
  if (argc != 3) return 2;
  char *first = slurp(argv[1], &first_size);
  char *repaint = slurp(argv[2], &repaint_size);
  if (first == NULL || repaint == NULL) return 2;
  if (setupterm(NULL, STDOUT_FILENO, &found) != 0) return 1;

  struct termios saved;
  struct termios raw;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
  raw = saved;
  cfmakeraw(&raw);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
  if (write(STDOUT_FILENO, first, first_size) < 0) return 1;

  char keys[256];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, keys, sizeof keys);
    if (n <= 0 || memchr(keys, 'q', (size_t)n) != NULL) break;
    if (write(STDOUT_FILENO, repaint, repaint_size) < 0) break;
  }
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return 0;
}
