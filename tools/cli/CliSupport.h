// Small pieces shared by the command-line tools: their own folder, message boxes on stderr,
// paths between the command line (UTF-8) and the game (CP932), and JSON text.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "platform/Forms.h"
#include "platform/Text.h"

namespace cli {

// JSON on stdout ends its lines with LF on every system, so a Windows tool's output is the same
// bytes as the Linux tool's (text mode would turn each LF into CR LF).
inline void UseBinaryStdout()
{
#ifdef _WIN32
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// The folder the tool treats as its executable's folder, with a trailing separator (UTF-8, as the
// system names it): its own, or the installed game's data when the tool is installed (GameFolder).
inline std::string ExeFolder(const char* argv0)
{
    namespace fs = std::filesystem;
    std::string dir = ExecutableFolderUtf8();
    std::error_code ec;
    if (dir.empty()) {
        dir = PathToUtf8(fs::absolute(PathFromUtf8(argv0), ec).parent_path());
        if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
    }
    return GameFolder(dir);
}

// A command-line path as the game holds paths (CP932); false when it has characters CP932 lacks.
inline bool ToGamePath(const std::string& utf8, std::string& cp932)
{
    const auto name = FileNameFromUtf8(utf8);
    cp932 = name.value_or(std::string());
    return name.has_value();
}

// The absolute form of a command-line path (relative paths are taken from the working folder).
inline std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(PathFromUtf8(path), ec);
    return ec ? path : PathToUtf8(p.lexically_normal());
}

// "--lang ja|en" among the arguments (taken out of them): the language of the messages the tool
// prints, Japanese unless asked. False, with the reason on stderr, for a bad or missing value.
inline bool TakeLanguage(const char* tool, int& argc, char** argv, TTranslation& language)
{
    std::vector<char*> rest;
    std::string code = "ja";
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::string_view(argv[i]) == "--lang") {
            if (i + 1 >= argc || (std::string_view(argv[i + 1]) != "ja" && std::string_view(argv[i + 1]) != "en")) {
                std::fprintf(stderr, "%s: --lang takes ja or en\n", tool);
                return false;
            }
            code = argv[++i];
            continue;
        }
        rest.push_back(argv[i]);
    }
    for (size_t i = 0; i < rest.size(); ++i) argv[i] = rest[i];
    argc = static_cast<int>(rest.size());
    language.SetLanguage(code);
    return true;
}

// Message boxes of the game code go to stderr, as UTF-8 (composed ones in the tool's language).
class TStderrDialogs : public TDialogs {
public:
    explicit TStderrDialogs(const TTranslation& language) { SetLanguage(&language); }
    bool ExecuteOpen(TOpenDialogModel&) override { return false; }
    void MessageBox(const std::string& cp932Text, const std::string&) override
    {
        std::fprintf(stderr, "%s\n", Cp932ToUtf8(cp932Text).c_str());
        ++Shown;
    }
    int Shown = 0;
};

// A JSON string literal of UTF-8 text (the converter already replaced what was not valid).
inline std::string JsonString(std::string_view utf8)
{
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

// A JSON string of CP932 text.
inline std::string JsonCp932(std::string_view cp932) { return JsonString(Cp932ToUtf8(cp932)); }

}  // namespace cli
