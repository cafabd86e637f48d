#!/bin/bash
# Writes the fuzz targets' seed corpora into OUTDIR/<target>/, each input in
# the layout its target's source describes, cut from the fixture discs (the
# BD-ROM trees' database files, the heads of their clips and of the DVD's
# VOB files, slices of the VOBs at pack boundaries, the CUE sheets, the
# sub-picture units of the spumux streams and the DVD, the subtitle
# fixture's script and dialogues), the EDID
# fixtures, a table of CEC frames and the UDF target's image choices. Inputs
# longer than 64 KiB are left out and the streams' heads are 12 KiB: the
# longest seed sets how long an input libFuzzer makes, and the walker's speed
# falls with the length.
#   make_seeds.sh FIXTURES_DIR EDID_DIR OUTDIR
set -euo pipefail
[[ $# -eq 3 ]] || { echo "usage: $0 FIXTURES_DIR EDID_DIR OUTDIR" >&2; exit 2; }
fixtures=$1
edids=$2
out=$3
work="$out.new"
rm -rf "$work"
mkdir -p "$work"

readonly kMaxSeed=65536

# bytes N...: each number as one byte.
bytes() {
  local b
  for b in "$@"; do printf "\\x$(printf %02x $((b & 255)))"; done
}
be16() { bytes $(($1 >> 8)) "$1"; }
le32() { bytes "$1" $(($1 >> 8)) $(($1 >> 16)) $(($1 >> 24)); }
size() { stat -c %s "$1"; }

# seed TARGET NAME: standard input becomes one seed, unless it is too long.
seed() {
  mkdir -p "$work/$1"
  local file="$work/$1/$2"
  cat > "$file"
  if (($(size "$file") > kMaxSeed)); then rm "$file"; fi
}

# split_seed TARGET NAME PREFIX MAIN [TWIN]: PREFIX's bytes, the two-byte
# split (0xFFFF: no twin), the main file and its twin.
split_seed() {
  local target=$1 name=$2 prefix=$3 main=$4 twin=${5:-}
  if [[ -n $twin ]]; then
    if (($(size "$main") >= 0xFFFF)); then return 0; fi
    { bytes $prefix; be16 "$(size "$main")"; cat "$main" "$twin"; } | seed "$target" "$name-twin"
  else
    { bytes $prefix; be16 0xFFFF; cat "$main"; } | seed "$target" "$name"
  fi
}

# The playlist number the mpls target loads is picked by byte 0 (1, 2, 8, 705).
playlist_pick() {
  case $1 in 00002) echo 1 ;; 00008) echo 2 ;; 00705) echo 3 ;; *) echo 0 ;; esac
}

# The transport packets of source packets: each 4-byte header dropped.
transport_packets() {
  perl -e 'binmode STDIN; binmode STDOUT; print substr($p, 4) while read(STDIN, $p, 192) == 192'
}

for tree in "$fixtures"/bdmv/*/; do
  disc=$(basename "$tree")
  bdmv="$tree/BDMV"
  for db in index MovieObject; do
    target=$([[ $db == index ]] && echo index_fuzz || echo movieobject_fuzz)
    [[ -f $bdmv/$db.bdmv ]] || continue
    { be16 0xFFFF; cat "$bdmv/$db.bdmv"; } | seed "$target" "$disc"
    if [[ -f $bdmv/BACKUP/$db.bdmv ]] && (($(size "$bdmv/$db.bdmv") < 0xFFFF)); then
      { be16 "$(size "$bdmv/$db.bdmv")"; cat "$bdmv/$db.bdmv" "$bdmv/BACKUP/$db.bdmv"; } |
        seed "$target" "$disc-twin"
    fi
  done
  for mpls in "$bdmv"/PLAYLIST/*.mpls; do
    [[ -f $mpls ]] || continue
    number=$(basename "$mpls" .mpls)
    pick=$(playlist_pick "$number")
    split_seed mpls_fuzz "$disc-$number" "$pick" "$mpls"
    if [[ -f $bdmv/BACKUP/PLAYLIST/$number.mpls ]]; then
      split_seed mpls_fuzz "$disc-$number" "$pick" "$mpls" "$bdmv/BACKUP/PLAYLIST/$number.mpls"
    fi
  done
  for clpi in "$bdmv"/CLIPINF/*.clpi; do
    [[ -f $clpi ]] || continue
    number=$(basename "$clpi" .clpi)
    { bytes 0; cat "$clpi"; } | seed clpi_fuzz "$disc-$number"
    # Bit 7 halves the rest into the main file and its twin; bit 0 the other EP map.
    twin="$bdmv/BACKUP/CLIPINF/$number.clpi"
    if [[ -f $twin ]] && (($(size "$twin") == $(size "$clpi"))); then
      { bytes 0x81; cat "$clpi" "$twin"; } | seed clpi_fuzz "$disc-$number-twin"
    fi
  done
  if [[ -f $bdmv/AUXDATA/sound.bdmv ]]; then
    seed sound_fuzz "$disc" < "$bdmv/AUXDATA/sound.bdmv"
    # An application's own sound image has the same layout.
    seed rt_lpcm_fuzz "$disc" < "$bdmv/AUXDATA/sound.bdmv"
  fi
  # Byte 0 the framing (0 source packets, 1 transport packets, 2 program
  # stream), byte 1 the size of the chunks the rest is fed in (1 + 37 * byte): whole and cut chunks.
  for m2ts in "$bdmv"/STREAM/*.m2ts; do
    [[ -f $m2ts ]] || continue
    number=$(basename "$m2ts" .m2ts)
    { bytes 0 255; head -c $((192 * 64)) "$m2ts"; } | seed stream_walker_fuzz "$disc-$number"
    { bytes 1 5; head -c $((192 * 64)) "$m2ts" | transport_packets; } | seed stream_walker_fuzz "$disc-$number-ts"
  done
done

# HDMV programs (hdmv_fuzz.cpp): byte 0 the resume pick, then the commands
# of one movie object of a tree's MovieObject.bdmv (the object count at byte
# 48, then per object two bytes of flags, the command count and its 12-byte
# commands), at most 255 of them; an object whose commands an earlier one of
# the tree has is left out.
mkdir -p "$work/hdmv_fuzz"
for tree in "$fixtures"/bdmv/*/; do
  mobj="$tree/BDMV/MovieObject.bdmv"
  [[ -f $mobj ]] || continue
  perl -e '
    binmode STDIN;
    local $/;
    my ($dir, $disc) = @ARGV;
    my $file = <STDIN>;
    exit 0 if length $file < 50;
    my $objects = unpack("n", substr($file, 48, 2));
    my ($at, %seen) = (50);
    for my $id (0 .. $objects - 1) {
      last if $at + 4 > length $file;
      my $count = unpack("n", substr($file, $at + 2, 2));
      $at += 4;
      last if $at + 12 * $count > length $file;
      my $take = $count < 255 ? $count : 255;
      my $commands = substr($file, $at, 12 * $take);
      if ($take > 0 && !$seen{$commands}++) {
        open(my $f, ">", "$dir/$disc-$id") or die;
        binmode $f;
        print $f pack("C", $id & 255), $commands;
        close $f;
      }
      $at += 12 * $count;
    }' "$work/hdmv_fuzz" "$(basename "$tree")" < "$mobj"
done
[[ -n $(ls "$work/hdmv_fuzz") ]] || { echo "make_seeds: no movie object with commands in $fixtures/bdmv" >&2; exit 1; }
# Two programs written here: a Goto that loops for ever (the processor's
# pause), and a play command followed by the button-program commands
# SetButtonPage and Move (the button run and its end).
command() { be16 $(($1 >> 16)); be16 $(($1 & 0xFFFF)); be16 $(($2 >> 16)); be16 $(($2 & 0xFFFF)); be16 $(($3 >> 16)); be16 $(($3 & 0xFFFF)); }
{ bytes 0; command 0x20810000 0 0; } | seed hdmv_fuzz goto-loop
{ bytes 1; command 0x22800000 1 0; command 0x51C00003 0x80000001 0x80000000; command 0x50400001 0 5; } |
  seed hdmv_fuzz play-then-button

# The SSA/ASS script tree (mst_ssa_fuzz.cpp): the header's length in two
# bytes, a track header as a Matroska muxer keeps it (up to the events'
# Format line), then one packet line (read order, layer, the columns after
# the times). Written here: an ASS header in CR LF with OutlineColour, an SSA
# header in LF with a comment after a style line, and a header with a Style
# line before its Format line.
ssa_seed() {
  local name=$1 header=$2 line=$3
  local n
  n=$(printf "%s" "$header" | wc -c)
  { be16 "$n"; printf '%s' "$header"; printf '%s' "$line"; } | seed mst_ssa_fuzz "$name"
}
crlf=$'\r\n'
ass_header="[Script Info]${crlf}; Script generated by hand${crlf}ScriptType: v4.00+${crlf}PlayResX: 384${crlf}PlayResY: 288${crlf}${crlf}[V4+ Styles]${crlf}Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding${crlf}Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0${crlf}${crlf}[Events]${crlf}Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text${crlf}"
ssa_seed ass "$ass_header" \
  '3,0,Default,,0,0,0,,{\i1}Hello{\i0}, world\Nsecond line'
