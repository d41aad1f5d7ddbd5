// FIDE's XML lists:
//   <?xml version="1.0" encoding="ISO-8859-1"?>
//   <playerslist>
//   <player><fideid>408280</fideid><name>Stanford, Maxim Barth</name>
//     <country>NOR</country>...<rating>2258</rating>...<flag></flag></player>
// The combined list has rapid_rating and blitz_rating beside rating; a list of
// one kind has rating only, which is then the rating of that list's kind.
// Of who the player is, fideid, title and birthday are read. Elements other
// than those read are passed over. expat hands the text over
// as UTF-8; in a document declared ISO-8859-1 (FIDE's) each character goes
// back to its one byte, so that names stand in the rating file as FIDE writes
// them. A character that byte cannot hold becomes "?".
#include "list/XmlList.h"

#include <expat.h>

#include <cstring>
#include <string>
#include <strings.h>

#include "list/ListRead.h"

namespace {

// These numbers index FieldNames, reader.fields and reader.present alike, so a new field needs its
// element name at the same position in FieldNames. FieldCount must stay last.
enum Field {
    NameField,
    CountryField,
    FlagField,
    RatingField,
    RapidField,
    BlitzField,
    FideIdField,
    TitleTextField,
    BirthdayField,
    FieldCount
};

const char* const FieldNames[FieldCount] = {"name",   "country",      "flag",
                                            "rating", "rapid_rating", "blitz_rating",
                                            "fideid", "title",        "birthday"};
// The size is taken in bytes, so it serves as a count of fields as long as an element of present
// takes one byte.
static_assert(FieldCount == sizeof XmlListReader::present, "a field of the record each");

constexpr size_t MaxFieldBytes = 4096;
// The root element of every FIDE XML list.
constexpr const char* FideRoot = "playerslist";

// The comparison is case-sensitive. The -1 for an element that is not read goes into reader.field,
// where OnText takes it as a sign to drop the text.
int FieldOf(const char* element) {
    for (int i = 0; i < FieldCount; ++i)
        if (std::strcmp(element, FieldNames[i]) == 0)
            return i;
    return -1;
}

// UTF-8 back to ISO-8859-1 bytes.
void ToLatin1(std::string& text) {
    // The text is rewritten in place: a character shrinks to one byte or keeps its one byte, so
    // out cannot overtake i.
    size_t out = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            text[out++] = text[i++];
            continue;
        }
        size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        // Lead bytes up to 0xC3 cover the characters up to U+00FF, the last that ISO-8859-1 holds.
        // "é" comes as C3 A9: 0x03 shifted by 6 gives 0xC0, and with 0x29 from the second byte
        // makes E9. The euro sign, E2 82 AC, has length 3 and becomes one "?".
        if (length == 2 && i + 1 < text.size() && byte <= 0xC3)
            text[out++] = static_cast<char>(((byte & 0x03) << 6) |
                                            (static_cast<unsigned char>(text[i + 1]) & 0x3F));
        else
            text[out++] = '?';
        i += length;
    }
    text.resize(out);
}

// Runs when a player element closes, with the fields OnStart and OnText have gathered since it
// opened.
void TakeRecord(XmlListReader& reader) {
    ListRead& read = *reader.read;
    // The first player settles the layout for the whole document. An element counts as present
    // even when it is empty, so a first player with an empty rapid_rating still marks a combined
    // list.
    if (!reader.layoutKnown) {
        reader.layoutKnown = true;
        read.layout = reader.present[RapidField] || reader.present[BlitzField]
                          ? ListLayout::CombinedXml
                          : ListLayout::OneKindXml;
    }
    // In a list of one kind this stays the plain rating, whatever kind the filters ask for.
    int ratingField = RatingField;
    if (read.layout == ListLayout::CombinedXml) {
        if (read.filters.kind == RatingKind::Rapid)
            ratingField = RapidField;
        else if (read.filters.kind == RatingKind::Blitz)
            ratingField = BlitzField;
    }
    // The conversion changes the field itself, so it has to come before the record takes the name.
    if (reader.latin1)
        ToLatin1(reader.fields[NameField]);
    ListRecord record;
    record.name = reader.fields[NameField];
    record.fed = reader.fields[CountryField];
    record.flag = reader.fields[FlagField];
    record.rating = reader.fields[ratingField];
    record.fideId = reader.fields[FideIdField];
    record.title = reader.fields[TitleTextField];
    record.birth = reader.fields[BirthdayField];
    record.line = reader.recordLine;
    TakeListRecord(read, record);
}

// Stops the reading: the document is not one of FIDE's lists.
void Refuse(XmlListReader& reader, const std::string& what) {
    // The first reason is kept, as expat may still deliver an event after being stopped. The stop
    // cannot be resumed: XML_Parse returns an error, and ParseFailed then reports this reason
    // instead of expat's own.
    if (reader.refusal.empty())
        reader.refusal = what;
    XML_StopParser(reader.parser, XML_FALSE);
}

