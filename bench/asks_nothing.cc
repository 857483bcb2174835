// The floor for a terminal that answers nothing: the chair order's dialogue
// as the plainest program would hold it, in C's library alone. It asks the
// terminal nothing, so it has no reply to wait for: each wait is one key in
// the terminal's raw mode, each line the terminal's own line input read with
// fgets. The benchmark drives it and the program with the same keys and
// lines, side by side.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace {

void put(const char *text) {
  size_t left = strlen(text);
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, text, left);
    if (written <= 0) {
      exit(EXIT_FAILURE);
    }
    text += written;
    left -= static_cast<size_t>(written);
  }
}

// One key, through stdin's own buffer: when a whole order comes in one
// write, a read may take more than the key, and the lines after it must
// stay for fgets.
void waitForKey() {
  struct termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    exit(EXIT_FAILURE);
  }
  struct termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: what was typed ahead is the waits' and the reads'.
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  const int key = getchar();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (key == EOF) {
    exit(EXIT_FAILURE);
  }
}

// The prompt, then one line without its line break.
void ask(const char *prompt, char *line, int size) {
  put(prompt);
  if (fgets(line, size, stdin) == nullptr) {
    exit(EXIT_FAILURE);
  }
  line[strcspn(line, "\n")] = '\0';
}

void show(const char *label, const char *value) {
  put(label);
  put(value);
}

} // namespace

int main() {
  enum { lineSize = 256 };
  char choice[lineSize], length[lineSize], width[lineSize], height[lineSize], quantity[lineSize];
  char colour[lineSize], price[lineSize], total[32], answer[lineSize];
  put("\x1b[H\x1b[2J");
  do {
    put("\n[1] Chair to be purchased");
    put("\n[2] Bookshelf to be purchased\n");
    waitForKey();
    if (fgets(choice, lineSize, stdin) == nullptr) {
      return EXIT_FAILURE;
    }
    put("\nEnter dimensions in inches");
    ask("\nEnter length :", length, lineSize);
    ask("Enter width :", width, lineSize);
    ask("Enter height :", height, lineSize);
    ask("\nEnter quantity :", quantity, lineSize);
    ask("\nEnter the desired colour :", colour, lineSize);
    ask("Enter the price :", price, lineSize);
    snprintf(total, sizeof total, "%ld", strtol(quantity, nullptr, 10) * strtol(price, nullptr, 10));
    show("\nThe length is :", length);
    show("\nThe wiidth is :", width);
    show("\nThe height is :", height);
    show("\nThe quantity is :", quantity);
    show("\nThe colour is :", colour);
    show("\nThe price is :", price);
    show("\nThe total price to be paid is :", total);
    waitForKey();
    ask("\nDo you wish to continue yes/no :", answer, lineSize);
    put("\n");
    put(answer);
  } while (strcmp(answer, "yes") == 0);
  return EXIT_SUCCESS;
}
