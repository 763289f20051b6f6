// The host-link driver as a host sees it: a test host starts hxlink as a
// child process and exchanges records with it through pipes on its standard
// streams, in import mode (a file to the host) and export mode (the host to a
// file).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/linbuf.h"
#include "tests/driver/linkhost.h"
#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"
#include "tests/support/pyscript.h"

namespace {

using hxtest::hostread;
using hxtest::hostwords;
using hxtest::linkhost;
using ::testing::HasSubstr;

const char *const importsd = "halvex -o t=sdf -d wh";
const char *const importsmiles = "halvex -i t=smiles -o t=sdf -d wh";
const char *const exportsd = "halvex -i t=sdf -o t=sdf -d wh";
const std::string reportopen = "Halvex error report ((";
const std::string reportclose = ")) end of error report\n";

void writefile(const std::string &name, const std::string &text)
{
    std::ofstream(name, std::ios::binary) << text;
}

std::string readfile(const std::string &name)
{
    std::ifstream f(name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The records of an SD text, each up to and including its "$$$$" line, or
// the lines of a SMILES text.
std::vector<std::string> split(const std::string &text, const std::string &end)
{
    std::vector<std::string> v;
    for (size_t p = 0; p < text.size();) {
        const size_t e = text.find(end, p);
        const size_t stop = e == std::string::npos ? text.size() : e + end.size();
        v.push_back(text.substr(p, stop - p));
        p = stop;
    }
    return v;
}

std::vector<std::string> sdrecords(const std::string &text)
{
    return split(text, "$$$$\n");
}

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

// What the driver put on standard error, a letter per item in order: ' ' a
// line read, 'R' an error report, 'F' the tag of a record built without 3D
// output, 'W' a warning line, 'E' the end of the input, '?' anything else.
std::string transcript(const std::string &err)
{
    static const std::string tag = "uvokFatalError:no3dOutput", eof = "\neof\n";
    std::string t;
    size_t p = 0;
    while (p < err.size()) {
        if (err[p] == ' ') {
            t += ' ';
            ++p;
        } else if (err.compare(p, reportopen.size(), reportopen) == 0 && err.find(reportclose, p) != std::string::npos) {
            t += 'R';
            p = err.find(reportclose, p) + reportclose.size();
        } else if (err.compare(p, tag.size(), tag) == 0) {
            t += 'F';
            p += tag.size();
        } else if (err.compare(p, eof.size(), eof) == 0) {
            t += 'E';
            p += eof.size();
        } else if (err.compare(p, 8, "WARNING ") == 0 && err.find('\n', p) != std::string::npos) {
            t += 'W';
            p = err.find('\n', p) + 1;
        } else {
            return t + '?';
        }
    }
    return t;
}

// The texts between the markers of every error report.
std::vector<std::string> reports(const std::string &err)
{
    std::vector<std::string> v;
    for (size_t p = err.find(reportopen); p != std::string::npos; p = err.find(reportopen, p)) {
        const size_t e = err.find(reportclose, p);
        if (e == std::string::npos) break;
        v.push_back(err.substr(p + reportopen.size(), e - p - reportopen.size()));
        p = e;
    }
    return v;
}

// Dates, times of writing and elapsed times replaced by fixed texts.
std::string masktimes(const std::string &text)
{
    static const std::regex ms("time: [0-9]+ (m?s)");
    return std::regex_replace(hxtest::maskstamps(text), ms, "time: # $1");
}

// What the engine makes of each record in a call of its own, as the driver
// calls it: the outputs one after another (each padded with blanks to whole
// words, as the words carry them) and the message texts.
struct engineruns {
    std::string out;
    std::vector<std::string> msgs;
};

engineruns runeach(const char *cmdline, const std::vector<std::string> &records, bool padded)
{
    engineruns r;
    for (const std::string &rec : records) {
        hxtest::result one = hxtest::run(cmdline, rec);
        if (padded) one.out.append(one.out.empty() ? 4 : (4 - one.out.size() % 4) % 4, ' ');
        r.out += one.out;
        r.msgs.push_back(masktimes(one.msg));
    }
    return r;
}

// RDKit reads the models and holds them against their input records; the
// report when it finds a difference.
std::string rdkitdifferences(const std::string &input, const std::string &models)
{
    const std::string cmd = std::string("/usr/bin/python3 ") + HALVEX_SOURCE_DIR + "/tests/driver/hostlink_rdkit.py " +
                            input + " " + models + " > rdkit.txt 2>&1";
    const int st = std::system(cmd.c_str());
    const std::string report = readfile("rdkit.txt");
    return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? "" : report;
}

// A record with a data item of 2000 lines, 145 KB.
std::string bigrecord(const std::string &record)
{
    std::string r = record.substr(0, record.size() - 5) + "> <NOTE>\n";
    for (int i = 0; i < 2000; ++i) r += "note line " + std::to_string(i) + " " + std::string(60, 'x') + "\n";
    return r + "\n$$$$\n";
}

struct ImportCase {
    const char *file;
    const char *cmdline;  // the engine call the driver makes for the file
    const char *end;      // of a record in the file
};

std::ostream &operator<<(std::ostream &os, const ImportCase &c)
{
    return os << c.file;
}

class HostLinkImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(HostLinkImport, EveryRecordComesToTheHostAsTheWordsOfItsModel)
{
    const std::string in = hxtest::fixture(std::string("driver/data/") + GetParam().file);
    ASSERT_FALSE(in.empty());
    writefile(GetParam().file, in);
    const std::vector<std::string> records = split(in, GetParam().end);
    linkhost host({"-l", "-x10", GetParam().file});
    ASSERT_EQ(host.finish(), 0) << host.err;

    EXPECT_EQ(transcript(host.err), std::string(records.size(), 'R'));
    const std::string models = hostread(host.out);
    const engineruns each = runeach(GetParam().cmdline, records, true);
    EXPECT_EQ(masktimes(models), masktimes(each.out));
    // Each report holds the engine's messages on lines of their own.
    const std::vector<std::string> said = reports(host.err);
    ASSERT_EQ(said.size(), records.size());
    for (size_t k = 0; k < said.size(); ++k) {
        ASSERT_GE(said[k].size(), 2u);
        EXPECT_EQ(said[k].front(), '\n');
        EXPECT_EQ(said[k].back(), '\n');
        EXPECT_EQ(masktimes(said[k].substr(1, said[k].size() - 2)), each.msgs[k]) << k;
    }

    HXTEST_PEERS("RDKit reads every model the host link imports as its input record", ::hxtest::peer::rdkit);
    writefile("models.sdf", models);
    EXPECT_EQ(rdkitdifferences(GetParam().file, "models.sdf"), "");
}

INSTANTIATE_TEST_SUITE_P(Files, HostLinkImport,
                         ::testing::Values(ImportCase{"acyclic.sdf", importsd, "$$$$\n"},
                                           ImportCase{"acyclic.smi", importsmiles, "\n"}),
                         [](const ::testing::TestParamInfo<ImportCase> &i) {
                             return std::string(i.index == 0 ? "Sd" : "Smiles");
                         });

TEST(HostLinkImportCount, TheCountWordLimitsTheRecordsOnlyWhenItIsMinusNAndDigits)
{
    const std::vector<std::string> all = sdrecords(hxtest::fixture("driver/data/acyclic.sdf"));
    std::string five;
    for (size_t k = 0; k < 5; ++k) five += all[k];
    writefile("five.sdf", five);
    const struct {
        const char *word;
        size_t records;
    } cases[] = {{"-n2", 2}, {"-n0", 0}, {"-n0005", 5}, {"-n99999999999999999999999", 5}, {"-x10", 5}, {"-n-3", 5},
                 {"nn2", 2}};
    for (const auto &c : cases) {
        linkhost host({"-l", c.word, "five.sdf"});
        EXPECT_EQ(host.finish(), 0) << c.word << host.err;
        EXPECT_EQ(transcript(host.err), std::string(c.records, 'R')) << c.word;
        EXPECT_EQ(count(hostread(host.out), "$$$$\n"), c.records) << c.word;
    }
}

TEST(HostLinkImportEmpty, AnEmptyEngineOutputIsOneWordOfBlanks)
{
    // From SMILES input a record that fails writes nothing.
    writefile("bad.smi", "C(C unclosed\n");
    linkhost host({"-l", "-x10", "bad.smi"});
    EXPECT_EQ(host.finish(), 0);
    EXPECT_EQ(host.out, "20202020");
    EXPECT_EQ(transcript(host.err), "R");
    EXPECT_THAT(host.err, HasSubstr("### RECORD no.:  1 discarded"));

    writefile("empty.sdf", "");
    linkhost none({"-l", "-x10", "empty.sdf"});
    EXPECT_EQ(none.finish(), 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
}

TEST(HostLinkImportLong, ARecordOfMoreThanOneHundredThousandBytesIsReadWhole)
{
    const std::vector<std::string> recs = sdrecords(hxtest::fixture("driver/data/acyclic.sdf"));
    const std::string big = bigrecord(recs[1]);
    ASSERT_GT(big.size(), 140000u);
    writefile("big.sdf", big + recs[2]);
    linkhost host({"-l", "-x10", "big.sdf"});
    EXPECT_EQ(host.finish(), 0);
    EXPECT_EQ(transcript(host.err), "RR");
    const std::string models = hostread(host.out);
    EXPECT_EQ(masktimes(models), masktimes(runeach(importsd, {big, recs[2]}, true).out));
    EXPECT_EQ(count(models, "note line"), 2000u);

    // A SMILES line is one record whatever its length.
    writefile("long.smi", "CCO " + std::string(100000, 'x') + "\nCC ethane\n");
    linkhost smiles({"-l", "-x10", "long.smi"});
    EXPECT_EQ(smiles.finish(), 0);
    EXPECT_EQ(transcript(smiles.err), "RR");
    EXPECT_EQ(count(hostread(smiles.out), "$$$$\n"), 2u);
}

TEST(HostLinkNul, ANulByteInARecordBecomesABlankInBothModes)
{
    const std::string rec = sdrecords(hxtest::fixture("driver/data/acyclic.sdf"))[1];
    const size_t at = rec.find("> <ID>\n") + 7;
    const std::string withnul = rec.substr(0, at) + std::string("ZI\0NC", 5) + rec.substr(at + 4);
    const std::string withblank = rec.substr(0, at) + "ZI NC" + rec.substr(at + 4);
    writefile("nul.sdf", withnul);
    linkhost in({"-l", "-x10", "nul.sdf"});
    EXPECT_EQ(in.finish(), 0);
    EXPECT_EQ(masktimes(hostread(in.out)), masktimes(runeach(importsd, {withblank}, true).out));

    linkhost out({"-s", "-x10", "out.sdf"});
    out.send(hostwords(withnul) + "\n");
    EXPECT_EQ(out.finish(), 0);
    EXPECT_EQ(masktimes(readfile("out.sdf")), masktimes(runeach(exportsd, {withblank}, false).out));
    EXPECT_THAT(readfile("out.sdf"), HasSubstr("\nZI NC"));
}

class HostLinkExport : public ::testing::Test {
protected:
    std::vector<std::string> recs = sdrecords(hxtest::fixture("driver/data/acyclic.sdf"));

    // The models the engine makes of records, in a call each.
    std::string models(const std::vector<std::string> &records) { return masktimes(runeach(exportsd, records, false).out); }
};

TEST_F(HostLinkExport, RecordsSentInLinesOfAnyCutComeOutAsModelsInTheFile)
{
    ASSERT_EQ(recs.size(), 11u);
    // All records as one text in words, cut into lines of 1, 7, 60, 300
    // words and the rest: records over several lines, lines with several records.
    std::string words;
    for (const std::string &r : recs) words += hostwords(r);
    std::string sent;
    size_t lines = 0;
    for (size_t at = 0, k = 0; at < words.size(); ++k, ++lines) {
        static const size_t cuts[] = {1, 7, 60, 300};
        const size_t n = std::min(words.size() - at, 8 * cuts[k % 4]);
        sent += words.substr(at, n) + "\n";
        at += n;
    }
    linkhost host({"-s", "-x10", "out.sdf"});
    host.send(sent);
    ASSERT_EQ(host.finish(), 0) << host.err;
    const std::string t = transcript(host.err);
    EXPECT_EQ(count(t, " "), lines);
    EXPECT_EQ(count(t, "R"), recs.size());
    EXPECT_EQ(t.back(), 'E');
    EXPECT_EQ(host.out, "");
    EXPECT_THAT(host.err, HasSubstr("Halvex error report ((HALVEX API\n"));
    EXPECT_THAT(host.err, ::testing::Not(HasSubstr("\n\n)) end of error report")));
    const std::string file = readfile("out.sdf");
    EXPECT_EQ(masktimes(file), models(recs));

    HXTEST_PEERS("RDKit reads every model the host link exports to its file as the record sent", ::hxtest::peer::rdkit);
    writefile("in.sdf", hxtest::fixture("driver/data/acyclic.sdf"));
    EXPECT_EQ(rdkitdifferences("in.sdf", "out.sdf"), "");
}

TEST_F(HostLinkExport, EachLineReadPassesOnOneRecordAndTheHostSeesItsResultAtOnce)
{
    linkhost host({"-s", "-x10", "out.sdf"});
    auto modelsinfile = [] { return count(readfile("out.sdf"), "$$$$\n"); };
    host.send(hostwords(recs[0]) + "\n");
    ASSERT_TRUE(host.waitfor(reportclose));
    EXPECT_EQ(modelsinfile(), 1u);
    // Two records in one line: the second waits for the next line.
    host.send(hostwords(recs[1]) + hostwords(recs[2]) + "\n");
    ASSERT_TRUE(host.waitfor(reportclose));
    EXPECT_EQ(modelsinfile(), 2u);
    // A record over three lines is put together whole.
    const std::string w = hostwords(recs[3]);
    const size_t third = w.size() / 24 * 8;
    host.send(w.substr(0, third) + "\n");
    ASSERT_TRUE(host.waitfor(reportclose));
    EXPECT_EQ(modelsinfile(), 3u);
    host.send(w.substr(third, third) + "\n" + w.substr(2 * third) + "\n");
    ASSERT_TRUE(host.waitfor(reportclose));
    EXPECT_EQ(modelsinfile(), 4u);
    // A record still held when the host closes its end is processed.
    host.send(hostwords(recs[4]) + hostwords(recs[5]) + "\n");
    ASSERT_EQ(host.finish(), 0);
    EXPECT_EQ(transcript(host.err), " R R R  R RRE");
    EXPECT_EQ(masktimes(readfile("out.sdf")), models({recs[0], recs[1], recs[2], recs[3], recs[4], recs[5]}));
}

TEST_F(HostLinkExport, OnlyAMarkerAtTheStartOfALineEndsARecord)
{
    // A data value that holds "$$$$" inside its line, then a record end
    // with text after the marker, which is dropped with the rest of its line.
    // A data value may begin with "$$$$" as well, as the SD reader takes it.
    std::string inner = recs[0];
    inner.insert(inner.rfind("$$$$\n"), "> <NOTE>\nprice $$$$ high\n$$$$ is a value\n\n");
    std::string tail = recs[1];
    tail.replace(tail.rfind("$$$$\n"), 5, "$$$$abc\n");
    linkhost host({"-s", "-x10", "out.sdf"});
    host.send(hostwords(inner) + "\n" + hostwords(tail) + "\n" + hostwords(recs[2]) + "\n");
    ASSERT_EQ(host.finish(), 0);
    EXPECT_EQ(transcript(host.err), " R R RE");
    const std::string file = readfile("out.sdf");
    EXPECT_EQ(masktimes(file), models({inner, recs[1], recs[2]}));
    EXPECT_THAT(file, HasSubstr("price $$$$ high\n$$$$ is a value\n"));

    // Import splits the file's records alike.
    writefile("marks.sdf", inner + tail + recs[2]);
    linkhost import({"-l", "-x10", "marks.sdf"});
    ASSERT_EQ(import.finish(), 0);
    EXPECT_EQ(transcript(import.err), "RRR");
    EXPECT_EQ(count(hostread(import.out), "$$$$\n"), 3u);
    EXPECT_THAT(hostread(import.out), HasSubstr("price $$$$ high\n$$$$ is a value\n"));
}

TEST_F(HostLinkExport, ARecordEndCutFromItsNewlineAndAnEmptyNameLineAfterItLoseNothing)
{
    // The first line ends with "$$$$" and its padding, the newline after it
    // comes with the next line, and the next record has no name; then one
    // without a name right after a record end in the same line.
    const std::string noname = recs[2].substr(recs[2].find('\n'));
    linkhost host({"-s", "-x10", "out.sdf"});
    host.send(hostwords(recs[0].substr(0, recs[0].size() - 1)) + "\n" + hostwords("\n" + noname) + "\n" +
              hostwords(recs[1] + noname) + "\n");
    ASSERT_EQ(host.finish(), 0);
    EXPECT_EQ(transcript(host.err), " R R RRE");
    EXPECT_EQ(masktimes(readfile("out.sdf")), models({recs[0], noname, recs[1], noname}));
    // The models of the records without a name, with an empty name line.
    EXPECT_EQ(count(readfile("out.sdf"), "$$$$\n\n Whalvex  "), 2u);
}

TEST_F(HostLinkExport, ATextThatEndsAtTheMarkerWithOrWithoutItsNewlineLosesNothingOfTheNextRecord)
{
    // Each record a line of its own, its text ending as a host may end it.
    for (const char *ending : {"$$$$\n", "$$$$", "$$$$   ", "$$$$ \t ", "$$$$\n   ", "$$$$\r\n", "$$$$ note"}) {
        std::string sent;
        for (size_t k = 0; k < 4; ++k) sent += hostwords(recs[k].substr(0, recs[k].size() - 5) + ending) + "\n";
        linkhost host({"-s", "-x10", "out.sdf"});
        host.send(sent);
        ASSERT_EQ(host.finish(), 0) << host.err;
        EXPECT_EQ(transcript(host.err), " R R R RE") << ending;
        EXPECT_EQ(masktimes(readfile("out.sdf")), models({recs[0], recs[1], recs[2], recs[3]})) << ending;
    }
}

TEST_F(HostLinkExport, ARecordWithoutANameAfterATextThatEndsAtTheMarkerKeepsItsEmptyNameLine)
{
    // Every other record without a name, each a line of its own: the
    // newline that opens such a line is the record's empty name line.
    std::vector<std::string> sent;
    for (size_t k = 0; k < 4; ++k) sent.push_back(k % 2 == 0 ? recs[k] : recs[k].substr(recs[k].find('\n')));
    for (const char *ending : {"$$$$\n", "$$$$", "$$$$   ", "$$$$\r\n"}) {
        linkhost host({"-s", "-x10", "out.sdf"});
        for (const std::string &r : sent) host.send(hostwords(r.substr(0, r.size() - 5) + ending) + "\n");
        ASSERT_EQ(host.finish(), 0) << host.err;
        EXPECT_EQ(transcript(host.err), " R R R RE") << ending;
        EXPECT_EQ(masktimes(readfile("out.sdf")), models(sent)) << ending;
    }
}

TEST_F(HostLinkExport, ARecordTheEngineCannotBuildIsTaggedAndLeftOutOfTheFile)
{
    // A record without atoms: the engine writes it back unchanged.
    const std::string empty = hxtest::sdrec("no atoms", {}, {});
    linkhost host({"-s", "-x10", "out.sdf"});
    host.send(hostwords(empty) + "\n" + hostwords(recs[0]) + "\n");
    ASSERT_EQ(host.finish(), 0);
    EXPECT_EQ(transcript(host.err), " FR RE");
    const std::vector<std::string> said = reports(host.err);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_THAT(said[0], HasSubstr("### RECORD no.:  1 discarded"));
    EXPECT_EQ(masktimes(readfile("out.sdf")), models({recs[0]}));
}

TEST_F(HostLinkExport, BytesWithoutARecordEndAreReadOnAndAnIncompleteTailIsReported)
{
    // 145 KB before the record end, the first 120000 bytes in one line.
    const std::string w = hostwords(bigrecord(recs[0]));
    const size_t first = 240000;
    std::string sent = w.substr(0, first) + "\n";
    size_t lines = 1;
    for (size_t at = first; at < w.size(); at += 4000, ++lines) sent += w.substr(at, 4000) + "\n";
    // Then half a record, and the host closes its end.
    const std::string tail = hostwords(recs[1]);
    sent += tail.substr(0, tail.size() / 16 * 8) + "\n";
    linkhost host({"-s", "-x10", "out.sdf"});
    host.send(sent);
    ASSERT_EQ(host.finish(), 0);
    EXPECT_EQ(transcript(host.err), std::string(lines, ' ') + "R WE");
    EXPECT_THAT(host.err, HasSubstr("WARNING hlexport(): "));
    EXPECT_EQ(masktimes(readfile("out.sdf")), models({bigrecord(recs[0])}));
}

TEST_F(HostLinkExport, TheModelsOfAnImportComeBackWholeFromTheirExport)
{
    // The natural round trip: the host sends back the models it was given,
    // which are themselves models of this program, made the same minute.
    std::string five;
    for (size_t k = 0; k < 5; ++k) five += recs[k];
    writefile("five.sdf", five);
    linkhost in({"-l", "-x10", "five.sdf"});
    ASSERT_EQ(in.finish(), 0) << in.err;
    // Each record as the host cuts it, without the blanks that padded the
    // one before to whole words.
    std::vector<std::string> got;
    for (std::string &m : sdrecords(hostread(in.out)))
        if (m.find_first_not_of(' ') != std::string::npos) got.push_back(m.substr(m.find_first_not_of(' ')));
    ASSERT_EQ(got.size(), 5u);
    // A host that cuts each model after its marker sends it without the
    // newline.
    for (const bool withnewline : {true, false}) {
        linkhost out({"-s", "-x10", "back.sdf"});
        for (const std::string &m : got) out.send(hostwords(withnewline ? m : m.substr(0, m.size() - 1)) + "\n");
        ASSERT_EQ(out.finish(), 0) << out.err;
        EXPECT_EQ(transcript(out.err), " R R R R RE") << withnewline;
        const std::string file = readfile("back.sdf");
        EXPECT_EQ(count(file, "$$$$\n"), 5u) << withnewline;
        EXPECT_EQ(masktimes(file), models(got)) << withnewline;
    }
}

TEST_F(HostLinkExport, LinesThatEndInACarriageReturnAndANewlineAreTaken)
{
    linkhost host({"-s", "-x10", "out.sdf"});
    host.send(hostwords(recs[0]) + "\r\n" + hostwords(recs[1]) + "\r\n");
    ASSERT_EQ(host.finish(), 0) << host.err;
    EXPECT_EQ(transcript(host.err), " R RE");
    EXPECT_EQ(masktimes(readfile("out.sdf")), models({recs[0], recs[1]}));
}

// A record with a data line of n bytes.
std::string longline(const std::string &record, size_t n)
{
    return record.substr(0, record.size() - 5) + "> <NOTE>\n" + std::string(n, 'x') + "\n\n$$$$\n";
}

const std::string toolong = "ERROR hl%s(): Input line longer than 16777216 bytes refused\n";

std::string refusedby(const char *mode)
{
    std::string t = toolong;
    return t.replace(t.find("%s"), 2, mode);
}

TEST(HostLinkLongLine, ALineOverTheBoundRefusesItsRecordAndTheOthersComeThrough)
{
    const std::vector<std::string> recs = sdrecords(hxtest::fixture("driver/data/acyclic.sdf"));
    const std::string big = longline(recs[1], hx::maxline + 1);
    // Import, SD and SMILES: the refused record gives the host an empty
    // output and a report that says why.
    const struct {
        const char *file, *cmdline;
        std::string before, middle, after;
    } imports[] = {{"long.sdf", importsd, recs[0], big, recs[2]},
                   {"long.smi", importsmiles, "CCO first\n", std::string(hx::maxline + 1, 'C') + " big\n",
                    "CCN after\n"}};
    for (const auto &c : imports) {
        writefile(c.file, c.before + c.middle + c.after);
        linkhost host({"-l", "-x10", c.file});
        ASSERT_EQ(host.finish(), 0) << c.file;
        EXPECT_EQ(transcript(host.err), "RRR") << c.file;
        const std::vector<std::string> said = reports(host.err);
        ASSERT_EQ(said.size(), 3u) << c.file;
        EXPECT_EQ(said[1], "\n" + refusedby("import") + "\n") << c.file;
        // The refused record's output is empty: one word of blanks.
        const std::string models = runeach(c.cmdline, {c.before}, true).out + "    " +
                                   runeach(c.cmdline, {c.after}, true).out;
        EXPECT_EQ(masktimes(hostread(host.out)), masktimes(models)) << c.file;
    }

    // Export: the record comes in one host line of 40 MB.
    linkhost host({"-s", "-x10", "out.sdf"});
    host.send(hostwords(recs[0]) + "\n" + hostwords(big) + "\n" + hostwords(recs[2]) + "\n");
    ASSERT_EQ(host.finish(), 0) << host.err.substr(0, 2000);
    EXPECT_EQ(transcript(host.err), " R FR RE");
    const std::vector<std::string> said = reports(host.err);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[1], refusedby("export"));
    EXPECT_EQ(masktimes(readfile("out.sdf")), masktimes(runeach(exportsd, {recs[0], recs[2]}, false).out));
}

TEST(HostLinkMemory, ALineTheHeapCannotHoldEndsTheLinkWithAMessageNotAsTheEndOfTheInput)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own memory hides the driver's";
#endif
    // A line of the bound in the first record, with less memory than it needs.
    const std::vector<std::string> recs = sdrecords(hxtest::fixture("driver/data/acyclic.sdf"));
    const std::string big = longline(recs[1], hx::maxline);
    writefile("heavy.sdf", big + recs[2]);
    const std::string limited = std::string("ulimit -v 40000; exec ") + HXLINK_BINARY;
    for (const char *mode : {"-l", "-s"}) {
        linkhost host("/bin/sh", {"-c", limited + " " + mode + " -x10 " + (mode[1] == 'l' ? "heavy.sdf" : "out.sdf")});
        if (mode[1] == 's') host.send(hostwords(big) + "\n" + hostwords(recs[2]) + "\n");
        EXPECT_EQ(host.finish(), 255) << mode;
        EXPECT_THAT(host.err, HasSubstr("EXIT ON FATAL ERROR: Memory allocation error: Out of memory\n")) << mode;
        EXPECT_THAT(host.err, ::testing::Not(HasSubstr("eof"))) << mode;
    }
}

// A folder of its own, where the engine's default trace file of other tests'
// runs is not written.
std::string ownfolder(const char *name)
{
    std::system((std::string("rm -rf ") + name).c_str());
    mkdir(name, 0700);
    return name;
}

TEST(HostLinkTraceFile, TheEngineCallsNeverEmptyTheFileTheDriverReadsOrWrites)
{
    // Import from a file that the engine's trace file is, and export into one.
    const std::string dir = ownfolder("tracelink");
    const std::string in = hxtest::fixture("driver/data/acyclic.sdf");
    const std::vector<std::string> recs = sdrecords(in);
    writefile(dir + "/halvex.trc", in);
    const std::string cd = "cd " + dir + " && exec " + HXLINK_BINARY;
    linkhost import("/bin/sh", {"-c", cd + " -l -x10 halvex.trc"});
    ASSERT_EQ(import.finish(), 0);
    EXPECT_EQ(transcript(import.err), std::string(recs.size(), 'R'));
    EXPECT_EQ(masktimes(hostread(import.out)), masktimes(runeach(importsd, recs, true).out));
    EXPECT_EQ(readfile(dir + "/halvex.trc"), in);
    EXPECT_EQ(count(import.err, "ERROR ioopen(): Can't write trace file halvex.trc: it is the input file\n"),
              recs.size());

    // The trace file a link to the export file.
    std::remove((dir + "/halvex.trc").c_str());
    ASSERT_EQ(symlink("out.sdf", (dir + "/halvex.trc").c_str()), 0);
    linkhost exp("/bin/sh", {"-c", cd + " -s -x10 out.sdf"});
    for (size_t k = 0; k < 3; ++k) exp.send(hostwords(recs[k]) + "\n");
    ASSERT_EQ(exp.finish(), 0);
    EXPECT_EQ(transcript(exp.err), " R R RE");
    EXPECT_EQ(masktimes(readfile(dir + "/out.sdf")),
              masktimes(runeach(exportsd, {recs[0], recs[1], recs[2]}, false).out));
    EXPECT_EQ(count(exp.err, "ERROR ioopen(): Can't write trace file halvex.trc: it is the output file\n"), 3u);
}

struct ErrorCase {
    std::vector<std::string> args;
    std::string input;  // sent in export mode
    const char *said;   // before the error line: one blank per line read
};

std::ostream &operator<<(std::ostream &os, const ErrorCase &c)
{
    for (const std::string &a : c.args) os << a << ' ';
    return os << "and " << c.input.size() << " bytes in";
}

class HostLinkErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(HostLinkErrors, AreReportedAsACommunicationErrorWithExitCodeMinusOne)
{
    writefile("in.sdf", hxtest::fixture("driver/data/acyclic.sdf"));
    std::remove("out.sdf");
    mkdir("adir", 0700);
    linkhost host(GetParam().args);
    host.send(GetParam().input);
    // -1 reaches a POSIX parent as 255.
    EXPECT_EQ(host.finish(), 255);
    EXPECT_EQ(host.err, std::string(GetParam().said) + "COMMUNICATION ERROR\n");
    EXPECT_EQ(host.out, "");
    EXPECT_EQ(readfile("out.sdf"), "");
}

// A record whose last line holds a group of seven digits.
std::string cutrecord()
{
    const std::string w = hostwords(hxtest::fixture("driver/data/acyclic.sdf").substr(0, 2000) + "$$$$\n");
    return w.substr(0, 800) + "\n" + w.substr(800, w.size() - 801) + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostLinkErrors,
    ::testing::Values(ErrorCase{{}, "", ""}, ErrorCase{{"-l", "-x10"}, "", ""},
                      ErrorCase{{"-l", "-x10", "in.sdf", "more"}, "", ""}, ErrorCase{{"-q", "-x10", "in.sdf"}, "", ""},
                      ErrorCase{{"xl", "-x10", "in.sdf"}, "", ""}, ErrorCase{{"-", "-x10", "in.sdf"}, "", ""},
                      ErrorCase{{"-l", "-n", "in.sdf"}, "", ""}, ErrorCase{{"-l", "-n1x", "in.sdf"}, "", ""},
                      ErrorCase{{"-l", "-n3x", "in.sdf"}, "", ""},
                      ErrorCase{{"-l", "-n+1", "in.sdf"}, "", ""}, ErrorCase{{"-s", "-n1x", "out.sdf"}, "", ""},
                      ErrorCase{{"-l", "-x10", "missing.sdf"}, "", ""},
                      // A directory opens, but cannot be read as a file.
                      ErrorCase{{"-l", "-x10", "adir"}, "", ""},
                      ErrorCase{{"-s", "-x10", "nodir/out.sdf"}, "", ""},
                      // Malformed words: never a partial record to the engine.
                      ErrorCase{{"-s", "-x10", "out.sdf"}, "4142434\n", " "},
                      ErrorCase{{"-s", "-x10", "out.sdf"}, "4142434g\n", " "},
                      ErrorCase{{"-s", "-x10", "out.sdf"}, "41424344 41424344\n", " "},
                      ErrorCase{{"-s", "-x10", "out.sdf"}, cutrecord(), "  "}));

class HostLinkStreams : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer's own memory hides the driver's";
#endif
    }