// Every event marks the bytes before it as read; a record may not grow past
// its bound.
bool KeepsBounds(XmlListReader& reader) {
    // FeedXmlList measures the bytes without an event from this position, and OnStart takes it as
    // the start of a record.
    reader.lastEvent = XML_GetCurrentByteIndex(reader.parser);
    if (reader.inPlayer && reader.lastEvent - reader.recordStart > MaxXmlRecordBytes) {
        Refuse(reader, "a record of more than " + std::to_string(MaxXmlRecordBytes / 1024) +
                           " KB: not a FIDE list");
        return false;
    }
    return true;
}

// Depth counts the open elements including this one: the root is 1, a player 2, its fields 3.
void XMLCALL OnStart(void* data, const XML_Char* element, const XML_Char** /*attributes*/) {
    XmlListReader& reader = *static_cast<XmlListReader*>(data);
    if (!KeepsBounds(reader))
        return;
    ++reader.depth;
    if (reader.depth > MaxXmlDepth) {
        Refuse(reader, "elements nested more than " + std::to_string(MaxXmlDepth) +
                           " deep: not a FIDE list");
        return;
    }
    if (reader.depth == 1 && std::strcmp(element, FideRoot) != 0) {
        std::string what = "not a FIDE list: its first element is <" + std::string(element) +
                           ">, not <" + FideRoot + ">";
        if (strcasecmp(element, "html") == 0)
            what += " (it looks like a web page saved in its place)";
        Refuse(reader, what);
        return;
    }
    // A player element counts directly under the root alone; one nested deeper opens no record.
    if (reader.depth == 2 && std::strcmp(element, "player") == 0) {
        reader.inPlayer = true;
        reader.recordStart = reader.lastEvent;
        reader.recordLine = XML_GetCurrentLineNumber(reader.parser);
        // Without this, an element missing from this player would keep the value of the player
        // before.
        for (int i = 0; i < FieldCount; ++i) {
            reader.fields[i].clear();
            reader.present[i] = false;
        }
    } else if (reader.inPlayer && reader.depth == 3) {
        reader.field = FieldOf(element);
        if (reader.field >= 0)
            reader.present[reader.field] = true;
    }
}

// The depth still includes the element being closed, so the tests use the same levels as OnStart,
// and the decrement must come last.
void XMLCALL OnEnd(void* data, const XML_Char* /*element*/) {
    XmlListReader& reader = *static_cast<XmlListReader*>(data);
    if (!KeepsBounds(reader))
        return;
    if (reader.inPlayer && reader.depth == 3)
        reader.field = -1;
    if (reader.inPlayer && reader.depth == 2) {
        reader.inPlayer = false;
        TakeRecord(reader);
    }
    --reader.depth;
}

// expat may hand over one text in several pieces, so they are appended. Text of an element nested
// inside a field stands at depth 4 and is left out, while the field's own text after it is still
// added.
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
    XmlListReader& reader = *static_cast<XmlListReader*>(data);
    if (!KeepsBounds(reader) || reader.field < 0 || reader.depth != 3)
        return;
    std::string& field = reader.fields[reader.field];
    // The inner minimum keeps the unsigned subtraction from wrapping. With 4090 bytes held, a
    // piece of 20 adds 6 and the rest is dropped.
    size_t room = MaxFieldBytes - std::min(MaxFieldBytes, field.size());
    field.append(text, std::min(room, static_cast<size_t>(length)));
}

bool IsLatin1(const char* encoding) {
    return encoding != nullptr &&
           (strcasecmp(encoding, "ISO-8859-1") == 0 || strcasecmp(encoding, "latin1") == 0 ||
            strcasecmp(encoding, "ISO_8859-1") == 0);
}

void XMLCALL OnDeclaration(void* data, const XML_Char* /*version*/, const XML_Char* encoding,
                           int /*standalone*/) {
    // The declaration stands before the root element, so the flag is settled before the first name
    // is converted. It replaces what StartXmlList set.
    static_cast<XmlListReader*>(data)->latin1 = IsLatin1(encoding);
}

// What the prolog handlers share during one ReadXmlProlog call; plain goes false at a document
// type, an attribute or a second element.
struct PrologState {
    XmlProlog* prolog;
    bool plain = true;
    int elements = 0;
};

void XMLCALL OnPrologDeclaration(void* data, const XML_Char* /*version*/, const XML_Char* encoding,
                                 int /*standalone*/) {
    if (encoding != nullptr)
        static_cast<PrologState*>(data)->prolog->encoding = encoding;
}

