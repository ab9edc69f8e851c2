/* The floor for a listing: the current directory read entry by entry, one
   stat for each entry that is not a directory, and one write per line, as
   the shell does it, with nothing else around it. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int main(void) {
  DIR* directory = opendir(".");
  if (directory == NULL) return 1;
  struct dirent* entry;
  char line[512];
  while ((entry = readdir(directory)) != NULL) {
    int length;
    struct stat status;
    if (entry->d_type == DT_DIR) {
      length = snprintf(line, sizeof line, "Directory :%s\n", entry->d_name);
    } else if (fstatat(dirfd(directory), entry->d_name, &status, 0) == 0 &&
               S_ISDIR(status.st_mode)) {
      length = snprintf(line, sizeof line, "Directory :%s\n", entry->d_name);
    } else {
      length = snprintf(line, sizeof line, "%s\t(%lld)\n", entry->d_name,
                        (long long)status.st_size);
    }
    if (write(1, line, (size_t)length) != length) return 1;
  }
  closedir(directory);
  return 0;
}
