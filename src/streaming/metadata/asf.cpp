#include "streaming/metadata/records.h"
#include "util/not_built.h"

namespace cds {

void extractMetadata_ASF(char const*, MetadataASF*, void*, unsigned int) { NotBuiltYet("extractMetadata_ASF", 0); }

}  // namespace cds
