// The built program's command line and messages: options, byte orders,
// many files, comment lines.
#include <iterator>
#include <sstream>

#include "e2e_fixture.hpp"

using namespace sactest;

// Expects any byte-order word whose leading number is 0 (or that has none, as "abc" and "" show)
// to read big-endian, a leading 1 to read little-endian, and every other number to be refused.
TEST_F(Converter, ByteOrderArgumentFollowsAtoi)
{
    // Little-endian is the default here, so only a little-endian host can show that "0" reads a
    // big-endian file.
    if (host_is_big_endian()) GTEST_SKIP() << "the argument has no effect on a big-endian host";
    const std::vector<float> data{1, -2};
    // Both files hold the same samples, so one expected table serves every accepted spelling.
    write_file(path("big.sac"), make_sac(0.5f, 0, 2, data, true));
    write_file(path("little.sac"), make_sac(0.5f, 0, 2, data, false));
    // Time is B plus the sample index times DELTA, in exponent form: the second line is 0 + 1 ×
    // 0.5 = 5.000000e-01. Values get six fixed decimals.
    const std::string expected = "0.000000e+00\t1.000000\n5.000000e-01\t-2.000000\n";
    for (const char* zero : {"0", "00", "-0", "  0", "abc", ""}) expect_converted({path("big.sac"), zero}, expected);
    for (const char* one : {"1", "+1", "1abc", " 01"}) expect_converted({path("little.sac"), one}, expected);
    // The message repeats the word as given, and expect_refused checks that no little.sac.asc
    // appears.
    for (const char* bad : {"2", "-1", "7", "99999999999"})
        expect_refused({path("little.sac"), bad},
                       "Invalid Byte Order " + std::string(bad) + ": use 1 for a little-endian file or 0 for a big-endian file. Exiting...",
                       "little.sac.asc");
}

TEST_F(Converter, CommandLineMistakes)
{
    write_file(path("x.sac"), default_order_sac(1, 0, 0, {}));
    // With no arguments at all there is no FILE.
    expect_refused({}, "Insufficient Parameters. Exiting...");
    expect_refused({path("x.sac"), "1", "extra"}, "Too Many Parameters. Exiting...");
    // An option after FILE is refused, and the message suggests putting it before FILE.
    for (const std::string option : {"-p", "--many"})
        expect_refused({path("x.sac"), option}, "Option " + option + " After FILE: options come before FILE, as in sactab " + option + " FILE. Exiting...");
    // The suggestion keeps the earlier options in their order, so the user can paste it.
    expect_refused({"-m", path("x.sac"), "--header"}, "Option --header After FILE: options come before FILE, as in sactab -m --header FILE. Exiting...");
    // -h and --help are suggested alone, not before a FILE.
    expect_refused({path("x.sac"), "-h"}, "Option -h After FILE: it stands alone, as in sactab -h. Exiting...");
    // words[size - 2] is the word just before the file: "-x" in one case and "-pm" in the other. A
    // combined flag such as -pm counts as one unknown option.
    for (const auto& words : {std::vector<std::string>{"-x", path("x.sac")}, {"-m", "-pm", path("x.sac")}})
        expect_refused(words, "Unknown Option " + words[words.size() - 2] + ": sactab --help lists the options; a FILE of that name goes after --, as in sactab -- " +
                                  words[words.size() - 2] + ". Exiting...");
    expect_refused({"--format=csv", path("x.sac")}, "Unknown Format csv: --format takes tspair or geocsv. Exiting...");
    // A missing file gets this message with its trailing blank and no ". Exiting...".
    // expect_refused adds only the newline.
    expect_refused({path("missing.sac")}, "Empty SAC File Found. ", "missing.sac.asc");
}

