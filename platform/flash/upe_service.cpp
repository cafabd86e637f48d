// The flashing service: an update is checked whole before anything is
// written, goes to the bank the boot record does not name, is read back, and
// becomes the firmware only by the boot record's replacement, one rename. A
// failure or a power cut before that rename leaves the old firmware as the
// boot record names it; after it, the new one.
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flash/lk.h"
#include "flash/upe.h"
#include "flash/upe_control.h"
#include "flash/upe_internal.h"
#include "sys/sys.h"
#include "sys/sys_keys_control.h"

namespace {

// Runs a firmware flash for an instance and lets a test steer the power beneath it.
// upe_init_for_disc must succeed first: it checks the manifest, finds where each image lies and
// sets ready; upe_software_update then loads the images and drives the write, verify and switch
// steps. Instances share one Power record, whose mutex guards the planned cuts, the step list and
// the live count; BeginStep and Allowance consult it before a flash goes on. The control functions
// at the end plan cuts, and Reboot or Reset lifts them.
constexpr const char* kTag = "upe";
constexpr std::size_t kChunk = 64 * 1024;
// Where the boot record is put together before it replaces the old one.
constexpr const char* kStagedRecord = "/flash/.bootrec.staged";

using standin::upe::Firmware;
using standin::upe::Manifest;
using standin::upe::Partition;

// ---- power and steps ---------------------------------------------------------

struct Power {
    // Guards the fields below. It is not recursive, so code holding it must not call a function
    // that locks it again, such as PowerOff.
    std::mutex m;
    // Empty while no byte cut is planned; the count runs on across partitions and flashes until
    // Reboot or Reset.
    std::optional<std::uint64_t> bytesLeft;
    std::optional<unsigned> cutStep;
    bool off = false;
    unsigned nextStep = 0;
    std::vector<std::string> steps;
    std::set<std::string> touched;  // partitions written, for Reset
    unsigned liveInstances = 0;
};

Power& P() {
    // Allocated once and not deleted, so it stays usable during static destruction at exit.
    static auto* p = new Power;
    return *p;
}

// Starts a step: false when the power is (or now goes) off.
bool BeginStep(const std::string& name) {
    Power& p = P();
    std::lock_guard lock(p.m);
    // The step is recorded before the power is tested, so the list ends with the step that was
    // cut. With two images the indexes are 0 write, 1 verify, 2 write, 3 verify, 4 switch; a cut
    // at 4 leaves both images written and the old record in place.
    p.steps.push_back(name);
    const unsigned index = p.nextStep++;
    if (p.cutStep && *p.cutStep == index) p.off = true;
    if (p.off) SysLogf(kTag, "power cut at step %u (%s)", index, name.c_str());
    return !p.off;
}

// Of `wanted` bytes about to be written, how many reach the flash before the
// power goes (all of them while no cut is planned).
std::size_t Allowance(std::size_t wanted) {
    Power& p = P();
    std::lock_guard lock(p.m);
    if (p.off) return 0;
    if (!p.bytesLeft) return wanted;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *p.bytesLeft));
    *p.bytesLeft -= n;
    // With 100000 bytes planned and a 200000-byte image, the first chunk takes 65536 and leaves
    // 34464; the second gets 34464 and turns the power off. If the count runs out exactly at a
    // chunk's end, that chunk succeeds and the next chunk or step fails.
    if (*p.bytesLeft == 0) {
        p.off = true;
        SysLogf(kTag, "power cut after the planned bytes");
    }
    return n;
}

bool PowerOff() {
    Power& p = P();
    std::lock_guard lock(p.m);
    return p.off;
}

void Touch(const std::string& partition) {
    Power& p = P();
    std::lock_guard lock(p.m);
    p.touched.insert(partition);
}

// ---- flash access --------------------------------------------------------------

std::string BankPartition(const std::string& name, char bank) { return name + "_" + bank; }