ssa_seed ssa $'[Script Info]\nTitle: seed\nScriptType: v4.00\n\n[V4 Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, TertiaryColour, AlphaLevel\nStyle: Default,Tahoma,24,16777215,0,0\n;Style: Hidden,Arial,1,0,0,0\n\n[Events]\nFormat: Marked, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n[Fonts]\nfontname: x.ttf\n' \
  '1,0,Default,Someone,0000,0000,0000,,Plain text, with commas'
ssa_seed style-first $'[V4+ Styles]\nStyle: Early,Arial\nFormat: Name , Fontname\nStyle: Late,Serif\n[Events]\nFormat: Layer, Start, Style, Text\n' \
  '0,0,Late,{only a block}'

# The text plug-ins (mst_text_fuzz.cpp): byte 0 the plug-in (low bit) and
# the paddings, then text records (four unused bytes, a 24-bit length, the
# tag: 0 text, 1 script header, 2 duration). Written here: a duration and a
# multi-line text for the UTF-8 plug-in, and for the SSA/ASS one the first
# seed's header record before an event line.
text_record() {
  local n
  n=$(printf "%s" "$2" | wc -c)
  bytes 0 0 0 0 $((n >> 16)) $((n >> 8)) "$n" "$1"
  printf '%s' "$2"
}
duration_record() { bytes 0 0 0 0 0 0 4 2 $(($1 >> 24)) $(($1 >> 16)) $(($1 >> 8)) "$1"; }
{ bytes 0x52; duration_record 1500; text_record 0 $'First line\\Nsecond\r\nthird \xE2\x82 x'; } | seed mst_text_fuzz utf8
{ bytes 0x53; text_record 1 "$ass_header"; duration_record 2500; text_record 0 '3,0,Default,,0,0,0,,{\i1}Hello{\i0}, world\Nagain'; } | seed mst_text_fuzz ssa

# Text subtitles: byte 0 the stream's character code, byte 1 how the rest is
# fed (here: source packets, one at a time and all at once), then its source
# packets.
for stream in "$fixtures"/bdmv/subtitles/*.m2ts; do
  [[ -f $stream ]] || continue
  name=$(basename "$stream" .m2ts)
  code=$(sed -n '1s/.*char-code=\([0-9]*\).*/\1/p' "${stream%.m2ts}.txt")
  { bytes "$code" 0; cat "$stream"; } | seed textst_fuzz "$name"
  { bytes "$code" 254; cat "$stream"; } | seed textst_fuzz "$name-whole"
done

