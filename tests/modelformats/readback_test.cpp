// Records written in the Maestro and MacroModel formats and read back
// through the engine call: SD to the format and back to SD gives the SD
// records of a direct conversion (names, atoms, coordinates, charges and
// bonds), and a file read and written again in its own format holds the same
// atoms, types, coordinates, names and bonds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// An SD text as the tests compare it: per record the name, the atom counts,
// the atom lines without their parity, the bond lines in one order (each with its lower atom
// first), the charges one per line in atom order and the other property
// lines. The program lines, the counts line's other fields and the parities
// depend on whether the writer passed the input's lines on: SD input keeps
// its own, other input gets the parities of its 3D structure.
std::string sdcontent(const std::string &sd)
{
    const std::vector<std::string> l = lines(sd);
    std::string out;
    size_t i = 0;
    while (i + 3 < l.size()) {
        out += l[i] + "\n" + l[i + 3].substr(0, 6) + "\n";
        const size_t na = std::stoul(l[i + 3].substr(0, 3)), nb = std::stoul(l[i + 3].substr(3, 3));
        i += 4;
        for (size_t k = 0; k < na && i < l.size(); ++k, ++i) {
            std::string a = l[i];
            if (a.size() > 41) a[41] = '.';
            out += a + "\n";
        }
        std::vector<std::string> bonds;
        for (size_t k = 0; k < nb && i < l.size(); ++k, ++i) {
            int a = std::stoi(l[i].substr(0, 3)), b = std::stoi(l[i].substr(3, 3));
            if (a > b) std::swap(a, b);
            char head[8];
            std::snprintf(head, sizeof head, "%3d%3d", a, b);
            bonds.push_back(head + l[i].substr(6));
        }
        std::sort(bonds.begin(), bonds.end());
        for (const std::string &b : bonds) out += b + "\n";
        std::set<std::pair<int, int>> charges;
        for (; i < l.size() && l[i] != "$$$$"; ++i) {
            if (l[i].compare(0, 6, "M  CHG") != 0) {
                out += l[i] + "\n";
                continue;
            }
            std::istringstream in(l[i].substr(6));
            int n = 0, a = 0, v = 0;
            for (in >> n; n-- > 0 && in >> a >> v;) charges.insert({a, v});
        }
        for (const auto &[a, v] : charges) out += "charge " + std::to_string(a) + " " + std::to_string(v) + "\n";
        if (i < l.size()) out += l[i++] + "\n";
    }
    return out;
}

// The first n SD records of a text.
std::string firstrecords(const std::string &sd, int n)
{
    size_t at = 0;
    for (int k = 0; k < n && at != std::string::npos; ++k) {
        at = sd.find("$$$$\n", at);
        if (at != std::string::npos) at += 5;
    }
    return sd.substr(0, at);
}

struct TripCase {
    const char *format;
    const char *models;  // makes 3D SD records of the fixture; empty: the fixture is one
    const char *fixture;
    int records;  // of the fixture, those whose atoms the format can hold
};

std::ostream &operator<<(std::ostream &os, const TripCase &c)
{
    return os << c.format << " of " << c.fixture;
}

// The 3D SD records of a case, with the coordinates the SD format holds.
std::string input(const TripCase &c)
{
    const std::string text = firstrecords(hxtest::fixture(c.fixture), c.records);
    return *c.models != '\0' ? hxtest::run(std::string(c.models) + " -o t=sdf", text).out : text;
}

class ReadBack : public ::testing::TestWithParam<TripCase> {};

