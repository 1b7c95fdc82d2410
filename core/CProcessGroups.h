#pragma once

#include <algorithm>
#include <string>
#include <vector>

// The control groups a process belongs to, read from a file in the form of /proc/self/cgroup:
// one line "id:controllers:path" per hierarchy, the unified (v2) one as "0::path". The memory
// limit and the usable cores both start from it. Stateless; any thread.
class CProcessGroups {
public:
    struct Group {
        bool unified = false;    // the v2 hierarchy
        std::string controllers; // a v1 hierarchy's controllers as listed, e.g. "cpu,cpuacct"
        std::string path;        // the group below the hierarchy's mount
        // Whether a v1 hierarchy lists controller among its own.
        bool Has(const std::string& controller) const;
    };

    // Every well-formed line of the file, in its order; none when it cannot be read.
    static std::vector<Group> Read(const std::string& selfCgroup);
    // The folders of the group at path in the hierarchy mounted at hierarchy and of its
    // ancestors, the group first and the root last: a group is held to the limits of all of
    // them, and inside a container only the mounted ancestors may be there.
    static std::vector<std::string> GroupAndAncestors(const std::string& hierarchy, std::string path);
    // The tighter of two limits where 0 stands for none.
    template <typename T> static T Tighter(T a, T b) {
        return a == 0 || b == 0 ? std::max(a, b) : std::min(a, b);
    }
};
