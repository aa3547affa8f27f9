/*
 * Builds the text written before a table's samples in the form TableHeader::form picks: one TSPAIR
 * line, GeoCSV's fixed dataset and field lines ending in column names, or "# key: value" comment
 * lines. Each field goes through a helper that yields an empty string or no value when it is
 * undefined or out of range, and the add lambdas drop such keys. The start time is the reference
 * time plus the first line's offset, formatted by format_utc. DELTA and SACNPTS are read directly.
 */
#include "ascii/table_header.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "ascii/number_format.hpp"
#include "ascii/utc_format.hpp"

namespace sactab {

namespace {

std::string line(const char* key, const std::string& value)
{
    return std::string("# ") + key + ": " + value + "\n";
}

// The shortest text that reads back as the same float (34.9459, not
// 34.9458999; -120, not -1.2e+02); a zero is "0", whatever its sign.
std::string float_text(float value)
{
    char text[32];
    // The ternary maps -0.0f to 0.0f, since to_chars would keep the sign; general notation with no
    // precision gives the shortest round-trip text.
    return {text, std::to_chars(text, text + sizeof text, value == 0 ? 0.0f : value, std::chars_format::general).ptr};
}

// A float header word in [lowest, highest], or none.
std::optional<float> in_range(float value, float lowest, float highest)
{
    // The negated comparison also rejects NaN, because every comparison with NaN is false.
    if (value == undefinedValue || !(value >= lowest && value <= highest)) return std::nullopt;
    return value;
}

std::string utc_text(const std::optional<UtcTime>& time, int digits, bool zulu = true)
{
    if (!time) return "";
    char text[maxUtcChars];
    return {text, format_utc(text, *time, digits, zulu)};
}

// The time of the first line: empty where there is no line or no reference.
std::string start_time(const std::optional<ReferenceTime>& reference, float firstOffset, int digits, bool zulu = true)
{
    if (!reference || !offset_fits(1, firstOffset)) return "";
    // utc_text turns an absent result of absolute_time into an empty string, so the key is
    // dropped.
    return utc_text(absolute_time(*reference, exact_product(1, firstOffset), digits), digits, zulu);
}

std::string sid(const RecordingFacts& facts)
{
    const std::string parts[] = {text_field(facts.KNETWK), text_field(facts.KSTNM), text_field(facts.KHOLE), text_field(facts.KCMPNM)};
    // The SID is dropped only when all four fields are empty; otherwise an empty part leaves two
    // underscores together, as in IU, ANMO, no location, BHZ giving "IU_ANMO__BHZ".
    if (parts[0].empty() && parts[1].empty() && parts[2].empty() && parts[3].empty()) return "";
    return parts[0] + "_" + parts[1] + "_" + parts[2] + "_" + parts[3];
}

// The unit as one word, never empty, for the forms that need one.
std::string unit_word(const RecordingFacts& facts)
{
    const std::string unit = sample_unit(facts.IDEP);
    return unit.empty() ? "unknown" : unit;
}

std::string columns_text(const TableHeader& header, bool evenly, bool withReference)
{
    // Spectra and xy files name their columns by file type, even with --utc; only a time series
    // reaches the UTC and spacing choices.
    switch (file_type(header.facts)) {
    case FileType::real_imaginary: return "frequency in Hz, real part";
    case FileType::amplitude_phase: return "frequency in Hz, amplitude";
    case FileType::xy: return "x, y";
    case FileType::time_series: break;
    }
    if (header.utc) return "UTC time, value";
    if (!evenly) return "x, value";
    return withReference ? "time in seconds after reference_time, value" : "time in seconds, value";
}

std::string comment_lines(const TableHeader& header, float firstOffset)
{
    const RecordingFacts& facts = header.facts;
    const bool evenly = !is_unevenly_spaced();
    const bool timeSeries = file_type(facts) == FileType::time_series;
    const std::optional<ReferenceTime> reference = reference_time(facts);
    // GeoCSV opens with its dataset and delimiter lines and has no source key; the other comment
    // form opens with source.
    std::string lines = header.form == TableForm::geocsv ? "# dataset: GeoCSV 2.0\n# delimiter: ,\n" : line("source", header.source);
    const auto add = [&](const char* key, const std::string& value) {
        if (!value.empty()) lines += line(key, value);
    };
    const auto add_float = [&](const char* key, std::optional<float> value) {
        if (value) lines += line(key, float_text(*value));
    };
    add("SID", sid(facts));
    // Only a time series gets a start time, since a spectrum's first x value is a frequency.
    const std::string start = timeSeries ? start_time(reference, firstOffset, header.timeDigits) : "";
    if (header.form == TableForm::geocsv) {
        add("sample_count", std::to_string(SACNPTS));
        if (evenly) add("sample_rate_hz", rate_text(DELTA));
        add("start_time", start);
    } else {
        // The reference itself, at zero offset, always with three decimals.
        add("reference_time", utc_text(reference ? absolute_time(*reference, {}, 3) : std::nullopt, 3));
        add("start_time", start);
        if (evenly && timeSeries) {
            add("sample_interval_s", nine_significant_digits(static_cast<double>(DELTA)));
            add("sample_rate_hz", rate_text(DELTA));
        }
        add("sample_count", std::to_string(SACNPTS));
    }
    add_float("latitude_deg", in_range(facts.STLA, -90, 90));
    add_float("longitude_deg", in_range(facts.STLO, -180, 360));
    add_float("elevation_m", in_range(facts.STEL, -12'000, 9'000));
    // GeoCSV ends here with a unit that is never empty, the field types and the column names, and
    // has no columns key.
    if (header.form == TableForm::geocsv)
        return lines + "# field_unit: UTC, " + unit_word(facts) + "\n# field_type: datetime, float\nTime, Sample\n";
    // In this form an unknown unit leaves the key out, where GeoCSV and TSPAIR print "unknown".
    add("field_unit", sample_unit(facts.IDEP));
    add("columns", columns_text(header, evenly, reference.has_value()));
    return lines;
}

std::string tspair_line(const TableHeader& header, float firstOffset)
{
    const RecordingFacts& facts = header.facts;
    // Unlike sid, this keeps empty fields and ends with an underscore, so the ID always has four
    // underscores.
    const std::string source = text_field(facts.KNETWK) + "_" + text_field(facts.KSTNM) + "_" + text_field(facts.KHOLE) + "_" +
                               text_field(facts.KCMPNM) + "_";
    return "TIMESERIES " + source + ", " + std::to_string(SACNPTS) + " samples, " + rate_text(DELTA) + " sps, " +
           start_time(reference_time(facts), firstOffset, 6, false) + ", TSPAIR, FLOAT, " + unit_word(facts) + "\n";
}

} // namespace

std::string table_header_lines(const TableHeader& header, float firstOffset)
{
    return header.form == TableForm::tspair ? tspair_line(header, firstOffset) : comment_lines(header, firstOffset);
}

std::string rate_text(float step)
{
    char text[400]; // room for any double in fixed notation
    // The inverse is taken in double, so a float step's exact value shows, e.g. 0.025 gives "40".
    return {text, std::to_chars(text, text + sizeof text, 1.0 / static_cast<double>(step), std::chars_format::fixed).ptr};
}

} // namespace sactab
