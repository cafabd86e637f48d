// The SSA/ASS script parser of the file-subtitle plug-in: a small class
// family that parses a track's script header (its sections, styles and the
// event "Format:" line) and single event lines into a tree of objects.
// Nothing is copied out of the packet: a value is a batom cursor at its
// first byte and a length, so the tree is valid only while the packet's
// bytes are.
//
// Decisions recorded here:
// - An object holds at most 64 fields and 64 children. A child past the
//   64th is not made (its text is skipped as unrecognised) and a field past
//   the 64th is not added; each object logs the first refusal once.
// - A field name is only matched when it lies wholly inside the bytes the
//   parse may read, so a header record never reads into the record after it.
#pragma once

#include "decoder/batom.h"
#include "util/types.h"

// Kind words of objects and value fields. Bit 3 of an object kind marks a
// format line; a value field's lower half is 0xc when it takes a column of a
// format line and 0x4 when a format line may name it without a column.
enum : u32 {
    kSSAScript = 0,
    kSSAStyleList = 0x101,
    kSSAStyleLine = 0x102,
    kSSAStyleFormat = 0x10a,
    kSSAEventList = 0x201,
    kSSAEventLine = 0x202,
    kSSAEventFormat = 0x20a,
    kSSAFontList = 0x401,
    kSSAGraphicsList = 0x801,
    kSSAScriptInfo = 0x1002,
    kSSAFormatLineBit = 0x8,

    kSSAValueText = 0x1000c,
    kSSAValueNumber = 0x2000c,
    kSSAValueFlag = 0x8000c,
    kSSAValueAngle = 0x10000c,
    kSSAValueTextNoColumn = 0x10004,
    kSSAValueTakesColumn = 0x8,  // in the lower half
};

inline constexpr unsigned kSSAMaxFields = 64;
inline constexpr unsigned kSSAMaxChildren = 64;

class SSAParser;

// One named field of an object.
class SSAField {
public:
    SSAField(u32 fieldKind, const char* fieldName) : kind(fieldKind), name(fieldName) {}
    virtual ~SSAField() = default;
    SSAField(const SSAField&) = delete;
    SSAField& operator=(const SSAField&) = delete;

    // What follows the field's name, parsed below it; the bytes consumed.
    virtual unsigned Descend(SSAParser* parent, unsigned level, batom_cursor* cursor, unsigned length);
    virtual void SetData(const batom_cursor* cursor, unsigned length);

    u32 kind;
    const char* name;
    i32 column = -1;
    batom_cursor value{};  // at the value's first byte; all zero until set
    u32 valueLength = 0;
};

// A field whose kind alone decides whether an object is parsed below it.
class SSAFieldContainer : public SSAField {
public:
    using SSAField::SSAField;
    unsigned Descend(SSAParser* parent, unsigned level, batom_cursor* cursor, unsigned length) override;
};

class SSAParser {
public:
    SSAParser(u32 objectKind, SSAParser* parentObject, unsigned objectLevel)
        : level(objectLevel), parent(parentObject), kind(objectKind) {}
    virtual ~SSAParser();
    SSAParser(const SSAParser&) = delete;
    SSAParser& operator=(const SSAParser&) = delete;

    // The bytes consumed, reading at most `length`.
    virtual unsigned Parse(batom_cursor* cursor, unsigned length) = 0;

    void AddField(const char* name, unsigned fieldKind);
    // The first descendant of the kind, depth first; not the object itself.
    SSAParser* FindObject(unsigned objectKind) const;
    // Takes the child; false (the caller keeps it) when 64 are held.
    bool AddChild(SSAParser* child);
    // The first field whose whole name the next bytes (at most `limit`) spell.
    SSAField* MatchName(const batom_cursor* cursor, unsigned limit) const;

    SSAField* fields[kSSAMaxFields] = {};
    unsigned fieldCount = 0;
    unsigned level;
    SSAParser* parent;
    SSAParser* children[kSSAMaxChildren] = {};
    unsigned childCount = 0;
    u32 kind;
    SSAParser* format = nullptr;  // the format line a style or event line follows
    u32 column = 0;

private:
    bool refusedLogged_ = false;
};

// Sections of "Name" lines and sub-sections.
class SSAContainerParser : public SSAParser {
public:
    using SSAParser::SSAParser;
    unsigned Parse(batom_cursor* cursor, unsigned length) override;
};

// The whole script: kind 0, no parent, the six section names as its fields.
class SSAObject : public SSAContainerParser {
public:
    SSAObject();
};

class SSAV4StyleList : public SSAContainerParser {
public:
    SSAV4StyleList(SSAParser* parent, unsigned level);
};

class SSAEventList : public SSAContainerParser {
public:
    SSAEventList(SSAParser* parent, unsigned level);
};

// "[Fonts]" and "[Graphics]": no fields, so their content is skipped.
class SSAFontList : public SSAContainerParser {
public:
    SSAFontList(SSAParser* parent, unsigned level) : SSAContainerParser(kSSAFontList, parent, level) {}
};

class SSAGraphicsList : public SSAContainerParser {
public:
    SSAGraphicsList(SSAParser* parent, unsigned level)
        : SSAContainerParser(kSSAGraphicsList, parent, level) {}
};

// "Key: value" lines.
class SSALineParser : public SSAParser {
public:
    using SSAParser::SSAParser;
    unsigned Parse(batom_cursor* cursor, unsigned length) override;
};

class SSAScriptItem : public SSALineParser {
public:
    SSAScriptItem(SSAParser* parent, unsigned level);
};

// One comma-separated line: a format line names the columns, a data line
// fills the fields its format line gave columns.
class SSACommaParser : public SSAParser {
public:
    using SSAParser::SSAParser;
    unsigned Parse(batom_cursor* cursor, unsigned length) override;
};

class SSAV4StyleItem : public SSACommaParser {
public:
    SSAV4StyleItem(u32 kind, SSAParser* parent, unsigned level);
};

class SSAEventItem : public SSACommaParser {
public:
    SSAEventItem(u32 kind, SSAParser* parent, unsigned level);
};

// A new object of the kind (fields of its table, no children), or null: for
// a kind that is no object, and for a style or event line with no format
// line under the parent.
SSAParser* ParserFactory(unsigned kind, SSAParser* parent, unsigned level);

// Skips blanks and NUL bytes, with `lines` also line ends and, after a line
// end, comment lines (";" first); the bytes skipped, at most `length`.
unsigned Trim(batom_cursor* cursor, unsigned length, bool lines);

// The bytes before the delimiter with the cursor just past it, or -1. A line
// end or the end of the data ends the search: with delimiter -1 it is the
// delimiter (-1 still when no byte came before the end of the data); with
// any other, -1. Reaching `limit` gives -1.
int FindDelimiter(batom_cursor* cursor, int delimiter, unsigned limit);

// A numeric field value: decimal, or "&H" hexadecimal (the colour notation);
// a minus before the first digit toggles *negative; other bytes are ignored.
// The caller's cursor does not move. Always 1.
int StringToUnsigned(const batom_cursor* cursor, unsigned length, unsigned* value, bool* negative);
