// Byte order, word reading and the header, through in-memory streams.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <limits>

#include "sac/byte_order.hpp"
#include "sac/sac_file.hpp"
#include "sac_builder.hpp"

using namespace sactab;

namespace {

// Reads a header from bytes as the converter would with the given mode.
std::size_t read_header_of(sactest::Bytes bytes, std::int32_t byteOrderMode)
{
    // read_header swaps words by the flag this sets, and leaves DELTA, B and SACNPTS in globals
    // that the tests read after this helper returns, so the mode has to be set before each read.
    set_byte_swap(byteOrderMode);
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    // The result is the count of header bytes the stream gave: headerBytes for a whole header,
    // fewer when the stream ends early.
    const std::size_t got = read_header(stream);
    std::fclose(stream);
    return got;
}

} // namespace

TEST(ByteOrder, SwapBytesReversesTwoAndFourByteItemsOnly)
{
    // Seven bytes with a count of 3 and a size of 2 swap only the first six; the seventh stays, so
    // the count bounds the work.
    unsigned char shorts[] = {1, 2, 3, 4, 5, 6, 7};
    swap_bytes(shorts, 3, 2);
    EXPECT_EQ(std::vector<unsigned char>(shorts, shorts + 7), (std::vector<unsigned char>{2, 1, 4, 3, 6, 5, 7}));
    unsigned char words[] = {1, 2, 3, 4, 5, 6, 7, 8};
    swap_bytes(words, 2, 4);
    EXPECT_EQ(std::vector<unsigned char>(words, words + 8), (std::vector<unsigned char>{4, 3, 2, 1, 8, 7, 6, 5}));
    // An item size other than 2 or 4, or a count or size of zero or below, must leave every byte
    // as it was.
    for (auto [count, size] : {std::pair{1, 8}, {0, 4}, {-1, 4}, {2, -4}, {-2, -4}}) {
        unsigned char untouched[] = {1, 2, 3, 4, 5, 6, 7, 8};
        swap_bytes(untouched + 4, count, size);
        EXPECT_EQ(std::vector<unsigned char>(untouched, untouched + 8), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8}))
            << "count " << count << ", size " << size;
    }
}

TEST(ByteOrder, ModeChoosesTheFileOrderOnALittleEndianHost)
{
    // A result of 1 marks a big-endian host, where the mode does not decide the order, so the
    // expectations below would not hold.
    if (endian_check() == 1) GTEST_SKIP() << "a big-endian host reads every file big-endian";
    // Both arrays hold 1.0f, the same four bytes in opposite orders.
    const unsigned char little[] = {0x00, 0x00, 0x80, 0x3F};
    const unsigned char big[] = {0x3F, 0x80, 0x00, 0x00};
    // Mode 1 reads little-endian files, so a little-endian host needs no swap and the flag is 0;
    // mode 0 reads big-endian and sets it to 1.
    set_byte_swap(1);
    EXPECT_EQ(byteSwapFlag, 0);
    EXPECT_EQ(std::bit_cast<float>(read_word(little)), 1.0f);
    set_byte_swap(0);
    EXPECT_EQ(byteSwapFlag, 1);
    EXPECT_EQ(std::bit_cast<float>(read_word(big)), 1.0f);
}

TEST(Header, BothByteOrdersGiveTheSameValues)
{
    for (bool bigEndian : {false, true}) {
        // The skipped words hold garbage, which must not matter.
        const auto file = sactest::make_sac(0.01f, -3.5f, 1234, {}, bigEndian, 0xDEADBEEF);
        // Mode 0 is the big-endian reading and mode 1 the little-endian one, chosen to match each
        // file's own order.
        ASSERT_EQ(read_header_of(file, bigEndian ? 0 : 1), headerBytes);
        EXPECT_EQ(DELTA, 0.01f);
        EXPECT_EQ(B, -3.5f);
        EXPECT_EQ(SACNPTS, 1234);
        // Evenly spaced data take one word per point: 632 + 4 × 1234 = 5568 bytes.
        EXPECT_EQ(declared_file_bytes(), 632u + 4 * 1234);
        EXPECT_FALSE(is_unevenly_spaced());
    }
}

