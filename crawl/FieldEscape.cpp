/*
 * Escapes a field one character at a time, so that TAB and LF stay free as separators.
 */
#include "FieldEscape.h"

std::string EscapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (const char c : field) {
        switch (c) {
        // Doubled so that a written backslash followed by 't' differs from an escaped TAB.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}