# Interactive graphics: the chunk size, then PES data: the writer's menus
# whole and in small pieces, and a small display set written here in one
# packet (a composition of one page with an in-effect and one button of one
# command, an object, a palette, the end), whole and with the composition
# alone.
ig_segment() {  # ig_segment TYPE: standard input becomes the body
  local body="$work/ig-body"
  cat > "$body"
  bytes "$1"; be16 "$(size "$body")"; cat "$body"
}
ig_pes() {  # standard input becomes the payload of one aligned packet with a PTS
  local payload="$work/ig-payload"
  cat > "$payload"
  bytes 0 0 1 0xBD; be16 $(($(size "$payload") + 8)); bytes 0x85 0x80 5 0x21 0 1 0 1; cat "$payload"
}
ig_composition() {
  be16 1920; be16 1080; bytes 0x60 0 0 0x80 0xC0 0 0 0 0  # identity, epoch start
  bytes 0 0 0 0 0 0 0 0 0 0; bytes 0 0 0 1                 # time-outs, user time-out, 1 page
  bytes 0 0 0 0 0 0 0 0 0 0                                 # page 0, version 0, UO mask
  bytes 1 0; be16 0; be16 0; be16 100; be16 50               # in-effects: window 0
  bytes 1 0 0xAF 0xC8 0 1; be16 1; bytes 0 0; be16 0; be16 0 # one effect of one object
  bytes 0 0                                                 # no out-effects
  bytes 0; be16 1; be16 0xFFFF; bytes 0 1; be16 1; bytes 1  # one group of one button
  be16 1; be16 1; bytes 0; be16 16; be16 16; be16 1; be16 1; be16 1; be16 1
  be16 1; be16 1; bytes 0 0xFF; be16 1; be16 1; bytes 0 0xFF; be16 1; be16 1; be16 1
  bytes 0x50 0x40 0 1 0 0 0 0 0 0 0 0
}
ig_composition | ig_segment 0x18 > "$work/ig-ics"
{ be16 1; bytes 0 0xC0 0 0 16; be16 4; be16 2; bytes 0 0xC4 1 0 0 0 0xC4 2 0 0 0 0; } | ig_segment 0x15 > "$work/ig-ods"
bytes 0 0 1 16 128 128 255 | ig_segment 0x14 > "$work/ig-pds"
bytes 0x80 0 0 > "$work/ig-end"
{ bytes 255; cat "$work/ig-ics" "$work/ig-pds" "$work/ig-ods" "$work/ig-end" | ig_pes; } | seed ig_fuzz display-set
{ bytes 255; ig_pes < "$work/ig-ics"; } | seed ig_fuzz composition
rm "$work/ig-body" "$work/ig-payload" "$work/ig-ics" "$work/ig-ods" "$work/ig-pds" "$work/ig-end"
for pes in "$fixtures"/bdmv/ig/*.pes; do
  [[ -f $pes ]] || continue
  name=$(basename "$pes" .pes)
  { bytes 255; head -c 65000 "$pes"; } | seed ig_fuzz "$name"
  { bytes 6; head -c 65000 "$pes"; } | seed ig_fuzz "$name-pieces"
done

# Presentation graphics: piece size and show mode, then the writer's PES
# series whole and in small pieces (the first 60,000 bytes of a series too
# large for a seed).
for pes in "$fixtures"/bdmv/pg/*.pes; do
  [[ -f $pes ]] || continue
  name=$(basename "$pes" .pes)
  { bytes 255 0; head -c 60000 "$pes"; } | seed pg_fuzz "$name"
  { bytes 6 1; head -c 60000 "$pes"; } | seed pg_fuzz "$name-pieces"
  head -c 4096 "$pes" | seed pes_view_fuzz "pg-$name"
done

for vob in "$fixtures"/dvd/VIDEO_TS/*.VOB "$fixtures"/dvd_pal/VIDEO_TS/*.VOB; do
  [[ -f $vob ]] || continue
  name=$(basename "$(dirname "$(dirname "$vob")")")-$(basename "$vob" .VOB)
  { bytes 2 255; head -c $((2048 * 6)) "$vob"; } | seed stream_walker_fuzz "$name"
  { bytes 2 3; head -c $((2048 * 6)) "$vob"; } | seed stream_walker_fuzz "$name-cut"
  # The code sought (4 bytes), the share of the packs searched (255: all).
  for code in 0xBA 0xBF 0xE0 0xB3; do
    { bytes 0 0 1 $code 255; head -c $((2048 * 6)) "$vob"; } | seed mpg_headers_fuzz "$name-$code"
  done
  { bytes 0 0 1 0xB9 200; head -c $((2048 * 6)) "$vob"; } | seed mpg_headers_fuzz "$name-end-cut"
  # The PES view: the first packets of a few packs, from behind the pack
  # header (14 bytes, no stuffing in the authored discs), whole and cut.
  for sector in 0 1 5; do
    (($(size "$vob") >= (sector + 1) * 2048)) || continue
    dd if="$vob" bs=2048 skip=$sector count=1 status=none | tail -c +15 | seed pes_view_fuzz "$name-$sector"
    dd if="$vob" bs=2048 skip=$sector count=1 status=none | tail -c +15 | head -c 20 |
      seed pes_view_fuzz "$name-$sector-cut"
  done
done

# The program-stream parser (the layout in ps_parser_fuzz.cpp): 4 KiB of each
# VOB at a few pack boundaries, whole and cut into three buffers (sizes 1000,
# 2048 and 7, the rest a fourth), and a small MPEG-1 system stream.
for vob in "$fixtures"/dvd/VIDEO_TS/*.VOB "$fixtures"/dvd_pal/VIDEO_TS/*.VOB; do
  [[ -f $vob ]] || continue
  name=$(basename "$(dirname "$(dirname "$vob")")")-$(basename "$vob" .VOB)
  for sector in 0 5 40; do
    (($(size "$vob") >= (sector + 2) * 2048)) || continue
    { bytes 0; dd if="$vob" bs=2048 skip=$sector count=2 status=none; } | seed ps_parser_fuzz "$name-$sector"
    { bytes 6; be16 1000; be16 2048; be16 7; dd if="$vob" bs=2048 skip=$sector count=2 status=none; } |
      seed ps_parser_fuzz "$name-$sector-cut"
  done
done
{
  bytes 1
  bytes 0 0 1 0xBA 0x21 0 1 0 1 0x80 0x1B 0x91
  bytes 0 0 1 0xBB 0 6 0x80 0 1 0x04 0xE1 0xFF
  bytes 0 0 1 0xC0 0 15 0xFF 0x60 0x2E 0x21 0 1 0 1 0xAA 0xBB 0xCC 0xDD 0xEE 0xFF
  bytes 0 0 1 0xE0 0 16 0x31 0 1 0 1 0x11 0 1 0 1 0x00 0x00 0x01 0xB3 0x16
} | seed ps_parser_fuzz mpeg1

# The DVD prefetcher plays a cell of dvd.iso (sectors 1135 to 1191, four
# VOBUs) with the input's bytes laid over it (dvd_prefetch_fuzz.cpp): the cell
# as it is in normal play, in backward and forward scans and raw, and with
# each NAV pack of the image in place of the cell's first sector.
dvd_choice() {
  local name=$1
  shift
  bytes "$@" | seed dvd_prefetch_fuzz "$name"
}
dvd_choice normal 20 0 0 56 35 1 0 56
dvd_choice backward 21 1 0 56 35 1 0 56
dvd_choice backward-whole 22 0x08 0 56 35 1 0 56
dvd_choice forward 18 2 0 56 0 1 0 56
dvd_choice raw 20 0x10 3 56 0 1 0 56
dvd_choice angle 20 0x20 0 56 35 2 10 50
for fixture in "$fixtures/dvd.iso" "$fixtures/vr_rdi.mpg"; do
  [[ -f $fixture ]] || { echo "make_seeds: $fixture is missing: build the 'fixtures' target" >&2; exit 1; }
done
perl -e '
  binmode STDIN;
  my ($out, $n, $found) = ($ARGV[0], 0, 0);
  while (read(STDIN, my $s, 2048) == 2048) {
    if (substr($s, 38, 7) eq "\x00\x00\x01\xBF\x03\xD4\x00" && substr($s, 1024, 7) eq "\x00\x00\x01\xBF\x03\xFA\x01") {
      open(my $f, ">", "$out/nav-$n") or die;
      binmode $f;
      print $f pack("C8", 20, 0, 0, 56, 35, 1, 0, 56), $s;
      close $f;
      $found++;
    }
    $n++;
  }
  die "no NAV pack in the image\n" if $found == 0;' "$(mkdir -p "$work/dvd_prefetch_fuzz" && echo "$work/dvd_prefetch_fuzz")" < "$fixtures/dvd.iso"

# The pack checks (dvd_pack_fuzz.cpp) read a payload from the PCI packet's
# start code: every NAV pack of the DVD image as the demultiplexer hands it
# on (2,010 bytes from byte 38 of its sector), every RDI pack of the DVD-VR
# stream the same way (from its packet's start code, behind the pack header
# and the system header, to the end of the pack), and one hand-built RDI
# packet (its header, sync time 90000, start 80000 and end 170000, then zeros).
mkdir -p "$work/dvd_pack_fuzz"
perl -e '
  binmode STDIN;
  my ($out, $n, $found) = ($ARGV[0], 0, 0);
  while (read(STDIN, my $s, 2048) == 2048) {
    if (substr($s, 38, 7) eq "\x00\x00\x01\xBF\x03\xD4\x00" && substr($s, 1024, 7) eq "\x00\x00\x01\xBF\x03\xFA\x01") {
      open(my $f, ">", "$out/nav-$n") or die;
      binmode $f;
      print $f substr($s, 38, 2010);
      close $f;
      $found++;
    }
    $n++;
  }
  die "no NAV pack in the image\n" if $found == 0;' "$work/dvd_pack_fuzz" < "$fixtures/dvd.iso"
perl -e '
  binmode STDIN;
  my ($out, $n, $found) = ($ARGV[0], 0, 0);
  while (read(STDIN, my $s, 2048) == 2048) {
    my $at = 14 + (ord(substr($s, 13, 1)) & 7);
    $at += 6 + unpack("n", substr($s, $at + 4, 2)) if $at + 6 <= 2048 && ord(substr($s, $at + 3, 1)) == 0xBB;
    if ($at + 27 <= 2048 && substr($s, $at, 4) eq "\x00\x00\x01\xBF" && ord(substr($s, $at + 6, 1)) == 0x50) {
      open(my $f, ">", "$out/rdi-$n") or die;
      binmode $f;
      print $f substr($s, $at);
      close $f;
      $found++;
    }
    $n++;
  }
  die "no RDI pack in the stream\n" if $found == 0;' "$work/dvd_pack_fuzz" < "$fixtures/vr_rdi.mpg"
# NAV pack parsing (nav_pack_parse_fuzz.cpp) takes the same payload as the
# pack checks: the image's NAV packs from their PCI packets' start codes.
mkdir -p "$work/nav_pack_parse_fuzz"
cp "$work/dvd_pack_fuzz"/nav-* "$work/nav_pack_parse_fuzz"/
# The NAV pack step (nav_pack_proc_fuzz.cpp) takes 8 bytes of navigator
# state before the same payload: normal play in the pack's cell, and an
# angle change waiting for the pack in a backward scan.
mkdir -p "$work/nav_pack_proc_fuzz"
for nav in "$work/dvd_pack_fuzz"/nav-*; do
  { bytes 0 0 0 1 0 0 0 0x10; cat "$nav"; } | seed nav_pack_proc_fuzz "$(basename "$nav")"
  { bytes 2 2 1 2 1 1 0x11 0x15; cat "$nav"; } | seed nav_pack_proc_fuzz "$(basename "$nav")-angle"
done
{
  bytes 0 0 1 0xBF 0x07 0xD4 0x50 0 0
  bytes 0 1 0x5F 0x90 0 0 0 0 0 0 0 1 0x38 0x80 0 2 0x98 0x10
  head -c 1983 /dev/zero
} | seed dvd_pack_fuzz rdi

# The CUE sheets as made, and naming the BIN file the target writes beside them.
for cue in "$fixtures"/*.cue; do
  [[ -f $cue ]] || continue
  name=$(basename "$cue" .cue)
  seed cue_fuzz "$name" < "$cue"
  sed 's/^FILE "[^"]*"/FILE "a.bin"/' "$cue" | seed cue_fuzz "$name-a.bin"
done

for edid in "$edids"/*.edid; do
  seed edid_fuzz "$(basename "$edid" .edid)" < "$edid"
done

# CEC frames as the platform reports them (the layout in cec_frame_fuzz.cpp):
# flags 0x07 (a host callback, CEC active, nothing being sent), both
# statuses 0 (a frame received), from the TV (0) to a playback device (4)
# or to everyone (15), then the length and the frame's bytes.
cec_frame() {
  local name=$1 flags=$2 destination=$3
  shift 3
  { bytes "$flags" 0 0 "$destination" 0; le32 $#; bytes "$@"; } | seed cec_frame_fuzz "$name"
}
cec_frame give-physical-address 0x07 4 0x83
cec_frame give-osd-name 0x07 4 0x46
cec_frame give-vendor-id 0x07 4 0x8C
cec_frame give-power-status 0x07 4 0x8F
cec_frame get-cec-version 0x07 4 0x9F
cec_frame user-control-pressed 0x07 4 0x44 0x00
cec_frame user-control-released 0x07 4 0x45
cec_frame menu-request 0x07 4 0x8D 0x02
cec_frame vendor-command 0x07 4 0x89 0x01 0x02 0x03
cec_frame feature-abort 0x07 4 0x00 0x83 0x01
cec_frame abort 0x06 4 0xFF
cec_frame unknown-opcode 0x06 4 0xC7 0x01
cec_frame standby 0x07 15 0x36
cec_frame routing-change 0x07 15 0x80 0x10 0x00 0x20 0x00
cec_frame set-stream-path 0x07 15 0x86 0x10 0x00
cec_frame active-source 0x07 15 0x82 0x00 0x00

# The UDF target patches a built image: byte 0 picks the image (bits 0-1) and
# a structure sector that fails to read (bits 2-7).
for variant in 0 1 2 3; do
  for failing in 0 1 2 3 4 5 6 7 8; do
    bytes $((failing << 2 | variant)) | seed udf_readdir_fuzz "image$variant-fail$failing"
  done
done

# The sub-picture target (its 4-byte header in spu_fuzz.cpp, then a unit):
# every unit spumux made in the fixtures (sub-stream 0x20, split at each
# unit's size), shown, in packets of 1 + 29 x 70 bytes; the DVD menu's with a
# highlight inside its buttons' area, the others also hidden and in the
# smallest packets. spu_fuzz_seeds adds the unit writer's own.
spu_units() {
  local stream=$1 prefix=$2 scratch="$work/spu.es"
  mpegdemux -d -s 0xbd -p 0x20 "$stream" "$scratch"
  perl -e '
    binmode STDIN;
    local $/;
    my ($dir, $prefix) = @ARGV;
    my $es = <STDIN>;
    my ($at, $n) = (0, 0);
    while ($at + 4 <= length $es) {
      my $size = unpack("n", substr($es, $at, 2));
      $size = unpack("N", substr($es, $at + 2, 4)) if $size == 0 && $at + 10 <= length $es;
      last if $size < 4 || $at + $size > length $es;
      my $unit = substr($es, $at, $size);
      for my $h (@ARGV[2 .. $#ARGV]) {
        my ($name, @header) = split /,/, $h;
        open(my $f, ">", "$dir/$prefix-$n$name") or die;
        binmode $f;
        print $f pack("C4", @header), $unit;
        close $f;
      }
      $at += $size;
      $n++;
    }
    die "no sub-picture unit in the stream\n" if $n == 0;' "$(mkdir -p "$work/spu_fuzz" && echo "$work/spu_fuzz")" "$prefix" "${@:3}" < "$scratch"
  rm -f "$scratch"
}
for stream in "$fixtures"/spu_images.mpg "$fixtures"/spu_text.mpg "$fixtures"/dvd/VIDEO_TS/VTS_01_1.VOB; do
  [[ -f $stream ]] || { echo "make_seeds: $stream is missing: build the 'fixtures' target" >&2; exit 1; }
  name=$(basename "$stream")
  spu_units "$stream" "${name%.*}" ",4,70,0,0" "-hidden,0,0,0,0"
done
# The menu's buttons lie at (60,200) 600x80; the highlight from bytes a, b
# is (a x 8, a x 4) to (a x 8 + b x 8, a x 4 + b x 4): (400,200)-(440,220).
if [[ -f $fixtures/dvd/VIDEO_TS/VIDEO_TS.VOB ]]; then
  spu_units "$fixtures/dvd/VIDEO_TS/VIDEO_TS.VOB" menu ",12,70,50,5"
fi

# ifo_fuzz: a selector byte (even: the video manager, odd: a title set), then
# the information file.
mkdir -p "$work/ifo_fuzz"
for tree in "$fixtures"/dvd "$fixtures"/dvd_pal "$fixtures"/dvd_gprm; do
  [[ -d $tree/VIDEO_TS ]] || { echo "make_seeds: $tree is missing: build the 'fixtures' target" >&2; exit 1; }
  name=$(basename "$tree")
  { printf '\x00'; cat "$tree/VIDEO_TS/VIDEO_TS.IFO"; } > "$work/ifo_fuzz/${name}_vmg"
  { printf '\x01'; cat "$tree/VIDEO_TS/VTS_01_0.IFO"; } > "$work/ifo_fuzz/${name}_vts01"
done
# The patched copies' video managers: nine menu language units, a parental
# management table.
for image in "$fixtures"/dvd_menulangs.iso "$fixtures"/dvd_parental.iso; do
  [[ -f $image ]] || { echo "make_seeds: $image is missing: build the 'fixtures' target" >&2; exit 1; }
  name=$(basename "$image" .iso)
  iso-read -U -i "$image" -e /VIDEO_TS/VIDEO_TS.IFO -o "$work/ifo_fuzz/$name.ifo" ||
    { echo "make_seeds: iso-read (libcdio-utils) cannot read $image" >&2; exit 1; }
  { printf '\x00'; cat "$work/ifo_fuzz/$name.ifo"; } > "$work/ifo_fuzz/${name}_vmg"
  rm "$work/ifo_fuzz/$name.ifo"
done

# pgci_fuzz: the first title PGC's byte within its sector (two bytes), then
# ten sectors of the title set's PGC table from that sector on.
mkdir -p "$work/pgci_fuzz"
u32_at() { od -An -tu1 -j "$2" -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'; }
for tree in "$fixtures"/dvd "$fixtures"/dvd_pal "$fixtures"/dvd_gprm; do
  [[ -d $tree/VIDEO_TS ]] || { echo "make_seeds: $tree is missing: build the 'fixtures' target" >&2; exit 1; }
  name=$(basename "$tree")
  for ifo in "$tree"/VIDEO_TS/VTS_*_0.IFO; do
    table=$(u32_at "$ifo" $((0xCC)))
    start=$(u32_at "$ifo" $((table * 2048 + 12)))
    { be16 $((start % 2048)); dd if="$ifo" bs=2048 skip=$((table + start / 2048)) count=10 status=none; } \
      | seed pgci_fuzz "${name}_$(basename "$ifo" .IFO)"
  done
done

# resume_record_fuzz: resume files: none named, one byte short, and a title
# record (title 1 with its title set, chapter 1, cell 1) whose title-set start
# is the one the engine keeps for dvd.iso, so that the record passes the video
# manager's check and fuzzing starts past it. The engine reads the disc's file
# system, so a title set starts at its IFO's sector in the image's directory
# (the title table's own sector count, relative to the video manager, is not
# used): iso-info (libcdio-utils) gives it.
mkdir -p "$work/resume_record_fuzz"
head -c 176 /dev/zero > "$work/resume_record_fuzz/zero"
head -c 175 /dev/zero > "$work/resume_record_fuzz/short"
[[ -f $fixtures/dvd/VIDEO_TS/VIDEO_TS.IFO && -f $fixtures/dvd.iso ]] ||
  { echo "make_seeds: $fixtures/dvd is missing: build the 'fixtures' target" >&2; exit 1; }
title1_vtsn=$(perl -e '
  binmode STDIN; local $/; my $d = <STDIN>;
  my $tt = unpack("N", substr($d, 0xC4, 4)) * 2048;
  print unpack("C", substr($d, $tt + 8 + 6, 1));' < "$fixtures/dvd/VIDEO_TS/VIDEO_TS.IFO")
title1_ifo=$(printf 'vts_%02d_0.ifo' "$title1_vtsn")
title1_start=$(iso-info -l -i "$fixtures/dvd.iso" 2>/dev/null |
  awk -v f="$title1_ifo" 'tolower($NF) == f { sub(/]/, "", $3); print $3 }')
[[ $title1_start =~ ^[0-9]+$ ]] ||
  { echo "make_seeds: iso-info (libcdio-utils) finds no $title1_ifo in $fixtures/dvd.iso" >&2; exit 1; }
perl -e '
  my ($vtsn, $start) = @ARGV;
  binmode STDOUT;
  print pack("V V V C4", 0, $start, 0, 1, 3, $vtsn, 1);
  print "\x0f\x00\x3e\x00\x01\x00\x01\x00\x01\x00\x01\x00\x00\x04";
  print "\0" x 142, "\x01\x00\x00\x00";' "$title1_vtsn" "$title1_start" > "$work/resume_record_fuzz/title1"

# nav_cmd_fuzz: zero GPRMs, SPRMs with parental control off, angle, title 1
# and button 1, a title-domain pick byte, then the command lists of every PGC
# of the discs' title sets, in disc order.
mkdir -p "$work/nav_cmd_fuzz"
for tree in "$fixtures"/dvd "$fixtures"/dvd_pal "$fixtures"/dvd_gprm; do
  [[ -d $tree/VIDEO_TS ]] || { echo "make_seeds: $tree is missing: build the 'fixtures' target" >&2; exit 1; }
  for ifo in "$tree"/VIDEO_TS/VTS_*_0.IFO; do
    perl -e '
      binmode STDIN; binmode STDOUT; local $/; my $d = <STDIN>;
      my $pgcit = unpack("N", substr($d, 0xCC, 4)) * 2048;
      my $n = unpack("n", substr($d, $pgcit, 2));
      my @sprm = (0) x 24; $sprm[3] = 1; $sprm[4] = 1; $sprm[8] = 1024; $sprm[13] = 15;
      print "\0" x 32, pack("n24", @sprm), "\x03";
      for my $i (0 .. $n - 1) {
        my $pgc = $pgcit + unpack("N", substr($d, $pgcit + 12 + 8 * $i, 4));
        my $cmd = unpack("n", substr($d, $pgc + 0xE4, 2)) or next;
        my ($pre, $post, $cell) = unpack("n3", substr($d, $pgc + $cmd, 6));
        print substr($d, $pgc + $cmd + 8, 8 * ($pre + $post + $cell));
      }' < "$ifo" > "$work/nav_cmd_fuzz/$(basename "$tree")_$(basename "$ifo" .IFO)"
  done
done

# dts_scan_fuzz: payload lengths, then the head of each track of the DTS-CD
# (16-bit and 14-bit packings, then PCM), cut into sector-sized payloads and
# into odd small ones that split the frame headers.
for track in 0 132 283; do
  { bytes 255 255 255 255 255 255 255 255; dd if="$fixtures/dtscd.bin" bs=2352 skip=$track count=5 status=none; } |
    seed dts_scan_fuzz "dtscd-$track"
  { bytes 1 0 6 2 0 3 250 0; dd if="$fixtures/dtscd.bin" bs=2352 skip=$track count=5 status=none; } |
    seed dts_scan_fuzz "dtscd-$track-split"
done

# vcd_form2_fuzz: {speed, per-buffer and piece choices}, then sectors of the
# Video CD sequences as read with their headers (the 2352-byte sector less its
# 12 sync bytes): the first packs of each sequence, an I-frame's span.
for disc in vcd svcd; do
  bin="$fixtures/$disc.bin"
  for first in 580 600 700; do
    { bytes 7 $(((first % 4) << 3 | 7)); for ((s = first; s < first + 16; ++s)); do
        dd if="$bin" bs=2352 skip=$s count=1 status=none | tail -c 2340; done; } |
      seed vcd_form2_fuzz "$disc-$first"
  done
  { bytes 254 3; for ((s = 800; s < 816; ++s)); do
      dd if="$bin" bs=2352 skip=$s count=1 status=none | tail -c 2340; done; } | seed vcd_form2_fuzz "$disc-back"
done

# vcd_files_fuzz: {flags, five 16-bit lengths} then INFO, ENTRIES, the LOT's
# first sector (the target pads it), PSD and TRACKS.SVD as the fixtures hold
# them at their fixed sectors; and {flags 4} then a full TOC of a data track
# and two MPEG tracks.
form1_sector() { dd if="$1" bs=2352 skip="$2" count=1 status=none | head -c 2072 | tail -c 2048; }
{ bytes 0; be16 2048; be16 2048; be16 2048; be16 64; be16 0xFFFF
  for s in 150 151 152; do form1_sector "$fixtures/vcd.bin" $s; done
  form1_sector "$fixtures/vcd.bin" 184 | head -c 64; } | seed vcd_files_fuzz vcd
{ bytes 2; be16 2048; be16 2048; be16 2048; be16 88; be16 2048
  for s in 150 151 152; do form1_sector "$fixtures/svcd.bin" $s; done
  form1_sector "$fixtures/svcd.bin" 184 | head -c 88; form1_sector "$fixtures/svcd.bin" 185; } |
  seed vcd_files_fuzz svcd
toc_descriptor() { bytes 1 "$1" 0 "$2" 0 0 0 0 "$3" "$4" 0; }
{ bytes 4; be16 68; bytes 1 1
  toc_descriptor 0x14 0xA0 1 0x20; toc_descriptor 0x14 0xA1 3 0; toc_descriptor 0x14 0xA2 0 30
  toc_descriptor 0x14 1 0 2; toc_descriptor 0x14 2 0 10; toc_descriptor 0x14 3 0 20; } | seed vcd_files_fuzz toc

# vcd_psd_fuzz: the PSD of each Video CD fixture, as the discs lay it out: the
# INFO file at sector 150 gives its size (bytes 44-47), the PSD starts at
# sector 184.
for disc in vcd svcd vcd_pbc; do
  bin="$fixtures/$disc.bin"
  psd_size=$((0x$(form1_sector "$bin" 150 | od -An -tx1 -j44 -N4 | tr -d ' ')))
  { for ((s = 184, left = psd_size; left > 0; ++s, left -= 2048)); do
      form1_sector "$bin" $s | head -c $((left < 2048 ? left : 2048)); done; } | seed vcd_psd_fuzz "$disc"
done

# kdb_file_fuzz: {1: mend the length and checksum}, then store files as the
# settings store writes them: an empty one, and one with a string key, a
# binary key and a key whose name has every level the host's settings use.
mkdir -p "$work/kdb_file_fuzz"
perl -e '
  my ($dir) = @ARGV;
  my @stores = ([], [[0, "system/metanav/language", "en"], [1, "user/metanav/resume", "\x00\x01\xff"],
                     [0, "user/metanav/video/format/hdmi", "1080p60"]]);
  for my $i (0 .. $#stores) {
    my $records = join "", map { pack("C V/a* V/a*", @$_) } @{$stores[$i]};
    open(my $f, ">", "$dir/store$i") or die;
    binmode $f;
    print $f "\x01MKDB", pack("V4", 1, scalar @{$stores[$i]}, length $records, 0), $records;
  }' "$work/kdb_file_fuzz"

# bdj_script_fuzz: {1: a script folder}, then scripts of every step kind as
# the host's --bdj-scripts folders hold them (the BD-J stand-in's scripts
# never come from a disc).
mkdir -p "$work/bdj_script_fuzz"
printf '\x00call PlayCtrlPlayPL 2 0x10\nwait 3\nsleep 40\ncallback 1 0\ncallback 0 0x8000FFFE wait\ncall PlayCtrlAMStop\n' \
  > "$work/bdj_script_fuzz/calls"
printf '\x01rt RT_DBGetTitleNumber\nrt RT_PlayFromSoundDB 1 0.75\nrt RT_PauseIA $ 1\nrt RT_SetIAPosition 3 -1\nrt RT_ParseLPCM /mnt/cdrom/BDMV/AUXDATA/sound.bdmv  # a player path\nrt RT_ParseLPCM beep.lpcm\nrt RT_PlaySound 1 1.0\nrt RT_FreeSoundBuffer 1\n' \
  > "$work/bdj_script_fuzz/rt"

# index_misauthored_fuzz: {flags, label length, label} then a managed-copy
# manifest: a known disc's content ID, the shared test ID with the labels
# that tell its discs apart, an unknown ID, and no manifest with each label.
mkdir -p "$work/index_misauthored_fuzz"
manifest() {
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<mcmf:mcmfManifest xmlns:mcmf="urn:BDA:bdmv;mcmf" contentID="0x%s">\n  <mcmf:uri>https://mcm.example.invalid/offer</mcmf:uri>\n</mcmf:mcmfManifest>\n' "$1"
}
misauthored_seed() {  # NAME FLAGS LABEL [CONTENT-ID]
  { bytes "$2" ${#3}; printf '%s' "$3"; [[ -z ${4:-} ]] || manifest "$4"; } | seed index_misauthored_fuzz "$1"
}
misauthored_seed known 1 "" 8000000000000001BDFD000000000001
misauthored_seed shared-gem 1 BDROM-GEM300 80000000FFFFFFFFFFFFFFFFFFFFFFFF
misauthored_seed shared-jtd900 5 BDATESTING_DISC2 80000000FFFFFFFFFFFFFFFFFFFFFFFF
misauthored_seed unknown 1 SOME_MOVIE 0123456789ABCDEF0123456789ABCDEF
misauthored_seed label-only 4 BDATESTING ""
misauthored_seed label-refused 2 BDROM-GEM300 ""

# decode_packet_fuzz: {framing and ring size, bound PID, stream id}, then the
# heads of the clips bound by their video and first audio PIDs, and of the
# DVD's VOBs bound by the video and private stream ids.
for m2ts in "$fixtures"/bdmv/*/BDMV/STREAM/*.m2ts; do
  [[ -f $m2ts ]] || continue
  name=$(basename "$(dirname "$(dirname "$(dirname "$m2ts")")")")-$(basename "$m2ts" .m2ts)
  { bytes 0x10 0x10 0x11 0; head -c $((192 * 64)) "$m2ts"; } | seed decode_packet_fuzz "$name-video"
  { bytes 0x04 0x11 0x00 0; head -c $((192 * 64)) "$m2ts"; } | seed decode_packet_fuzz "$name-audio"
done
for vob in "$fixtures"/dvd/VIDEO_TS/*.VOB; do
  [[ -f $vob ]] || continue
  name=dvd-$(basename "$vob" .VOB)
  { bytes 0x0A 0 0 0xE0; head -c $((2048 * 6)) "$vob"; } | seed decode_packet_fuzz "$name-video"
  { bytes 0x02 0 0 0xBD; head -c $((2048 * 6)) "$vob"; } | seed decode_packet_fuzz "$name-private"
done

# playctrl_read_file_fuzz: paths as applications hand them in (the target's
# root holds these files and links).
mkdir -p "$work/playctrl_read_file_fuzz"
i=0
for path in /mnt/cdrom/BDMV/index.bdmv /mnt/cdrom/BDMV/./STREAM/00001.m2ts /mnt/cdrom/BDMV/clip \
            /mnt/cdrom/BDMV/storage/settings /mnt/bdd/BDMV/update.bin /mnt/bdd/BDMV/link \
            /mnt/bdd/../cdrom/BDMV/index.bdmv /mnt/cdrom//BDMV/index.bdmv /mnt/pstor/settings /secret; do
  printf '%s' "$path" > "$work/playctrl_read_file_fuzz/path$((i++))"
done

# medium_detect_fuzz: {media type - 1, layers, switches, TOC answer length
# and bytes}, then two bits a name in the target's order (1 file, 2 folder,
# 3 link): a BD-ROM, an AVCHD on a DVD, a BDAV recording, a VRM DVD-RAM, an
# update disc with its BACKUP copies only, and an audio CD and a Video CD
# by their TOC answers alone.
mkdir -p "$work/medium_detect_fuzz"
kinds() {  # KIND...: packed four to a byte
  local byte=0 n=0 k
  for k in "$@"; do
    byte=$((byte | k << (2 * n)))
    if ((++n == 4)); then bytes $byte; byte=0; n=0; fi
  done
  ((n == 0)) || bytes $byte
}
{ bytes 12 1 0 255; kinds 2 1 1 2 2 2 2 0 0 0 0 0; } | seed medium_detect_fuzz bdrom
{ bytes 3 1 0 255; kinds 2 1 1 2 2 2 2 0 0 0 0 0; } | seed medium_detect_fuzz avchd-dvd
{ bytes 14 2 0 255; kinds 0 0 0 0 0 0 0 0 0 0 0 0 2 1 2 2 2; } | seed medium_detect_fuzz bdav
{ bytes 10 1 0 255; kinds 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 1; } | seed medium_detect_fuzz vrm
{ bytes 12 1 0 255; kinds 2 0 0 0 0 2 2 2 1 1 2 2 0 0 0 0 0 0 0 0 1 1; } | seed medium_detect_fuzz backup-update
{ bytes 0 1 0 15 0 13 1 1 0 0x10 0 0xA0 0 0 0 0 0 0 0; } | seed medium_detect_fuzz cdda
{ bytes 0 1 0 15 0 13 1 1 0 0x14 0 0xA0 0 0 0 0 0 0x20 0; } | seed medium_detect_fuzz xa
{ bytes 0 1 0 0; kinds 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 1; } | seed medium_detect_fuzz empty-toc-media

# time_search_fuzz: {seconds, angle, first sector (two bytes)}, then the
# title VOBs' own sectors from there (title 1 lies in VTS 1): the search
# starts from the disc's real NAV packs, for each second of the title and
# one past it.
vts1_vob="$fixtures/dvd/VIDEO_TS/VTS_01_1.VOB"
[[ -f $vts1_vob ]] || { echo "make_seeds: $vts1_vob is missing: build the 'fixtures' target" >&2; exit 1; }
for first in 0 20 60 120; do
  for second in 0 1 2 3 4; do
    { bytes $second 1; be16 $first; dd if="$vts1_vob" bs=2048 skip=$first count=8 status=none; } |
      seed time_search_fuzz "vts1-$first-$second"
  done
done

# http_reader_fuzz: {mode, buffer size (two bytes)}, then a reply in pieces
# of {length, bytes}: an HTTP header and a body, split as a server might.
for mode in 0 1 2; do
  { bytes $mode; be16 600; bytes 17; printf 'HTTP/1.1 206 OK\r\n'; bytes 40; printf 'Content-Range: bytes 0-599/12000\r\n\r\n  ';
    for n in 200 1 255 90; do bytes $n; head -c $n /dev/zero | tr '\0' 'x'; done; } | seed http_reader_fuzz "reply-$mode"
done

# data_cache_fuzz: {object count, object size}, then operations of three
# bytes {fill / release / end / look up, a, b}.
{ bytes 24 63; for i in 1 2 3 4 5 6 7 8; do bytes 0 1 0; done; bytes 3 64 200 1 0 0 0 1 0 3 70 255 0 4 10 3 200 255; } |
  seed data_cache_fuzz fill-release-look
{ bytes 3 16; for i in 1 2 3; do bytes 0 1 0 3 64 40; done; bytes 1 0 0 0 1 0 2 0 0 3 60 255; } | seed data_cache_fuzz wrap-done

# The stand-in repackager (repackage_fuzz.cpp) and the Matroska attachment
# walk (ebml_walk_fuzz.cpp) take a file as it is: each media file whole when
# it fits, else its head, which holds the containers' headers and indexes
# (the MP4 and M4A with the index at the end also give their tail).
for file in "$fixtures"/media/*/*; do
  [[ -f $file ]] || { echo "make_seeds: $fixtures/media is missing: build the 'fixtures' target" >&2; exit 1; }
  name=$(basename "$(dirname "$file")")-$(basename "$file")
  head -c $kMaxSeed "$file" | seed repackage_fuzz "$name"
  case $file in
    *.m4a) { head -c 4096 "$file"; tail -c $((kMaxSeed - 4096)) "$file"; } | seed repackage_fuzz "$name-tail" ;;
    *.mkv) head -c $kMaxSeed "$file" | seed ebml_walk_fuzz "$name" ;;
  esac
  # The push device's ring reads take a media file's head as a ring layout
  # and a run of reads and seeks.
  head -c 4096 "$file" | seed playback_ring_fuzz "$name"
