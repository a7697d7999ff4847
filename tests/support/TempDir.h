// Temporary folders and small file helpers for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A new empty folder of its own under the system's temporary folder, removed with everything in
// it at the end. The name says which test made it.
class TTempDir {
public:
    explicit TTempDir(const std::string& prefix = "movrak");
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const fs::path& Path() const { return Folder; }
    // The folder as the game takes a folder: with a trailing separator.
    std::string Str() const { return Folder.string() + "/"; }
    std::string File(const std::string& name) const { return (Folder / name).string(); }

private:
    fs::path Folder;
};

std::string ReadAll(const fs::path& path);
void WriteAll(const fs::path& path, const std::string& bytes);
// The lines of a CR LF file (without the line ends).
std::vector<std::string> CrLfLines(const fs::path& path);
