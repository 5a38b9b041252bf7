#pragma once
// Conversions of the catalogue's text values into what the media engine is given.

#include <string>

// The engine's codec identifier of a catalogue codec code (case-sensitive); 0 for an unknown code.
int engineCodecId(const std::string &code);
// The engine's container name for a file extension.
std::string containerFormatName(const std::string &ext, const std::string &videoCodecCode);
// NTSC-style rates become n*1000/1001; any other rate a whole number per second.
void frameRateToRational(double rate, int &numerator, int &denominator);
// Bit-rate factor of the estimate: newer codecs need less for the same picture.
double codecBitRateFactor(int engineCodecId);