std::string DevicePath(const std::string& partition) {
    LK_PARTITION_INFO info{};
    if (LKGetPartitionInfo(partition.c_str(), &info) != LK_OK) return {};
    return info.device;
}

// Writes the partition in place, as flash is written: a cut leaves what
// reached it. `gated` false for the factory installation.
bool WritePartition(const std::string& partition, const unsigned char* bytes, std::size_t size, bool gated,
                    const std::function<void(std::size_t)>& advanced) {
    const std::string path = DevicePath(partition);
    if (path.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Noted before the open, so Reset also erases a partition whose writing failed part way.
    Touch(partition);
    // O_TRUNC drops the old contents at once, so even a write that is cut at its first byte
    // destroys the partition. That is why a flash must target the bank not in use.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        SysLogf(kTag, "cannot open partition %s: %s", partition.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < size) {
        const std::size_t want = std::min(kChunk, size - done);
        // Ungated writes skip Allowance: the factory installation neither uses up planned bytes
        // nor stops at a cut.
        const std::size_t allowed = gated ? Allowance(want) : want;
        std::size_t put = 0;
        while (put < allowed) {
            const ssize_t w = ::write(fd, bytes + done + put, allowed - put);
            // An interrupted call wrote nothing and is repeated; a return of 0 counts as failure,
            // or this loop could spin for ever.
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                SysLogf(kTag, "writing partition %s failed: %s", partition.c_str(), std::strerror(errno));
                ok = false;
                break;
            }
            put += static_cast<std::size_t>(w);
        }
        done += put;
        if (allowed < want) ok = false;  // the power went
        if (advanced) advanced(put);
    }
    // The data must reach the medium before the boot record may name it, so a failed fsync or
    // close fails the whole write.
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    return ok;
}

// The partition holds exactly these bytes.
bool PartitionHolds(const std::string& partition, std::uint64_t size, const unsigned char sha[32]) {
    LK_PARTITION_INFO info{};
    // A wrong size fails before anything is read, so a longer partition that merely starts with
    // the right bytes does not pass.
    if (LKGetPartitionInfo(partition.c_str(), &info) != LK_OK || info.size != size) return false;
    if (size > 0xFFFFFFFFull) return false;
    std::vector<unsigned char> back(static_cast<std::size_t>(size));
    if (LKReadPartition(partition.c_str(), back.data(), static_cast<u32>(size)) != LK_OK) return false;
    unsigned char got[32];
    standin::upe::Sha256(back.data(), back.size(), got);
    return std::memcmp(got, sha, 32) == 0;
}

bool ShaFromHex(const std::string& hex, unsigned char out[32]) {
    if (hex.size() != 64) return false;
    for (std::size_t i = 0; i < 32; ++i) {
        unsigned v = 0;
        if (std::sscanf(hex.c_str() + 2 * i, "%2x", &v) != 1) return false;
        out[i] = static_cast<unsigned char>(v);
    }
    return true;
}

// ---- the boot record -----------------------------------------------------------

std::string RecordText(const Firmware& f) {
    // ReadRecord parses this text back, so the two must change together. Its split at the first
    // blank lets device and version contain blanks, while a line break inside a value would end
    // the line early.
    std::string t;
    t += std::string("bank ") + f.bank + "\n";
    t += "device " + f.device + "\n";
    t += "version " + f.version + "\n";
    t += "date " + f.date + "\n";
    for (const Partition& part : f.partitions)
        t += "part " + part.name + " " + std::to_string(part.size) + " " + part.sha256 + "\n";
    return t;
}

