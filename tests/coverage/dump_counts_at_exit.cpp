// Linked into the coverage build only, around every call of _exit.
//
// ExitProcess ends the process with _exit, as Windows ends it, which skips
// the normal end where gcov writes its counts; so they are written here
// first. The product itself is unchanged.
extern "C" void __gcov_dump();
extern "C" [[noreturn]] void __real__exit(int status);

extern "C" [[noreturn]] void __wrap__exit(int status) {
  __gcov_dump();
  __real__exit(status);
}
