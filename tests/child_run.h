// A test's body run in a child process of its own, for what changes the
// whole process (a resource limit, the threads' stack size); what it
// returned comes back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

struct ChildRun {
  std::string output;  // what the body returned, as far as it came
  int status = -1;     // as waitpid gives it
  bool ended_well() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// The child ends with status 0 once all the body returned is written; the
// body may end it otherwise itself.
inline ChildRun run_in_child(const std::function<std::string()>& body) {
  ChildRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    const std::string out = body();
    const bool all = write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    _exit(all ? 0 : 1);
  }
  close(fds[1]);
  char buf[4096];
  for (ssize_t n; child > 0 && (n = read(fds[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  if (child > 0 && waitpid(child, &run.status, 0) != child) run.status = -1;
  return run;
}
