#include "quoting.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/platform.hpp"

namespace sactab {

namespace {

// The length of the well-formed UTF-8 character that starts `text` (not
// empty), or 0 where its first byte starts none.
std::size_t utf8_character_length(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    // No overlong forms, surrogates or code points past U+10FFFF; and the
    // C1 controls (U+0080 to U+009F), which terminals obey as commands, are
    // taken as bytes to escape too.
    const bool outOfRange = (lead == 0xC2 && byte(1) < 0xA0) || (lead == 0xE0 && byte(1) < 0xA0) ||
                            (lead == 0xED && byte(1) > 0x9F) || (lead == 0xF0 && byte(1) < 0x90) ||
                            (lead == 0xF4 && byte(1) > 0x8F);
    return outOfRange ? 0 : length;
}

bool is_control(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Bytes that would break the message's one line or reach the terminal as
// commands (the C0 controls and DEL), or that are no UTF-8, which a
// terminal shows as another character and a pasted command cannot give back.
bool needs_escapes(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8_character_length(text.substr(i));
        if (length == 0 || is_control(static_cast<unsigned char>(text[i]))) return true;
        i += length;
    }
    return false;
}

// The $'...' form of bash, zsh and ksh, as GNU tools quote such names: an
// octal escape always has three digits, so a digit after it stays a digit.
std::string ansi_c_quoted(std::string_view text)
{
    constexpr std::string_view controls = "\a\b\t\n\v\f\r";
    constexpr std::string_view letters = "abtnvfr";
    std::string quoted = "$'";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t length = utf8_character_length(text.substr(i));
        const std::size_t named = controls.find(c);
        if (c == '\\' || c == '\'') {
            quoted += {'\\', c};
        } else if (named != std::string_view::npos) {
            quoted += {'\\', letters[named]};
        } else if (length == 0 || is_control(static_cast<unsigned char>(c))) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(static_cast<unsigned char>(c)));
            quoted += octal;
        } else {
            quoted += text.substr(i, length);
        }
        i += std::max<std::size_t>(length, 1);
    }
    return quoted + "'";
}


} // namespace

std::string shown(std::string_view text)
{
    return needs_escapes(text) ? ansi_c_quoted(text) : std::string(text);
}

namespace {

bool only_safe_characters(std::string_view path, const char* safeMarks)
{
    const auto safe = [&](unsigned char c) { return std::isalnum(c) != 0 || c >= 0x80 || std::strchr(safeMarks, c) != nullptr; };
    return !path.empty() && !needs_escapes(path) && std::all_of(path.begin(), path.end(), safe);
}

} // namespace

std::string posix_quoted(std::string_view path)
{
    if (only_safe_characters(path, "/._-+,:@%")) return std::string(path);
    if (needs_escapes(path)) return ansi_c_quoted(path);
    std::string quoted = "'";
    for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string cmd_quoted(std::string_view path)
{
    if (only_safe_characters(path, "\\/._-+:@")) return std::string(path);
    std::string quoted = "\"";
    for (char c : path) quoted += c == '%' ? std::string("\"%\"") : std::string(1, c);
    return quoted + "\"";
}

std::string shell_quoted(std::string_view path)
{
    return doubleQuotingShell ? cmd_quoted(path) : posix_quoted(path);
}

std::string file_argument(std::string_view path)
{
    return (path.starts_with("-") ? "-- " : "") + shell_quoted(path);
}

} // namespace sactab
