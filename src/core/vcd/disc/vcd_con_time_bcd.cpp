// BCD bytes and times: the navigator keeps every disc time as three BCD
// bytes M, S, F and turns them into frame counts only to do arithmetic.
#include "core/vcd/disc/vcd_con.h"
#include "dr/dr_base/cd_address.h"

namespace vcd {

u8 com_bintobcd(u8 value) { return CdBinToBcd(value); }
u8 com_bcdtobin(u8 bcd) { return CdBcdToBin(bcd); }
u8 com_bcd_chk(u8 bcd) { return CdBcdValid(bcd) ? 0 : 0xFF; }

u32 com_tno_time_bcdtobin(const u8* msf) {
    return CdFrames(com_bcdtobin(msf[0]), com_bcdtobin(msf[1]), com_bcdtobin(msf[2]));
}

void com_tno_time_bintobcd(u32 frames, u8* msf) {
    msf[0] = com_bintobcd(u8(frames / kCdFramesPerMinute));
    msf[1] = com_bintobcd(u8(frames % kCdFramesPerMinute / kCdFramesPerSecond));
    msf[2] = com_bintobcd(u8(frames % kCdFramesPerSecond));
}

u32 msf_sector_length(const u8* from, const u8* to) {
    return com_tno_time_bcdtobin(to) + 1 - com_tno_time_bcdtobin(from);
}

u32 msf_modify(u32 msf, u32 frames, u8 subtract) {
    i32 m = com_bcdtobin(u8(msf >> 16));
    i32 s = com_bcdtobin(u8(msf >> 8));
    i32 f = com_bcdtobin(u8(msf));
    const i32 dm = i32(frames / kCdFramesPerMinute);
    const i32 ds = i32(frames % kCdFramesPerMinute / kCdFramesPerSecond);
    const i32 df = i32(frames % kCdFramesPerSecond);
    if (subtract) {
        if (f < df) {
            f += kCdFramesPerSecond;
            if (s == 0) {
                s = 59;
                m -= 1;
            } else {
                s -= 1;
            }
        }
        if (s < ds) {
            m -= 1;
            s += 60;
        }
        f -= df;
        s -= ds;
        m -= dm;
    } else {
        f += df;
        s += ds;
        m += dm;
    }
    s += f / i32(kCdFramesPerSecond);
    f %= i32(kCdFramesPerSecond);
    m += s / 60;
    s %= 60;
    // A time before the disc's start has no BCD form: it reads 00:00:00.
    if (m < 0) return 0;
    return u32(com_bintobcd(u8(m))) << 16 | u32(com_bintobcd(u8(s))) << 8 | com_bintobcd(u8(f));
}

}  // namespace vcd
