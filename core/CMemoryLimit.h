#pragma once

#include <cstdint>
#include <string>

// How much memory this process may use: the machine's physical memory and the limit of the
// control groups the process belongs to, which a container sets well below the machine's.
// Stateless; any thread.
class CMemoryLimit {
public:
    // Limits at or above this many bytes mean "no limit": cgroup v1 writes 2^63 rounded down to
    // a page for it, and no machine comes near.
    static constexpr std::uint64_t kUnlimitedFrom = std::uint64_t{1} << 62;

    // The smallest memory limit (bytes) of the control group named in selfCgroup (a file in the
    // form of /proc/self/cgroup) and of its ancestors, read from the hierarchies mounted under
    // cgroupRoot: v2 "memory.max" in cgroupRoot/<path>, v1 "memory.limit_in_bytes" in
    // cgroupRoot/memory/<path>. 0 when no group sets a limit or nothing can be read.
    static std::uint64_t ReadCgroupLimit(const std::string& selfCgroup, const std::string& cgroupRoot);
    // Physical memory of the machine in bytes; 0 when unknown.
    static std::uint64_t PhysicalMemory();
    // The smaller of physical and limit, where 0 stands for unknown or no limit; 0 when both are.
    static std::uint64_t Smaller(std::uint64_t physical, std::uint64_t limit);
};
