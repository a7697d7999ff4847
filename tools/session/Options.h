// The command-line options of the headless tools: one parser, so every tool reads a number the
// same way (decimal; "010" is ten) and names a bad value the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// A decimal integer: an optional sign and digits, nothing else. False for anything else (empty,
// blanks, "0x", a trailing letter) and for a value outside low..high.
bool ParseDecimal(std::string_view text, long long low, long long high, long long& value);

class TOptionParser {
public:
    // tool: the program's name for messages; usage: the text printed with --help and after an error.
    TOptionParser(std::string tool, std::string usage);

    // --name VALUE
    void Text(const std::string& name, std::string& target);
    // --name N, a decimal number in low..high (what: the value's name in the error message)
    template <class T>
    void Number(const std::string& name, const std::string& what, long long low, long long high, T& target)
    {
        Add(name, true, [this, what, low, high, &target](const std::string& text) {
            target = static_cast<T>(Decimal(text, what, low, high));
        });
    }
    // --name, without a value
    void Flag(const std::string& name, bool& target, bool valueWhenGiven = true);
    // --name VALUE, as often as given; handle may call Fail
    void Each(const std::string& name, std::function<void(const std::string&)> handle);
    // --lang ja|en: the language of the texts the tool reports as the player reads them
    void Language(std::string& target);
    // The one argument that is not an option (what: its name in the error message).
    void Positional(const std::string& what, std::string& target);

    // Reads argv; --help and -h print the usage and exit 0, any error exits 2 after the message.
    // positionalRequired: a missing positional argument is an error (else the tool decides).
    void Parse(int argc, char** argv, bool positionalRequired = true);

    // A decimal number in low..high, or the error exit naming what and the text.
    long long Decimal(const std::string& text, const std::string& what, long long low, long long high) const;
    [[noreturn]] void Fail(const std::string& message) const;

    const std::string& Tool() const { return ToolName; }

private:
    struct TOption {
        std::string Name;
        bool TakesValue = true;
        std::function<void(const std::string&)> Handle;
    };
    void Add(const std::string& name, bool takesValue, std::function<void(const std::string&)> handle);

    std::string ToolName;
    std::string Usage;
    std::vector<TOption> Options;
    std::string PositionalWhat;
    std::string* PositionalTarget = nullptr;
};

}  // namespace cli
