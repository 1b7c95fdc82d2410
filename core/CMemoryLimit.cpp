#include "core/CMemoryLimit.h"

#include "core/CProcessGroups.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

// The limit a v2 "memory.max" or v1 "memory.limit_in_bytes" file holds; 0 for "max", for a
// value too large to be one, and for a file that is missing or not a number.
std::uint64_t ReadLimitFile(const std::string& path) {
    std::ifstream file(path);
    std::string text;
    if (!(file >> text) || text == "max") {
        return 0;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value >= CMemoryLimit::kUnlimitedFrom) {
        return 0;
    }
    return value;
}

// The folder of group path inside hierarchy and of each of its ancestors, the hierarchy's root
// last: a group is held to the limits of all of them. Inside a container the path may name a
// group of the host that is not mounted there; its mounted ancestors, the root above all, still
// hold the container's limit.
std::uint64_t LowestLimit(const std::vector<std::string>& folders, const char* file) {
    std::uint64_t lowest = 0;
    for (const std::string& folder : folders) {
        lowest = CMemoryLimit::Smaller(lowest, ReadLimitFile(folder + "/" + file));
    }
    return lowest;
}

} // namespace

std::uint64_t CMemoryLimit::ReadCgroupLimit(const std::string& selfCgroup, const std::string& cgroupRoot) {
    std::uint64_t lowest = 0;
    for (const CProcessGroups::Group& group : CProcessGroups::Read(selfCgroup)) {
        std::uint64_t limit = 0;
        if (group.unified) {
            limit = LowestLimit(CProcessGroups::GroupAndAncestors(cgroupRoot, group.path), "memory.max");
        } else if (group.Has("memory")) {
            limit = LowestLimit(CProcessGroups::GroupAndAncestors(cgroupRoot + "/memory", group.path),
                                "memory.limit_in_bytes");
        }
        lowest = Smaller(lowest, limit);
    }
    return lowest;
}

std::uint64_t CMemoryLimit::PhysicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t CMemoryLimit::Smaller(std::uint64_t physical, std::uint64_t limit) {
    return CProcessGroups::Tighter(physical, limit);
}
