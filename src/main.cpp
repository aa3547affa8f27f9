// sactab: converts one binary SAC file into a two-column text table, written
// beside it as FILE.asc.
//
// This file holds the order of the steps and every message. Each message is
// one line on standard output; the exit status is 0 after a conversion and 1
// after any message.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "ascii/number_format.hpp"
#include "ascii/table.hpp"
#include "ascii/utc_format.hpp"
#include "command_line.hpp"
#include "platform/platform.hpp"
#include "quoting.hpp"
#include "sac/byte_order.hpp"
#include "sac/sac_file.hpp"
#include "sac/times.hpp"

using namespace sactab;


namespace {

constexpr const char* usage =
    "Usage: sactab [-p | --precise] [--header] [--utc] [--format=FORM] [--] FILE [BYTEORDER]\n"
    "  or:  sactab -m [-p | --precise] [--header] [--utc] [--format=FORM] [--] FILE...\n"
    "Convert the binary SAC seismogram FILE into a text table, FILE.asc, beside it:\n"
    "one line per sample, holding the time (or the file's own x value) and the sample.\n"
    "\n"
    "  BYTEORDER      1 (the default) if FILE is little-endian, 0 if it is big-endian;\n"
    "                 on a big-endian host every file is read big-endian\n"
    "  -m, --many     convert every FILE, each in the byte order its header says\n"
    "  -p, --precise  nine significant digits in both columns, which keep every sample\n"
    "                 (more in the time column where its lines need them)\n"
    "  --header       comment lines (\"# key: value\") before the table: the station,\n"
    "                 reference and start time, sampling, position and units\n"
    "  --utc          the first column as the line's absolute time, ISO 8601 in UTC\n"
    "                 (microseconds; nanoseconds with -p), exact from the header\n"
    "  --format=FORM  tspair: the text time series ObsPy's read() takes back;\n"
    "                 geocsv: GeoCSV 2.0, as EarthScope's services write it\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Prints nothing and exits with 0 on success; otherwise prints one line for each\n"
    "file that failed and exits with 1, leaving its earlier FILE.asc as it was.\n"
    "Options come before FILE; \"--\" ends them. Without -p, a recording is refused,\n"
    "with the command that converts it, when a quarter or more of its samples\n"
    "would keep at most three digits (below 0.001) or when its times print alike.\n"
    "A write-protected FILE.asc is refused, unless run as root, which replaces it\n"
    "and keeps its mode; one that is a SAC recording is never replaced.\n"
    "See sactab(1) for the details.";

// Exit status 1 when the text could not be written (a full disk, /dev/full).
int answer(const char* text)
{
    return std::puts(text) >= 0 && std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}

// Each line is written whole at once, so the lines of runs that share one
// output (xargs -P, a job's log) never mix.
void say(const std::string& line)
{
    std::puts(line.c_str());
    std::fflush(stdout);
}

void fail(const std::string& what)
{
    say(what + ". Exiting...");
}

// The command that converts the file, to paste: the options the user gave
// that shape the table (with -p where `precise`), the path (after "--"
// where it could pass for an option) and the byte-order argument when one
// is needed ("0" or "1"; empty: none). Under -m, -m again, which finds the
// byte order whatever the host.
std::string suggested_command(const CommandLine& run, const char* path, bool precise, const std::string& byteOrder)
{
    CommandLine options = run;
    options.precise = precise;
    const std::string command = "sactab " + table_options(options) + file_argument(path);
    return byteOrder.empty() ? command : command + " " + byteOrder;
}

// The argument that reads the file as this run did, where one is needed
// (never under -m).
std::string byte_order_argument(const CommandLine& run)
{
    return !run.many && run.byteOrderMode == 0 && endian_check() == 0 ? "0" : "";
}

// The file makes sense only in the other byte order: say so first, with the
// command that converts it.
std::string wrong_byte_order(const CommandLine& run, const char* path)
{
    const std::string start = "Wrong Byte Order in " + shown(path) + ": ";
    if (endian_check() == 1) return start + "the file looks little-endian, which this host does not read";
    if (run.byteOrderMode == 1) return start + "it reads as a big-endian SAC file; run: " + suggested_command(run, path, run.precise, "0");
    return start + "it reads as a little-endian SAC file; run: " + suggested_command(run, path, run.precise, "1");
}

// A step as people write it ("%g": 0.005, 0.02).
std::string short_text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A header value with every digit its float holds (0.00999999978,
// -12345.001, nan), so that none passes for -12345, SAC's "undefined".
std::string header_value_text(float value)
{
    return nine_significant_digits(static_cast<double>(value));
}

std::string exponent_text(double value)
{
    char text[maxExponentChars + 8];
    return {text, format_exponent(text, value)};
}

// Whether the first column holds absolute times, and with how many decimals:
// nanoseconds where -p asks for them, but for TSPAIR, whose readers take
// microseconds.
bool has_utc_times(const CommandLine& run)
{
    return run.utc || run.form != TableForm::columns;
}

int utc_digits(const CommandLine& run)
{
    return run.precise && run.form != TableForm::tspair ? 9 : 6;
}

// The default columns would lose the data; -p keeps it. Times that are the
// same even as doubles no digits can tell apart.
void report_lost_digits(const CommandLine& commandLine, const TableResult& result, const char* path)
{
    const std::string run = "; run: " + suggested_command(commandLine, path, true, byte_order_argument(commandLine));
    const std::string lines = " on, lines " + short_text(std::fabs(result.repeatedStep)) + " s apart ";
    if (result.end == LoopEnd::times_repeat && has_utc_times(commandLine)) {
        const int digits = utc_digits(commandLine);
        char time[maxUtcChars];
        const std::string from = ": from " + std::string(time, format_utc(time, result.repeatedUtc, digits, true)) + lines;
        if (digits == 6 && commandLine.form != TableForm::tspair && !commandLine.precise)
            fail("Times Too Close for Microseconds in " + shown(path) + from + "print the same time" + run);
        else
            fail("Times Too Close in " + shown(path) + from + "print the same time to the " + (digits == 6 ? "microsecond" : "nanosecond"));
    } else if (result.end == LoopEnd::times_repeat && commandLine.precise) {
        fail("Times Too Close in " + shown(path) + ": from " + exponent_text(result.repeatedTime) + lines +
             "are the same time even in double precision");
    } else if (result.end == LoopEnd::times_repeat) {
        fail("Times Too Close for Seven Digits in " + shown(path) + ": from " + exponent_text(result.repeatedTime) + lines +
             "print the same time" + run);
    } else {
        fail("Samples Too Small for Six Decimals in " + shown(path) + ": " + std::to_string(result.smallSamples) + " of " +
             std::to_string(result.nonZeroSamples) + " non-zero samples are below 0.001 and would keep at most three digits (the largest is " +
             exponent_text(static_cast<double>(result.largestSample)) + ")" + run);
    }
}

// A compressed file: which compression, and a command that undoes it beside
// the file and converts what it gives. A name with the compression's own
// suffix loses it; any other name gains ".unpacked".
// The command after decompressing has -m, which reads the file in the byte
// order its header says, so it converts at the first paste in any order.
std::string compressed(const CommandLine& run, const char* path, HeaderCheck check)
{
    const auto [tool, decompress, suffix] = check == HeaderCheck::gzip    ? std::tuple{"gzip", "gunzip", ".gz"}
                                            : check == HeaderCheck::bzip2 ? std::tuple{"bzip2", "bunzip2", ".bz2"}
                                            : check == HeaderCheck::xz    ? std::tuple{"xz", "unxz", ".xz"}
                                                                          : std::tuple{"zstd", "unzstd", ".zst"};
    CommandLine many = run;
    many.many = true;
    const std::string name = path;
    const std::size_t stem = name.size() - std::strlen(suffix);
    const bool suffixed = name.size() > std::strlen(suffix) && name.ends_with(suffix) && name[stem - 1] != '/';
    const std::string unpacked = suffixed ? name.substr(0, stem) : name + ".unpacked";
    const std::string undo = std::string(decompress) + (suffixed ? " -k " + file_argument(name)
                                                                 : " -c " + file_argument(name) + " > " + shell_quoted(unpacked));
    return "Not a Binary SAC File " + shown(path) + ": it is compressed with " + tool +
           "; decompress it first, for example with " + undo + " && " +
           suggested_command(many, unpacked.c_str(), run.precise, "");
}

// Why a file cannot be converted, as the judgement of its header says;
// `bytesFound` is what the input held (of a short header, its bytes).
void report_header_mismatch(const CommandLine& run, HeaderCheck check, const char* path, std::uint64_t bytesFound)
{
    const std::string file = shown(path);
    switch (check) {
    case HeaderCheck::usable:
        break;
    case HeaderCheck::incomplete:
        fail("Incomplete SAC Header in " + file + ": expected " + std::to_string(headerBytes) + " bytes, found " +
             std::to_string(bytesFound));
        break;
    case HeaderCheck::too_short:
        fail("Truncated SAC File " + file + ": expected " + std::to_string(declared_file_bytes()) + " bytes, found " +
             std::to_string(bytesFound));
        break;
    case HeaderCheck::negative_count:
        fail("Negative Sample Count " + std::to_string(SACNPTS) + " in " + file);
        break;
    case HeaderCheck::other_byte_order:
        fail(wrong_byte_order(run, path));
        break;
    case HeaderCheck::text:
        fail("Not a Binary SAC File " + file + ": it holds text, as a SAC alphanumeric file or a table does");
        break;
    case HeaderCheck::gzip:
    case HeaderCheck::bzip2:
    case HeaderCheck::xz:
    case HeaderCheck::zstd:
        fail(compressed(run, path, check));
        break;
    case HeaderCheck::miniseed:
        fail("Not a Binary SAC File " + file + ": it holds miniSEED records, which must be converted to SAC first");
        break;
    case HeaderCheck::seed:
        fail("Not a Binary SAC File " + file + ": it is a SEED volume, which must be converted to SAC first");
        break;
    case HeaderCheck::unknown_version:
        fail("Not a Binary SAC File " + file + ": its header version (word 76) is " + std::to_string(header_version()) +
             ", not 6 or 7, in either byte order");
        break;
    case HeaderCheck::invalid_interval:
        fail("Invalid Sample Interval in " + file + ": DELTA is " + header_value_text(DELTA) +
             ", not a positive number of seconds");
        break;
    case HeaderCheck::invalid_begin:
        fail("Invalid Begin Time in " + file + ": B is " + header_value_text(B) + ", not a number of seconds");
        break;
    case HeaderCheck::apple_double:
        fail("Not a Binary SAC File " + file + ": it is macOS metadata (an AppleDouble file), not a recording");
        break;
    }
}

void report_unwritable()
{
    const char* reason = std::strerror(errno);
    fail("Cannot Write Output File " + shown(ascFileName) + ": " + reason);
}

void report_unreadable(const char* path)
{
    const char* reason = std::strerror(errno);
    fail("Cannot Read SAC File " + shown(path) + ": " + reason);
}

// Reads the header and judges it, once, against the file's size before any
// output exists (a stream's size is taken to fit; its end is found by the
// loop). Under -m a header that makes sense only in the other byte order
// is read in that order.
bool read_checked_header(const CommandLine& run, std::FILE* input, const char* path)
{
    const std::uint64_t fileBytes = file_size(input);
    const std::size_t got = read_header(input);
    HeaderCheck check = check_header(got, fileBytes);
    if (check == HeaderCheck::other_byte_order && run.many) {
        reread_header_in_other_byte_order();
        check = check_header(got, fileBytes);
    }
    if (check == HeaderCheck::usable) return true;
    if (check == HeaderCheck::incomplete && std::ferror(input) != 0)
        report_unreadable(path);
    else
        report_header_mismatch(run, check, path, check == HeaderCheck::incomplete ? got : fileBytes);
    return false;
}

void report_loop_end(const CommandLine& run, const TableResult& result, std::FILE* input, const char* path)
{
    if (result.end == LoopEnd::times_repeat) {
        report_lost_digits(run, result, path);
    } else if (result.end == LoopEnd::write_failed) {
        report_unwritable();
    } else if (result.end == LoopEnd::time_out_of_range) {
        fail("Time Out of Range in " + shown(path) + ": the times of its lines leave the years 0 to 9999");
    } else if (result.end == LoopEnd::no_memory) {
        fail("Not Enough Memory for " + std::to_string(SACNPTS) + " Samples of " + shown(path));
    } else if (std::ferror(input) != 0) {
        report_unreadable(path);
    } else {
        // The input ended early: a stream, whose size is known only now,
        // or a file cut short while it was read.
        report_header_mismatch(run, HeaderCheck::too_short, path, result.bytesRead);
    }
}

// Whether an earlier file at the table's path is a SAC recording (its header
// makes sense as SAC in either byte order), which a table must never
// replace. One that cannot be read is left to open_output to judge.
bool table_path_holds_recording()
{
    std::FILE* earlier = open_existing_file(ascFileName);
    if (earlier == nullptr) return false;
    unsigned char bytes[headerBytes];
    const bool recording = std::fread(bytes, 1, headerBytes, earlier) == headerBytes && is_sac_header(bytes, file_size(earlier));
    std::fclose(earlier);
    return recording;
}

// The temporary output of the table, or nullptr once the reason is said. A
// table whose path is the input itself (a recording named x.asc reached
// through a link named x), or any other recording, would replace it: refused.
std::FILE* open_table(std::FILE* input, const char* path)
{
    const bool named = make_output_name(path);
    const bool isInput = named && is_same_file(input, ascFileName);
    const bool isRecording = named && !isInput && table_path_holds_recording();
    std::FILE* output = named && !isInput && !isRecording ? open_output(ascFileName) : nullptr;
    if (output == nullptr) {
        const std::string reason = isInput ? "it is the input file itself" : isRecording ? "it is a SAC recording, not a table" : std::strerror(errno);
        fail("Cannot Create Output File " + shown(std::string(path) + ".asc") + ": " + reason);
    }
    return output;
}

// Tables with absolute times need a time series with a reference time;
// TSPAIR, evenly spaced samples and a source name its readers can split.
bool fits_absolute_times(const CommandLine& run, const RecordingFacts& facts, const char* path)
{
    const std::string file = shown(path);
    const FileType type = file_type(facts);
    if (type != FileType::time_series) {
        const char* kind = type == FileType::real_imaginary ? "IRLIM, a spectrum of real and imaginary parts"
                           : type == FileType::amplitude_phase ? "IAMPH, a spectrum of amplitudes and phases"
                                                               : "IXY, general x-y data";
        fail("Not a Time Series in " + file + ": IFTYPE is " + kind + ", which has no times; convert it without --utc and --format");
        return false;
    }
    if (!reference_time(facts)) {
        fail("No Reference Time in " + file + ": NZYEAR, NZJDAY, NZHOUR, NZMIN, NZSEC and NZMSEC are undefined or out of range; convert it without --utc and --format");
        return false;
    }
    if (run.form != TableForm::tspair) return true;
    if (is_unevenly_spaced()) {
        CommandLine geocsv = run;
        geocsv.form = TableForm::geocsv;
        fail("Unevenly Spaced File " + file + ": TSPAIR holds evenly spaced samples; run: " +
             suggested_command(geocsv, path, run.precise, byte_order_argument(run)));
        return false;
    }
    const std::pair<const char*, const char (*)[textFieldBytes]> parts[] = {
        {"KNETWK", &facts.KNETWK}, {"KSTNM", &facts.KSTNM}, {"KHOLE", &facts.KHOLE}, {"KCMPNM", &facts.KCMPNM}};
    for (const auto& [name, field] : parts) {
        const std::string text = text_field(*field);
        if (text.find_first_of(" ,_") != std::string::npos) {
            fail("Name Unfit for TSPAIR in " + file + ": " + name + " is \"" + shown(text) +
                 "\", whose blank, comma or underscore would split its source name; use --format=geocsv");
            return false;
        }
    }
    return true;
}

// The table in the form the command line asks for.
TableResult write_table(const CommandLine& run, const TableHeader& header, std::FILE* input, std::FILE* output)
{
    const TableHeader* const comments = run.header || run.form != TableForm::columns ? &header : nullptr;
    if (!has_utc_times(run))
        return is_unevenly_spaced() ? write_unevenly_spaced(input, output, run.precise, physical_memory_bytes(), comments)
                                    : write_evenly_spaced(input, output, run.precise, comments);
    const std::string_view separator = run.form == TableForm::tspair ? "  " : run.form == TableForm::geocsv ? ", "
                                     : is_unevenly_spaced()          ? ",\t"
                                                                     : "\t";
    const UtcColumn column{*reference_time(header.facts), utc_digits(run), run.form != TableForm::tspair, separator};
    return is_unevenly_spaced() ? write_utc_unevenly_spaced(input, output, run.precise, column, physical_memory_bytes(), comments)
                                : write_utc_evenly_spaced(input, output, run.precise, column, comments);
}

// The conversion of an open input, from its header to the table in place.
int convert_input(const CommandLine& run, std::FILE* input, const char* path)
{
    // Under -m the header decides: it is first read in the host's order.
    set_byte_swap(run.many ? 1 : run.byteOrderMode);
    if (!read_checked_header(run, input, path)) return EXIT_FAILURE;

    const TableHeader header{shown(path), read_recording_facts(), run.form, has_utc_times(run), has_utc_times(run) ? utc_digits(run) : 6};
    if (has_utc_times(run) && !fits_absolute_times(run, header.facts, path)) return EXIT_FAILURE;
    std::FILE* output = open_table(input, path);
    if (output == nullptr) return EXIT_FAILURE;
    const TableResult result = write_table(run, header, input, output);
    if (result.end != LoopEnd::complete) {
        const int loopError = errno;
        discard_output(output);
        errno = loopError;
        report_loop_end(run, result, input, path);
        return EXIT_FAILURE;
    }
    if (!run.precise && samples_too_small(result)) {
        discard_output(output);
        report_lost_digits(run, result, path);
        return EXIT_FAILURE;
    }
    if (!commit_output(output)) {
        report_unwritable();
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

int convert(const CommandLine& run, const char* path)
{
    std::FILE* input = open_input(path);
    if (input == nullptr && errno == EISDIR) {
        // Where a folder does not open as a file (Windows), as where it does.
        report_unreadable(path);
        return EXIT_FAILURE;
    }
    if (input == nullptr) {
        const char* reason = std::strerror(errno);
        if (run.many)
            fail("Cannot Open SAC File " + shown(path) + ": " + reason);
        else
            say("Empty SAC File Found. ");
        return EXIT_FAILURE;
    }
    // A buffer of our own, one page: no allocation and no fstat for stdio to
    // size one. Data blocks larger than it are read straight into place.
    static char inputBuffer[4096];
    std::setvbuf(input, inputBuffer, _IOFBF, sizeof inputBuffer);
    const int status = convert_input(run, input, path);
    std::fclose(input);
    return status;
}

// -m: each file on its own, every one tried whatever became of the others.
int convert_each(const CommandLine& run)
{
    int status = EXIT_SUCCESS;
    for (const std::string& argument : run.files) {
        const std::vector<std::string> paths = files_named_by(argument.c_str());
        if (paths.empty()) {
            fail("Cannot Open SAC File " + shown(argument) + ": no file matches it");
            status = EXIT_FAILURE;
        }
        for (const std::string& path : paths)
            if (convert(run, path.c_str()) != EXIT_SUCCESS) status = EXIT_FAILURE;
    }
    return status;
}

// Why the command line is refused, said.
int refuse(const CommandLine& run)
{
    const std::string& word = run.refused;
    switch (run.fault) {
    case CommandLineFault::none:
        break;
    case CommandLineFault::insufficient:
        say("Insufficient Parameters. Exiting...");
        break;
    case CommandLineFault::too_many:
        say("Too Many Parameters. Exiting...");
        break;
    case CommandLineFault::option_after_file:
        if (word == "-h" || word == "--help" || word == "--version")
            fail("Option " + word + " After FILE: it stands alone, as in sactab " + word);
        else
            fail("Option " + word + " After FILE: options come before FILE, as in sactab " + (run.many ? "-m " : "") + word + " FILE");
        break;
    case CommandLineFault::invalid_byte_order:
        fail("Invalid Byte Order " + shown(word) + ": use 1 for a little-endian file or 0 for a big-endian file");
        break;
    case CommandLineFault::unknown_option:
        fail("Unknown Option " + shown(word) + ": sactab --help lists the options; a FILE of that name goes after --, as in sactab -- " +
             shell_quoted(word));
        break;
    case CommandLineFault::unknown_form:
        fail("Unknown Format " + shown(word) + ": --format takes tspair or geocsv");
        break;
    }
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char* argv[])
{
    use_line_feeds_on_standard_output();
    const CommandLine run = read_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (run.request == Request::help) return answer(usage);
    if (run.request == Request::version) return answer("sactab " SACTAB_VERSION);
    if (run.fault != CommandLineFault::none) return refuse(run);
    if (run.many) return convert_each(run);
    return convert(run, run.files[0].c_str());
}
