/*
 * adhoc_listing.cpp: writes a code unit tree as an assembler listing.
 * Numbers are written so that they read back to the same bits; texts with
 * NUL bytes are cut there, as the machine holds them.
 */
#include "tools/adhoc/adhoc_listing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Appends the text in double quotes, escaped so that quotes, backslashes and control bytes cannot
// break the listing's line. A null pointer comes out as "", the same as an empty text.
static void listing_string(std::string &out, const char *text)
{
    out += '"';
    // Bytes are read unsigned: where char is signed, 0xE9 would be negative and print
    // sign-extended instead of as \xE9.
    for (const unsigned char *p = (const unsigned char *)(text ? text : ""); *p; p++) {
        char buffer[8];
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (*p < 0x20 || *p >= 0x7F) {
                snprintf(buffer, sizeof buffer, "\\x%02X", *p);
                out += buffer;
            } else {
                out += (char)*p;
            }
        }
    }
    out += '"';
}

// Quoted names with single spaces between them, as in ["a" "b"]. A count of zero gives [] and
// never touches the array.
static void listing_list(std::string &out, char **names, int32_t count)
{
    out += '[';
    for (int32_t i = 0; i < count; i++) {
        if (i)
            out += ' ';
        listing_string(out, names[i]);
    }
    out += ']';
}

static void listing_double(std::string &out, double d)
{
    char buffer[64];
    // 17 significant digits identify any finite double. Infinities and NaNs go out as raw bits, so
    // infinity is bits:0x7FF0000000000000 and a NaN keeps its payload.
    if (std::isfinite(d)) {
        snprintf(buffer, sizeof buffer, "%.17g", d);
    } else {
        unsigned long long bits;
        memcpy(&bits, &d, 8);
        snprintf(buffer, sizeof buffer, "bits:0x%016llX", bits);
    }
    out += buffer;
}

static void listing_float(std::string &out, double d)
{
    char buffer[64];
    // Narrowed before the test, so both the finite check and the nine digits describe the float:
    // 0.1 prints as 0.100000001.
    float f = (float)d;
    if (std::isfinite(f)) {
        snprintf(buffer, sizeof buffer, "%.9g", (double)f);
    } else {
        unsigned bits;
        memcpy(&bits, &f, 4);
        snprintf(buffer, sizeof buffer, "bits:0x%08X", bits);
    }
    out += buffer;
}

// Calls itself for nested units. The caller has already placed the cursor, so the header gets no
// padding; at indent 0 instructions start at column 2, a nested unit and its closing brace at
// column 4.
static void listing_unit(std::string &out, const AdhocCodeUnit *unit, int indent)
{
    std::string pad(indent, ' ');
    out += "unit ";
    listing_string(out, unit->name);
    out += ' ';
    listing_list(out, unit->param_names, unit->param_count);
    out += " locals " + std::to_string(unit->local_count) + " reserved " + std::to_string(unit->reserved) + " {\n";
    for (int32_t i = 0; i < unit->instruction_count; i++) {
        const AdhocInstruction *ins = &unit->instructions[i];
        out += pad + "  " + std::to_string(ins->line) + ": " + adhoc_opcode_name(ins->opcode);
        const char *layout = adhoc_opcode_layout(ins->opcode);
        // Each layout letter prints one operand, in order; a null layout prints the opcode name
        // alone.
        for (const char *l = layout ? layout : ""; *l; l++) {
            if (*l != 'F')
                out += ' ';
            switch (*l) {
            case 's': listing_string(out, ins->text); break;
            case 'S': listing_list(out, ins->names, ins->name_count); break;
            // Signedness matters here: low 32 bits all set print as -1 under 'i' but 4294967295
            // under 'I'.
            case 'i': out += std::to_string((int32_t)ins->operand); break;
            case 'I': out += std::to_string((uint32_t)ins->operand); break;
            case 'b': out += std::to_string((uint32_t)ins->operand); break;
            case 'v': out += std::to_string(ins->slot); break;
            case 'q': out += std::to_string(ins->operand); break;
            case 'Q': out += std::to_string((uint64_t)ins->operand); break;
            case 'd': listing_double(out, ins->number); break;
            case 'f': listing_float(out, ins->number); break;
            case 'F':
                out += '\n' + pad + "    ";
                listing_unit(out, ins->nested, indent + 4);
                break;
            }
        }
        // The instruction's index within its own unit, from 0; left off after a nested unit, where
        // it would trail the closing brace.
        if (!layout || !strchr(layout, 'F'))
            out += "  # " + std::to_string(i);
        out += '\n';
    }
    out += pad + "}";
}

// The unit must not be null. The final newline is added here because listing_unit stops at its
// brace.
std::string adhoc_listing(const AdhocCodeUnit *unit)
{
    std::string out;
    listing_unit(out, unit, 0);
    out += '\n';
    return out;
}
