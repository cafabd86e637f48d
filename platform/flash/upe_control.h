/*
 * Inspection and control of the flashing service (flash/upe.h), for tests
 * and the host. The engine never calls these.
 *
 * The flash: lk.h's partitions "PART_a", "PART_b" and the boot record
 * UPE_BOOT_RECORD, text lines:
 *   "bank a" | "device NAME" | "version TEXT" | "date YYYY-MM-DD"
 *   then per partition "part PARTITION SIZE SHA256".
 * The boot record is replaced in one step (lk.h's update: a new file and a
 * rename); the bank partitions are written in place, as flash is.
 *
 * Power: the service's flash writes run as steps, recorded in order for the
 * last upe_software_update:
 *   "write PART_x" (the partition's bytes), "verify PART_x" (its read-back),
 *   once per image, then "switch" (the boot record's replacement).
 * A planned cut stops the flash at a byte count or at a step: the bytes up
 * to the cut reach the partition, nothing after it, and the service's call
 * fails with UPE_ERR_WRITE; every later write fails until Reboot().
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace standin::upe {

struct Partition {
    std::string name;  // as in the manifest ("kernel"), without the bank
    std::uint64_t size = 0;
    std::string sha256;  // lower-case hex
};

// The firmware that a boot record names.
struct Firmware {
    bool present = false;  // a boot record was read
    char bank = 0;         // 'a' or 'b'
    std::string device, version, date;
    std::vector<Partition> partitions;
};

// What a fresh start of the player finds: the boot record, and whether
// every partition it names holds exactly the bytes of its digest.
struct Boot {
    Firmware firmware;
    bool whole = false;
};

// Erases the boot record and both banks of every partition the last
// installation or flash named, restores the power, forgets the steps.
void Reset();

// Writes the images to bank a and a boot record naming them: the firmware
// installed in the factory. True on success.
bool InstallFirmware(const std::string& device, const std::string& version, const std::string& date,
                     const std::vector<std::pair<std::string, std::vector<unsigned char>>>& images);

// Reads the flash as a fresh service would at power-on; restores the power.
Boot Reboot();
// The boot record as it stands (no power change).
Firmware Installed();

// The power goes after this many more bytes written to bank partitions.
void CutPowerAfterBytes(std::uint64_t bytes);
// The power goes at the start of the step with this index (0 = first) of the
// next flash; the step does nothing.
void CutPowerAtStep(unsigned step);
bool PowerIsOff();

// The steps of the last (or running) upe_software_update, in order.
std::vector<std::string> Steps();
// Instances alive now.
unsigned LiveInstances();

// The manifest's fields as the service reads them (for the fuzz target and
// the tests). False for an unreadable manifest; the signature is not checked.
struct ManifestImage {
    std::string partition, file;
    std::uint64_t size = 0;
    unsigned char sha256[32] = {};
};
struct Manifest {
    std::string device, date, version;
    std::vector<ManifestImage> images;
    std::size_t signedLength = 0;  // bytes the signature covers
    unsigned char signature[64] = {};
};
bool ParseManifest(const unsigned char* bytes, std::size_t size, Manifest& out);

}  // namespace standin::upe
