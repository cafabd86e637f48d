// The tests' view of a DVD-Video disc's title sets, read by Debian's libdvdread
// as an independent oracle: the title VOBs' place on the disc, the VOBU
// address map and the title program chains' cells. Every sector is absolute,
// as the virtual drive serves the disc: on an image the title VOB's sector in
// the image, on a directory tree the sector the drive's tree layout gives the
// VOB file (see drive/drive_control.h).
#pragma once

#include <string>
#include <vector>

#include "os/os_types.h"

namespace dvdifo {

struct Cell {
    u32 first;
    u32 last;
    u32 lastVobuStart;
    u8 category;  // the first byte of the cell's playback information, as on the disc
    u16 vobId;
    u8 cellId;
};

struct Pgc {
    std::vector<Cell> cells;
};

// A PGC search pointer: its category bytes as on the disc and start byte.
struct PgcPointer {
    u8 category[4];
    u32 startByte;
};
// One menu language unit.
struct LangUnit {
    u8 langCode[2];
    u8 existence;
    std::vector<PgcPointer> pgcs;
};
struct Chapter {
    u16 pgcn;
    u16 pgn;
};
struct CellAddress {
    u16 vobId;
    u8 cellId;
    u32 first;  // relative to the title VOBs, as the table holds them
    u32 last;
};
struct TimeMap {
    u8 timeUnit;
    std::vector<u32> entries;  // as on the disc, the discontinuity bit included
};

// A title stream's attributes: the coding (bits 7-5 of the first byte), the
// two-letter language (first letter high) and the code extension.
struct StreamAttributes {
    u8 coding;
    u16 language;
    u8 codeExtension;
};

struct TitleSet {
    u32 number;
    std::vector<StreamAttributes> audio;         // of the title VOBs
    std::vector<StreamAttributes> subpictures;   // of the title VOBs
    std::vector<std::vector<Chapter>> chapters;  // per VTS title
    std::vector<PgcPointer> titlePointers;
    std::vector<LangUnit> menuUnits;
    std::vector<CellAddress> cellAddresses;
    std::vector<u32> vobuMap;  // the VOBU address map as the table holds it
    std::vector<TimeMap> timeMaps;
    u32 vobSector;                // first sector of the title VOBs
    u32 vobSectors;               // of all the title VOB files, joined
    std::vector<u32> vobuStarts;  // the VOBU address map, ascending
    std::vector<Pgc> titlePgcs;   // in program chain number order
};

struct Title {
    u8 playbackType, angles;
    u16 chapters;
    u8 parental[2];
    u8 titleSet, vtsTitle;
    u32 titleSetSector;  // relative to VIDEO_TS.IFO, as the table holds it
};
struct Vmg {
    std::vector<Title> titles;
    std::vector<LangUnit> menuUnits;
    u32 firstPlayByte;
};
// The video manager's tables. Throws std::runtime_error as below.
Vmg ReadVmg(const std::string& imageOrTree);

// Every title set of a disc image or of a directory holding VIDEO_TS. Throws
// std::runtime_error with libdvdread's complaint when it cannot read one.
std::vector<TitleSet> ReadTitleSets(const std::string& imageOrTree);

struct Button {
    u16 xStart, xEnd, yStart, yEnd;
    u8 colourNumber;  // 1-3, 0 for none
};

// The first menu of the VMG: its program chain's palette and the highlight
// of the first NAV pack of VIDEO_TS.VOB.
struct MenuHighlight {
    u32 palette[16];       // 0x00YYCrCb, as the program chain holds it
    u32 selectColours[3];  // per button colour number: palette indices << 16 | contrasts
    u32 actionColours[3];
    std::vector<Button> buttons;
};

// Of a directory holding VIDEO_TS. Throws std::runtime_error as above.
MenuHighlight ReadMenuHighlight(const std::string& tree);

// A button of a NAV pack's table as libdvdread reads it.
struct NavButton {
    u16 xStart, xEnd, yStart, yEnd;
    u8 colourNumber, autoAction;
    u8 up, down, left, right;  // neighbour button numbers
    u8 command[8];
};

// A NAV pack of a title VOB as on the disc, with the fields libdvdread's
// navigation reader takes from it (the PCI's highlight fields as it reads them,
// whether or not they are valid).
struct NavPackFields {
    u32 pciLbn, vobuStartPtm, vobuEndPtm, vobuSeqEndPtm, cellElapsed;  // elapsed h:m:s:frames bytes
    u32 nsmlAgli[9];
    u8 hliSs;
    u32 hliStartPtm, hliEndPtm, buttonSelectEndPtm;
    u8 buttonGroups, buttonOffset, buttons, numericButtons, forcedSelect, forcedActivate;
    NavButton buttonTable[36];  // all 36 entries, whatever the count
    u32 dsiScr, dsiLbn, vobuEnd, referenceEnds[3];
    u16 vobId;
    u8 cellId;
    u16 seamlessCategory;
    u32 ilvuEnd, nextIlvuStart;
    u16 nextIlvuSize;
    u32 vobVideoStartPtm, vobVideoEndPtm;
    u32 angleAddress[9];
    u16 angleSize[9];
    u32 vobuSearch[42];  // next video, 19 forward, next, previous, 19 backward, previous video
    u16 audioSync[8];
    u32 subpictureSync[32];
};
struct NavPack {
    std::vector<u8> sector;  // 2048 bytes
    NavPackFields fields;
};

// The NAV packs of the first `most` VOBUs of title set `titleSet`'s title VOBs.
// Throws std::runtime_error as above.
std::vector<NavPack> ReadNavPacks(const std::string& imageOrTree, u32 titleSet, std::size_t most);
// The same of the VMG's menu VOB.
std::vector<NavPack> ReadMenuNavPacks(const std::string& imageOrTree, std::size_t most);

}  // namespace dvdifo

namespace dvdifo {

// One program chain as libdvdread reads it, in the navigator's terms.
struct PgcCell {
    u8 category;  // the first byte of the cell's playback information
    u8 still, command;
    u32 first, firstIlvuEnd, lastVobuStart, last;
    u16 vobId;
    u8 cellId;
    u32 playbackTime;  // BCD hours, minutes, seconds, frames
};
struct ProgramChain {
    u16 domain;    // 0 first play, 1 VMG menu, 2 VTS menu, 3 title
    u32 titleSet;  // 0 for the video manager
    u32 langUnit;  // index of the menu language unit
    u16 pgcn;
    u8 programs, cellCount;
    u32 playbackTime;  // BCD hours, minutes, seconds, frames
    u16 next, prev, goUp;
    u8 playbackMode, still;
    u32 palette[16];  // 0x00YYCrCb
    u16 audioControl[8];
    u32 subpControl[32];
    std::vector<std::vector<u8>> pre, post, cellCommands;  // 8 bytes each
    std::vector<u8> programMap;
    std::vector<PgcCell> cells;
};
// The first-play PGC, every PGC of every menu language unit and every title
// PGC of a disc. Throws std::runtime_error as above.
std::vector<ProgramChain> ReadProgramChains(const std::string& imageOrTree);

// The volume set identifier of the disc's UDF primary volume descriptor, its
// 128 bytes as on the disc (the compression byte first). Throws as above.
std::vector<u8> ReadVolumeSetId(const std::string& imageOrTree);

}  // namespace dvdifo
