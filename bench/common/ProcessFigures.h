#pragma once

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <dirent.h>
#include <map>
#include <string>

// What the benchmarks read about their own process.
namespace ProcessFigures {

// Resident memory now, from /proc/self/statm; 0 when it cannot be read.
inline long long residentBytes()
{
    long size = 0;
    long resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<long long>(resident) * sysconf(_SC_PAGESIZE);
}

// User and system CPU time of the whole process, all threads, in seconds.
inline double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// User CPU time alone: the program's own code, without the kernel's (and a
// virtual machine's) time spent on its system calls and wake-ups.
inline double userCpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) * 1e-6;
}

// The same from the process clock, finer than getrusage's.
inline double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// This thread's CPU time: what the core costs, whatever else the machine does.
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds of each thread of this process so far, summed by thread name,
// from the scheduler's own account in /proc.
inline std::map<std::string, double> cpuSecondsByThreadName()
{
    std::map<std::string, double> byName;
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return byName;
    while (const dirent *entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        char name[64] = {};
        unsigned long long runNs = 0;
        FILE *comm = std::fopen((task + "/comm").c_str(), "r");
        FILE *stat = std::fopen((task + "/schedstat").c_str(), "r");
        if (comm && stat && std::fscanf(comm, "%63[^\n]", name) == 1 && std::fscanf(stat, "%llu", &runNs) == 1)
            byName[name] += double(runNs) * 1e-9;
        if (comm)
            std::fclose(comm);
        if (stat)
            std::fclose(stat);
    }
    closedir(tasks);
    return byName;
}

} // namespace ProcessFigures
