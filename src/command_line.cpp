#include "command_line.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace sactab {

namespace {

constexpr const char* formatOption = "--format";

bool is_help_or_version(const std::string& word)
{
    return word == "--help" || word == "-h" || word == "--version";
}

// The byte-order argument, with the rules of atoi: blanks, a sign, digits.
// Values beyond int's range, where atoi is undefined, count as invalid.
bool take_byte_order(const std::string& word, CommandLine& commandLine)
{
    errno = 0;
    const long value = std::strtol(word.c_str(), nullptr, 10);
    if (errno == ERANGE || (value != 0 && value != 1)) return false;
    commandLine.byteOrderMode = static_cast<std::int32_t>(value);
    return true;
}

bool take_form(const std::string& name, CommandLine& commandLine)
{
    if (name == "tspair") commandLine.form = TableForm::tspair;
    else if (name == "geocsv") commandLine.form = TableForm::geocsv;
    else return false;
    return true;
}

CommandLine refused(CommandLine commandLine, CommandLineFault fault, const std::string& word = "")
{
    commandLine.fault = fault;
    commandLine.refused = word;
    return commandLine;
}

// Takes the option at words[at], if it is one still to count, and returns
// how many words it used (0: it is no such option).
std::size_t take_option(const std::vector<std::string>& words, std::size_t at, CommandLine& commandLine)
{
    const std::string& word = words[at];
    const auto once = [](bool& flag) {
        if (flag) return std::size_t{0};
        flag = true;
        return std::size_t{1};
    };
    if (word == "-p" || word == "--precise") return once(commandLine.precise);
    if (word == "-m" || word == "--many") return once(commandLine.many);
    if (word == "--header") return once(commandLine.header);
    if (word == "--utc") return once(commandLine.utc);
    if (commandLine.form != TableForm::columns) return 0;
    // --format=FORM, or --format FORM with a FILE after it.
    if (word.starts_with(std::string(formatOption) + "=")) return 1;
    if (word == formatOption && at + 2 < words.size()) return 2;
    return 0;
}

// A word shaped like an option where an option goes ("-x", "-pm",
// "--precise=1"): refused, rather than taken as a FILE that is almost never
// there. A name with a digit, a point or a blank in its first part
// ("-big.sac", "-1") is taken as a FILE, as before.
bool looks_like_option(const std::string& word)
{
    const std::size_t start = word.starts_with("--") ? 2 : 1;
    const std::size_t end = start == 2 ? std::min(word.find('='), word.size()) : word.size();
    if (word.size() <= start || word[0] != '-' || end == start) return false;
    for (std::size_t i = start; i < end; ++i)
        if (!std::isalpha(static_cast<unsigned char>(word[i])) && !(start == 2 && word[i] == '-')) return false;
    return true;
}

} // namespace

bool is_any_option(const std::string& word)
{
    for (const char* option : {"-p", "--precise", "-m", "--many", "--header", "--utc", formatOption, "-h", "--help", "--version"})
        if (word == option) return true;
    return word.starts_with(std::string(formatOption) + "=");
}

CommandLine read_command_line(const std::vector<std::string>& words)
{
    CommandLine commandLine;
    if (words.size() == 1 && is_help_or_version(words[0])) {
        commandLine.request = words[0] == "--version" ? Request::version : Request::help;
        return commandLine;
    }
    std::size_t first = 0;
    bool ended = false; // by "--": every word after it is a FILE
    while (first + 1 < words.size()) {
        const std::string& word = words[first];
        const std::size_t used = take_option(words, first, commandLine);
        if (used == 2 && !take_form(words[first + 1], commandLine)) return refused(commandLine, CommandLineFault::unknown_form, words[first + 1]);
        if (used == 1 && word.starts_with(formatOption) && !take_form(word.substr(word.find('=') + 1), commandLine))
            return refused(commandLine, CommandLineFault::unknown_form, word.substr(word.find('=') + 1));
        if (used > 0) {
            first += used;
            continue;
        }
        if (word == "--") {
            ++first;
            ended = true;
        } else if (looks_like_option(word) && !is_any_option(word)) {
            return refused(commandLine, CommandLineFault::unknown_option, word);
        }
        break;
    }
    if (first >= words.size()) return refused(commandLine, CommandLineFault::insufficient);
    const std::vector<std::string> rest(words.begin() + static_cast<long>(first) + 1, words.end());
    commandLine.files.push_back(words[first]);
    if (commandLine.many) {
        for (const std::string& word : rest) {
            if (!ended && is_any_option(word)) return refused(commandLine, CommandLineFault::option_after_file, word);
            commandLine.files.push_back(word);
        }
        return commandLine;
    }
    if (rest.size() > 1) return refused(commandLine, CommandLineFault::too_many);
    if (rest.empty()) return commandLine;
    if (is_any_option(rest[0])) return refused(commandLine, CommandLineFault::option_after_file, rest[0]);
    if (!take_byte_order(rest[0], commandLine)) return refused(commandLine, CommandLineFault::invalid_byte_order, rest[0]);
    return commandLine;
}

std::string table_options(const CommandLine& commandLine)
{
    std::string options = commandLine.many ? "-m " : "";
    if (commandLine.precise) options += "-p ";
    if (commandLine.header) options += "--header ";
    if (commandLine.utc) options += "--utc ";
    if (commandLine.form == TableForm::tspair) options += "--format=tspair ";
    if (commandLine.form == TableForm::geocsv) options += "--format=geocsv ";
    return options;
}

} // namespace sactab
