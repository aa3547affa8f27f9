/*
 * Reads and judges a binary SAC header held in one shared 632-byte buffer. read_header fills the
 * buffer and, when it is whole, sets DELTA, B and SACNPTS, which check_header,
 * read_recording_facts, declared_file_bytes and read_samples then rely on. check_header looks for
 * another format's first bytes, gathers facts about the header in the byte order read and in the
 * reversed one, and leaves the verdict to judge_header. Every word passes through read_word, so
 * byteSwapFlag decides the order; reread_header_in_other_byte_order flips it and refreshes the
 * globals, and all later reads follow, samples included.
 */
#include "sac/sac_file.hpp"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace sactab {

// Set only by take_header_values, from the shared buffer in the current byte order; a short header
// leaves them as they were.
float DELTA = 0.0f;
float B = 0.0f;
std::int32_t SACNPTS = 0;

namespace {

unsigned char header[headerBytes];

// Unevenly spaced data carries a second block of x values. For 1000 samples, DELTA 0.01 gives 632
// + 4000 = 4632 bytes, and DELTA -12345 gives 632 + 8000 = 8632. A negative count would turn huge
// in the cast.
std::uint64_t data_bytes(std::int32_t sampleCount, float delta)
{
    const std::uint64_t blocks = delta == undefinedValue ? 2 : 1;
    return headerBytes + blocks * wordBytes * static_cast<std::uint64_t>(sampleCount);
}

// Whether a file of `fileBytes` holds the data that `count` and `delta` declare.
bool data_fit(std::int32_t count, float delta, std::uint64_t fileBytes)
{
    return count >= 0 && data_bytes(count, delta) <= fileBytes;
}

bool is_known_version(std::int32_t version)
{
    return version == 6 || version == 7;
}

bool delta_says_sac(float delta)
{
    return (delta > 0 && std::isfinite(delta)) || delta == undefinedValue;
}

// What a header without a version must show to pass for SAC: any bytes give
// some positive DELTA in one order or the other (Python bytecode, SciPy
// files), but few a sample interval from a nanosecond to eleven days and
// some samples.
bool plausible_recording(float delta, std::int32_t count)
{
    return ((delta >= 1e-9f && delta <= 1e6f) || delta == undefinedValue) && count >= 1;
}

std::uint32_t reversed(std::uint32_t word)
{
    auto bytes = std::bit_cast<std::array<unsigned char, wordBytes>>(word);
    swap_bytes(bytes.data(), 1, wordBytes);
    return std::bit_cast<std::uint32_t>(bytes);
}

// read_word applies the current byteSwapFlag, and reversing its result gives the word as the order
// not chosen reads it.
std::uint32_t other_order_word(std::size_t offset)
{
    return reversed(read_word(header + offset));
}

// Printable ASCII and line breaks only: SAC's alphanumeric format, a table,
// or some other text.
bool is_text(const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if ((bytes[i] < 0x20 || bytes[i] > 0x7E) && bytes[i] != '\n' && bytes[i] != '\r' && bytes[i] != '\t') return false;
    return true;
}

bool starts_with(const unsigned char* bytes, std::size_t count, std::string_view magic)
{
    return count >= magic.size() && std::memcmp(bytes, magic.data(), magic.size()) == 0;
}

// A SEED fixed header: a six-character sequence number of digits or blanks,
// then the record type.
bool is_seed_record(const unsigned char* bytes, std::size_t count, std::string_view types)
{
    if (count < 8) return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (!std::isdigit(bytes[i]) && bytes[i] != ' ') return false;
    return types.find(static_cast<char>(bytes[6])) != std::string_view::npos;
}

HeaderCheck neighbour_format(const unsigned char* bytes, std::size_t count)
{
    using namespace std::string_view_literals;
    // Checked in this order, and the first match wins. The sv literals keep their embedded NUL
    // bytes in their length, and a buffer shorter than a magic never matches it.
    if (starts_with(bytes, count, "\x1F\x8B"sv)) return HeaderCheck::gzip;
    if (starts_with(bytes, count, "BZh"sv) && count > 3 && bytes[3] >= '1' && bytes[3] <= '9') return HeaderCheck::bzip2;
    if (starts_with(bytes, count, "\xFD" "7zXZ\x00"sv)) return HeaderCheck::xz;
    if (starts_with(bytes, count, "\x28\xB5\x2F\xFD"sv)) return HeaderCheck::zstd;
    if (starts_with(bytes, count, "\x00\x05\x16\x07"sv)) return HeaderCheck::apple_double;
    if (starts_with(bytes, count, "MS\x03"sv) || is_seed_record(bytes, count, "DRQM")) return HeaderCheck::miniseed;
    if (is_seed_record(bytes, count, "V")) return HeaderCheck::seed;
    return HeaderCheck::usable;
}

} // namespace

