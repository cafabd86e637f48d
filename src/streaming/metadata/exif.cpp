#include "streaming/metadata/records.h"
#include "util/not_built.h"

namespace cds {

void extractMetadata_EXIF(char const*, MetadataExif*, void*, int) { NotBuiltYet("extractMetadata_EXIF", 0); }

}  // namespace cds
