// NodeRecord: a record of the node list nodes.dat, one per node of the installation.
#pragma once

#include <cstddef>

#include "datafiles/field_types.h"
#include "datafiles/record_fields.h"

namespace torva::datafiles {

#define TORVA_NODE_RECORD(F)                                                                       \
    F(node_character, Char) /* 0: the one-character name of the node's work directory */           \
    F(byte_value_1, Byte)   /* 1 */
TORVA_RECORD(NodeRecord, TORVA_NODE_RECORD)

static_assert(sizeof(NodeRecord) == 2);
static_assert(offsetof(NodeRecord, byte_value_1) == 1);

} // namespace torva::datafiles
