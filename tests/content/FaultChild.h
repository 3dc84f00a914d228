#pragma once

// Starts the fault-injection child (content_fault_child) with its report pipe on descriptor 3, so a
// test can learn how far it got before killing it.

#include <string>
#include <unistd.h>
#include <vector>

namespace podium::testing {

struct FaultChild {
    pid_t pid { -1 };
    int report { -1 }; // the read end of the child's descriptor 3

    static FaultChild Start(const std::vector<std::string>& arguments)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return {};
        std::vector<std::string> all { PODIUM_FAULT_CHILD };
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& argument : all)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeEnds[1], 3);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        return { pid, pipeEnds[0] };
    }
};

} // namespace podium::testing
