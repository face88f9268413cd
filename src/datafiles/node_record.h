// NodeRecord: a record of the node list nodes.dat, one per node of the installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_NODE_RECORD(F)                                                                       \
    F(0, node_character, Char) /* the one-character name of the node's work directory */           \
    F(1, byte_value_1, Byte)
TORVA_RECORD(NodeRecord, 2, TORVA_NODE_RECORD)

} // namespace torva::datafiles