TEST_P(ReadBack, SdThroughTheFormatGivesTheSameSdRecords)
{
    const TripCase &c = GetParam();
    const std::string sdin = input(c);
    const hxtest::result sd = hxtest::run("halvex -d no3d -o t=sdf", sdin);
    const hxtest::result model = hxtest::run(std::string("halvex -d no3d -o t=") + c.format, sdin);
    const hxtest::result back = hxtest::run(std::string("halvex -d no3d -i t=") + c.format + " -o t=sdf", model.out);
    const std::string want = std::to_string(c.records) + " record(s) read, " + std::to_string(c.records) + " converted";
    EXPECT_EQ(hxtest::counts(sd.msg), want);
    EXPECT_EQ(hxtest::counts(back.msg), want) << back.msg;
    EXPECT_THAT(back.msg, ::testing::Not(HasSubstr("ERROR")));
    EXPECT_EQ(sdcontent(back.out), sdcontent(sd.out));
}

// Bonds of a MacroModel atom line as a set: the line with its six pairs in
// one order.
std::string mmodline(const std::string &l)
{
    if (l.size() < 52 || l.compare(0, 1, " ") != 0 || l.size() < 4 + 6 * 8) return l;
    std::vector<std::string> pairs;
    for (int k = 0; k < 6; ++k) pairs.push_back(l.substr(4 + 8 * static_cast<size_t>(k), 8));
    std::sort(pairs.begin(), pairs.end());
    std::string out = l.substr(0, 4);
    for (const std::string &p : pairs) out += p;
    return out + l.substr(52);
}

// A written model file with its bonds as sets: for Maestro the bond rows
// (without their index), for MacroModel the pairs of each atom line.
std::string bondsets(const std::string &format, const std::string &text)
{
    std::string out;
    std::vector<std::string> rows;
    bool inbonds = false;
    int colons = 0;
    for (const std::string &l : lines(text)) {
        if (format == "mmod") {
            out += mmodline(l) + "\n";
            continue;
        }
        if (l.find("m_bond[") != std::string::npos) {
            inbonds = true;
            colons = 0;
        }
        if (inbonds && l == "    :::" && ++colons == 2) {
            std::sort(rows.begin(), rows.end());
            for (const std::string &r : rows) out += r + "\n";
            rows.clear();
            inbonds = false;
        }
        if (inbonds && colons == 1 && l != "    :::") {
            std::istringstream in(l);
            int index, a, b, order;
            in >> index >> a >> b >> order;
            rows.push_back(std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(order));
            continue;
        }
        out += l + "\n";
    }
    return out;
}

TEST_P(ReadBack, FilesWrittenHereKeepEverythingThroughTheirOwnFormat)
{
    const TripCase &c = GetParam();
    const hxtest::result model = hxtest::run(std::string("halvex -d no3d -o t=") + c.format, input(c));
    const std::string again = std::string("halvex -d no3d -i t=") + c.format + " -o t=" + c.format;
    const hxtest::result once = hxtest::run(again, model.out);
    EXPECT_EQ(hxtest::counts(once.msg), std::to_string(c.records) + " record(s) read, " + std::to_string(c.records) + " converted");
    // The Maestro file head is written once per process: the first file has it.
    std::string first = model.out;
    if (std::string(c.format) == "mae") first.erase(0, first.find("f_m_ct {"));
    EXPECT_EQ(bondsets(c.format, once.out), bondsets(c.format, first));
    // Read and written once more, the file comes back unchanged, bond order included.
    EXPECT_EQ(hxtest::run(again, once.out).out, once.out);
}

// The MMFF records past 42 hold single metal ions, which the MacroModel
// types cannot tell apart from dummy atoms; the records holding
// charges the types carry come from SMILES models.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReadBack,
    ::testing::Values(TripCase{"mae", "", "modelformats/data/mmff_sample.sdf", 50},
                      TripCase{"mae", "halvex -i t=smiles -d wh", "driver/data/acyclic.smi", 10},
                      TripCase{"mmod", "", "modelformats/data/mmff_sample.sdf", 5},
                      TripCase{"mmod", "halvex -i t=smiles -d wh", "modelformats/data/mmod_charged.smi", 7}),
    [](const ::testing::TestParamInfo<TripCase> &info) {
        return std::string(info.param.format) + (*info.param.models != '\0' ? "Models" : "Mmff");
    });

}  // namespace
