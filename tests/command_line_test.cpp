// The command line read into one value, and names shown and quoted for
// pasting: each row names its words when it fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.hpp"
#include "quoting.hpp"

using namespace sactab;

namespace {

// What a command line came to, in a line: the refusal and its word, or the
// options, the files and the byte order.
std::string summary(const CommandLine& line)
{
    static const char* const faults[] = {"", "insufficient", "too many", "after file", "byte order", "unknown option", "unknown form"};
    if (line.request != Request::convert) return line.request == Request::help ? "help" : "version";
    if (line.fault != CommandLineFault::none) return std::string(faults[static_cast<int>(line.fault)]) + " " + line.refused;
    std::string text = table_options(line);
    for (const std::string& file : line.files) text += "[" + file + "]";
    return line.many ? text : text + " " + std::to_string(line.byteOrderMode);
}

} // namespace

TEST(CommandLine, EachWordsComeToOneValue)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> rows{
        {{}, "insufficient "},
        {{"-h"}, "help"},
        {{"--version"}, "version"},
        {{"--help", "1"}, "[--help] 1"},          // help only as the one word
        {{"-p"}, "[-p] 1"},                        // an option only before a FILE
        {{"-p", "-p", "0"}, "-p [-p] 0"},          // and only once
        {{"--", "-p"}, "[-p] 1"},
        {{"--"}, "[--] 1"},
        {{"x", "1", "extra"}, "too many "},
        {{"x", "-p"}, "after file -p"},
        {{"x", "-h"}, "after file -h"},
        {{"x", "--header"}, "after file --header"},
        {{"x", "--format=geocsv"}, "after file --format=geocsv"},
        {{"x", "2"}, "byte order 2"},
        {{"x", "99999999999"}, "byte order 99999999999"},
        {{"x", " 01"}, "[x] 1"},
        {{"x", "abc"}, "[x] 0"},                   // atoi's rules
        {{"-x", "x"}, "unknown option -x"},
        {{"-pm", "x"}, "unknown option -pm"},
        {{"--precise=1", "x"}, "unknown option --precise=1"},
        {{"-big.sac", "0"}, "[-big.sac] 0"},       // a name, not an option's shape
        {{"-m", "-1.sac", "a b"}, "-m [-1.sac][a b]"},
        {{"-m", "a", "-p"}, "after file -p"},
        {{"-m", "a", "--utc"}, "after file --utc"},
        {{"-m", "--", "a", "-p"}, "-m [a][-p]"},
        {{"--header", "-m", "--precise", "x"}, "-m -p --header [x]"},
        {{"--utc", "--format=tspair", "x", "0"}, "--utc --format=tspair [x] 0"},
        {{"--format", "geocsv", "x"}, "--format=geocsv [x] 1"},
        {{"--format", "geocsv"}, "[--format] 0"},
        {{"--format=csv", "x"}, "unknown form csv"},
        {{"--format", "tspair", "--format=geocsv", "x"}, "--format=tspair [--format=geocsv] 0"},
    };
    for (const auto& [words, expected] : rows) {
        std::string call = "sactab";
        for (const std::string& word : words) call += " '" + word + "'";
        EXPECT_EQ(summary(read_command_line(words)), expected) << call;
    }
}

TEST(Quoting, NamesAreShownOnOneLineAndPastedBackWhole)
{
    struct Row {
        std::string name, shown, posix, cmd;
    };
    const Row rows[] = {
        {"x.sac", "x.sac", "x.sac", "x.sac"},
        {"data/ü 1.sac", "data/ü 1.sac", "'data/ü 1.sac'", "\"data/ü 1.sac\""},
        {"it's", "it's", "'it'\\''s'", "\"it's\""},
        {"%OS%.sac", "%OS%.sac", "%OS%.sac", "\"\"%\"OS\"%\".sac\""}, // cmd expands no %OS% outside quotes it cannot name
        {"a\nb", "$'a\\nb'", "$'a\\nb'", "\"a\nb\""},
        {"x\x01" "2", "$'x\\0012'", "$'x\\0012'", "\"x\x01" "2\""},
        {"\xFF\xFE", "$'\\377\\376'", "$'\\377\\376'", "\"\xFF\xFE\""},
        {"\xC2\x9B" "2J", "$'\\302\\2332J'", "$'\\302\\2332J'", "\"\xC2\x9B" "2J\""}, // a C1 control
        {"", "", "''", "\"\""},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(shown(row.name), row.shown) << row.shown;
        EXPECT_EQ(posix_quoted(row.name), row.posix) << row.shown;
        EXPECT_EQ(cmd_quoted(row.name), row.cmd) << row.shown;
    }
    EXPECT_EQ(file_argument("-x"), "-- -x");
}
