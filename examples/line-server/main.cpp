// line-server: a line editor for every TCP connection on 127.0.0.1, all on
// one thread in one poll loop.
//
//   line-server PORT [--tick MS]
//
// Each connection gets an editor of its own in telnet mode (a telnet
// client's window width is the line's; a raw client works too): its own
// history (Up, Down, Ctrl+R), Tab completion from a few words, and every
// key of BindAll. A line
// entered is echoed to its own client above the next prompt, and logged on
// standard output as "N: LINE" for connection N. A client that hangs up,
// mid-line too, is logged as "N ended" (with what it had typed, which is
// never taken as a line). With --tick, every MS milliseconds each connected
// client is told the time above its line.
//
// The first line of standard output ends with the port listened on (PORT 0
// picks a free one), so a script can connect.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/readline.h"

namespace {

using Clock = std::chrono::steady_clock;

// The words that start with the word before the cursor.
std::vector<std::string> complete(std::string_view line, std::size_t cursor) {
  std::string_view before = line.substr(0, cursor);
  std::string_view word = before.substr(before.find_last_of(' ') + 1);
  std::vector<std::string> out;
  for (std::string_view w : {"help", "hello", "history", "status", "quit"}) {
    if (w.starts_with(word)) out.emplace_back(w);
  }
  return out;
}

// One client: its socket and its editor.
struct Connection {
  int number;
  int fd;
  std::unique_ptr<tamro::Editor> editor;
};

// A listening socket on 127.0.0.1:port, or -1.
int listenOn(int port, int& bound) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 256) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    close(fd);
    return -1;
  }
  bound = ntohs(a.sin_port);
  return fd;
}

// The editor for a new client, its first line started.
std::unique_ptr<tamro::Editor> editorFor(int fd, int number) {
  auto e = std::make_unique<tamro::Editor>(fd, fd);
  e->SetTelnet(true);
  e->SetViewWidth(tamro::FitTerminal);
  e->SetRedrawOnResize(true);
  tamro::BindAll(*e);
  e->SetCompletion(complete);
  e->SetCompletionSpace(true);
  e->SetHistoryUnique(true);
  // Print writes its text as it stands: a network client wants CR LF.
  e->Print("Connection " + std::to_string(number) + ". Tab completes; Ctrl+D on an empty line leaves.\r\n");
  e->StartLine("> ");
  return e;
}

// What a line ended as: logged, echoed, and the next line started; false
// when the connection is over.
bool lineDone(Connection& c, const tamro::LineResult& r) {
  if (r.end == tamro::LineEnd::Entered) {
    std::printf("%d: %s\n", c.number, r.text.c_str());
    if (r.text == "quit") {
      c.editor->Print("Bye.\r\n");
      std::printf("%d ended\n", c.number);
      return false;
    }
    c.editor->AddHistory(r.text);
    c.editor->StartLine("> ");
    c.editor->PrintAbove("you said: " + r.text);
    return true;
  }
  if (r.end == tamro::LineEnd::Cancelled) {
    c.editor->StartLine("> ");
    return true;
  }
  if (r.text.empty()) {
    std::printf("%d ended\n", c.number);
  } else {
    std::printf("%d ended, having typed: %s\n", c.number, r.text.c_str());
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: line-server PORT [--tick MS]\n");
    return 2;
  }
  std::optional<std::chrono::milliseconds> tick;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string_view(argv[i]) == "--tick") tick = std::chrono::milliseconds(std::atoi(argv[i + 1]));
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int port = 0;
  int listener = listenOn(std::atoi(argv[1]), port);
  if (listener < 0) {
    std::perror("line-server: listen");
    return 1;
  }
  std::printf("line-server listening on 127.0.0.1 port %d\n", port);

  std::map<int, Connection> connections;  // by socket
  int next = 1;
  Clock::time_point nextTick = Clock::now() + tick.value_or(std::chrono::milliseconds(0));
  for (;;) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    auto wait = std::chrono::milliseconds(-1);
    for (const auto& [fd, c] : connections) {
      fds.push_back({static_cast<int>(c.editor->WaitHandle()), POLLIN, 0});
      if (auto in = c.editor->WakeIn()) wait = wait.count() < 0 ? *in : std::min(wait, *in);
    }
    if (tick) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
      left = std::max(left, std::chrono::milliseconds(0));
      wait = wait.count() < 0 ? left : std::min(wait, left);
    }
    if (poll(fds.data(), fds.size(), static_cast<int>(wait.count())) < 0) continue;

    if ((fds[0].revents & POLLIN) != 0) {
      int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) {
        int number = next++;
        connections.emplace(fd, Connection{number, fd, editorFor(fd, number)});
      }
    }
    std::vector<int> over;
    for (auto& [fd, c] : connections) {
      // Every editor is fed: one with nothing there returns at once, and a
      // lone ESC becomes Escape once its time is up.
      while (std::optional<tamro::LineResult> r = c.editor->Feed()) {
        if (!lineDone(c, *r)) {
          over.push_back(fd);
          break;
        }
      }
    }
    for (int fd : over) {
      connections.erase(fd);  // the editor first, then its socket
      close(fd);
    }
    if (tick && Clock::now() >= nextTick) {
      nextTick += *tick;
      for (auto& [fd, c] : connections) c.editor->PrintAbove("tick");
    }
  }
}