done
[[ -n $(ls "$work/ebml_walk_fuzz" 2>/dev/null) ]] || { echo "make_seeds: no Matroska file in $fixtures/media" >&2; exit 1; }
# The fixture's font is larger than a seed: mkvmerge writes the subtitle
# track again with two small attachments, so that a seed holds whole ones.
type -P mkvmerge >/dev/null || { echo "make_seeds: mkvmerge not found: install mkvtoolnix (scripts/deps.sh)" >&2; exit 1; }
head -c 3000 /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf > "$work/font-head.ttf"
printf 'not a font\n' > "$work/note.txt"
mkvmerge --quiet --deterministic 1 --no-date -o "$work/ebml_walk_fuzz/small-attachments" \
  --no-video --no-audio --no-attachments "$fixtures/media/video/clip.mkv" \
  --attachment-mime-type font/ttf --attachment-name head.ttf --attach-file "$work/font-head.ttf" \
  --attachment-mime-type text/plain --attachment-name note.txt --attach-file "$work/note.txt" ||
  { echo "make_seeds: mkvmerge could not write the small Matroska seed" >&2; exit 1; }
cp "$work/ebml_walk_fuzz/small-attachments" "$work/repackage_fuzz/small-attachments.mkv"
rm "$work/font-head.ttf" "$work/note.txt"

