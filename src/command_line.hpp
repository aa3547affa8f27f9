// The command line, read into one value: what to do, the options and the
// files, or why the words are refused.
//
//   sactab [OPTION]... [--] FILE [BYTEORDER]
//   sactab -m [OPTION]... [--] FILE...
//   sactab --help | -h | --version
//
// An option counts once, and only when a FILE follows it, so that "sactab
// -p" converts a file named -p and "sactab -p -p 1" one named -p, read as
// little-endian; "--" ends the options unless it is the FILE. --help, -h and
// --version count only as the one word: elsewhere they are a FILE's name,
// or, where BYTEORDER goes, an option after FILE.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ascii/table_header.hpp"

namespace sactab {

enum class Request { convert, help, version };

enum class CommandLineFault {
    none,
    insufficient,        // no FILE
    too_many,            // more than FILE and BYTEORDER
    option_after_file,   // an option where BYTEORDER goes, or after -m's files
    invalid_byte_order,  // BYTEORDER is neither 0 nor 1
    unknown_option,      // a word like an option where options go
    unknown_form,        // --format names no form this program writes
};

struct CommandLine {
    Request request = Request::convert;
    bool precise = false; // -p: nine significant digits in both columns
    bool many = false;    // -m: every word after the options is a FILE, read in the order its header says
    bool header = false;  // --header: comment lines before the table
    bool utc = false;     // --utc: absolute UTC times in the first column
    TableForm form = TableForm::columns;
    std::int32_t byteOrderMode = 1; // of the one-file form: 1 little-endian, 0 big-endian
    std::vector<std::string> files;
    CommandLineFault fault = CommandLineFault::none;
    std::string refused; // the word a fault names
};

// `words` are the arguments after the program's name.
CommandLine read_command_line(const std::vector<std::string>& words);

// Whether a word is one of the options, wherever it stands.
bool is_any_option(const std::string& word);

// The options of `commandLine` that change what a table holds, as a
// command gives them, each followed by a blank ("-m -p --header "), for
// the commands that messages suggest.
std::string table_options(const CommandLine& commandLine);

} // namespace sactab
