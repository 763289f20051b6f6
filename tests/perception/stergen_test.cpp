// Stereoisomer enumeration: isomer counts of whole engine runs, the stereo
// units of each kind, the fusion descriptors of ring pairs, the stereo-aware
// hash and the bounds of the enumeration.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/ctquery.h"
#include "core/linbuf.h"
#include "core/memory.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringquery.h"
#include "core/workarrays.h"
#include "perception/parastereo.h"
#include "perception/prepare.h"
#include "perception/ringfusion.h"
#include "perception/sahash.h"
#include "perception/stergen.h"
#include "tests/support/engine_run.h"
#include "tests/support/molfrom.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;

// The stereo lines the isomer list prints for one record.
struct counted {
    int centres = -1;
    int isomers = -1;
};

std::vector<counted> counts(const std::string &msg)
{
    std::vector<counted> out;
    static const std::regex line(R"(   (\d+) (stereo center\(s\)|isomer\(s\) generated))");
    std::istringstream in(msg);
    std::smatch m;
    for (std::string text; std::getline(in, text);) {
        if (!std::regex_match(text, m, line)) continue;
        const int v = std::stoi(m[1]);
        if (m[2].str()[0] == 's')
            out.push_back({v, -1});
        else if (!out.empty() && out.back().isomers < 0)
            out.back().isomers = v;
    }
    return out;
}

struct isocase {
    const char *name;
    const char *smiles;
    const char *options;  // driver options besides no3d,stergen
    int centres;
    int isomers;
};

std::ostream &operator<<(std::ostream &os, const isocase &c)
{
    return os << c.smiles << " with " << (*c.options != '\0' ? c.options : "no more options");
}

// The stereo limits and preserve outlive an engine call: every case starts
// from the defaults.
void defaults()
{
    msc = 4;
    msi = 16;
    preserve = 0;
}

class IsomerCount : public ::testing::TestWithParam<isocase> {
protected:
    void SetUp() override { defaults(); }
};

TEST_P(IsomerCount, OfTheRecordAsTheRunReportsIt)
{
    const isocase &c = GetParam();
    const std::string opts = std::string("no3d,stergen") + (*c.options ? "," : "") + c.options;
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=sdf -d " + opts, std::string(c.smiles) + " x\n");
    const std::vector<counted> got = counts(r.msg);
    ASSERT_EQ(got.size(), 1u) << r.msg;
    EXPECT_EQ(got[0].centres, c.centres) << r.msg;
    EXPECT_EQ(got[0].isomers, c.isomers) << r.msg;
    EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, " + std::to_string(c.isomers) + " converted\n"));
    size_t records = 0;
    for (size_t p = r.out.find("$$$$\n"); p != std::string::npos; p = r.out.find("$$$$\n", p + 1)) ++records;
    EXPECT_EQ(records, static_cast<size_t>(c.isomers));
}