TEST(Header, OnlyExactlyMinus12345MarksUnevenSpacing)
{
    // With DELTA at -12345 each point has a sample and an x value, so the declared size is 632 + 8
    // × 10 = 712.
    read_header_of(sactest::make_sac(-12345.0f, 0, 10, {}, false), 1);
    EXPECT_TRUE(is_unevenly_spaced());
    EXPECT_EQ(declared_file_bytes(), 632u + 8 * 10);
    // The next float toward zero and a NaN both differ from -12345, so both count as evenly
    // spaced.
    read_header_of(sactest::make_sac(std::nextafter(-12345.0f, 0.0f), 0, 10, {}, false), 1);
    EXPECT_FALSE(is_unevenly_spaced());
    read_header_of(sactest::make_sac(std::numeric_limits<float>::quiet_NaN(), 0, 10, {}, false), 1);
    EXPECT_FALSE(is_unevenly_spaced());
}

TEST(Header, ShortHeaderReportsTheBytesItHad)
{
    auto file = sactest::make_sac(1, 0, 0, {}, false);
    // 631 bytes is one short of the 632-byte header.
    file.resize(631);
    EXPECT_EQ(read_header_of(file, 1), 631u);
}

TEST(Header, RecognisesAFileReadInTheWrongByteOrder)
{
    const auto file = sactest::make_sac(0.5f, 0, 100, std::vector<float>(100), true);
    read_header_of(file, 1);
    // A big-endian file read as little-endian is recognised as the other order; a file size one
    // byte smaller than the declared one is reported as too short.
    EXPECT_EQ(check_header(headerBytes, file.size()), HeaderCheck::other_byte_order);
    read_header_of(file, 0);
    EXPECT_EQ(check_header(headerBytes, file.size()), HeaderCheck::usable);
    EXPECT_EQ(check_header(headerBytes, file.size() - 1), HeaderCheck::too_short);
}

// One row per rule of the judgement, each a SAC header changed in one way.
TEST(Header, JudgedByVersionThenNeighbourThenData)
{
    // The facts of a well-formed SAC header; each row below alters it in one way.
    const HeaderFacts sac{.versionKnown = true, .versionKnownOther = false, .versionUnset = false, .deltaSaysSac = true,
                          .plausible = true, .plausibleOther = false, .beginUsable = true, .dataFit = true,
                          .dataFitOther = false, .negativeCount = false, .text = false, .neighbour = HeaderCheck::usable};
    // A header whose version word is 0; otherFits sets both facts for the other byte order at
    // once.
    const auto unset = [&](bool plausible, bool dataFit, bool otherFits) {
        HeaderFacts facts = sac;
        facts.versionKnown = false;
        facts.versionUnset = true;
        facts.plausible = plausible;
        facts.dataFit = dataFit;
        facts.plausibleOther = facts.dataFitOther = otherFits;
        return facts;
    };
    // Takes a copy, so the shared baseline is never changed.
    const auto changed = [](HeaderFacts facts, auto change) { change(facts); return facts; };
    // The rows show precedence: with a known version a neighbour's verdict (gzip) is ignored, but
    // with an unset version the neighbour's verdict (AppleDouble, miniSEED) is returned, while a
    // bad begin time is reported either way.
    const std::pair<HeaderFacts, HeaderCheck> rows[] = {
        {sac, HeaderCheck::usable},
        {changed(sac, [](auto& f) { f.neighbour = HeaderCheck::gzip; }), HeaderCheck::usable},
        {changed(sac, [](auto& f) { f.versionKnown = false, f.versionKnownOther = true; }), HeaderCheck::other_byte_order},
        {changed(sac, [](auto& f) { f.dataFit = false, f.negativeCount = true; }), HeaderCheck::negative_count},
        {changed(sac, [](auto& f) { f.dataFit = false, f.dataFitOther = true; }), HeaderCheck::too_short},
        {changed(sac, [](auto& f) { f.deltaSaysSac = false; }), HeaderCheck::invalid_interval},
        {changed(sac, [](auto& f) { f.beginUsable = false; }), HeaderCheck::invalid_begin},
        {changed(unset(true, true, false), [](auto& f) { f.beginUsable = false; }), HeaderCheck::invalid_begin},
        {changed(unset(true, true, false), [](auto& f) { f.neighbour = HeaderCheck::apple_double; }), HeaderCheck::apple_double},
        {unset(true, true, false), HeaderCheck::usable},
        {changed(unset(true, true, false), [](auto& f) { f.neighbour = HeaderCheck::miniseed; }), HeaderCheck::miniseed},
        {unset(false, true, false), HeaderCheck::unknown_version}, // zero-filled, or a DELTA of 1e-33 (Python bytecode)
        {unset(true, false, true), HeaderCheck::other_byte_order},
        {changed(unset(false, false, true), [](auto& f) { f.versionUnset = false; }), HeaderCheck::unknown_version}, // an ar archive
        {changed(unset(false, false, false), [](auto& f) { f.text = true; }), HeaderCheck::text},
    };
    // The row index in the message points a failure at its rule.
    for (std::size_t row = 0; row < std::size(rows); ++row)
        EXPECT_EQ(judge_header(rows[row].first), rows[row].second) << "row " << row;
}

