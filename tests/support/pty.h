// Pseudo-terminals for the tests that put an editor on one: the test types
// on the master and reads back what the editor wrote; the editor has the
// slave. Neither is any process's controlling terminal. POSIX only.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

namespace tamro::test {

// Whether two terminal settings are the same in every flag and character.
inline bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A master and its slave, closed at the end; slave < 0 when one could not
// be opened.
struct PtyPair {
  int master = -1;
  int slave = -1;
  PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;
  ~PtyPair() {
    for (int fd : {slave, master})
      if (fd >= 0) close(fd);
  }
  // Sets the slave's output flags: `set` on, then `clear` off.
  void outputFlags(tcflag_t set, tcflag_t clear) const {
    termios t{};
    tcgetattr(slave, &t);
    t.c_oflag |= set;
    t.c_oflag &= ~clear;
    tcsetattr(slave, TCSANOW, &t);
  }
  // Output processing off, so that the master reads exactly the bytes written.
  void raw() const { outputFlags(0, OPOST); }
};

}  // namespace tamro::test