Firmware ReadRecord() {
    // Returned, with present false, for an absent, oversized or malformed record. Fields are
    // collected in a separate object further down, so a record with one bad line yields nothing of
    // the lines before it.
    Firmware f;
    LK_PARTITION_INFO info{};
    if (LKGetPartitionInfo(UPE_BOOT_RECORD, &info) != LK_OK || info.size == 0 || info.size > 65536) return f;
    std::string text(static_cast<std::size_t>(info.size), '\0');
    if (LKReadPartition(UPE_BOOT_RECORD, text.data(), static_cast<u32>(text.size())) != LK_OK) return f;
    std::istringstream in(text);
    std::string line;
    Firmware read;
    while (std::getline(in, line)) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string::npos) return f;
        const std::string key = line.substr(0, blank), value = line.substr(blank + 1);
        if (key == "bank" && (value == "a" || value == "b")) {
            read.bank = value[0];
        } else if (key == "device") {
            read.device = value;
        } else if (key == "version") {
            read.version = value;
        } else if (key == "date") {
            read.date = value;
        } else if (key == "part") {
            std::istringstream fields(value);
            Partition part;
            if (!(fields >> part.name >> part.size >> part.sha256)) return f;
            read.partitions.push_back(part);
        } else {
            return f;
        }
    }
    if (!read.bank) return f;
    read.present = true;
    return read;
}

// One step: a new file, then lk.h's replacement of the partition by rename.
bool WriteRecord(const Firmware& f) {
    const std::string staged = SysMappedPath(kStagedRecord);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(staged).parent_path(), ec);
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out << RecordText(f);
        // The flush also reports an earlier failed open or write, and leaving the block closes the
        // file before LKUpdatePartition is given it.
        if (!out.flush()) return false;
    }
    const bool ok = LKUpdatePartition(kStagedRecord, UPE_BOOT_RECORD, 0) == LK_OK;
    std::filesystem::remove(staged, ec);
    return ok;
}

// ---- image buffers -------------------------------------------------------------

struct Buffer {
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    upe_free_fn release = nullptr;  // null: std::free
};

void Release(Buffer& b) {
    if (!b.bytes) return;
    if (b.release) b.release(b.bytes);
    else std::free(b.bytes);
    // Resetting makes a second Release harmless, so releaseAll can run over buffers that are
    // already freed or were not filled.
    b = Buffer{};
}

bool Allocate(Buffer& b, std::size_t size, const UPE_CALLBACKS& cb) {
    // malloc(0) may return null, which would look like a failure, so at least one byte is asked
    // for; b.size keeps the true size.
    const std::size_t n = std::max<std::size_t>(size, 1);
    if (cb.alloc) {
        void* p = nullptr;
        if (n > 0xFFFFFFFFull || cb.alloc(&p, static_cast<u32>(n)) != 0 || !p) return false;
        b.bytes = static_cast<unsigned char*>(p);
        b.release = cb.free;
    } else {
        b.bytes = static_cast<unsigned char*>(std::malloc(n));
        if (!b.bytes) return false;
    }
    b.size = size;
    return true;
}

bool ReadFile(const std::string& path, std::uint64_t expected, Buffer& b, const UPE_CALLBACKS& cb) {
    const int fd = ::open(SysMappedPath(path.c_str()).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Size and type come from the open descriptor, so they describe the very file that is then
    // read. A size other than the manifest's is refused before memory is taken.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == expected &&
              Allocate(b, static_cast<std::size_t>(expected), cb);
    std::size_t done = 0;
    while (ok && done < b.size) {
        const ssize_t r = ::read(fd, b.bytes + done, b.size - done);
        if (r < 0 && errno == EINTR) continue;
        // End of file here means the file shrank after the fstat; the partly filled buffer is
        // released, not returned.
        if (r <= 0) ok = false;
        else done += static_cast<std::size_t>(r);
    }
    ::close(fd);
    if (!ok) Release(b);
    return ok;
}

}  // namespace

// ---- the instance ----------------------------------------------------------------

struct upe_instance {
    bool ready = false;  // a successful init
    Manifest manifest;
    // Where each image lies: a player path, or memory of the file list.
    struct Source {
        std::string path;
        // Null for a path source. Memory is not copied at init, so the caller's data must live
        // until upe_software_update has loaded it.
        const unsigned char* data = nullptr;
        std::uint64_t size = 0;
    };
    // One entry per manifest image, in the same order; upe_software_update pairs them by index.
    std::vector<Source> sources;
    UPE_CALLBACKS callbacks{};
    std::string currentVersion;
    u32 sourceKind = 0;
};