// A header whose version is left 0 passes for SAC only with an interval
// from 1e-9 to 1e6 s (or -12345) and a sample or more whose data fit, each
// judged in the order read and in the other.
TEST(Header, UnsetVersionNeedsAPlausibleIntervalAndCountInEitherOrder)
{
    struct Row {
        float delta;
        std::int32_t count;
        bool bigEndian;     // read with mode 1: little-endian
        std::size_t cutWords; // data words missing at the end
        HeaderCheck expected;
    };
    const Row rows[] = {
        {1e-9f, 1, false, 0, HeaderCheck::usable},
        {1e6f, 2, false, 0, HeaderCheck::usable},
        {-12345.0f, 1, false, 0, HeaderCheck::usable},
        {std::nextafter(1e-9f, 0.0f), 1, false, 0, HeaderCheck::unknown_version},
        {std::nextafter(1e6f, 2e6f), 1, false, 0, HeaderCheck::unknown_version},
        {0.01f, 0, false, 0, HeaderCheck::unknown_version},
        {0.01f, 3, false, 1, HeaderCheck::unknown_version}, // the data do not fit
        {0.01f, 3, true, 0, HeaderCheck::other_byte_order},
        {0.01f, 3, true, 1, HeaderCheck::unknown_version},  // nor in the other order
        {1e7f, 3, true, 0, HeaderCheck::unknown_version},
        {0.01f, 128, true, 0, HeaderCheck::other_byte_order}, // the count reads negative in this order
    };
    for (const Row& row : rows) {
        // An unevenly spaced file gets two data words for its one point, a sample and an x value;
        // the others get one word per point.
        auto file = sactest::make_sac(row.delta, 0, row.count, std::vector<float>(row.delta == -12345.0f ? 2 : static_cast<std::size_t>(row.count)), row.bigEndian);
        // The version word is zeroed after building, since make_sac always writes 6 there.
        sactest::put_word(file, versionOffset, 0, row.bigEndian);
        file.resize(file.size() - 4 * row.cutWords);
        // Every row is read with mode 1, so the big-endian rows exercise detection of the other
        // byte order.
        read_header_of(file, 1);
        EXPECT_EQ(check_header(headerBytes, file.size()), row.expected) << "DELTA " << row.delta << ", NPTS " << row.count << (row.bigEndian ? ", big-endian" : "") << ", cut " << row.cutWords;
    }
}

// Trailing spaces and NULs are dropped, as are leading spaces and anything after the first NUL;
// SAC's unset "-12345" and a field holding a control byte give an empty string, while inner spaces
// stay.
TEST(Header, TextFieldsAndUnitsAsTheirWritersMeantThem)
{
    using namespace std::string_literals; // the fields' NULs kept
    const std::pair<std::string, std::string> texts[] = {
        {"ANMO    "s, "ANMO"}, {"ANMO\0\0\0\0"s, "ANMO"}, {"ANMO\0xyz"s, "ANMO"}, {"  BHZ   "s, "BHZ"},
        {"-12345  "s, ""}, {"AN\x1BMO   "s, ""}, {std::string(8, '\0'), ""}, {"A B C D "s, "A B C D"},
    };
    for (const auto& [field, expected] : texts) {
        char bytes[textFieldBytes];
        // copy_n takes textFieldBytes bytes from the string, so each test string must be at least
        // that long.
        std::copy_n(field.begin(), textFieldBytes, bytes);
        EXPECT_EQ(text_field(bytes), expected) << '"' << field << '"';
    }
    // IDEP values 6, 7, 8 and 50 name their units, -12345 (unset) gives an empty string, and any
    // other value, 5 and 99 here, gives "unknown".
    const std::pair<std::int32_t, std::string> units[] = {{5, "unknown"}, {6, "nm"}, {7, "nm/s"}, {8, "nm/s^2"}, {50, "V"}, {-12345, ""}, {99, "unknown"}};
    for (const auto& [idep, expected] : units) EXPECT_EQ(sample_unit(idep), expected) << "IDEP " << idep;
}
