// The text of the settings file: the format of Windows registry exports (regedit 5.00), written
// and read back without loss for any value type, name and byte.
#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "settings/registry.h"

namespace lumafort {

// Keys by their path below HKEY_LOCAL_MACHINE, each with its values.
using RegistryDocument = std::map<std::string, RegistryValues, RegistryNameLess>;

// Raised by ParseRegistryFile for text it cannot read; `line` counts from 1.
class RegistryFileSyntaxError : public std::runtime_error {
  public:
    RegistryFileSyntaxError(std::size_t line, const std::string& fault)
        : std::runtime_error(fault), line(line) {}
    std::size_t line;
};

// True when the name can be written into the file: no control bytes (they would break lines).
bool IsWritableRegistryName(std::string_view name);
// True for a key path of one or more non-empty names joined by single backslashes, without
// control bytes.
bool IsWritableRegistryKeyPath(std::string_view path);

// The file text: the header line, then per key a "[HKEY_LOCAL_MACHINE\path]" line and one line
// per value. REG_SZ data that ends in its only zero byte is written as "text" with \\ and \"
// escaped and bytes 0x80..0xFF as they are (the file is in the system's single-byte character
// set); 4-byte REG_DWORD data as dword:xxxxxxxx; REG_BINARY as hex:xx,xx; every other type, and
// strings that are not plain text, as hex(N):xx,xx with N the type number in hexadecimal. Long
// hex lists go on over lines ending in a backslash, as regedit writes them. Lines end in LF.
std::string FormatRegistryFile(const RegistryDocument& document);

// Reads text written by FormatRegistryFile or by regedit in its 5.00 format (also with CRLF line
// ends and ';' comment lines); throws RegistryFileSyntaxError for anything else, including the
// deletion forms [-key] and "name"=-, which a stored file never holds.
RegistryDocument ParseRegistryFile(std::string_view text);

}  // namespace lumafort