namespace standin::upe {

void Sha256(const unsigned char* bytes, std::size_t size, unsigned char out[32]) {
    unsigned int length = 32;
    EVP_Digest(bytes, size, out, &length, EVP_sha256(), nullptr);
}

std::string HexOf(const unsigned char* bytes, std::size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < size; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

}  // namespace standin::upe

namespace {

bool SignatureHolds(const unsigned char* command, const Manifest& m) {
    std::vector<unsigned char> key;
    // An Ed25519 raw public key is 32 bytes. A missing key refuses the update instead of skipping
    // the check.
    if (!standin::keys::ReadBinaryKey(UPE_KEY_MANIFEST, key) || key.size() != 32) {
        SysLogf(kTag, "no manifest key stored: the signature cannot be checked");
        return false;
    }
    bool ok = false;
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named and the whole message goes through one
    // EVP_DigestVerify call.
    if (pkey && ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1)
        ok = EVP_DigestVerify(ctx, m.signature, sizeof m.signature, command, m.signedLength) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    return ok;
}

// The file list's entry for an image of the manifest.
bool Locate(const UPE_FILE_LIST& list, const std::string& file, upe_instance::Source& out) {
    // A base directory takes precedence: the entries are then not looked at. Only the existence of
    // a regular file is tested here; ReadFile compares the size later.
    if (list.baseDir) {
        // A result of 4096 means that no terminator was found in that range, so the path is
        // refused.
        const std::size_t baseLength = strnlen(list.baseDir, 4096);
        if (baseLength == 0 || baseLength == 4096) return false;
        out.path = std::string(list.baseDir, baseLength) + "/" + file;
        struct stat st {};
        return ::stat(SysMappedPath(out.path.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    const u32 count = std::min<u32>(list.count, UPE_MAX_FILES);
    for (u32 i = 0; i < count; ++i) {
        const UPE_FILE_ENTRY& e = list.entries[i];
        if (e.kind != UPE_FILE_MEMORY || !e.data) continue;
        const std::string name(e.name, strnlen(e.name, sizeof e.name));
        // An entry matches by its whole name or by a tail that starts after a '/': for
        // "kernel.img", "/usb/kernel.img" matches and "oldkernel.img" does not. The first match
        // wins.
        const bool same = name == file || (name.size() > file.size() && name[name.size() - file.size() - 1] == '/' &&
                                           name.compare(name.size() - file.size(), file.size(), file) == 0);
        if (!same) continue;
        out.data = e.data;
        out.size = e.size;
        return true;
    }
    return false;
}

}  // namespace

extern "C" int upe_create(upe_instance** instance) {
    if (!instance) return UPE_ERR_MANIFEST;
    *instance = new upe_instance;
    Power& p = P();
    std::lock_guard lock(p.m);
    ++p.liveInstances;
    return UPE_OK;
}

extern "C" int upe_destroy(upe_instance* instance) {
    if (!instance) return UPE_OK;
    // The date and version pointers handed out by upe_init_for_disc point into the instance and
    // end with it.
    delete instance;
    Power& p = P();
    std::lock_guard lock(p.m);
    --p.liveInstances;
    return UPE_OK;
}

extern "C" int upe_validate_digest(const char* partition, const u8* image, u32 size, const u8 digest[32]) {
    (void)partition;
    // A null image is accepted only with size 0, where the digest is that of no bytes.
    if (!digest || (!image && size)) return UPE_ERR_VALIDATION;
    unsigned char got[32];
    standin::upe::Sha256(image, size, got);
    return std::memcmp(got, digest, 32) == 0 ? 0 : UPE_ERR_VALIDATION;
}

extern "C" int upe_init_for_disc(upe_instance* instance, const UPE_FILE_LIST* fileList, const u8* commandFile,
                                 u32 commandLength, const char* deviceName, const char* currentDate,
                                 const char* currentVersion, const UPE_CALLBACKS* callbacks,
                                 const UPE_RESERVED* zeroRecord, u32 sourceKind, const char** updateDate,
                                 const char** updateVersion) {
    (void)zeroRecord;
    if (updateDate) *updateDate = nullptr;
    if (updateVersion) *updateVersion = nullptr;
    if (!instance || !fileList || !commandFile || !updateDate || !updateVersion) {
        SysLogf(kTag, "upe_init_for_disc: a null argument");
        return UPE_ERR_MANIFEST;
    }
    // Cleared before the remaining checks, so an init that fails in them also disables an update
    // accepted earlier on this instance.
    instance->ready = false;
    instance->sources.clear();
    if (sourceKind < UPE_SOURCE_DISC || sourceKind > UPE_SOURCE_NETWORK) {
        SysLogf(kTag, "upe_init_for_disc: unknown source kind %u", sourceKind);
        return UPE_ERR_MANIFEST;
    }
    // Overwrites instance->manifest, so strings returned by an earlier init are no longer valid.
    if (!standin::upe::ParseManifest(commandFile, commandLength, instance->manifest)) {
        SysLogf(kTag, "upe_init_for_disc: the manifest is unreadable");
        return UPE_ERR_MANIFEST;
    }
    const Manifest& m = instance->manifest;
    // Comes before the device and date tests because those fields prove nothing until the
    // signature holds. The images carry no signature themselves, but the signed text contains
    // their digests.
    if (!SignatureHolds(commandFile, m)) {
        SysLogf(kTag, "upe_init_for_disc: the manifest's signature is refused");
        return UPE_ERR_SIGNATURE;
    }
    // A null deviceName skips this test, and a null currentDate the next one.
    if (deviceName && m.device != deviceName) {
        SysLogf(kTag, "upe_init_for_disc: the update is for %s, this is %s", m.device.c_str(), deviceName);
        return UPE_ERR_DEVICE;
    }
    if (currentDate) {
        // Same-form dates compare as text; one that is no date cannot show
        // the update to be newer.
        if (!standin::upe::ValidDate(currentDate) || m.date < currentDate) {
            SysLogf(kTag, "upe_init_for_disc: the update of %s is older than the installed %s", m.date.c_str(),
                    currentDate);
            return UPE_ERR_OLDER;
        }
    }
    for (const auto& image : m.images) {
        upe_instance::Source source;
        if (!Locate(*fileList, image.file, source)) {
            SysLogf(kTag, "upe_init_for_disc: %s is not among the update's files", image.file.c_str());
            instance->sources.clear();
            return UPE_ERR_MANIFEST;
        }
        instance->sources.push_back(std::move(source));
    }
    // The struct is copied, so the caller's own need not outlive this call.
    instance->callbacks = callbacks ? *callbacks : UPE_CALLBACKS{};
    instance->currentVersion = currentVersion ? currentVersion : "";
    instance->sourceKind = sourceKind;
    instance->ready = true;
    *updateDate = m.date.c_str();
    *updateVersion = m.version.c_str();
    return UPE_OK;
}

extern "C" int upe_software_update(upe_instance* instance, void* context, upe_progress_fn progress) {
    if (!instance || !instance->ready) {
        SysLogf(kTag, "upe_software_update: no checked update");
        return UPE_ERR_MANIFEST;
    }
    {
        Power& p = P();
        std::lock_guard lock(p.m);
        // Only the step list and its index restart; planned cuts stay, which is how a cut set
        // beforehand reaches this flash.
        p.steps.clear();
        p.nextStep = 0;
    }
    const Manifest& m = instance->manifest;
    const UPE_CALLBACKS& cb = instance->callbacks;

    // Every image in memory and checked before the first write.
    std::vector<Buffer> images(m.images.size());
    auto releaseAll = [&] {
        for (Buffer& b : images) Release(b);
    };
    for (std::size_t i = 0; i < m.images.size(); ++i) {
        const auto& image = m.images[i];
        const auto& source = instance->sources[i];
        bool loaded = false;
        if (source.data) {
            loaded = source.size == image.size && Allocate(images[i], static_cast<std::size_t>(image.size), cb);
            // This private copy is what gets checked and later written, so a change to the
            // caller's memory after the copy has no effect.
            if (loaded && image.size) std::memcpy(images[i].bytes, source.data, static_cast<std::size_t>(image.size));
        } else {
            loaded = ReadFile(source.path, image.size, images[i], cb);
        }
        // The manifest's digest is tested for each loaded image; the caller's validate can refuse
        // an image but cannot accept one that fails the digest.
        const bool valid =
            loaded && upe_validate_digest(image.partition.c_str(), images[i].bytes, static_cast<u32>(image.size),
                                          image.sha256) == 0 &&
            (!cb.validate ||
             cb.validate(image.partition.c_str(), images[i].bytes, static_cast<u32>(image.size), image.sha256) == 0);
        if (!valid) {
            SysLogf(kTag, "upe_software_update: %s fails validation; nothing written", image.file.c_str());
            releaseAll();
            return UPE_ERR_VALIDATION;
        }
    }

    const Firmware installed = ReadRecord();
    // Without a readable record bank a is used. After a successful flash to b the next one goes to
    // a.
    const char bank = installed.present && installed.bank == 'a' ? 'b' : 'a';
    std::uint64_t total = 0;
    for (const auto& image : m.images) total += image.size * 2;  // written and read back
    std::uint64_t done = 0;
    int lastPercent = -1;
    const auto start = std::chrono::steady_clock::now();
    auto report = [&](std::uint64_t advanced) {
        done += advanced;
        if (!progress) return;
        // For one 1000-byte image total is 2000: the write brings 50, the verify 100. A repeated
        // percentage is not passed on, and 0 can be, since lastPercent starts at -1.
        const int percent = total ? static_cast<int>(std::min<std::uint64_t>(done * 100 / total, 100)) : 100;
        if (percent == lastPercent) return;
        lastPercent = percent;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
        // The remaining bytes over the mean rate so far: 500 of 2000 done in 5 s is 100 per
        // second, so 15 s remain.
        const int seconds = rate > 0 ? static_cast<int>(static_cast<double>(total - done) / rate) : 0;
        // The Power mutex is not held here, so the callback may call Steps or PowerIsOff.
        progress(context, percent, seconds);
    };

    int result = UPE_OK;
    Firmware next;
    next.bank = bank;
    next.device = m.device;
    next.version = m.version;
    next.date = m.date;
    for (std::size_t i = 0; i < m.images.size() && result == UPE_OK; ++i) {
        const auto& image = m.images[i];
        const std::string partition = BankPartition(image.partition, bank);
        // The order matters: when BeginStep refuses, WritePartition is not called and the
        // partition is not even truncated.
        if (!BeginStep("write " + partition) ||
            !WritePartition(partition, images[i].bytes, images[i].size, true, report)) {
            SysLogf(kTag, "upe_software_update: writing %s failed", partition.c_str());
            result = UPE_ERR_WRITE;
            break;
        }
        if (!BeginStep("verify " + partition) || !PartitionHolds(partition, image.size, image.sha256)) {
            SysLogf(kTag, "upe_software_update: %s does not read back as written", partition.c_str());
            result = UPE_ERR_WRITE;
            break;
        }
        report(image.size);
        // Added only after the read-back, so the new record cannot name an unverified partition.
        // The name goes in without its bank suffix, which the record's bank line supplies.
        next.partitions.push_back(
            Partition{image.partition, image.size, standin::upe::HexOf(image.sha256, sizeof image.sha256)});
    }
    releaseAll();
    if (result != UPE_OK) return result;
    // The record's bytes do not go through Allowance, so a planned byte count cannot split the
    // record; only the step test can stop it.
    if (!BeginStep("switch") || !WriteRecord(next)) {
        SysLogf(kTag, "upe_software_update: the boot record could not be switched");
        return UPE_ERR_WRITE;
    }
    if (PowerOff()) return UPE_ERR_WRITE;
    return UPE_OK;
}

// ---- control ---------------------------------------------------------------------

namespace standin::upe {

void Reset() {
    std::set<std::string> touched;
    {
        Power& p = P();
        std::lock_guard lock(p.m);
        touched.swap(p.touched);
        p.bytesLeft.reset();
        p.cutStep.reset();
        p.off = false;
        p.steps.clear();
        p.nextStep = 0;
    }
    // Must be read before anything is erased. The record may name partitions written by an earlier
    // process, which touched does not know; it names one bank, so both are added.
    const Firmware f = ReadRecord();
    for (const Partition& part : f.partitions) {
        touched.insert(BankPartition(part.name, 'a'));
        touched.insert(BankPartition(part.name, 'b'));
    }
    touched.insert(UPE_BOOT_RECORD);
    std::error_code ec;
    for (const std::string& name : touched) {
        const std::string path = DevicePath(name);
        if (!path.empty()) std::filesystem::remove(path, ec);
    }
}

bool InstallFirmware(const std::string& device, const std::string& version, const std::string& date,
                     const std::vector<std::pair<std::string, std::vector<unsigned char>>>& images) {
    Firmware f;
    f.bank = 'a';
    f.device = device;
    f.version = version;
    f.date = date;
    for (const auto& [name, bytes] : images) {
        // Ungated, so this works even while the power is off, and it records no steps.
        if (!WritePartition(BankPartition(name, 'a'), bytes.data(), bytes.size(), false, nullptr)) return false;
        unsigned char sha[32];
        Sha256(bytes.data(), bytes.size(), sha);
        f.partitions.push_back(Partition{name, bytes.size(), HexOf(sha, sizeof sha)});
    }
    return WriteRecord(f);
}

Firmware Installed() { return ReadRecord(); }

Boot Reboot() {
    {
        Power& p = P();
        std::lock_guard lock(p.m);
        // The recorded steps are kept, so a test can still read what the cut flash did.
        p.bytesLeft.reset();
        p.cutStep.reset();
        p.off = false;
    }
    Boot boot;
    boot.firmware = ReadRecord();
    if (!boot.firmware.present) return boot;
    // A record that names no partitions does not count as whole.
    boot.whole = !boot.firmware.partitions.empty();
    for (const Partition& part : boot.firmware.partitions) {
        unsigned char sha[32];
        // Only the bank in the record is checked; a half-written other bank does not make the boot
        // fail.
        if (!ShaFromHex(part.sha256, sha) ||
            !PartitionHolds(BankPartition(part.name, boot.firmware.bank), part.size, sha)) {
            boot.whole = false;
        }
    }
    return boot;
}

void CutPowerAfterBytes(std::uint64_t bytes) {
    Power& p = P();
    std::lock_guard lock(p.m);
    p.bytesLeft = bytes;
    // Without this the first write step would begin and truncate its partition before Allowance
    // found nothing left.
    if (bytes == 0) p.off = true;
}

void CutPowerAtStep(unsigned step) {
    Power& p = P();
    std::lock_guard lock(p.m);
    // An index that the flash does not reach stays planned for the next one, until Reboot or
    // Reset.
    p.cutStep = step;
}

bool PowerIsOff() { return PowerOff(); }

std::vector<std::string> Steps() {
    Power& p = P();
    std::lock_guard lock(p.m);
    // A copy made under the lock, so the caller can read it while a flash goes on.
    return p.steps;
}

unsigned LiveInstances() {
    Power& p = P();
    std::lock_guard lock(p.m);
    return p.liveInstances;
}

}  // namespace standin::upe