void XMLCALL OnPrologStart(void* data, const XML_Char* element, const XML_Char** attributes) {
    PrologState& state = *static_cast<PrologState*>(data);
    if (++state.elements == 1)
        state.prolog->root = element;
    // expat ends the attribute array with a null, so a first entry that is not null means the
    // element has attributes.
    if (attributes[0] != nullptr || state.elements > 1)
        state.plain = false;
}

void XMLCALL OnPrologDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<PrologState*>(data)->plain = false;
}

// A document type declaration of its own may declare entities that grow
// without end; FIDE's lists have none. One that names the list's root and
// declares nothing is passed over.
void XMLCALL OnDoctype(void* data, const XML_Char* name, const XML_Char*, const XML_Char*,
                       int internalSubset) {
    XmlListReader& reader = *static_cast<XmlListReader*>(data);
    // internalSubset is nonzero when the declaration carries declarations of its own in brackets.
    if (internalSubset == 0 && name != nullptr && std::strcmp(name, FideRoot) == 0)
        return;
    std::string what = "a document type declaration: not a FIDE list";
    if (name != nullptr && strcasecmp(name, "html") == 0)
        what += " (it looks like a web page saved in its place)";
    Refuse(reader, what);
}

// Returns false in every case, so that callers can return its result directly. A refusal goes
// first, since expat's error would merely say that parsing was stopped.
bool ParseFailed(XmlListReader& reader) {
    ListRead& read = *reader.read;
    if (!reader.refusal.empty()) {
        SetListFatal(read, XML_GetCurrentLineNumber(reader.parser), reader.refusal);
        return false;
    }
    SetListFatal(read, XML_GetCurrentLineNumber(reader.parser),
                 std::string("not well-formed XML (") +
                     XML_ErrorString(XML_GetErrorCode(reader.parser)) + ")");
    return false;
}

} // namespace

bool StartXmlList(XmlListReader& reader, ListRead& read, const char* encoding) {
    reader.read = &read;
    reader.parser = XML_ParserCreate(encoding);
    if (reader.parser == nullptr)
        return false;
    reader.latin1 = IsLatin1(encoding);
    // The handlers get the reader back through this pointer, so it must stay at the same address
    // until StopXmlList.
    XML_SetUserData(reader.parser, &reader);
    XML_SetElementHandler(reader.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(reader.parser, OnText);
    XML_SetXmlDeclHandler(reader.parser, OnDeclaration);
    XML_SetStartDoctypeDeclHandler(reader.parser, OnDoctype);
    return true;
}

bool FeedXmlList(XmlListReader& reader, const char* bytes, size_t size) {
    if (XML_Parse(reader.parser, bytes, static_cast<int>(size), XML_FALSE) == XML_STATUS_ERROR)
        return ParseFailed(reader);
    // Bytes that bring no event are held by the parser: a token without end.
    reader.fedBytes += static_cast<int64_t>(size);
    // With size taken off both sides, this asks whether the bytes fed before this piece already
    // run past the last event by more than the bound. A large piece therefore does not trip it by
    // its own length.
    if (reader.fedBytes - reader.lastEvent > MaxXmlRecordBytes + static_cast<int64_t>(size)) {
        reader.refusal = "more than " + std::to_string(MaxXmlRecordBytes / 1024) +
                         " KB without a record: not a FIDE list";
        return ParseFailed(reader);
    }
    return true;
}

bool EndXmlList(XmlListReader& reader) {
    // The empty final piece makes expat report a document that breaks off, such as one with
    // elements still open.
    if (XML_Parse(reader.parser, nullptr, 0, XML_TRUE) == XML_STATUS_ERROR)
        return ParseFailed(reader);
    // TakeRecord sets the layout, so it is still unknown here when the list held no player.
    if (reader.read->layout == ListLayout::Unknown)
        reader.read->layout = ListLayout::OneKindXml;
    return true;
}

bool ReadXmlProlog(const char* bytes, size_t size, XmlProlog& prolog) {
    prolog = XmlProlog{};
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr)
        return false;
    PrologState state;
    state.prolog = &prolog;
    XML_SetUserData(parser, &state);
    XML_SetXmlDeclHandler(parser, OnPrologDeclaration);
    XML_SetStartElementHandler(parser, OnPrologStart);
    XML_SetStartDoctypeDeclHandler(parser, OnPrologDoctype);
    // The bytes are passed as not final, so a root element left open is no error. A text ending
    // after the root's start tag gives one element and succeeds; with a player's start tag behind
    // it the count is 2 and the result false.
    bool good = XML_Parse(parser, bytes, static_cast<int>(size), XML_FALSE) != XML_STATUS_ERROR;
    XML_ParserFree(parser);
    return good && state.plain && state.elements == 1;
}

void StopXmlList(XmlListReader& reader) {
    if (reader.parser != nullptr)
        XML_ParserFree(reader.parser);
    // Cleared so that a second call does not free the parser again.
    reader.parser = nullptr;
}
