/* Drives the shell through answers.c, 200 commands in a row, and checks
   each whole answer: a directory made (its "success." given to its mkdir),
   made again (183), listed, and removed, fifty times over.

     answers_check.exe COMMAND LINE

   prints "200 answers as expected" and ends with 0, or says which answer
   was wrong and ends with 1. */
#include <stdio.h>
#include <string.h>

#include "answers.h"

static int wrong(int number, const char *expected, const char *answer, DWORD length) {
  printf("answer %d: expected \"%s\", got \"%.*s\"\n", number, expected, (int)length, answer);
  return 1;
}

int main(int count, char **arguments) {
  struct shell shell;
  char name[16], made[64], listed[128];
  const char *answer;
  DWORD length;
  int round, number = 0;
  if (count != 2 || !shell_start(&shell, arguments[1])) {
    printf("cannot start the shell (error %lu)\n", GetLastError());
    return 1;
  }
  for (round = 0; round < 50; round++) {
    const char *make[] = {"mkdir", name, NULL}, *list[] = {"dir", NULL};
    const char *remove[] = {"rddir", name, NULL};
    sprintf(name, "d%02d", round);
    strcpy(made, "Enter path/name of new directory: success.\r\n");
    answer = shell_command(&shell, make, &length);
    if (++number, answer == NULL || strcmp(answer, made) != 0)
      return wrong(number, made, answer ? answer : "", answer ? length : 0);
    answer = shell_command(&shell, make, &length);
    strcpy(made, "Enter path/name of new directory: Error code = 183\r\n");
    if (++number, answer == NULL || strcmp(answer, made) != 0)
      return wrong(number, made, answer ? answer : "", answer ? length : 0);
    /* Wine lists in NTFS's order, sorted by name. */
    sprintf(listed, "Directory :.\r\nDirectory :..\r\nDirectory :%s\r\n", name);
    answer = shell_command(&shell, list, &length);
    if (++number, answer == NULL || strcmp(answer, listed) != 0)
      return wrong(number, listed, answer ? answer : "", answer ? length : 0);
    strcpy(made, "Enter name of directory of remove: success.\r\n");
    answer = shell_command(&shell, remove, &length);
    if (++number, answer == NULL || strcmp(answer, made) != 0)
      return wrong(number, made, answer ? answer : "", answer ? length : 0);
  }
  printf("%d answers as expected; exit code %lu\n", number, shell_end(&shell));
  return 0;
}
