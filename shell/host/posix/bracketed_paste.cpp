#include "bracketed_paste.h"

#include <cerrno>

#include "write_all.h"

void MarkPastes(int fd) {
  const int savedErrno = errno;
  WriteAll(fd, "\x1b[?2004h");
  errno = savedErrno;
}

void StopMarkingPastes(int fd) {
  const int savedErrno = errno;
  WriteAll(fd, "\x1b[?2004l");
  errno = savedErrno;
}