TEST_F(Converter, HelpAndVersionOnlyAsTheSoleArgument)
{
    const std::string table = "0.000000e+00\t3.000000\n";
    // A real file named "--help" shows that "--help" as the sole argument still prints usage
    // instead of converting it.
    write_file(path("--help"), default_order_sac(1, 0, 1, {3}));
    for (const char* option : {"--help", "-h"}) {
        const RunResult help = run_sactab({option}, {.workingFolder = folder});
        EXPECT_EQ(help.status, 0);
        // rfind(…, 0) == 0 checks that the output starts with the usage line.
        EXPECT_EQ(help.said.rfind("Usage: sactab [-p | --precise] [--header] [--utc] [--format=FORM] [--] FILE [BYTEORDER]\n", 0), 0u) << help.said;
    }
    const RunResult version = run_sactab({"--version"}, {.workingFolder = folder});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.said.rfind("sactab ", 0), 0u);
    // Help and version wrote nothing, so the folder still holds only the file.
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"--help"});
    if (!windows_program()) {
        // /dev/full fails every write, so a version that cannot be printed must end with status 1.
        EXPECT_EQ(run_shell("$SACTAB_EMULATOR \"$SACTAB_UNDER_TEST\" --version > /dev/full"), 1);
    }

    // "./--help" does not start with '-', so it names the file.
    EXPECT_EQ(run_sactab({"./--help"}, {.workingFolder = folder}).status, 0);
    EXPECT_EQ(read_file(path("--help.asc")), table);
    // Removing the table keeps the next check from passing on this run's output.
    std::remove(path("--help.asc").c_str());
    // This matches default_order_sac's byte order, so the run reads the file as written.
    const std::string byteOrder = host_is_big_endian() ? "0" : "1";
    // With a second argument, "--help" is no longer the sole word, so it is the FILE.
    EXPECT_EQ(run_sactab({"--help", byteOrder}, {.workingFolder = folder}).status, 0);
    EXPECT_EQ(read_file(path("--help.asc")), table);

    // An option counts only before a FILE; "--" ends the options, unless it is the FILE.
    write_file(path("--"), default_order_sac(1, 0, 1, {3}));
    // A lone "--" is the FILE, and it converts without any output.
    EXPECT_EQ(run_sactab({"--"}, {.workingFolder = folder}).said, "");
    EXPECT_EQ(read_file(path("--.asc")), table);
    write_file(path("-p"), default_order_sac(1, 0, 1, {3}));
    // The precise form prints both columns in exponent form with eight decimals. A table in that
    // form shows that -p was taken as an option. In the last case, "-p" followed by a byte order
    // is the FILE even after --precise.
    for (const auto& [arguments, expected] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"-p"}, table}, {{"--", "-p"}, table}, {{"-p", "--", "-p"}, "0.00000000e+00\t3.00000000e+00\n"},
             {{"--precise", "-p", byteOrder}, "0.00000000e+00\t3.00000000e+00\n"}}) {
        // Each case must write its own -p.asc, so a table left by the previous case is removed
        // first.
        std::remove(path("-p.asc").c_str());
        EXPECT_EQ(run_sactab(arguments, {.workingFolder = folder}).said, "");
        EXPECT_EQ(read_file(path("-p.asc")), expected) << arguments.size();
    }
}

