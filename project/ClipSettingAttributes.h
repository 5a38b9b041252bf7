#pragma once

#include <QString>

#include <vector>

class QDomElement;
struct QAudioSettingData;
struct QMotionSettingData;
struct QTextSettingData;
struct QVideoSettingData;

// The attributes of a clip's settings records inside "MediaSettings" ("videoInfo", "audioInfo", "textInfo") and of a
// motion record ("motionInfo").
//
// A writer puts down a field when `all` is set or when it differs from the initial record (what the item had when it
// was made from its media); a reader applies the attributes over the record it is given, so a missing or empty
// attribute keeps the field. Numbers are written and read in the C locale whatever the user's locale; doubles in
// their shortest exact form; a number that does not parse, or a double that is not finite, reads 0.
namespace clipsettings {

// The engine's equaliser keeps no more bands than this (vlAudioSetEqualizer ignores the rest); a file never makes
// us hold more.
constexpr int kMaxEqualizerBands = 64;

void writeVideoAttributes(QDomElement &element, const QVideoSettingData &current, const QVideoSettingData &initial,
                          bool all);
void readVideoAttributes(const QDomElement &element, QVideoSettingData &record);

// "eq_hz" and "eq_db" are written whenever the record has bands. Reading always replaces both lists; the band count
// is the smallest of "eq_count" (or the record's count when absent), the two list lengths and the engine's limit.
void writeAudioAttributes(QDomElement &element, const QAudioSettingData &current, const QAudioSettingData &initial,
                          bool all);
void readAudioAttributes(const QDomElement &element, QAudioSettingData &record);

void writeTextAttributes(QDomElement &element, const QTextSettingData &current, const QTextSettingData &initial,
                         bool all);
void readTextAttributes(const QDomElement &element, QTextSettingData &record);

// A writer leaves out what equals the initial record, which the reader's record may not start from (a title's place
// comes from its library item, its initial record from the item's own design): the fields the element does not
// hold are set to the initial record's before the attributes are read over them.
void takeUnwrittenVideoFields(const QDomElement &element, const QVideoSettingData &initial, QVideoSettingData &record);
void takeUnwrittenAudioFields(const QDomElement &element, const QAudioSettingData &initial, QAudioSettingData &record);
void takeUnwrittenTextFields(const QDomElement &element, const QTextSettingData &initial, QTextSettingData &record);

// Motion records are always written as differences.
void writeMotionAttributes(QDomElement &element, const QMotionSettingData &current, const QMotionSettingData &initial);
void readMotionAttributes(const QDomElement &element, QMotionSettingData &record);
void takeUnwrittenMotionFields(const QDomElement &element, const QMotionSettingData &initial,
                               QMotionSettingData &record);
// False when a time of the element (start, length, delay) is no whole number or lies beyond what a file holds.
bool motionTimesReadable(const QDomElement &element);

// Doubles joined by "," without blanks, each in its shortest exact form; "" for none.
QString formatDoubleList(const double *values, int count);
// At most `limit` values from the front of such a list (the rest is not looked at); empty parts and parts that do
// not parse read 0. An empty text gives no values.
std::vector<double> parseDoubleList(const QString &text, int limit);

} // namespace clipsettings
