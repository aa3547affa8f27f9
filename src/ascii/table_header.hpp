// The lines before a table's samples, by its form.
//
// The designed columns, with --header: comment lines, each "# key: value",
// the keys named as GeoCSV and the EarthScope text services name them
// where they have a name:
//
//   source             the input path, as messages show it
//   SID                NET_STA_LOC_CHA, from KNETWK, KSTNM, KHOLE, KCMPNM
//   reference_time     NZYEAR, NZJDAY, NZHOUR, NZMIN, NZSEC, NZMSEC
//   start_time         reference_time plus the first line's x value (time series)
//   sample_interval_s  DELTA, and sample_rate_hz its inverse (evenly spaced time series)
//   sample_count       NPTS
//   latitude_deg, longitude_deg, elevation_m    STLA, STLO, STEL
//   field_unit         from IDEP
//   columns            what the two columns hold: a spectrum's first is frequency
//
// A key whose header fields are undefined (-12345), or out of range (a day
// 400, a text field with control bytes), is left out, never printed as the
// file holds it.
//
// TSPAIR (what ObsPy's read() and EarthScope's Simple ASCII readers take):
//   TIMESERIES NET_STA_LOC_CHA_, N samples, RATE sps, START, TSPAIR, FLOAT, UNIT
// GeoCSV 2.0, as EarthScope's dataselect service writes it: "# dataset",
// "# delimiter", the keys above that apply, "# field_unit", "# field_type",
// then the column names "Time, Sample".
#pragma once

#include <string>

#include "sac/sac_file.hpp"
#include "sac/times.hpp"

namespace sactab {

// What a table looks like: the designed columns, ObsPy's TSPAIR, or GeoCSV.
enum class TableForm { columns, tspair, geocsv };

struct TableHeader {
    std::string source; // the input path, as messages show it
    RecordingFacts facts;
    TableForm form = TableForm::columns;
    bool utc = false;   // the first column holds absolute UTC times
    int timeDigits = 6; // the decimals of their seconds
};

// The lines for a table whose first line lies `firstOffset` seconds after
// the reference time (B, or the first x value; NaN when there is no line).
// Reads DELTA and SACNPTS.
std::string table_header_lines(const TableHeader& header, float firstOffset);

// The inverse of a step, as the shortest decimal that reads back as the
// same double ("40", "19.999999701976776"): a rate to rebuild times from.
std::string rate_text(float step);

} // namespace sactab
