// Sends SIGTERM to a process as fast as a loop can, for a while or until the process has
// ended, and tells how fast the signals went and when the process ended.
//
//   signal_storm PID SECONDS
//
// Prints "N signals in S s, R a second; ended after E ms" (or "; still running"). The process
// is held by a pidfd: its end is seen even while it waits as a zombie for its parent, and no
// other process that gets its number later is ever signalled.
#define _GNU_SOURCE
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static double now_s(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: signal_storm PID SECONDS\n");
    return 2;
  }
  const pid_t pid = (pid_t)atoi(argv[1]);
  const double seconds = atof(argv[2]);
  const int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
  if (pidfd < 0) {
    perror("signal_storm: pidfd_open");
    return 2;
  }
  const double start = now_s();
  double ended = -1;
  unsigned long sent = 0;
  double t = start;
  while (t - start < seconds) {
    for (int i = 0; i < 256; ++i) {
      if (syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, NULL, 0) == 0) ++sent;
    }
    t = now_s();
    struct pollfd gone = {pidfd, POLLIN, 0};
    if (poll(&gone, 1, 0) > 0) {
      ended = t;
      break;
    }
  }
  const double took = t - start;
  printf("%lu signals in %.3f s, %.0f a second; ", sent, took, took > 0 ? (double)sent / took : 0);
  if (ended >= 0) {
    printf("ended after %.0f ms\n", (ended - start) * 1000);
  } else {
    printf("still running\n");
  }
  return 0;
}
