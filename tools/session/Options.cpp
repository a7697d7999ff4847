/*
 * Turns a tool's argument list into values in the tool's own variables. The registration methods
 * only store a name and a closure that captures its target by reference; nothing is converted
 * until Parse walks argv and calls the closure of the matching option. The targets must therefore
 * outlive Parse, and the parser must stay where it is, since some closures also hold its address.
 * Errors go through Fail, which ends the process, so code after it may rely on the checked
 * condition.
 */
#include "Options.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace cli {

bool ParseDecimal(std::string_view text, long long low, long long high, long long& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Both an empty text and a lone sign end here.
    if (i == text.size()) return false;
    // Accumulated as a negative number, so the lowest long long fits too.
    long long v = 0;
    constexpr long long kLowest = std::numeric_limits<long long>::min();
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        const int digit = c - '0';
        // Tests the next step before taking it, since signed overflow is undefined. With v =
        // -922337203685477580, digit 8 gives that same number as the bound and lands exactly on
        // kLowest; digit 9 gives -922337203685477579, so v is refused.
        if (v < (kLowest + digit) / 10) return false;
        v = v * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so negating it would overflow.
        if (v == kLowest) return false;
        v = -v;
    }
    // The result is written only on success; a refused text leaves the caller's variable as it
    // was.
    if (v < low || v > high) return false;
    value = v;
    return true;
}

TOptionParser::TOptionParser(std::string tool, std::string usage) : ToolName(std::move(tool)), Usage(std::move(usage))
{
}

void TOptionParser::Add(const std::string& name, bool takesValue, std::function<void(const std::string&)> handle)
{
    Options.push_back(TOption{name, takesValue, std::move(handle)});
}

void TOptionParser::Text(const std::string& name, std::string& target)
{
    Add(name, true, [&target](const std::string& text) { target = text; });
}

void TOptionParser::Flag(const std::string& name, bool& target, bool valueWhenGiven)
{
    Add(name, false, [&target, valueWhenGiven](const std::string&) { target = valueWhenGiven; });
}

void TOptionParser::Each(const std::string& name, std::function<void(const std::string&)> handle)
{
    Add(name, true, std::move(handle));
}

void TOptionParser::Positional(const std::string& what, std::string& target)
{
    PositionalWhat = what;
    PositionalTarget = &target;
}

void TOptionParser::Language(std::string& target)
{
    Add("--lang", true, [this, &target](const std::string& text) {
        if (text != "ja" && text != "en") Fail("bad language: '" + text + "' (ja or en)");
        target = text;
    });
}

void TOptionParser::Fail(const std::string& message) const
{
    std::fprintf(stderr, "%s: %s\n%s", ToolName.c_str(), message.c_str(), Usage.c_str());
    std::exit(2);
}

long long TOptionParser::Decimal(const std::string& text, const std::string& what, long long low,
                                 long long high) const
{
    long long value = 0;
    if (!ParseDecimal(text, low, high, value))
        Fail("bad " + what + ": '" + text + "' (a decimal number from " + std::to_string(low) + " to " +
             std::to_string(high) + ")");
    return value;
}

void TOptionParser::Parse(int argc, char** argv, bool positionalRequired)
{
    bool positionalSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage.c_str(), stdout);
            std::exit(0);
        }
        const TOption* option = nullptr;
        // The search runs to the end, so of two options with the same name the later one wins.
        for (const TOption& o : Options)
            if (o.Name == arg) option = &o;
        if (option) {
            if (!option->TakesValue) {
                option->Handle(arg);
            } else {
                if (i + 1 >= argc) Fail(arg + " needs a value");
                // The next argument is taken whatever it looks like, so a value of -5 reaches the
                // handler instead of being rejected as an unknown option.
                option->Handle(argv[++i]);
            }
        } else if (arg.empty()) {
            // Without this case an empty string could be accepted as the positional argument.
            Fail("an empty argument");
        } else if (arg[0] == '-') {
            Fail("unknown option " + arg);
        } else if (!PositionalTarget || positionalSeen) {
            Fail(PositionalTarget ? "more than one " + PositionalWhat + " given" : "unexpected argument " + arg);
        } else {
            *PositionalTarget = arg;
            positionalSeen = true;
        }
    }
    if (positionalRequired && PositionalTarget && !positionalSeen) Fail("no " + PositionalWhat + " given");
}

}  // namespace cli