# The SSA/ASS script tree's seeds (mst_ssa_fuzz: a two-byte header length,
# the header, one packet's event line): ffmpeg's script of the subtitle
# fixture, its header up to the events' Format line as Matroska keeps it,
# and each dialogue as mkvmerge writes it into a packet (read order, layer,
# then the columns after the two times).
ass="$fixtures/subtitles/cues.ass"
[[ -f $ass ]] || { echo "make_seeds: $ass is missing: build the 'fixtures' target" >&2; exit 1; }
awk '{ print } /^Format: Layer/ { exit }' "$ass" > "$work/ass-header"
n=0
grep '^Dialogue: ' "$ass" | tr -d '\r' | while IFS= read -r line; do
  rest=${line#Dialogue: }
  layer=${rest%%,*}
  rest=${rest#*,}
  rest=${rest#*,}
  rest=${rest#*,}
  { be16 "$(size "$work/ass-header")"; cat "$work/ass-header"; printf '%s' "$n,$layer,$rest"; } |
    seed mst_ssa_fuzz "cues-$n"
  n=$((n + 1))
done
rm "$work/ass-header"
[[ -n $(ls "$work/mst_ssa_fuzz" 2>/dev/null) ]] || { echo "make_seeds: no dialogue in $ass" >&2; exit 1; }

# The side subtitle engine (externalst_fuzz.cpp): byte 0 the file type,
# byte 1 the frame-rate code, bytes 2-3 the skip's time in seconds, then the
# image: every side subtitle fixture in every encoding, at 25 frames a
# second (code 3), skipping to 5 s.
side="$fixtures/side_subtitles"
[[ -d $side/utf8 ]] || { echo "make_seeds: $side is missing: build the 'fixtures' target" >&2; exit 1; }
for enc in utf8 utf8bom utf16le utf16be utf16 cp1252; do
  for f in "$side/$enc"/*; do
    case ${f##*/} in
      *.txt) type=0 ;; *.ass | *.ssa) type=1 ;; *.smi) type=2 ;; *.srt) type=3 ;; *.sub) type=4 ;;
      *) continue ;;
    esac
    { bytes "$type" 3 0 5; cat "$f"; } | seed externalst_fuzz "$enc-${f##*/}"
  done
