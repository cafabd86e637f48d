#include "streaming/metadata/records.h"
#include "util/not_built.h"

namespace cds {

void extractMetadata_MP3(char const*, MetadataID3*, void*, int) { NotBuiltYet("extractMetadata_MP3", 0); }

}  // namespace cds
