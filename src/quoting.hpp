// Names as messages show them and as a pasted command gives them back: one
// line that no terminal takes as commands, and a word a shell reads as the
// very name.
#pragma once

#include <string>
#include <string_view>

namespace sactab {

// A name or argument as a message shows it: as it is, unless it holds
// control characters, which could split the line or pose as another
// message, or bytes that are no UTF-8; then in the $'...' form.
std::string shown(std::string_view text);

// The path as a POSIX shell takes it back: as it is when it holds only safe
// characters (bytes past ASCII are letters of UTF-8 names), otherwise in
// single quotes, or in $'...' where only that gives it.
std::string posix_quoted(std::string_view path);

// The path as cmd takes it back when pasted: in double quotes, which a
// Windows name cannot hold, with each % outside them, so that no %NAME%
// in it is expanded.
std::string cmd_quoted(std::string_view path);

// The path as this system's shell takes it back (cmd on Windows).
std::string shell_quoted(std::string_view path);

// A path as the last arguments of a command: quoted, and after "--" where
// it could pass for an option.
std::string file_argument(std::string_view path);

} // namespace sactab
