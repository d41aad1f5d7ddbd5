// MakeFideList: a made-up rating list in a layout of FIDE's downloads, of any
// size, for the benchmarks of cadmelon-list.
//
//   MakeFideList [--players N] [--seed S] [--layout L] OUT
//
// N players (default 1,100,000, the size of FIDE's whole list), L one of
// combined (the combined text list, default), standard (the text list of
// one kind), xml (the combined XML list), standard-xml.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FideListGen.h"

int main(int argc, char** argv) {
    long players = 1100000;
    uint64_t seed = 1;
    FideGenLayout layout = FideGenLayout::CombinedText;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--players" && i + 1 < argc)
            players = std::atol(argv[++i]);
        else if (arg == "--seed" && i + 1 < argc)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--layout" && i + 1 < argc) {
            std::string name = argv[++i];
            if (name == "combined")
                layout = FideGenLayout::CombinedText;
            else if (name == "standard")
                layout = FideGenLayout::StandardText;
            else if (name == "xml")
                layout = FideGenLayout::CombinedXml;
            else if (name == "standard-xml")
                layout = FideGenLayout::StandardXml;
            else {
                std::fprintf(stderr, "MakeFideList: unknown layout %s\n", name.c_str());
                return 2;
            }
        } else if (out.empty() && arg[0] != '-')
            out = arg;
        else {
            std::fprintf(stderr, "usage: MakeFideList [--players N] [--seed S] [--layout "
                                 "combined|standard|xml|standard-xml] OUT\n");
            return 2;
        }
    }
    if (out.empty() || players < 0) {
        std::fprintf(stderr, "usage: MakeFideList [--players N] [--seed S] [--layout L] OUT\n");
        return 2;
    }
    std::string error;
    if (!WriteFideGenList(out, layout, players, seed, error)) {
        std::fprintf(stderr, "MakeFideList: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
