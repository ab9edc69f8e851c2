// Stands in for kernel32 on POSIX systems.
//
// The shell is written against the Windows console and file calls. This
// header gives the POSIX build exactly the kernel32 names the shell uses, with
// their Windows signatures and values, so that the shell's code and its
// comparisons read the same on both builds. Nothing beyond what the shell
// calls is declared here.
#ifndef TARNWICK_PLATFORM_POSIX_KERNEL32_POSIX_H
#define TARNWICK_PLATFORM_POSIX_KERNEL32_POSIX_H

#include <cstdint>

typedef void* HANDLE;
typedef std::uint32_t DWORD;
typedef DWORD* LPDWORD;
typedef int BOOL;
typedef unsigned int UINT;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;

// Every call the shell makes is synchronous; these are only ever null.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;
struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

#define STD_INPUT_HANDLE (static_cast<DWORD>(-10))
#define STD_OUTPUT_HANDLE (static_cast<DWORD>(-11))
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL 0x80

// Only the fields the listing reads.
struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  char cFileName[MAX_PATH];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

HANDLE GetStdHandle(DWORD nStdHandle);
DWORD GetLastError();
[[noreturn]] void ExitProcess(UINT uExitCode);

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
BOOL RemoveDirectoryA(LPCSTR lpPathName);

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

#endif