done

# The metadata parsers' seeds: the library stick's pictures and songs. A
# song's ID3v2 tag and an ASF header lie at the start, an ID3v1 tag at the
# end: the heads and the tails keep seeds short.
library="$fixtures/library"
[[ -d $library ]] || { echo "make_seeds: $library is missing: build the 'fixtures' target" >&2; exit 1; }
for photo in "$library"/photos/photo_ii.jpg "$library"/photos/photo_mm.jpg; do
  head -c 16384 "$photo" | seed exif_fuzz "$(basename "$photo")"
done
head -c 16384 "$library/music/song_v23.mp3" | seed id3_fuzz song_v23
head -c 16384 "$library/music/song_v24.mp3" | seed id3_fuzz song_v24
tail -c 4096 "$library/music/song_v1.mp3" | seed id3_fuzz song_v1
# A built extended tag (TAG+ and its 223 bytes, then a plain TAG block),
# which no Debian tool writes.
{ printf 'TAG+'; head -c 223 /dev/zero | tr '\0' 'x'; printf 'TAG'; head -c 125 /dev/zero; } |
  seed id3_fuzz built_tag_plus
head -c 16384 "$library/music/song.wma" | seed asf_fuzz song_wma
head -c 16384 "$library/videos/clips/more/clip.wmv" | seed asf_fuzz clip_wmv

# The DivX prefetcher's multipart assembly (divx_multipart_fuzz): records of
# stream byte, part state, 16-bit length and bytes; the fixture AVI's first
# XSUB packet whole, in three pieces, and for two streams interleaved. The
# DivX consumer's type-7 records (divx_record_fuzz): words 7, n, 0, the
# stream byte and the packet, once with n its length and once past it.
xsub="$fixtures/subtitles/xsub.avi"
[[ -f $xsub ]] || { echo "make_seeds: $xsub is missing: build the 'fixtures' target" >&2; exit 1; }
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)); }
packet="$work/xsub_packet"
ffmpeg -v error -i "$xsub" -map 0:s:0 -c copy -frames:s 1 -f data - >"$packet"
packet_size=$(size "$packet")
third=$((packet_size / 3))
{ printf "\x02\x00$(le16 "$packet_size")"; cat "$packet"; } | seed divx_multipart_fuzz whole
{
  printf "\x02\x01$(le16 $third)"; head -c $third "$packet"
  printf "\x02\x03$(le16 $third)"; tail -c +$((third + 1)) "$packet" | head -c $third
  printf "\x02\x02$(le16 $((packet_size - 2 * third)))"; tail -c +$((2 * third + 1)) "$packet"
} | seed divx_multipart_fuzz three_pieces
{
  printf "\x02\x01$(le16 $third)"; head -c $third "$packet"
  printf "\x93\x01$(le16 $third)"; head -c $third "$packet"
  printf "\x02\x02$(le16 $third)"; head -c $third "$packet"
  printf "\x93\x02$(le16 $third)"; head -c $third "$packet"
} | seed divx_multipart_fuzz two_streams
{ printf "\x07\x00\x00\x00$(le32 "$packet_size")\x00\x00\x00\x00\x02"; cat "$packet"; } |
  seed divx_record_fuzz first_packet
{ printf "\x07\x00\x00\x00$(le32 $((packet_size + 8)))\x00\x00\x00\x00\x03"; cat "$packet"; } |
  seed divx_record_fuzz count_past_the_packet