// -m: every file in the byte order its header says, on any host; each
// failure one line that names its file (suggestions with -m, which finds
// the order again); each table what the one-file form writes; a failed
// file's earlier table kept, and nothing else left.
TEST_F(Converter, ManyFilesEachInTheByteOrderItsHeaderSays)
{
    const std::vector<float> even{1.5f, -2, 1000, 0.25f};
    // Unevenly spaced data hold the count's samples first, then as many x values.
    const std::vector<float> uneven{1.5f, -2, 0.5f, 0.75f}; // samples, then x values
    struct Member {
        std::string name;
        Bytes bytes;
        std::vector<float> data; // a recording's
        std::string failure;     // or the line that names it, without ". Exiting..."
    };
    const auto sac = [&](const std::vector<float>& data, bool bigEndian) {
        // Uneven files have DELTA undefined (-12345), begin 0 and two samples. Even ones have
        // DELTA 0.01, B 2 and four samples.
        return data == uneven ? make_sac(-12345.0f, 0, 2, data, bigEndian) : make_sac(0.01f, 2, 4, data, bigEndian);
    };
    // The full file is 632 header bytes plus 4 × 4 data bytes = 648. Dropping one byte gives the
    // 647 in the message.
    auto cut = sac(even, true);
    cut.pop_back();
    // The gzip magic bytes and method 8, padded past a header's length.
    Bytes gzipped{0x1F, 0x8B, 8, 0};
    gzipped.resize(700);
    // Each pass spells the many-files option differently.
    for (const bool precise : {false, true}) {
        // The gzip suggestion repeats the run's own options.
        const std::string options = precise ? "-m -p " : "-m ";
        const std::vector<Member> members{
            {"-big.sac", sac(even, true), even, ""},
            {"little.sac", sac(even, false), even, ""},
            {"notes.txt", Bytes{'o', 'k', '\n'}, {}, "Not a Binary SAC File notes.txt: it holds text, as a SAC alphanumeric file or a table does"},
            {"big uneven.sac", sac(uneven, true), uneven, ""},
            {"cut.sac", cut, {}, "Truncated SAC File cut.sac: expected 648 bytes, found 647"},
            {"event.sac.gz", gzipped, {}, "Not a Binary SAC File event.sac.gz: it is compressed with gzip; decompress it first, for example with gunzip -k event.sac.gz && sactab " + options + "event.sac"},
            {"missing.sac", {}, {}, "Cannot Open SAC File missing.sac: No such file or directory"},
            {"little uneven.sac", sac(uneven, false), uneven, ""},
        };
        // In the precise pass no "--" precedes "-big.sac", yet it still converts as a file.
        std::vector<std::string> arguments = precise ? std::vector<std::string>{"-p", "--many"} : std::vector<std::string>{"-m", "--"};
        std::string said;
        for (const Member& member : members) {
            // missing.sac is never written, so opening it fails.
            if (member.name != "missing.sac") write_file(path(member.name), member.bytes);
            arguments.push_back(member.name);
            // Failures are expected in argument order, one line each.
            if (!member.failure.empty()) said += member.failure + ". Exiting...\n";
        }
        // A failing file's earlier table must survive untouched.
        write_file(path("cut.sac.asc"), earlierTable);
        const RunResult run = run_sactab(arguments, {.workingFolder = folder});
        // Any failure gives status 1, even though the good files still get tables.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.said, said);
        std::set<std::string> entries{"cut.sac.asc"};
        for (const Member& member : members) {
            SCOPED_TRACE(options + member.name);
            if (member.name != "missing.sac") entries.insert(member.name);
            // Failed members have no data and so no table.
            if (member.data.empty()) continue;
            entries.insert(member.name + ".asc");
            const float delta = member.data == uneven ? -12345.0f : 0.01f;
            // Uneven members count from begin 0; even ones from B = 2.
            EXPECT_EQ(first_difference(read_file(path(member.name + ".asc")).value_or(""),
                                       reference_table(delta, delta < 0 ? 0.0f : 2.0f, member.data, precise)), "");
        }
        EXPECT_EQ(read_file(path("cut.sac.asc")), earlierTable);
        EXPECT_EQ(folder_entries(folder), entries);
    }
    // With -m, a later word starting with '-' is still a file, and an all-good run exits 0 and
    // prints nothing.
    const RunResult allGood = run_sactab({"-m", "little.sac", "-big.sac"}, {.workingFolder = folder});
    EXPECT_EQ(std::pair(allGood.status, allGood.said), std::pair(0, std::string()));
}