// An invertible nitrogen with three heavy neighbours counts as a centre; a
// double bond in a ring of up to ten atoms keeps its configuration.
INSTANTIATE_TEST_SUITE_P(Molecules, IsomerCount, ::testing::Values(
    isocase{"tartaric_acid", "OC(=O)C(O)C(O)C(=O)O", "", 2, 3},
    isocase{"dimethylcyclohexane", "CC1CCC(C)CC1", "", 1, 2},
    isocase{"norbornanol", "OC1CC2CCC1C2", "", 2, 4},
    isocase{"camphor", "CC1(C)C2CCC1(C)C(=O)C2", "", 1, 2},
    isocase{"bicycloheptane", "C1CCC2CC2C1", "", 1, 1},
    isocase{"trihydroxyglutaric_acid", "OC(=O)C(O)C(O)C(O)C(=O)O", "", 3, 4},
    isocase{"one_defined_preserved", "C[C@H](O)C(O)CC", "preserve", 1, 2},
    isocase{"one_defined", "C[C@H](O)C(O)CC", "", 2, 4},
    isocase{"none", "CCO", "", 0, 1},
    isocase{"butene", "CC=CC", "", 1, 2},
    isocase{"para_bond", "CC=C(C=CC)C=CC", "", 3, 4},
    isocase{"spiro_centre", "CC1CCCC12CCCC2C", "", 3, 6},
    isocase{"cis_cyclooctene", "C1CCCC=CCC1", "", 0, 1},
    isocase{"methylpiperidine", "CC1CCCCN1C", "", 2, 4},
    isocase{"msi_limit", "CC(O)C(O)C(O)CC", "msi=2", 3, 2},
    isocase{"msc_raised", "CC(O)C(O)C(O)C(O)C(O)C", "msc=5", 5, 16},
    // Ring-fusion descriptors that ring pairs of one cage contradict hold
    // for no configuration: only those that fit the ones before them are
    // tested, so that strychnine still has its mirror image.
    isocase{"strychnine", "O=C1CC2OCC=C3CN4CCC56c7ccccc7N1C5C2C3CC46", "", 1, 2},
    // The fused bond at C13-C14 of the morphinan skeleton, whose bridgehead
    // lies in four rings, is cis for one ring pair and trans for another:
    // it has no relation forced on it, and the trans-fused isomorphinans
    // are made besides the morphinans.
    isocase{"morphinan", "COc1ccc2c(c1)C13CCCCC3C(C2)CCC1", "", 2, 4},
    // Descriptors that tie centres already tied do not reduce the number
    // of independent centres again: three centres for eight isomers.
    isocase{"tied_twice", "COc1ccc(CN2C(=S)N(Cc3ccco3)C3C4CC(O)C(OC4=O)C32)cc1", "", 3, 8}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Stergen, TooManyCentresKeepTheInputWithTheMessages)
{
    defaults();
    const hxtest::result r =
        hxtest::run("halvex -i t=smiles -o t=sdf -d no3d,stergen", "CC(O)C(O)C(O)C(O)C(O)C x\n");
    EXPECT_THAT(r.msg, HasSubstr("ERROR stergen(): Number of max. 4 stereo centers exceeded\n"
                                 "   5 stereo center(s)\n"
                                 "      --this is more than the maximum of 4\n"
                                 "   1 isomer(s) generated\n"));
    // The input configuration is built and written: the record is converted.
    EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted\n"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '$'), 4);
}

TEST(Stergen, AMoleculeWithMoreUnitsThanTheCounterTakesEndsAtOnce)
{
    // 40 independent centres: more than any msc that an enumeration of 2^n
    // configurations can walk through.
    std::string smi = "C";
    for (int i = 0; i < 40; ++i) smi += "C(O)";
    smi += "C";
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=sdf -d no3d,stergen,msc=100,msi=4", smi + " x\n");
    EXPECT_THAT(r.msg, HasSubstr("ERROR stergen(): Number of max. 100 stereo centers exceeded\n"));
    EXPECT_THAT(r.msg, HasSubstr("   1 isomer(s) generated\n"));
}

// The direct calls below run on molecules of the SMILES reader, perceived.
void load(const char *smiles)
{
    defaults();
    tprintf = core::nolog;
    ASSERT_EQ(hxtest::smilesmol(smiles), 2) << smiles;
    perception::perceive(curmol);
    perception::prepperc(nullptr);
}

TEST(Stergen, OneUndefinedCentreGivesMinusThenPlus)
{
    load("CC(O)CC");
    ASSERT_EQ(perception::stergen(1), 1);
    EXPECT_EQ(curmol->at(2).st, -1);
    ASSERT_EQ(perception::stergen(0), 1);
    EXPECT_EQ(curmol->at(2).st, 1);
    EXPECT_EQ(perception::stergen(0), 0);
    EXPECT_EQ(perception::nstunit, 1);
}

TEST(Stergen, ADefinedInputComesFirstAndItsCopyIsDropped)
{
    load("C[C@@H](O)CC");
    const int given = curmol->at(2).st;
    ASSERT_NE(given, 0);
    ASSERT_EQ(perception::stergen(1), 1);
    EXPECT_EQ(curmol->at(2).st, given);
    ASSERT_EQ(perception::stergen(0), 1);
    EXPECT_EQ(curmol->at(2).st, -given);
    EXPECT_EQ(perception::stergen(0), 0);
}

TEST(Stergen, NoUnitsNoIsomers)
{
    load("CC(C)C");
    EXPECT_EQ(perception::stergen(1), 0);
    EXPECT_EQ(perception::nstunit, 0);
}

// Unit flags as the enumeration sets them before its unit search.
std::vector<int> units()
{
    const int n = curmol->nat;
    std::vector<int> f(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i)
        if (geotyp[static_cast<size_t>(curmol->at(i).la)] == 4 && !(curmol->at(i).sy == 7 && core::nheavy(i) < 3))
            f[static_cast<size_t>(i)] = perception::ufatom;
    for (const bondrow &b : bonds)
        if (b.bo == 2 && !core::inring(2, b.a, b.b)) {
            f[static_cast<size_t>(b.a)] |= perception::ufbond;
            f[static_cast<size_t>(b.b)] |= perception::ufbond;
        }
    perception::sahash(0);
    perception::saatom(f);
    perception::sadbond(f);
    perception::prster(f, 1);
    perception::paster(f);
    perception::pbster(f);
    return f;
}

struct unitcase {
    const char *smiles;
    std::vector<std::pair<int, int>> want;  // atom, unit bits (mask 0x41e)
};

TEST(StereoUnits, EachKindIsMarkedOnItsAtoms)
{
    const std::vector<unitcase> cases = {
        // Para-ring units: the two substituted ring atoms of a cyclohexane.
        {"CC1CCC(C)CC1", {{2, perception::ufpring}, {5, perception::ufpring}}},
        // Para-atom unit: the middle carbon between two stereo centres.
        {"OC(=O)C(O)C(O)C(O)C(=O)O",
         {{4, perception::ufstereo}, {6, perception::ufpatom}, {8, perception::ufstereo}}},
        // Para-bond unit: a double bond whose one end bears two equal
        // stereogenic propenyl groups.
        {"CC=C(C=CC)C=CC",
         {{2, perception::ufpbond}, {3, perception::ufpbond}, {4, perception::ufstereo},
          {5, perception::ufstereo}, {7, perception::ufstereo}, {8, perception::ufstereo}}},
        // Spiro unit: pairwise distinct neighbours in each of two equal
        // rings, beside the two substituted centres; its candidates were
        // paired as para-ring nodes first.
        {"CC1CCCC12CCCC2C",
         {{2, perception::ufstereo}, {6, perception::ufspiro | perception::ufstereo | perception::ufpring}, {10, perception::ufstereo}}},
        // Three equal ligands: never a para-atom unit.
        {"CC(C(C)O)(C(C)O)C(C)O", {{3, perception::ufstereo}, {6, perception::ufstereo}, {9, perception::ufstereo}}},
    };
    for (const unitcase &c : cases) {
        load(c.smiles);
        const std::vector<int> f = units();
        std::vector<std::pair<int, int>> got;
        for (int i = 1; i <= curmol->nat; ++i)
            if (f[static_cast<size_t>(i)] & (perception::ufunit | perception::ufspiro))
                got.emplace_back(i, f[static_cast<size_t>(i)] & (perception::ufunit | perception::ufspiro));
        EXPECT_EQ(got, c.want) << c.smiles;
    }
}

TEST(StereoUnits, ParaRingAtomsCarryMarksOnTheirTwoRingBonds)
{
    load("CC1CCC(C)CC1");
    units();
    for (int a : {2, 5}) {
        int marked = 0;
        for (int j = 0; j < maxnb; ++j)
            if (curmol->at(a).blabel[j] & (bprs1 | bprs2)) ++marked;
        EXPECT_EQ(marked, 2) << "atom " << a;
    }
}

TEST(Sahash, WithoutStereoBothModesAgree)
{
    load("OC(=O)C(O)C(O)C(=O)O");
    perception::sahash(0);
    std::vector<int> h0;
    for (int i = 1; i <= curmol->nat; ++i) h0.push_back(curmol->at(i).hash);
    perception::sahash(1);
    for (int i = 1; i <= curmol->nat; ++i) EXPECT_EQ(curmol->at(i).hash, h0[static_cast<size_t>(i - 1)]) << i;
}

TEST(Sahash, MesoAndChiralTartaricAcidDiffer)
{
    // (R,R) and (S,S) give one code, meso another.
    auto code = [](const char *smi) {
        load(smi);
        perception::sahash(1);
        return perception::molhash();
    };
    const int rr = code("OC(=O)[C@@H](O)[C@@H](O)C(=O)O");
    const int ss = code("OC(=O)[C@H](O)[C@H](O)C(=O)O");
    const int meso = code("OC(=O)[C@@H](O)[C@H](O)C(=O)O");
    EXPECT_EQ(rr, ss);
    EXPECT_NE(rr, meso);
}

struct fusioncase {
    const char *smiles;
    int type;  // of the first descriptor; 0: none
};

TEST(FusionDescriptors, TypeOfEachKindOfRingPair)
{
    const std::vector<fusioncase> cases = {
        {"C1CCC2CCCCC2C1", perception::fuselarge},    // decalin
        {"C1CCC2CC2C1", perception::fusesmall},       // cyclopropane on cyclohexane
        {"C1CC2CCC1C2", perception::fusebridged},     // norbornane
        {"C1CC2CCCC2C1", perception::fusemid},        // bicyclo[3.3.0]octane
        {"C1CCCCC2CCCCCCCCCC2CCC1", 0},               // two rings of ten and more
    };
    for (const fusioncase &c : cases) {
        load(c.smiles);
        perception::chkfuse(1);
        const auto &d = perception::fusdescs();
        if (c.type == 0) {
            EXPECT_TRUE(d.empty()) << c.smiles;
            continue;
        }
        ASSERT_FALSE(d.empty()) << c.smiles;
        EXPECT_EQ(d.front().type, c.type) << c.smiles;
    }
}

TEST(FusionDescriptors, ACyclopropaneFusionMustBeCis)
{
    load("C1CCC2CC2C1");
    perception::chkfuse(1);
    ASSERT_EQ(perception::fusdescs().size(), 1u);
    const perception::fusdesc d = perception::fusdescs().front();
    int valid = 0;
    for (int s1 : {-1, 1})
        for (int s2 : {-1, 1}) {
            curmol->at(d.atom1).st = s1;
            curmol->at(d.atom2).st = s2;
            valid += perception::chkfuse(0);
        }
    EXPECT_EQ(valid, 2) << "one relation of the two bridgeheads, in both mirror images";
    // Which relation: the bridgehead hydrogens on one side (the meso,
    // 1R,6S form) pass, both mirror images of the trans-fused form fail.
    const struct {
        const char *smiles;
        int valid;
    } forms[] = {{"C1CC[C@H]2C[C@H]2C1", 1}, {"C1CC[C@@H]2C[C@@H]2C1", 1},
                 {"C1CC[C@H]2C[C@@H]2C1", 0}, {"C1CC[C@@H]2C[C@H]2C1", 0}};
    for (const auto &f : forms) {
        load(f.smiles);
        perception::chkfuse(1);
        ASSERT_EQ(perception::fusdescs().size(), 1u) << f.smiles;
        const perception::fusdesc e = perception::fusdescs().front();
        ASSERT_NE(curmol->at(e.atom1).st * curmol->at(e.atom2).st, 0) << f.smiles;
        EXPECT_EQ(perception::chkfuse(0), f.valid) << f.smiles;
    }
}

TEST(ParaRingCandidates, ANodeTheHeapRefusesEndsTheRun)
{
    load("CC1CCC(C)CC1");
    EXPECT_EXIT(
        {
            perception::prsnodemem = [](size_t) -> void * { return nullptr; };
            perception::stergen(1);
        },
        ::testing::ExitedWithCode(255),
        ::testing::ContainsRegex("ERROR MALLOC: Out of memory\\. Can't alloc 32 Bytes\nFile prster \\(line [0-9]+\\)\n"
                                 "EXIT ON MEMORY ERROR 0001: Out of memory\n"));
}

TEST(LimitedTable, ALargeRequestEndsTheRun)
{
    EXPECT_EXIT(limints(20000, "sahash", 7), ::testing::ExitedWithCode(255),
                HasSubstr("ERROR MALLOC: Size overflow. Can't alloc 80004 Bytes (max. 65535)\n"
                          "File sahash (line 7)\nEXIT ON MEMORY ERROR 0001 : Memory size overflow"));
}

}  // namespace
