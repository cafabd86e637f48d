// The HDMI stand-in's EDID decoder: the sink's EDID bytes (outside input, as
// a TV hands them over DDC) decoded into the capability record of
// bdvd_output_hdmi_get_capabilities.
//
// A base block that is short, has a bad header, a bad checksum or another
// EDID version gives no EDID at all (bdvd_err_no_edid, the safe record); an
// extension with a bad checksum or a broken layout is skipped; an extension
// count that runs past the bytes given decodes the whole blocks present. Each
// of these leaves a line in `problems` for the caller to log.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "decoder/bdvd_hdmi.h"

namespace standin::edid {

// One short audio descriptor as the sink lists it.
struct AudioBlock {
    u8 format_code;  // CEA-861 audio format code 1 to 15
    u8 max_channels;
    u8 sample_rates;  // bit 0 32 kHz ... bit 6 192 kHz
    u8 byte3;         // PCM sample sizes, or the format's own byte
    bool operator==(const AudioBlock&) const = default;
};

struct Decoded {
    bdvd_result result = bdvd_err_no_edid;  // bdvd_ok, bdvd_err_no_preferred_format or bdvd_err_no_edid
    bdvd_hdmi_capabilities caps{};
    std::vector<u8> vics;           // the short video descriptors' VICs, in EDID order
    std::vector<AudioBlock> audio;  // every short audio descriptor, in EDID order
    u16 physical_address = 0xFFFF;  // from the HDMI vendor block; 0xFFFF none
    u32 blocks = 0;                 // blocks decoded, the base block included
    std::vector<std::string> problems;
};

// The record for a sink without a usable EDID: nothing supported, no
// preferred format, physical address "F.F.F.F".
void SafeRecord(bdvd_hdmi_capabilities& caps);

// The capability index of a CEA-861 audio format code, or
// bdvd_edid_audio_none for codes that have no entry (0 and 15).
bdvd_edid_audio_format AudioIndexOfCode(u8 format_code);

Decoded Decode(std::span<const u8> bytes);

}  // namespace standin::edid