// --header: comment lines, each key from its header words or left out, then
// exactly the table of a run without it.
TEST_F(Converter, HeaderLinesDescribeTheRecordingBeforeTheSameTable)
{
    // Header words sit at byte 4 × index. Text fields are written at the byte offsets given. The
    // caller's pairs go after the defaults, so a later pair for the same word overrides an earlier
    // one.
    const auto with_fields = [](Bytes file, bool bigEndian, bool defined, std::vector<std::pair<std::size_t, std::uint32_t>> words,
                                std::vector<std::pair<std::size_t, std::string>> texts) {
        const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
        // The integer -12345 as a bit pattern marks a word undefined.
        const std::uint32_t none = static_cast<std::uint32_t>(-12345);
        if (defined) {
            // Year 2010, day 58, 06:34:14.005 gives the reference 2010-02-27, since 31 + 27 = 58.
            // Unit code 7 prints as nm/s.
            words.insert(words.begin(), {{31, bits(34.9459f)}, {32, bits(-106.4572f)}, {33, bits(1850)}, {70, 2010}, {71, 58},
                                         {72, 6}, {73, 34}, {74, 14}, {75, 5}, {86, 7}});
            // Station, location, channel and network at 440, 464, 600 and 608 make the SID
            // IU_ANMO_00_BHZ.
            texts.insert(texts.begin(), {{440, "ANMO    "}, {464, "00      "}, {600, "BHZ     "}, {608, "IU      "}});
        } else {
            words.insert(words.begin(), {{70, none}, {71, none}, {72, none}, {73, none}, {74, none}, {75, none}, {86, none}});
            texts.insert(texts.begin(), {{440, "-12345  "}, {464, "-12345  "}, {600, "-12345  "}, {608, "-12345  "}});
        }
        for (const auto& [word, value] : words) put_word(file, 4 * word, value, bigEndian);
        for (const auto& [offset, text] : texts) std::copy(text.begin(), text.end(), file.begin() + static_cast<long>(offset));
        return file;
    };
    const std::vector<float> data{1, -2, 3};
    const std::vector<float> uneven{1, -2, 3, 10, 20.5f, 30};
    const std::string sid = "# SID: IU_ANMO_00_BHZ\n";
    const std::string reference = "# reference_time: 2010-02-27T06:34:14.005Z\n";
    // 0.05f prints as 0.0500000007, and its reciprocal is 19.99999970197678 Hz.
    const std::string sampling = "# sample_interval_s: 0.0500000007\n# sample_rate_hz: 19.99999970197678\n# sample_count: 3\n";
    const std::string station = "# latitude_deg: 34.9459\n# longitude_deg: -106.4572\n# elevation_m: 1850\n# field_unit: nm/s\n";
    const std::string timeColumns = "# columns: time in seconds after reference_time, value\n";
    struct Row {
        Bytes file;
        std::string lines; // after "# source: x.sac"
    };
    const Row rows[] = {
        {with_fields(make_sac(0.05f, -1.5f, 3, data, false), false, true, {}, {}),
         sid + reference + "# start_time: 2010-02-27T06:34:12.505000Z\n" + sampling + station + timeColumns},
        {with_fields(make_sac(0.05f, -1.5f, 3, data, true), true, true, {}, {}),
         sid + reference + "# start_time: 2010-02-27T06:34:12.505000Z\n" + sampling + station + timeColumns},
        {with_fields(make_sac(0.05f, -1.5f, 3, data, false), false, false, {}, {}), sampling + "# columns: time in seconds, value\n"},
        {with_fields(make_sac(-12345.0f, 0, 3, uneven, false), false, true, {}, {}),
         sid + reference + "# start_time: 2010-02-27T06:34:24.005000Z\n# sample_count: 3\n" + station + "# columns: x, value\n"},
        // Out of range: day 400, a station with ESC, a latitude of 95.
        {with_fields(make_sac(0.05f, -1.5f, 3, data, false), false, true, {{71, 400}, {31, std::bit_cast<std::uint32_t>(95.0f)}}, {{440, "AN\x1BMO   "}}),
         "# SID: IU__00_BHZ\n" + sampling + station.substr(station.find("# longitude")) + "# columns: time in seconds, value\n"},
        {with_fields(make_sac(0.05f, -1.5f, 3, data, false), false, true, {{72, 25}, {86, 5}}, {}),
         sid + sampling + station.substr(0, station.find("# field")) + "# field_unit: unknown\n# columns: time in seconds, value\n"},
        // An undefined B counts from 0; a text field ends at its first NUL; no -0; the other units.
        {with_fields(make_sac(0.05f, -12345.0f, 3, data, true), true, true, {{33, std::bit_cast<std::uint32_t>(-0.0f)}, {86, 8}}, {{440, std::string("ANMO\0xyz", 8)}}),
         sid + reference + "# start_time: 2010-02-27T06:34:14.005000Z\n" + sampling + station.substr(0, station.find("# elev")) + "# elevation_m: 0\n# field_unit: nm/s^2\n" + timeColumns},
        {with_fields(make_sac(0.05f, 0, 3, data, false), false, true, {{86, 50}, {86, 6}}, {}), sid + reference + "# start_time: 2010-02-27T06:34:14.005000Z\n" + sampling + station.substr(0, station.find("# field")) + "# field_unit: nm\n" + timeColumns},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lines);
        write_file(path("x.sac"), row.file);
        for (const bool precise : {false, true}) {
            std::vector<std::string> arguments{"-m", "x.sac"};
            if (precise) arguments.insert(arguments.begin(), "-p");
            // An assert, because the plain table is the basis of the next comparison.
            ASSERT_EQ(run_sactab(arguments, {.workingFolder = folder}).said, "");
            const std::string table = read_file(path("x.sac.asc")).value_or("");
            arguments.insert(arguments.begin(), "--header");
            EXPECT_EQ(run_sactab(arguments, {.workingFolder = folder}).said, "");
            // The header must be pure prefix: source line, row lines, then exactly the table the
            // same options wrote without --header.
            EXPECT_EQ(read_file(path("x.sac.asc")), "# source: x.sac\n" + row.lines + table);
        }
    }
    // A name that would split a line is shown escaped; an unevenly spaced
    // file of several blocks has its lines once, before the first.
    std::vector<float> long_uneven(2 * 20'000);
    // The first 20,000 floats, the samples, stay zero. The x values run 0 to 19,999.
    for (std::size_t i = 0; i < 20'000; ++i) long_uneven[20'000 + i] = static_cast<float>(i);
    const std::string name = windows_program() ? "ab.sac" : "a\nb.sac"; // Windows names hold no line feed
    write_file(path(name), make_sac(-12345.0f, 0, 20'000, long_uneven, false));
    ASSERT_EQ(run_sactab({"--header", "-m", name}, {.workingFolder = folder}).said, "");
    // On POSIX the newline in the name is shown as $'a\nb.sac', keeping the source line one line.
    EXPECT_EQ(first_difference(read_file(path(name + ".asc")).value_or(""),
                               std::string(windows_program() ? "# source: ab.sac" : "# source: $'a\\nb.sac'") + "\n# sample_count: 20000\n# field_unit: unknown\n# columns: x, value\n" + reference_table(-12345.0f, 0, long_uneven)), "");
}

// --utc and --format: absolute times on every line, the forms ObsPy and
// GeoCSV readers take, and a refusal for each file they cannot describe.
TEST_F(Converter, AbsoluteTimesAndTheFieldsForms)
{
    // Reference 2012-02-29 (day 60) 00:00:00.250; IU_ANMO_00_BHZ in nm/s.
    const auto recording = [](float delta, float begin, const std::vector<float>& data, bool bigEndian, std::vector<std::pair<std::size_t, std::int32_t>> words = {},
                              const std::string& station = "ANMO    ") {
        // Uneven data hold samples and x values, so the count is half their length.
        Bytes file = make_sac(delta, begin, static_cast<std::int32_t>(delta == -12345.0f ? data.size() / 2 : data.size()), data, bigEndian);
        // Day 60 of 2012 is 29 February. Word 85 is set to 1 here, and the refusals set it to 3
        // for a spectrum.
        words.insert(words.begin(), {{70, 2012}, {71, 60}, {72, 0}, {73, 0}, {74, 0}, {75, 250}, {85, 1}, {86, 7}});
        for (const auto& [word, value] : words) put_word(file, 4 * word, static_cast<std::uint32_t>(value), bigEndian);
        for (const auto& [offset, text] : {std::pair<std::size_t, std::string>{440, station}, {464, "00      "}, {600, "BHZ     "}, {608, "IU      "}})
            std::copy(text.begin(), text.end(), file.begin() + static_cast<long>(offset));
        return file;
    };
    const std::vector<float> data{1, -2, 3};
    // 00:00:00.250 plus B of −1.5 falls on 28 February at 23:59:58.750. Each line then adds 0.5 s.
    const std::string times[] = {"2012-02-28T23:59:58.750000", "2012-02-28T23:59:59.250000", "2012-02-28T23:59:59.750000"};
    const std::pair<std::vector<std::string>, std::string> tables[] = {
        {{"--utc"}, times[0] + "Z\t1.000000\n" + times[1] + "Z\t-2.000000\n" + times[2] + "Z\t3.000000\n"},
        {{"-p", "--utc"}, "2012-02-28T23:59:58.750000000Z\t1.00000000e+00\n2012-02-28T23:59:59.250000000Z\t-2.00000000e+00\n2012-02-28T23:59:59.750000000Z\t3.00000000e+00\n"},
        {{"--format=geocsv"}, "# dataset: GeoCSV 2.0\n# delimiter: ,\n# SID: IU_ANMO_00_BHZ\n# sample_count: 3\n# sample_rate_hz: 2\n# start_time: " + times[0] +
                                  "Z\n# field_unit: UTC, nm/s\n# field_type: datetime, float\nTime, Sample\n" + times[0] + "Z, 1.000000\n" + times[1] + "Z, -2.000000\n" + times[2] + "Z, 3.000000\n"},
    };
    // Both byte orders run with -m, so the header decides the order.
    for (const bool bigEndian : {false, true}) {
        write_file(path("x.sac"), recording(0.5f, -1.5f, data, bigEndian));
        for (const auto& [options, table] : tables) {
            std::vector<std::string> arguments = options;
            arguments.insert(arguments.begin(), "-m");
            arguments.push_back(path("x.sac"));
            expect_converted(arguments, table);
        }
    }
    write_file(path("x.sac"), recording(-12345.0f, 0, {1, -2, 10, 20.5f}, false));
    // Uneven x values 10 and 20.5 are added to the reference. The time keeps the trailing comma of
    // the uneven table.
    expect_converted({"-m", "--utc", path("x.sac")}, "2012-02-29T00:00:10.250000Z,\t1.000000\n2012-02-29T00:00:20.750000Z,\t-2.000000\n");

    // TSPAIR read as ObsPy reads it: the first line without its commas, split on blanks; each sample the last word of its line, as a float.
    std::vector<float> samples(300);
    // Bit patterns start at 1.0f (0x3F800000) and step by 40,503, giving 300 distinct floats that
    // must each read back exactly.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::bit_cast<float>(static_cast<std::uint32_t>(0x3F80'0000u + i * 40'503u));
    // 1 / 0.025f gives the 39.99999940395356 sps. B of 7.5 puts the start at 00:00:07.750.
    write_file(path("x.sac"), recording(0.025f, 7.5f, samples, true));
    ASSERT_EQ(run_sactab({"-m", "-p", "--format", "tspair", path("x.sac")}).said, "");
    std::istringstream tspair(read_file(path("x.sac.asc")).value_or(""));
    std::string first;
    std::getline(tspair, first);
    // The header line is compared word by word once its commas are removed, as the comment above
    // describes.
    std::erase(first, ',');
    std::istringstream words(first);
    const std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
    EXPECT_EQ(fields, (std::vector<std::string>{"TIMESERIES", "IU_ANMO_00_BHZ_", "300", "samples", "39.99999940395356", "sps", "2012-02-29T00:00:07.750000", "TSPAIR", "FLOAT", "nm/s"}));
    std::size_t read = 0;
    for (std::string line; std::getline(tspair, line); ++read)
        EXPECT_EQ(std::strtof(line.substr(line.rfind(' ') + 1).c_str(), nullptr), samples[read]) << line;
    EXPECT_EQ(read, samples.size());

    // The shared ending of the two messages whose files have no times at all.
    const std::string start = "--utc and --format. Exiting...";
    const std::pair<Bytes, std::string> refusals[] = {
        {recording(0.5f, 0, data, false, {{85, 3}}), "Not a Time Series in x.sac: IFTYPE is IAMPH, a spectrum of amplitudes and phases, which has no times; convert it without " + start},
        {recording(0.5f, 0, data, false, {{70, -12345}}), "No Reference Time in x.sac: NZYEAR, NZJDAY, NZHOUR, NZMIN, NZSEC and NZMSEC are undefined or out of range; convert it without " + start},
        {recording(1e-7f, 0, data, false), "Times Too Close in x.sac: from 2012-02-29T00:00:00.250000Z on, lines 1e-07 s apart print the same time to the microsecond. Exiting..."},
        {recording(-12345.0f, 0, {1, -2, 10, 20.5f}, false), "Unevenly Spaced File x.sac: TSPAIR holds evenly spaced samples; run: sactab -m --format=geocsv x.sac. Exiting..."},
        {recording(0.5f, 3e11f, data, false), "Time Out of Range in x.sac: the times of its lines leave the years 0 to 9999. Exiting..."},
        {recording(0.5f, 0, data, false, {}, "AN_MO   "), "Name Unfit for TSPAIR in x.sac: KSTNM is \"AN_MO\", whose blank, comma or underscore would split its source name; use --format=geocsv. Exiting..."},
    };
    // Each file is refused under --format=tspair with no table added.
    for (const auto& [bytes, message] : refusals) {
        write_file(path("x.sac"), bytes);
        expect_refused({"-m", "--format=tspair", "x.sac"}, message);
    }
}
