#include "core/CProcessGroups.h"

#include <fstream>
#include <sstream>
#include <utility>

std::vector<std::string> CProcessGroups::GroupAndAncestors(const std::string& hierarchy, std::string path) {
    std::vector<std::string> folders;
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    for (;;) {
        folders.push_back(hierarchy + path);
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            break;
        }
        path.erase(slash);
    }
    return folders;
}

bool CProcessGroups::Group::Has(const std::string& controller) const {
    std::istringstream names(controllers);
    std::string name;
    while (std::getline(names, name, ',')) {
        if (name == controller) {
            return true;
        }
    }
    return false;
}

std::vector<CProcessGroups::Group> CProcessGroups::Read(const std::string& selfCgroup) {
    std::ifstream file(selfCgroup);
    std::vector<Group> groups;
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        Group group;
        group.controllers = line.substr(first + 1, second - first - 1);
        group.unified = line.compare(0, first, "0") == 0 && group.controllers.empty();
        group.path = line.substr(second + 1);
        groups.push_back(std::move(group));
    }
    return groups;
}
