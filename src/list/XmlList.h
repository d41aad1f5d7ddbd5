// FIDE's XML lists, read as a stream with expat: the bytes are fed in pieces
// and only the record being read is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ListRead;
typedef struct XML_ParserStruct* XML_Parser;

struct XmlListReader {
    XML_Parser parser = nullptr;
    ListRead* read = nullptr;
    int depth = 0;
    bool inPlayer = false;
    int field = -1;      // the element of the record being read, -1 for none
    bool latin1 = false; // the document is ISO-8859-1: names go back to its bytes
    bool layoutKnown = false;
    uint64_t recordLine = 0; // the line where the record starts
    // name, country, flag, rating, rapid_rating, blitz_rating, fideid, title,
    // birthday
    std::string fields[9];
    bool present[9] = {};
    // The bounds a document must keep to be read as a list: what it broke
    // (empty while it keeps them), and where its last event and its record
    // began, as byte offsets into what was fed.
    std::string refusal;
    int64_t fedBytes = 0;
    int64_t lastEvent = 0;
    int64_t recordStart = 0;
};

// FIDE's lists nest three elements deep, and a record is a few hundred bytes.
constexpr int MaxXmlDepth = 16;
constexpr int64_t MaxXmlRecordBytes = 64 * 1024;

// Starts a reader for read. False when the parser cannot be made. encoding,
// when given, is the document's (for a part of a document that has no
// declaration of its own).
bool StartXmlList(XmlListReader& reader, ListRead& read, const char* encoding = nullptr);

// The start of a document up to its first record: the declared encoding and
// the root element. False when that start is not plain (a document type
// declaration, an error, no root element).
struct XmlProlog {
    std::string encoding;
    std::string root;
};
bool ReadXmlProlog(const char* bytes, size_t size, XmlProlog& prolog);
// Reads the next piece of the document. False when the document is not
// well-formed (read.fatal says where and why): nothing after that can be read.
bool FeedXmlList(XmlListReader& reader, const char* bytes, size_t size);
// The document has ended; false when it was cut short.
bool EndXmlList(XmlListReader& reader);
// Frees the parser.
void StopXmlList(XmlListReader& reader);
