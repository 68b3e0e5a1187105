#include "Platform/Foundation/ProcessRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/FileDescriptor.h"

extern char** environ;

namespace ns {
namespace {

using Clock = std::chrono::steady_clock;

struct Pipe {
  Pipe(int r, int w) : read(r), write(w) {}
  FileDescriptor read;
  FileDescriptor write;
};

Pipe makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    Exception::raise(GenericException,
                     std::string("could not make a pipe: ") + std::strerror(errno));
  // With our standard streams closed a pipe could land on 0 to 2, where the
  // child's redirection would keep it close-on-exec.
  for (int& fd : fds)
    if (fd <= STDERR_FILENO) {
      const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
      ::close(fd);
      fd = moved;
    }
  return Pipe(fds[0], fds[1]);
}

[[noreturn]] void raiseTimeOut(const std::string& program, std::chrono::milliseconds limit) {
  const auto ms = limit.count();
  Exception::raise(GenericException,
                   program + " did not finish within " +
                       (ms % 1000 ? std::to_string(ms) + " ms" : std::to_string(ms / 1000) + " s"));
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A started child, the leader of a process group of its own: the group is
// killed and the child reaped unless it was waited for. The group goes
// before the leader is reaped, while its number cannot be taken again.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Whether the child has ended (it stays unreaped).
  bool ended() const {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == pid_;
  }
  // Once it has ended: what it left behind in its group is killed, and the
  // child reaped; answers its wait status.
  int reap() {
    ::kill(-pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_;
};

// Writing to a pipe whose reader has gone raises SIGPIPE; it is held back
// on this thread for the run and discarded, so the write answers EPIPE.
class HeldBrokenPipe {
 public:
  HeldBrokenPipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &previous_);
  }
  ~HeldBrokenPipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec none{0, 0};
    while (::sigtimedwait(&pipe, nullptr, &none) > 0) {
    }
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HeldBrokenPipe(const HeldBrokenPipe&) = delete;
  HeldBrokenPipe& operator=(const HeldBrokenPipe&) = delete;

 private:
  sigset_t previous_;
};

// The child starts as a process group of its own, with no signal blocked,
// every signal at its default (ours ignore some) and only the three
// standard descriptors.
struct Spawn {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  Spawn() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~Spawn() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  Spawn(const Spawn&) = delete;
  Spawn& operator=(const Spawn&) = delete;
};

// Longest wait for the pipes before looking whether the child has ended:
// a child's own children may hold its output open after it has gone.
constexpr int pollSliceMs = 50;

}  // namespace

ProcessResult ProcessRunner::run(std::string_view input) const {
  if (argv_.empty() || argv_[0].empty())
    Exception::raise(InvalidArgumentException, "no program to start");
  HeldBrokenPipe held;
  Pipe in = makePipe();
  Pipe out = makePipe();
  Spawn spawn;
  posix_spawn_file_actions_adddup2(&spawn.actions, in.read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&spawn.actions, out.write.get(), STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&spawn.actions, STDERR_FILENO + 1);
  std::vector<char*> argv;
  for (const std::string& a : argv_) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (const int error =
          ::posix_spawn(&pid, argv[0], &spawn.actions, &spawn.attributes, argv.data(), environ))
    Exception::raise(InvalidArgumentException,
                     "could not start " + argv_[0] + ": " + std::strerror(error));
  Child child(pid);
  in.read.close();
  out.write.close();
  setNonBlocking(in.write.get());
  setNonBlocking(out.read.get());

  ProcessResult result;
  const auto deadline = Clock::now() + timeLimit_;
  std::size_t written = 0;
  if (input.empty()) in.write.close();
  char buffer[65536];
  // Reads once; false when nothing more is there for now or ever.
  const auto readSome = [&] {
    const ssize_t n = ::read(out.read.get(), buffer, sizeof buffer);
    if (n > 0) {
      if (result.output.size() + static_cast<std::size_t>(n) > outputLimit_)
        Exception::raise(GenericException,
                         argv_[0] + " wrote more than " + std::to_string(outputLimit_) + " bytes");
      result.output.append(buffer, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) out.read.close();
    return false;
  };
  while (out.read.valid()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) raiseTimeOut(argv_[0], timeLimit_);
    pollfd fds[2] = {{out.read.get(), POLLIN, 0}, {in.write.get(), POLLOUT, 0}};
    const nfds_t count = in.write.valid() ? 2 : 1;
    if (::poll(fds, count, static_cast<int>(std::min<long long>(left.count(), pollSliceMs))) < 0) {
      if (errno == EINTR) continue;
      Exception::raise(GenericException, std::string("poll failed: ") + std::strerror(errno));
    }
    if (count == 2 && fds[1].revents) {
      const ssize_t n = ::write(in.write.get(), input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) in.write.close();
    }
    if (fds[0].revents) {
      readSome();
    } else if (child.ended()) {
      // What it wrote before it ended is all there is.
      while (readSome()) {
      }
      if (out.read.valid()) out.read.close();
    }
  }
  // The output is closed; the child may still linger.
  while (!child.ended()) {
    if (Clock::now() >= deadline) raiseTimeOut(argv_[0], timeLimit_);
    ::usleep(2000);
  }
  const int status = child.reap();
  if (WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace ns