    std::vector<std::string> recs = sdrecords(hxtest::fixture("driver/data/acyclic.sdf"));

    // Sends n records, the fixture's over and over, one a line in export
    // mode; waits for all their results and returns the driver's peak memory
    // then, while it waits for more.
    long stream(linkhost &host, size_t n, bool words)
    {
        for (size_t k = 0; k < n; ++k) host.send(words ? hostwords(recs[k % recs.size()]) + "\n" : recs[k % recs.size()]);
        for (size_t k = 0; k < n; ++k)
            if (!host.waitfor(reportclose)) return -1;
        return host.peakkb();
    }
};

// Peak memory may grow by less than this from 1000 to 10000 records.
constexpr long flatkb = 1024;

TEST_F(HostLinkStreams, TenThousandRecordsPassWithMemoryFlatInTheirNumber)
{
    long importkb[2] = {}, exportkb[2] = {};
    const size_t sizes[2] = {1000, 10000};
    for (int i = 0; i < 2; ++i) {
        // The import file is a named pipe, so that the host sets the pace.
        std::remove("stream.fifo");
        ASSERT_EQ(mkfifo("stream.fifo", 0600), 0);
        linkhost in({"-l", "-x10", "stream.fifo"});
        in.feedfifo("stream.fifo");
        importkb[i] = stream(in, sizes[i], false);
        ASSERT_EQ(in.finish(), 0);
        EXPECT_EQ(count(hostread(in.out), "$$$$\n"), sizes[i]);

        linkhost out({"-s", "-x10", "stream.sdf"});
        exportkb[i] = stream(out, sizes[i], true);
        ASSERT_EQ(out.finish(), 0);
        EXPECT_EQ(count(readfile("stream.sdf"), "$$$$\n"), sizes[i]);
    }
    std::printf("peak memory after 1000 and 10000 records: import %ld and %ld KB, export %ld and %ld KB\n",
                importkb[0], importkb[1], exportkb[0], exportkb[1]);
    EXPECT_GT(importkb[0], 0);
    EXPECT_GT(exportkb[0], 0);
    EXPECT_LT(importkb[1], importkb[0] + flatkb);
    EXPECT_LT(exportkb[1], exportkb[0] + flatkb);
}

}  // namespace
