// Bounds on the matcher's scores for whole groups of comparison keys: from a
// few facts about the keys of a group (which bytes they hold, which pairs of
// adjacent bytes, which first bytes, whether a blank), the most that any key
// of the group can score against a name, and whether any key can hold the
// name's first word. A caller that wants only the best scores of a long list
// passes over the groups that cannot reach them, without looking at a key.
//
// Bytes are counted in classes: a to z (either case) one class each, the
// blank one, every other byte one of a few classes by its value. A class
// holds more bytes than one, so a bound can only be looser for it, never
// lower than a score.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "matching/NameMatch.h"

// Byte classes: bit c of a class set is class c.
constexpr int ByteClasses = 32;
// Keys per group for a caller that scores the groups it keeps with the
// matcher's range routines: one block of its side-by-side scoring.
constexpr size_t BoundGroupKeys = 16;
// Groups whose bounds are worked out side by side.
constexpr size_t BoundLanes = 8;

// The facts of groups of keys, group by group in each row (the rows padded
// to whole runs of BoundLanes groups).
struct KeyGroupFacts {
    size_t groupKeys = 0;         // keys per group (the last group may hold fewer)
    size_t groupCount = 0;        // groups described
    size_t rowLength = 0;         // groupCount padded to BoundLanes
    std::vector<uint32_t> bytes;  // per group: the classes of the bytes of its keys
    std::vector<uint32_t> firsts; // per group: the classes of the first bytes of its keys
    std::vector<uint32_t> blanks; // per group: all ones when some key holds a blank, else 0
    // Row a (of ByteClasses rows): bit b set when some key of the group holds
    // a byte of class a followed by one of class b.
    std::vector<uint32_t> pairs;
};

// What the bounds need of a name, prepared once per name.
struct BoundQuery {
    std::vector<uint8_t> classes; // the class of every byte of G
    uint32_t firstWordClasses = 0;
    std::vector<uint16_t> firstWordPairs; // class a * ByteClasses + class b, each pair once
    bool hasFirstWord = false;
};

// The class of one byte.
uint32_t ByteClassOf(unsigned char ch);

// The facts of keys[0..], groupKeys keys a group (groupKeys at least 1).
void GatherKeyGroupFacts(const std::vector<std::string>& keys, size_t groupKeys,
                         KeyGroupFacts& facts);

// Fills bound from a name as PrepareNameQuery left it.
void PrepareBoundQuery(const NameQuery& query, BoundQuery& bound);

// The most that NameSimilarity(G, key) can be for any key of group g: never
// below the score of one of them. The plain form, one group at a time.
int32_t SimilarityBoundOfGroup(const BoundQuery& bound, const KeyGroupFacts& facts, size_t g);

// SimilarityBoundOfGroup for groups first..last-1 side by side: bounds[g -
// first] for group g, the same values.
void SimilarityBoundsOfGroups(const BoundQuery& bound, const KeyGroupFacts& facts, size_t first,
                              size_t last, int32_t* bounds);

// False when no key of group g holds the name's first word, so that no key of
// it earns a word-stage point or is a surname match.
bool GroupMayHoldFirstWord(const BoundQuery& bound, const KeyGroupFacts& facts, size_t g);
