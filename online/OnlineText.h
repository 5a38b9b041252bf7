#pragma once

#include <QByteArray>
#include <QString>

#include <string>

// Text conversions shared by the online services. "Wide" texts are QStrings (UTF-16).

// True when the zero-terminated bytes are well-formed UTF-8 (1- to 4-byte sequences); false for null.
bool isUtf8(const char *bytes);
// Widens zero-terminated bytes: UTF-8 when they are UTF-8, else Windows-1252 when every high byte met before the
// first other one is 0xA9 or 0xAE, else the configured 8-bit code page. Returns the count of UTF-16 units with the
// terminator, 0 when a pointer is null.
int toWideText(const char *bytes, QString *out);
// As toWideText; out is only assigned when something was converted.
int utf8ToWide(const char *bytes, QString &out);
// The UTF-8 form of a wide text; with a null buffer only the size the form needs (terminator included).
int wideToUtf8(const QString &text, char *buffer);

// MD5 of the UTF-8 form as 32 lower-case digits; out is only assigned when the digest is not empty.
void md5HexOfWide(const QString &text, QString &out);
void md5HexOfBytes(const std::string &bytes, std::string &out);

// Percent-encoding of the UTF-8 bytes: letters, digits and "-._~" stay, every other byte becomes %XX.
QString percentEncoded(const QString &text);
