/*
 * Gives each test its own scratch folder and reads and writes whole files as raw bytes, so CR LF
 * line ends survive for CrLfLines to split on.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

TTempDir::TTempDir(const std::string& prefix)
{
    // The process id separates test programs running at once; the counter separates folders made
    // within one test.
    static std::atomic<int> counter{0};
    std::string test = "outside";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) test = info->name();
    for (char& c : test)
        if (c == '/') c = '_';   // parameterised names
    Folder = fs::temp_directory_path() /
             (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + test);
    fs::remove_all(Folder);
    fs::create_directories(Folder);
}

TTempDir::~TTempDir()
{
    // The error_code overload reports failure without throwing, since an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    fs::remove_all(Folder, ec);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

std::vector<std::string> CrLfLines(const fs::path& path)
{
    std::vector<std::string> lines;
    const std::string all = ReadAll(path);
    size_t start = 0;
    // "a\r\nb" gives "a" and "b"; "a\r\n" gives only "a", with no empty line after the final line
    // end. An empty file gives no lines.
    while (start < all.size()) {
        const size_t end = all.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(all.substr(start));
            break;
        }
        lines.push_back(all.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}
