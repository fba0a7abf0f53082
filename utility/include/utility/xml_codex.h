// The XML codex: the write-only XML document model (document, document type
// and nodes) and its escaping.
#pragma once

#include "utility/xml_codex_document.h"
#include "utility/xml_codex_entities.h"
#include "utility/xml_codex_node.h"