HeaderCheck judge_header(const HeaderFacts& facts)
{
    // 6 and 7 reversed are neither 6 nor 7, so a version is known in at most one order, and this
    // case settles first.
    if (facts.versionKnownOther && !facts.versionKnown) return HeaderCheck::other_byte_order;
    const HeaderCheck sacFile = facts.beginUsable ? HeaderCheck::usable : HeaderCheck::invalid_begin;
    if (facts.versionKnown) {
        // A negative count never fits, so it is named before a short file.
        if (!facts.dataFit) return facts.negativeCount ? HeaderCheck::negative_count : HeaderCheck::too_short;
        return facts.deltaSaysSac ? sacFile : HeaderCheck::invalid_interval;
    }
    if (facts.neighbour != HeaderCheck::usable) return facts.neighbour;
    if (facts.versionUnset && facts.plausible && facts.dataFit) return sacFile;
    if (facts.versionUnset && facts.plausibleOther && facts.dataFitOther) return HeaderCheck::other_byte_order;
    return facts.text ? HeaderCheck::text : HeaderCheck::unknown_version;
}

namespace {

void take_header_values()
{
    DELTA = std::bit_cast<float>(read_word(header + deltaOffset));
    B = std::bit_cast<float>(read_word(header + beginOffset));
    SACNPTS = std::bit_cast<std::int32_t>(read_word(header + sampleCountOffset));
}

} // namespace

std::size_t read_header(std::FILE* input)
{
    const std::size_t got = std::fread(header, 1, headerBytes, input);
    // On a short read the globals keep their earlier values; check_header then judges only the
    // bytes read.
    if (got == headerBytes) take_header_values();
    return got;
}

void reread_header_in_other_byte_order()
{
    // The flip changes how every later read_word call reads, so read_recording_facts and
    // read_samples follow the new order too.
    byteSwapFlag = byteSwapFlag == 1 ? 0 : 1;
    take_header_values();
}

bool is_unevenly_spaced()
{
    return DELTA == undefinedValue;
}

std::uint64_t declared_file_bytes()
{
    return data_bytes(SACNPTS, DELTA);
}

RecordingFacts read_recording_facts()
{
    using namespace header_word;
    const auto real = [](std::size_t word) { return std::bit_cast<float>(read_word(header + wordBytes * word)); };
    const auto integer = [](std::size_t word) { return std::bit_cast<std::int32_t>(read_word(header + wordBytes * word)); };
    // Values follow RecordingFacts' field order; the four empty braces zero the text arrays that
    // the copies below fill.
    RecordingFacts facts{real(STLA), real(STLO), real(STEL), integer(NZYEAR), integer(NZJDAY), integer(NZHOUR), integer(NZMIN),
                         integer(NZSEC), integer(NZMSEC), integer(IFTYPE), integer(IDEP), {}, {}, {}, {}};
    // Text is copied as raw bytes, untouched by byte order, with no NUL added when all eight bytes
    // are used.
    std::memcpy(facts.KSTNM, header + wordBytes * KSTNM, textFieldBytes);
    std::memcpy(facts.KHOLE, header + wordBytes * KHOLE, textFieldBytes);
    std::memcpy(facts.KCMPNM, header + wordBytes * KCMPNM, textFieldBytes);
    std::memcpy(facts.KNETWK, header + wordBytes * KNETWK, textFieldBytes);
    return facts;
}