rm -f "$packet"

# The DLNA reader's protocol information (first byte: where the URI ends)
# and DIDL-Lite texts as media servers write them.
printf '\x10http://s/a.jpg\x00http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01' | seed protocol_info_fuzz jpeg_sm
printf '\x10http://s/m.mkv\x00http-get:*:video/x-matroska:DLNA.ORG_OP=01;DLNA.ORG_CI=0' | seed protocol_info_fuzz mkv
printf '\x08http://s\x00http-get:*:audio/L16;rate=44100;channels=2:*' | seed protocol_info_fuzz pcm
printf '%s' '<DIDL-Lite><item id="1"><dc:title xml:lang="en">Song</dc:title><upnp:artist role="Performer">A</upnp:artist><upnp:albumArtURI dlna:profileID="JPEG_TN">http://s/a.jpg</upnp:albumArtURI><upnp:album>LP</upnp:album><pv:playcount>12</pv:playcount></item></DIDL-Lite>' | seed didl_scan_fuzz song
printf '%s' '<item><dc:title>T</dc:title><upnp:album/><dc:date>2020</dc:date><upnp:album>x' | seed didl_scan_fuzz cut

# The DVD-VR management information as the writer leaves it: each disc's
# VR_MANGR.IFO (the truncated one too) and VR_MANGR.BUP, whole.
for disc in ntsc pal ntsc_truncated ntsc_bup pal_seamless; do
  tree="$fixtures/dvdvr/$disc/DVD_RTAV"
  [[ -f $tree/VR_MANGR.BUP ]] || { echo "make_seeds: $tree is missing: build the 'fixtures' target" >&2; exit 1; }
  for f in "$tree"/VR_MANGR.*; do seed vrm_ifo_fuzz "$disc-${f##*.}" <"$f"; done
done

# pcktzr_parser_list_fuzz: the media fixture's program stream pushed in
# three pieces, reads across them, a seek back to the start, a read that
# waits and takes the next push, then the end and the bounds.
clip="$fixtures/media/video/clip.mpg"
[[ -f $clip ]] || { echo "make_seeds: $clip is missing: build the 'fixtures' target" >&2; exit 1; }
{
  printf '\x3f'
  for i in 0 1 2; do printf '\x00\x0f\xa0'; dd if="$clip" bs=4000 skip=$i count=1 status=none; done
  printf '\x02\x17\x70\x03\x00\x00\x02\x00\x64\x02\x4e\x20'
  printf '\x00\x07\xd0'; dd if="$clip" bs=2000 skip=7 count=1 status=none
  printf '\x01\x00\x00\x04\x00\x00'
} | seed pcktzr_parser_list_fuzz media_pushes

# The DVD-VR prefetcher's plays over the ntsc disc's first movie sectors
# (vrm_prefetch_fuzz.cpp gives the choice bytes): a straight range, and walks
# forward and backward over the first three VOBUs of its map, each entry its
# first-reference byte and its start sector as the disc's listing gives them.
movie="$fixtures/dvdvr/ntsc/DVD_RTAV/VR_MOVIE.VRO"
[[ -f $movie ]] || { echo "make_seeds: $movie is missing: build the 'fixtures' target" >&2; exit 1; }
vrm_entries=$(awk '$1 == "vobu" && $2 == 1 && $3 < 64 { printf "\\x%02x\\x%02x\\x%02x", $5, $3 % 256, int($3 / 256) }' \
  "$fixtures/dvdvr/ntsc.txt")
vrm_count=$(awk '$1 == "vobu" && $2 == 1 && $3 < 64' "$fixtures/dvdvr/ntsc.txt" | wc -l)
{ printf '\x00\x00\x00\x3f'; head -c 61440 "$movie"; } | seed vrm_prefetch_fuzz straight
for choice in 01 07 03; do
  { printf "\\x$choice\\x$(printf %02x "$vrm_count")\\x00\\x3f$vrm_entries"; head -c 61440 "$movie"; } |
    seed vrm_prefetch_fuzz "walk-$choice"
done

# The DVD-VR navigator over the fixture discs (vrm_nav_fuzz.cpp gives the
# layout: choices, patches, then steps of four bytes): plays of every kind
# with the engine's answers, scans, pauses, stills, stops and a resume, on
# the ntsc disc (0) and the pal disc with its stills (1), and a few patches.
nav_play='0 2 1 0  1 0 0 0  1 5 0 16  1 4 0 16  1 6 0 8  3 10 0 0  1 1 0 0  3 20 0 0'
nav_stop='0 17 0 0  0 17 0 0'
for disc in 0 1 6 7; do
  bytes $disc 0 0 1 0 0 $nav_play 1 0 1 0 1 1 1 0 3 50 0 0 $nav_stop | seed vrm_nav_fuzz "all-$disc"
  bytes $disc 0 $nav_play 0 6 2 0 3 5 0 0 0 6 3 0 3 5 0 0 0 7 5 0 3 5 0 0 0 0 0 0 $nav_stop |
    seed vrm_nav_fuzz "scan-$disc"
  bytes $disc 0 0 3 1 0 1 0 0 0 3 20 0 0 0 8 1 1 3 5 0 0 0 12 1 1 3 5 0 0 0 4 1 3 3 5 0 0 0 5 1 3 $nav_stop |
    seed vrm_nav_fuzz "jumps-$disc"
  bytes $disc 0 $nav_play 0 14 0 0 3 100 0 0 0 15 0 0 0 16 0 0 0 19 1 0 0 20 0 0 0 21 0 0 0 22 0 0 \
    0 10 0 1 0 11 0 1 0 17 0 0 0 18 0 0 3 10 0 0 $nav_stop | seed vrm_nav_fuzz "uops-$disc"
  bytes $disc 3 0 1 255 64 1 255 128 1 0 $nav_play $nav_stop | seed vrm_nav_fuzz "patched-$disc"
done
# Patches that once sent a movie play past the end of VR_MOVIE.VRO.
bytes 6 3 5 0 0 0 5 254 7 255 238 255 0 4 1 3 3 5 1 3 0 17 0 0 4 1 3 1 0 17 0 0 |
  seed vrm_nav_fuzz past-the-movie-file

# The update's manifest as the fixture maker signed it.
manifest="$fixtures/update/manifest.txt"
[[ -f $manifest ]] || { echo "make_seeds: $manifest is missing: build the 'fixtures' target" >&2; exit 1; }
seed update_manifest_fuzz manifest <"$manifest"

