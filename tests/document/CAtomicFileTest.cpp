// Replacing a file at once: the new bytes or the old file, never half of either, and no
// temporary file left behind.
#include "document/CAtomicFile.h"

#include "document/ScenarioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

TEST(CAtomicFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    TempDir dir;
    const std::string path = dir.File("datos.csv");
    ASSERT_EQ(CAtomicFile::Write(path, "a,b\n1,2\n"), 0);
    EXPECT_EQ(ReadBytes(path), "a,b\n1,2\n");
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(CAtomicFile::Write(path, "otro"), 0);
    EXPECT_EQ(ReadBytes(path), "otro");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"datos.csv"});
}

TEST(CAtomicFileTest, AWriteThatIsNotCommittedLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("grafica.png");
    WriteBytes(path, "antes");
    {
        CAtomicFile file;
        ASSERT_EQ(file.Open(path), 0);
        ASSERT_EQ(file.Append("a medias"), 0);
        EXPECT_EQ(dir.Entries().size(), 2u) << "the bytes go to a temporary file beside it";
    }
    EXPECT_EQ(ReadBytes(path), "antes");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"grafica.png"});
}

TEST(CAtomicFileTest, FollowsASymbolicLinkToTheFileItNames) {
    TempDir dir;
    const std::string target = dir.File("real.csv");
    const std::string link = dir.File("enlace.csv");
    WriteBytes(target, "viejo");
    std::filesystem::create_symlink(target, link);
    ASSERT_EQ(CAtomicFile::Write(link, "nuevo"), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "nuevo");
}

TEST(CAtomicFileTest, RefusesWhatCannotBeWritten) {
    TempDir dir;
    EXPECT_EQ(CAtomicFile::Write("", "x"), -1);
    EXPECT_EQ(CAtomicFile::Write(dir.File("no-existe/datos.csv"), "x"), -1);
    EXPECT_EQ(CAtomicFile::Write(dir.Path().string(), "x"), -1) << "a folder";
    CAtomicFile unopened;
    EXPECT_EQ(unopened.Append("x"), -1);
    EXPECT_EQ(unopened.Commit(), -1);
}

// What the opened hook found, each time it was called: the folder's entries with their sizes, and
// the target's bytes.
struct HookSight {
    std::vector<std::pair<std::string, std::uintmax_t>> entries;
    std::string target;
};
std::string g_hookTarget;
std::vector<HookSight> g_hookSights;

void LookAtTheFolder() {
    HookSight sight;
    const std::filesystem::path target(g_hookTarget);
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
        sight.entries.emplace_back(entry.path().filename().string(), entry.file_size());
    }
    std::sort(sight.entries.begin(), sight.entries.end());
    sight.target = ReadBytes(g_hookTarget);
    g_hookSights.push_back(sight);
}

TEST(CAtomicFileTest, TheOpenedHookRunsOnceTheTemporaryFileExistsAndBeforeAByteGoesIn) {
    TempDir dir;
    g_hookTarget = dir.File("datos.csv");
    WriteBytes(g_hookTarget, "antes");
    g_hookSights.clear();
    CAtomicFile::SetOpenedHook(&LookAtTheFolder);
    const int written = CAtomicFile::Write(g_hookTarget, "nuevo");
    // A write that cannot even open its temporary file calls nothing.
    const int refused = CAtomicFile::Write(dir.File("no-existe/datos.csv"), "x");
    CAtomicFile::SetOpenedHook(nullptr);
    ASSERT_EQ(CAtomicFile::Write(g_hookTarget, "después"), 0);

    EXPECT_EQ(written, 0);
    EXPECT_EQ(refused, -1);
    ASSERT_EQ(g_hookSights.size(), 1u) << "once per opened file, and never once it is taken off";
    const HookSight& sight = g_hookSights.front();
    ASSERT_EQ(sight.entries.size(), 2u);
    EXPECT_EQ(sight.entries[0].first.rfind(".datos.csv.", 0), 0u) << sight.entries[0].first;
    EXPECT_EQ(sight.entries[0].second, 0u) << "nothing written yet";
    EXPECT_EQ(sight.entries[1], std::make_pair(std::string("datos.csv"), std::uintmax_t{5}));
    EXPECT_EQ(sight.target, "antes");
    EXPECT_EQ(ReadBytes(g_hookTarget), "después");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"datos.csv"});
}

} // namespace
