/*
 * adhoc_listing.h: the text listing of a loaded compiled script, in the
 * form the assembler (tools/fixture/fixture_adhoc.h) reads back.
 */
#ifndef KIVO_TOOLS_ADHOC_LISTING_H
#define KIVO_TOOLS_ADHOC_LISTING_H

#include "adhoc/adhoc.h"

#include <string>

std::string adhoc_listing(const AdhocCodeUnit *unit);

#endif
