#include "platform/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>

// The name as it stands in a folder that may be searched but not listed
// (mode 0711 for whoever is not its owner): the spelling given, then all in
// lower case, then all in upper case, the first that is there; the spelling
// given when none is.
static std::string guess_name(int folder, const std::string& name)
{
    std::string lower = name, upper = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& spelling : {name, lower, upper}) {
        struct stat st;
        if (fstatat(folder, spelling.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return spelling;
    }
    return name;
}

std::string file_name_match(int folder, const std::string& name)
{
    if (name == "." || name == "..")
        return name;
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            close(listed);
        return guess_name(folder, name);
    }
    std::string found = name;
    bool exact = false, folded = false;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, name.c_str()) == 0) {
            exact = true;
            break;
        }
        if (!folded && strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            folded = true;
        }
    }
    closedir(dir);
    return exact ? name : found;
}

namespace {

// The length of the character of UTF-8 that starts at text[i] and is not a
// control character (of the second range, U+0080 to U+009F, which some
// terminals act on too); 0 where none does.
size_t printable_character(const std::string& text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i + k) & 0x3Fu);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code <= 0x9F)
        return 0;
    return length;
}

// Escapes what may not reach a line of text as it is; a backslash too where
// it is not the game's own separator.
std::string printable(const std::string& name, bool escape_backslash)
{
    std::string shown;
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\\' && escape_backslash) {
            shown += "\\\\";
            ++i;
            continue;
        }
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
            ++i;
            continue;
        }
        if (const size_t length = c >= 0x80 ? printable_character(name, i) : 0) {
            shown.append(name, i, length);
            i += length;
            continue;
        }
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else {
            static const char digits[] = "0123456789abcdef";
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 15];
        }
        ++i;
    }
    return shown;
}

} // namespace

std::string file_name_printable_game(const std::string& name) { return printable(name, false); }

std::string file_name_printable_host(const std::string& name) { return printable(name, true); }
