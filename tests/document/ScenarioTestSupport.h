#pragma once

#include "core/CCelestialBody.h"
#include "document/CDocumentObserver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
