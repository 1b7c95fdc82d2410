#pragma once

#include "core/CCelestialBody.h"
#include "document/CDocumentObserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder of its own under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ruvo-doc-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create a temporary folder";
        }
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (m_path / name).string(); }
    const std::filesystem::path& Path() const { return m_path; }
    // Names of every entry in the folder, to see that no temporary file was left behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Records every hint with the id and name of the body that came with it.
class RecordingObserver : public CDocumentObserver {
public:
    struct Hint {
        int hint;
        bool hasBody;
        int id;
        std::string name;
    };
    void OnUpdate(int hint, const CCelestialBody* body) override {
        m_hints.push_back(
            Hint{hint, body != nullptr, body ? body->GetId() : -1, body ? body->GetNameText() : ""});
    }
    std::vector<int> Numbers() const {
        std::vector<int> numbers;
        for (const Hint& h : m_hints) {
            numbers.push_back(h.hint);
        }
        return numbers;
    }
    const std::vector<Hint>& Hints() const { return m_hints; }
    void Clear() { m_hints.clear(); }

private:
    std::vector<Hint> m_hints;
};

// The ten-line file of the default settings with one body, as the format describes it.
inline const char* kTenLineExample = "1.000 2\n"
                                     "0.005 4\n"
                                     "1.500 7\n"
                                     "1\n"
                                     "Objeto1\n"
                                     "1.000000e+00\n"
                                     "1.000\n"
                                     "0.000 0.000 0.000\n"
                                     "100.000 0.000 0.000\n"
                                     "65280\n";

inline CCelestialBody MakeBody(const std::string& name, double mass, double radius, CVector3 position,
                               CVector3 velocity, int colour) {
    CCelestialBody body;
    body.SetName(name);
    body.SetMass(mass);
    body.SetRadius(radius);
    body.SetPosition(position);
    body.SetVelocity(velocity);
    body.SetColour(colour);
    return body;
}

// A valid one-body file of exactly size bytes whose name line is a run of NUL bytes (a hole,
// so it takes no disk space): the reader must read every byte to reach the end of the record.
inline void WriteFileOfSize(const std::string& path, std::size_t size) {
    const std::string head = "1.000 2\n0.005 4\n1.500 7\n1\n";
    const std::string tail = "\n1.0\n1.0\n0 0 0\n0 0 0\n7"; // no line end: the last byte is the 7
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(head.size()), ::write(fd, head.data(), head.size()));
    ASSERT_EQ(static_cast<off_t>(size - tail.size()),
              ::lseek(fd, static_cast<off_t>(size - tail.size()), SEEK_SET));
    ASSERT_EQ(static_cast<ssize_t>(tail.size()), ::write(fd, tail.data(), tail.size()));
    ::close(fd);
}

// Paths a scenario reader must refuse without waiting or reading for ever, made in dir: a FIFO
// nobody writes to, a folder, a character device, a link to a file that says it is empty and
// never ends, and a file one byte over the reader's limit. Each with a name for traces.
struct EndlessInput {
    std::string label;
    std::string path;
    bool regular; // a regular file after following links (refused for its length, not its kind)
};

inline std::vector<EndlessInput> MakeEndlessInputs(const TempDir& dir, std::size_t limit) {
    std::vector<EndlessInput> inputs;
    const std::string fifo = dir.File("fifo.rvm");
    if (::mkfifo(fifo.c_str(), 0600) == 0) {
        inputs.push_back({"a FIFO", fifo, false});
    } else {
        ADD_FAILURE() << "cannot make a FIFO";
    }
    std::filesystem::create_directory(dir.Path() / "carpeta.rvm");
    inputs.push_back({"a folder", dir.File("carpeta.rvm"), false});
    inputs.push_back({"/dev/zero", "/dev/zero", false});
    const std::string zeroLink = dir.File("cero.rvm");
    std::filesystem::create_symlink("/dev/zero", zeroLink);
    inputs.push_back({"a link to /dev/zero", zeroLink, false});
    const std::string pagemap = dir.File("pagemap.rvm");
    std::filesystem::create_symlink("/proc/self/pagemap", pagemap);
    inputs.push_back({"a link to /proc/self/pagemap", pagemap, true});
    const std::string large = dir.File("grande.rvm");
    WriteFileOfSize(large, limit + 1);
    inputs.push_back({"a file one byte over the limit", large, true});
    return inputs;
}

// Runs read on its own thread and waits at most deadline for it: true when it came back in
// time. A read that waits in a FIFO is released by opening the FIFO's other end; a read that
// never ends cannot be stopped, so the test process ends there with a failure (the thread
// still uses the test's objects).
inline bool ReturnsWithin(const std::function<void()>& read, const std::string& path,
                          std::chrono::seconds deadline = std::chrono::seconds(20)) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([read, done] {
        read();
        done->set_value();
    }).detach();
    if (finished.wait_for(deadline) == std::future_status::ready) {
        return true;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            ::close(fd);
            if (finished.wait_for(deadline) == std::future_status::ready) {
                return false;
            }
        }
    }
    std::fprintf(stderr, "reading %s has not ended after %lld s\n", path.c_str(),
                 static_cast<long long>(deadline.count()));
    std::_Exit(1);
}
