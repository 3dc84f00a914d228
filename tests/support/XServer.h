#pragma once

// Child processes and a private X server for tests that run a window program and look at its
// screenshot: find a program on PATH, spawn it with extra environment, wait for it with a bound.

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace testsupport {

namespace fs = std::filesystem;

inline constexpr int StartTimeoutMs = 20000;

inline std::optional<fs::path> FindProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string directories = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= directories.size()) {
        const size_t end = directories.find(':', start);
        const fs::path candidate = fs::path(directories.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

// Waits for the child to end within the bound; its exit code, or nullopt when it did not end (it is then
// killed).
inline std::optional<int> WaitFor(pid_t child, int timeoutMs)
{
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd watch { pidfd, POLLIN, 0 };
        const int ready = poll(&watch, 1, timeoutMs);
        close(pidfd);
        if (ready <= 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return std::nullopt;
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

inline pid_t Spawn(const std::vector<std::string>& arguments,
    const std::vector<std::string>& extraEnvironment, const posix_spawn_file_actions_t* actions = nullptr)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The extra entries replace inherited ones of the same name.
    std::vector<std::string> environment = extraEnvironment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string inherited = *entry;
        const std::string name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const auto& extra : extraEnvironment)
            replaced = replaced || extra.rfind(name, 0) == 0;
        if (!replaced)
            environment.push_back(inherited);
    }
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return child;
}

// A private X server on a display it picks itself; stopped at the end.
class XServer {
public:
    // Empty reason: started.
    std::string Start()
    {
        auto program = FindProgram("Xvfb");
        if (!program)
            return "Xvfb is not installed";
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return "no pipe for Xvfb's display number";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        _pid = Spawn(
            { program->string(), "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, {},
            &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        if (_pid < 0) {
            close(pipeEnds[0]);
            return "Xvfb could not be started";
        }
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        pollfd watch { pipeEnds[0], POLLIN, 0 };
        while (number.find('\n') == std::string::npos && poll(&watch, 1, StartTimeoutMs) > 0) {
            char buffer[16];
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        close(pipeEnds[0]);
        if (number.empty() || number.find('\n') == std::string::npos)
            return "Xvfb did not report a display";
        number.erase(number.find('\n'));
        _display = ":" + number;
        return {};
    }

    ~XServer()
    {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            if (!WaitFor(_pid, StartTimeoutMs))
                kill(_pid, SIGKILL);
        }
    }

    const std::string& display() const { return _display; }

private:
    pid_t _pid { -1 };
    std::string _display;
};

} // namespace testsupport
