// Times whole runs of several commands interleaved run by run: each round
// runs every command once, in an order that turns with the round, each after
// the same preparation (not timed). The file systems a run writes to pass
// through states that last some tens of runs and change a run's time by as
// much as half; timed in blocks of one command's runs, two commands would
// meet different states, and their ratio would show the states rather than
// the commands.
//
// A command is run without a shell, its words split at spaces (the first
// looked up in PATH), with its output sent to /dev/null; a command that fails
// ends the measurement. The times are written as the JSON that hyperfine
// exports ({"results": [{"command": ..., "times": [seconds, ...]}, ...]}), so
// that one reader serves both.
//
//   quadsheets_interleave ROUNDS WARMUP PREPARE OUTPUT.json COMMAND...

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The words of a command, split at spaces.
std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < command.size()) {
    std::size_t end = command.find(' ', start);
    if (end == std::string::npos) end = command.size();
    if (end > start) words.push_back(command.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Runs `words` with its output sent to /dev/null and waits for it. Returns
// the elapsed seconds, or a negative number if it could not be run or failed.
double Run(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid = 0;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  int status = 0;
  if (error == 0) {
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return static_cast<double>(end.tv_sec - start.tv_sec) +
         static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
}

// A JSON string: the commands hold paths, spaces and dashes, nothing that
// needs more than quotes and backslashes escaped.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s ROUNDS WARMUP PREPARE OUTPUT.json COMMAND...\n", argv[0]);
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  int warmup = std::atoi(argv[2]);
  std::vector<std::string> prepare = {"/bin/sh", "-c", argv[3]};
  const char* output = argv[4];
  std::vector<std::string> commands(argv + 5, argv + argc);
  std::vector<std::vector<std::string>> words;
  for (const std::string& command : commands) words.push_back(Words(command));
  std::vector<std::vector<double>> times(commands.size());
  for (int round = 0; round < warmup + rounds; ++round) {
    for (std::size_t i = 0; i < commands.size(); ++i) {
      std::size_t which = (i + static_cast<std::size_t>(round)) % commands.size();
      if (Run(prepare) < 0) {
        std::fprintf(stderr, "the preparation failed: %s\n", argv[3]);
        return 1;
      }
      double seconds = Run(words[which]);
      if (seconds < 0) {
        std::fprintf(stderr, "the command failed: %s\n", commands[which].c_str());
        return 1;
      }
      if (round >= warmup) times[which].push_back(seconds);
    }
  }
  std::FILE* json = std::fopen(output, "w");
  if (json == nullptr) return 1;
  std::fprintf(json, "{\"results\": [");
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::fprintf(json, "%s{\"command\": %s, \"times\": [", i == 0 ? "" : ", ",
                 Quoted(commands[i]).c_str());
    for (std::size_t t = 0; t < times[i].size(); ++t) {
      std::fprintf(json, "%s%.9f", t == 0 ? "" : ", ", times[i][t]);
    }
    std::fprintf(json, "]}");
  }
  std::fprintf(json, "]}\n");
  return std::fclose(json) == 0 ? 0 : 1;
}
