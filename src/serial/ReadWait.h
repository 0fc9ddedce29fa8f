#pragma once

#include <chrono>

// The wait before a read, shared by the ports: poll the descriptor for
// `events` at most `wait`. An interrupted wait is one that saw nothing.
class ReadWait
{
public:
    enum class Result { Ready, Nothing, Failed };

    // Failed sets `error` to the errno to report.
    static Result on(int fd, short events, std::chrono::milliseconds wait, int *error);
};