# The firmware update's inputs from make_update.sh: the archive and its
# damaged twins for the walk (a first byte of room behind the data), header
# lines as a server sends them, and the command files behind their key.
update="$fixtures/update"
[[ -f $update/update.tar ]] || { echo "make_seeds: $update is missing: build the 'fixtures' target" >&2; exit 1; }
for t in "$update/update.tar" "$update"/damaged/tar_*.tar; do
  name=${t##*/}
  { bytes 4; head -c 60000 "$t"; } | seed update_tar_fuzz "${name%.tar}"
done
printf 'HTTP/1.1 200 OK\r\nContent-Type: application/x-tar\r\nContent-Length: 1378666\r\n\r\n' |
  seed update_header_fuzz ok
printf 'HTTP/1.1 404 Not Found\r\nContent-Length: 345\r\n\r\n' | seed update_header_fuzz missing
printf 'HTTP/2 200\r\ncontent-length: 5242880\r\n\r\n' | seed update_header_fuzz http2
printf 'HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n' | seed update_header_fuzz huge
key=$(awk '$1 == "system/update/command_key" { print $2 }' "$update/keys.txt")
key_bytes() { local i; for ((i = 0; i < 32; i += 2)); do bytes $((16#${key:i:2})); done; }
for f in "$update/usb/product_software_update.dat" "$update/damaged/short.dat" "$update/damaged/padding.dat"; do
  name=${f##*/}
  { key_bytes; bytes 0; cat "$f"; } | seed update_command_file_fuzz "memory-${name%.dat}"
  { key_bytes; bytes 1; cat "$f"; } | seed update_command_file_fuzz "file-${name%.dat}"
done

# The DVD-VR capture's messages (vrm_capture_fuzz.cpp gives the layout): a
# 720 x 480 picture between begin and end of stream, one past the 1 MiB
# buffer, and one ended by the close's stop message; the last two with the
# fixture's first movie sectors as their payload.
vr_header() { bytes 0 0 1 0xB3 0x2D 0x01 0xE0 0x24 0xFF 0xFF 0xE0 0x18 0 0 1 0xB8 0 8 0 0 0 0 1 0; }
{ bytes 9 0 0 0; bytes 8 0 0 24; vr_header; bytes 2 0 0 0; } | seed vrm_capture_fuzz picture
{ bytes 9 0 0 0; bytes 8 0x10 0 1; vr_header; bytes 2 0 0 0; } | seed vrm_capture_fuzz overflow
{ bytes 9 0 0 0; bytes 8 0 0x80 0; head -c 32768 "$movie"; bytes 4 0 0 0; } | seed vrm_capture_fuzz stopped

# The BDAV capture's batches (bdav_capture_fuzz.cpp gives the layout): a
# begin of stream and one bounded video PES packet holding a 720 x 480
# sequence header; the same packet split after its sixth byte; an unbounded
# packet across two batches, closed by the next header.
bdav_pes_head() { bytes 0 0 1 0xE0 0 32; }
bdav_pes_rest() { bytes 0x80 0x80 5 0x21 0 1 0 1; vr_header; }
{ bytes 0 0; bytes 0 38; bdav_pes_head; bdav_pes_rest; } | seed bdav_capture_fuzz picture
{ bytes 0 0 0 6; bdav_pes_head; bytes 0 32; bdav_pes_rest; } | seed bdav_capture_fuzz split
{ bytes 0 0 0 21 0 0 1 0xE0 0 0 0x80 0 0 0 0 1 0xB3 0x2D 0x01 0xE0 0x24 0xFF 0xFF 0xE0 0x18;
  bytes 0 16 0 0 1 0xB8 0 8 0 0 0 0 1 0 0 0 1 0xE0; } | seed bdav_capture_fuzz unbounded

# The DVD-VR adapter's commands and queries (vrm_uop_fuzz.cpp gives the
# layout): program 1 at entry point 1 playing a movie, then plays, skips, an
# audio choice, repeats and queries; and playlist 1 before its first entry
# point on a still.
vrm_record() { bytes "$1" "$2" $(($3 & 255)) $(($3 >> 8 & 255)) $(($3 >> 16 & 255)) $(($3 >> 24 & 255)); }
{ bytes 0 1 1 0 0 0 4 0 1 1 0 1 0 0 0 0 0 0 0 0 0 0 0 0
  vrm_record 28 2 1; vrm_record 32 2 $((1 | 2 << 8)); vrm_record 8 2 0; vrm_record 10 2 0
  vrm_record 24 2 2; vrm_record 22 2 5; vrm_record 22 3 5; vrm_record 5 4 125; vrm_record 11 2 0
  vrm_record 97 2 $((1 | 1 << 8 | 1 << 24)); vrm_record 119 2 $((1 | 2 << 8 | 2 << 24)); vrm_record 71 2 1
  vrm_record 44 1 $((1 | 60 << 8)); vrm_record 6 1 0; } | seed vrm_uop_fuzz program
{ bytes 1 0 0 0 0 1 3 0 0 1 0 2 0 3 0 0 0 0 0 0 1 0 0 0
  vrm_record 10 2 0; vrm_record 48 2 0; vrm_record 18 2 0; vrm_record 1 2 0; vrm_record 61 2 1; } |
  seed vrm_uop_fuzz playlist-still

# The BDAV trick walk (the layout of bdav_ep_walk_fuzz.cpp): one record of
# four entries 0.5 s apart at speed 1, and two records walked backwards at
# speed 2 across the record change.
ep_fine() { be16 $((1 << 12 | ($1 >> 8 & 0x7FF) << 1 | $2 >> 16 & 1)); be16 $(($2 & 0xFFFF)); }
ep_record() { be16 1; be16 4; be16 0; be16 0; be16 0; be16 0; for e in "$@"; do ep_fine ${e%:*} ${e#*:}; done; }
{ bytes $((1 << 2)) 1; be16 0; be16 0; be16 0; be16 0; be16 0; be16 3; be16 0; be16 0; be16 0; be16 400; be16 0; be16 0
  ep_record 25600:0 48128:100 70656:200 93184:300; } | seed bdav_ep_walk_fuzz one-record
{ bytes $((1 | 2 << 2)) 2; be16 0; be16 0; be16 0; be16 1; be16 0; be16 3; be16 0; be16 0; be16 0; be16 800; be16 0; be16 0
  ep_record 25600:0 48128:100 70656:200 93184:300; ep_record 115712:400 138240:500 160768:600 183296:700; } |
  seed bdav_ep_walk_fuzz two-records-backward

# The recorded-disc loaders, from the BDAV writer's trees (the layouts of
# bdav_*_fuzz.cpp): every clip-information file behind a control byte of 0
# (STC id 0, no copy), a damaged primary that keeps its size followed by its
# copy (0x80 splits the rest in half); every playlist (first byte 1 for a
# virtual one); every info.bdav, and the damaged ones of the copy's size with
# it (first byte 1); every thumbnail index as it is, and patched: a block
# number past its file's blocks, a picture larger than its block, a table
# that counts a picture more than it holds.
bdav=$fixtures/bdav
for tree in rec damaged gap big; do
  for dir in "$bdav/$tree"/BDAV*; do
    d=$(basename "$dir")
    for f in "$dir"/CLIPINF/*.clpi; do
      [[ -f $f ]] || continue
      c=$(basename "$f" .clpi)
      # The big tree's synthetic clips differ only in length: one of each kind.
      [[ $tree == big && $c != 00001 ]] && continue
      { bytes 0; cat "$f"; } | seed bdav_clpi_fuzz "$tree-$d-$c"
      copy=$dir/BACKUP/CLIPINF/$c.clpi
      if [[ -f $copy ]] && ! cmp -s "$f" "$copy" && (($(size "$f") == $(size "$copy"))); then
        { bytes 0x80; cat "$f" "$copy"; } | seed bdav_clpi_fuzz "$tree-$d-$c-copy"
      fi
    done
    for f in "$dir"/PLAYLIST/*.?pls; do
      [[ -f $f ]] || continue
      [[ $tree == big && $(basename "$f") != 00200.rpls && $(basename "$f") != 00201.rpls ]] && continue
      [[ $f == *.vpls ]] && v=1 || v=0
      { bytes $v; cat "$f"; } | seed bdav_playlist_fuzz "$tree-$d-$(basename "$f")"
    done
    if [[ -f $dir/info.bdav ]]; then
      { bytes 0; cat "$dir/info.bdav"; } | seed bdav_info_fuzz "$tree-$d"
      copy=$dir/BACKUP/info.bdav
      if [[ -f $copy ]] && ! cmp -s "$dir/info.bdav" "$copy" && (($(size "$dir/info.bdav") == $(size "$copy"))); then
        { bytes 1; cat "$dir/info.bdav" "$copy"; } | seed bdav_info_fuzz "$tree-$d-copy"
      fi
    fi
    for f in "$dir"/*.tidx; do
      [[ -f $f ]] || continue
      name=$tree-$d-$(basename "$f" .tidx)
      seed bdav_tidx_fuzz "$name" <"$f"
      (($(size "$f") >= 84)) || continue
      # The first entry at 72: thumbnail index (2), block (2), picture size (4).
      { head -c 74 "$f"; be16 0x7FFF; tail -c +77 "$f"; } | seed bdav_tidx_fuzz "$name-block"
      { head -c 76 "$f"; bytes 0 0 0x40 1; tail -c +81 "$f"; } | seed bdav_tidx_fuzz "$name-size"
      { head -c 44 "$f"; be16 $(($(od -An -tu2 --endian=big -j 44 -N 2 "$f") + 1)); tail -c +47 "$f"; } |
        seed bdav_tidx_fuzz "$name-count"
    done
  done
done

# Trees that share a clip or a file give its seed once.
for dir in "$work"/*/; do
  md5sum "$dir"* | sort | awk 'seen[$1]++ { print $2 }' | xargs -r rm --
done

# The DLNA stack's DIDL-Lite reader: answers as servers give them, a root
# listing, an item with its resources, and one with a DTD it must refuse.
didl_head='<DIDL-Lite xmlns="urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:upnp="urn:schemas-upnp-org:metadata-1-0/upnp/">'
printf '%s%s%s' "$didl_head" \
  '<container id="1" parentID="0" restricted="1" childCount="3"><dc:title>Music</dc:title><upnp:class>object.container.storageFolder</upnp:class></container><container id="3" parentID="0" childCount="0"><dc:title>Pictures</dc:title><upnp:class>object.container.storageFolder</upnp:class></container>' \
  '</DIDL-Lite>' | seed didl_fuzz root
printf '%s%s%s' "$didl_head" \
  '<item id="64$1" parentID="64" restricted="1"><dc:title>Song &amp; dance</dc:title><upnp:class>object.item.audioItem.musicTrack</upnp:class><upnp:artist>A</upnp:artist><upnp:albumArtURI>http://h/a.jpg</upnp:albumArtURI><res size="3221225472" protocolInfo="http-get:*:audio/mpeg:DLNA.ORG_PN=MP3;DLNA.ORG_OP=01">http://h/1.mp3</res><res protocolInfo="http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN">http://h/t.jpg</res></item>' \
  '</DIDL-Lite>' | seed didl_fuzz item
printf '<!DOCTYPE d [<!ENTITY a "aaaa">]>%s<item id="&a;"/></DIDL-Lite>' "$didl_head" | seed didl_fuzz dtd

# The effect-audio WAVE header reader: the media fixture's WAVE file head,
# as given and with a data chunk that claims more than the file holds.
wave="$fixtures/media/music/tone.wav"
{ bytes 0 0 0 0; head -c 4096 "$wave"; } | seed wave_header_fuzz tone
{ bytes 0 0 16 0; head -c 4096 "$wave"; } | seed wave_header_fuzz tone_longer

rm -rf "$out"
mv "$work" "$out"
