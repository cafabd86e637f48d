// The box's fonts folder, for the host and the tests: the player opens its
// subtitle fonts by fixed names below "/usr/local/share/fonts" (joined to
// the platform root like every player path), and a PC has Debian's fonts
// instead. This links each name to the Debian font that stands in for it.
// Not part of the platform contract.
#pragma once

#include <span>
#include <string>

namespace standin::fonts {

constexpr const char* kFontFolder = "/usr/local/share/fonts";

struct BoxFont {
    const char* name;     // the file name the player opens
    const char* debian;   // the font that stands in for it
    const char* package;  // the Debian package that ships it (scripts/deps.sh)
};

// Liberation Sans, Sans Bold and Serif for the Latin names, AR PL UMing for
// the Chinese one (a collection: DirectFB opens its first face), Lohit
// Devanagari for the Hindi one.
std::span<const BoxFont> BoxFonts();

// Makes the folder below the current root and links every font of BoxFonts
// into it; a name already there is left as it is. False, with the first
// font that failed (naming its package when the Debian file is missing), in
// `error`.
bool LinkBoxFonts(std::string& error);

}  // namespace standin::fonts