std::string text_field(const char (&field)[textFieldBytes])
{
    std::string text(field, textFieldBytes);
    text.resize(std::min(text.find('\0'), text.size()));
    const std::size_t start = text.find_first_not_of(' ');
    text = start == std::string::npos ? "" : text.substr(start, text.find_last_not_of(' ') + 1 - start);
    // Where char is signed, bytes from 0x80 up are negative and fail the first test, so any
    // non-ASCII byte empties the field either way.
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return "";
    // The marker is checked after trimming, so "-12345  " counts as undefined too.
    return text == "-12345" ? "" : text;
}

std::string sample_unit(std::int32_t idep)
{
    switch (idep) {
    case undefinedInteger: return "";
    case 6: return "nm";
    case 7: return "nm/s";
    case 8: return "nm/s^2";
    case 50: return "V";
    default: return "unknown";
    }
}

bool is_sac_header(const unsigned char (&bytes)[headerBytes], std::uint64_t fileBytes)
{
    for (const bool otherOrder : {false, true}) {
        const auto word = [&](std::size_t offset) { return otherOrder ? reversed(read_word(bytes + offset)) : read_word(bytes + offset); };
        const auto version = std::bit_cast<std::int32_t>(word(versionOffset));
        const auto delta = std::bit_cast<float>(word(deltaOffset));
        const auto count = std::bit_cast<std::int32_t>(word(sampleCountOffset));
        if (is_known_version(version) || (version == 0 && plausible_recording(delta, count) && data_fit(count, delta, fileBytes))) return true;
    }
    return false;
}

std::int32_t header_version()
{
    return std::bit_cast<std::int32_t>(read_word(header + versionOffset));
}

HeaderCheck check_header(std::size_t headerBytesRead, std::uint64_t fileBytes)
{
    const HeaderCheck neighbour = neighbour_format(header, headerBytesRead);
    // A short header can still show another format's magic or be text; zero bytes read always give
    // incomplete, never text.
    if (headerBytesRead < headerBytes) {
        if (neighbour != HeaderCheck::usable) return neighbour;
        return headerBytesRead > 0 && is_text(header, headerBytesRead) ? HeaderCheck::text : HeaderCheck::incomplete;
    }
    const auto countOther = std::bit_cast<std::int32_t>(other_order_word(sampleCountOffset));
    const auto deltaOther = std::bit_cast<float>(other_order_word(deltaOffset));
    // DELTA, B and SACNPTS come from the globals, so read_header must have read the whole header
    // in the current order first.
    return judge_header({
        .versionKnown = is_known_version(header_version()),
        .versionKnownOther = is_known_version(std::bit_cast<std::int32_t>(other_order_word(versionOffset))),
        .versionUnset = header_version() == 0,
        .deltaSaysSac = delta_says_sac(DELTA),
        .plausible = plausible_recording(DELTA, SACNPTS),
        .plausibleOther = plausible_recording(deltaOther, countOther),
        .beginUsable = std::isfinite(B) || is_unevenly_spaced(),
        .dataFit = data_fit(SACNPTS, DELTA, fileBytes),
        .dataFitOther = data_fit(countOther, deltaOther, fileBytes),
        .negativeCount = SACNPTS < 0,
        .text = is_text(header, headerBytes),
        .neighbour = neighbour,
    });
}

std::size_t read_samples(std::FILE* input, float* samples, std::size_t count, std::uint64_t& bytesRead)
{
    // Read in place: each word is turned into a float where its bytes arrived.
    auto* bytes = reinterpret_cast<unsigned char*>(samples);
    const std::size_t got = std::fread(bytes, 1, count * wordBytes, input);
    bytesRead += got;
    // Bytes of a trailing partial word are counted in bytesRead but give no sample.
    const std::size_t whole = got / wordBytes;
    for (std::size_t i = 0; i < whole; ++i)
        samples[i] = std::bit_cast<float>(read_word(bytes + i * wordBytes));
    return whole;
}

} // namespace sactab
