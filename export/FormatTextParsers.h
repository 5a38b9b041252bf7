#pragma once
// Readers of the catalogue's value texts ("1920*1080", "29.97 fps", "70 %", "3000 kbps", "44100 HZ") and the
// channel names shown for its channel values. Every reader takes the number in front of its unit; a text
// without the unit, or without a number before it, gives 0. Numbers are read the same in every locale.

#include <string>

// Width and height around the first "*"; 0 and 0 when there is none.
void parseResolutionText(const std::string &text, int &width, int &height);
// The number before the first "f".
void parseFpsValue(const std::string &text, double &fps);
// The number before the first "%".
void parsePercentValue(const std::string &text, int &percent);
// The number before the first "k".
void parseKbpsValue(const std::string &text, int &kbps);
// The number before the first "H".
void parseHzValue(const std::string &text, int &hz);
// "Auto" or "0" -> "Auto", "1" -> "Mono", "2" -> "Stereo", "6" -> "5.1 Surround", anything else unchanged.
std::string channelText(const std::string &channels);
