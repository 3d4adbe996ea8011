#pragma once

#include <cstdio>

namespace PeakMemory {

// The process's own peak resident size in KiB (VmHWM), 0 where it cannot be read.
// getrusage's ru_maxrss would carry the launching parent's peak across fork and exec.
inline long peakKb()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    }
    std::fclose(status);
    return kb;
}

} // namespace PeakMemory
