#include "core/CUsableCores.h"

#include "core/CProcessGroups.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <thread>

namespace {

// The cores a v2 "cpu.max" ("quota period" or "max period") or a v1 pair of
// "cpu.cfs_quota_us" (-1 for none) and "cpu.cfs_period_us" allows, rounded up; 0 for none or
// for files that are missing or not numbers.
int CoresOfQuota(const std::string& quotaText, const std::string& periodText) {
    long long quota = 0;
    long long period = 0;
    const auto parse = [](const std::string& text, long long& value) {
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
    };
    if (!parse(quotaText, quota) || !parse(periodText, period) || quota <= 0 || period <= 0) {
        return 0;
    }
    return static_cast<int>(std::min<long long>((quota + period - 1) / period, 1 << 20));
}

std::string FirstWords(const std::string& path, int words) {
    std::ifstream file(path);
    std::string text;
    std::string word;
    for (int k = 0; k < words && file >> word; ++k) {
        text += (k == 0 ? "" : " ") + word;
    }
    return text;
}

int CoresOfFolder(const std::string& folder, bool v2) {
    if (v2) {
        std::istringstream words(FirstWords(folder + "/cpu.max", 2));
        std::string quota;
        std::string period;
        words >> quota >> period;
        return CoresOfQuota(quota, period);
    }
    return CoresOfQuota(FirstWords(folder + "/cpu.cfs_quota_us", 1),
                        FirstWords(folder + "/cpu.cfs_period_us", 1));
}

// The lowest quota of the group at path in hierarchy and of its ancestors.
int LowestQuota(const std::string& hierarchy, const std::string& path, bool v2) {
    int lowest = 0;
    for (const std::string& folder : CProcessGroups::GroupAndAncestors(hierarchy, path)) {
        lowest = CProcessGroups::Tighter(lowest, CoresOfFolder(folder, v2));
    }
    return lowest;
}

} // namespace

int CUsableCores::Count() {
    int cores = 0;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        cores = CPU_COUNT(&set);
    }
    if (cores <= 0) {
        cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    }
    const int quota = ReadCgroupCores("/proc/self/cgroup", "/sys/fs/cgroup");
    return quota > 0 ? std::min(cores, quota) : cores;
}

int CUsableCores::ReadCgroupCores(const std::string& selfCgroup, const std::string& cgroupRoot) {
    int lowest = 0;
    for (const CProcessGroups::Group& group : CProcessGroups::Read(selfCgroup)) {
        if (group.unified) {
            lowest = CProcessGroups::Tighter(lowest, LowestQuota(cgroupRoot, group.path, true));
        } else if (group.Has("cpu")) {
            // Mounted under the list of its controllers ("cpu,cpuacct"), often also as "cpu".
            lowest = CProcessGroups::Tighter(
                lowest, LowestQuota(cgroupRoot + "/" + group.controllers, group.path, false));
            lowest = CProcessGroups::Tighter(lowest, LowestQuota(cgroupRoot + "/cpu", group.path, false));
        }
    }
    return lowest;
}
