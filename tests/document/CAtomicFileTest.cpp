// Replacing a file at once: the new bytes or the old file, never half of either, and no
// temporary file left behind.
#include "document/CAtomicFile.h"

#include "document/ScenarioTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

} // namespace
