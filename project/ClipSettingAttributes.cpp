/*
 * Maps a clip's video, audio, text and motion settings to XML attributes and back, using one
 * static table per record type that pairs each attribute name with a pointer to member and a text
 * form. Writing runs through writeFields, which asks differs whether a field is needed and
 * attributeText for its text; reading runs through readFields, which hands non-empty text to
 * readField. Since a writer may leave fields out, a reader whose record starts from other values
 * calls the matching takeUnwritten function first. The equaliser lists stay outside the tables and
 * are handled after the table fields, because their length depends on the band count.
 */
#include "project/ClipSettingAttributes.h"

#include "project/ResourceItemXml.h"

#include "platform/system/ParserXML.h"

#include "engine/records/QBaseMediaInfo.h"
#include "engine/records/QClipSettingData.h"

#include <QDomElement>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace clipsettings {

namespace {

// How one field is put into its attribute and read back.
enum class Form {
    Int,      // int32, "-" for negatives
    UInt,     // int32 kept as the unsigned decimal of its bit pattern: -1 is "4294967295"
    AlphaInt, // written as UInt, read in either form (the same for 0 to 255)
    Colour,   // quint32 ARGB written as its signed decimal: white is "-1"
    Flag,     // bool "1" / "0"; any non-zero number reads true
    IntFlag,  // an int holding a flag, same text
    Time,     // int64
    Double,
    Text,     // QString
    Utf8,     // QByteArray holding UTF-8
};

// One attribute of a record; exactly the member pointer that matches the form is set.
template <typename R>
struct Field
{
    // This is the key in saved files as well as the lookup key on reading; after a rename, values
    // stored under the old name are no longer found.
    const char *name;
    Form form;
    int R::*i = nullptr;
    quint32 R::*u = nullptr;
    bool R::*b = nullptr;
    qint64 R::*l = nullptr;
    double R::*d = nullptr;
    QString R::*s = nullptr;
    QByteArray R::*t = nullptr;
};

// The member's type picks the overload and with it the form, except for int members, where four
// forms share one type and the caller has to name it. Only Int, UInt, AlphaInt and IntFlag may be
// passed here: any other form would send the switches below to a member pointer that is still
// null.
template <typename R> Field<R> f(const char *n, Form form, int R::*m) { Field<R> x{n, form}; x.i = m; return x; }
template <typename R> Field<R> f(const char *n, quint32 R::*m) { Field<R> x{n, Form::Colour}; x.u = m; return x; }
template <typename R> Field<R> f(const char *n, bool R::*m) { Field<R> x{n, Form::Flag}; x.b = m; return x; }
template <typename R> Field<R> f(const char *n, qint64 R::*m) { Field<R> x{n, Form::Time}; x.l = m; return x; }
template <typename R> Field<R> f(const char *n, double R::*m) { Field<R> x{n, Form::Double}; x.d = m; return x; }
template <typename R> Field<R> f(const char *n, QString R::*m) { Field<R> x{n, Form::Text}; x.s = m; return x; }
template <typename R> Field<R> f(const char *n, QByteArray R::*m) { Field<R> x{n, Form::Utf8}; x.t = m; return x; }

using V = QVideoSettingData;
using A = QAudioSettingData;
using T = QTextSettingData;
using M = QMotionSettingData;

// One entry here is enough for a field to be written, compared, read and taken from the initial
// record, since all four walk this table. The form must stay as it is for fields already in saved
// files: a UInt field holding -1 is stored as "4294967295", which Form::Int would read as 0.
const std::vector<Field<V>> &videoFields()
{
    // Built on the first call and shared by all later ones; the returned reference stays valid
    // until the program's static objects are destroyed.
    static const std::vector<Field<V>> fields = {
        f<V>("alpha", Form::AlphaInt, &V::alpha),
        f<V>("scale_x", &V::scale_x),
        f<V>("scale_y", &V::scale_y),
        f<V>("mix_mode", Form::UInt, &V::mix_mode),
        f<V>("bilateral_radius", &V::bilateral_radius),
        f<V>("bilateral_blur", &V::bilateral_blur),
        f<V>("blur_variance", &V::blur_variance),
        f<V>("sharpen", &V::sharpen),
        f<V>("brightness", Form::UInt, &V::brightness),
        f<V>("saturation", Form::UInt, &V::saturation),
        f<V>("contrast", Form::UInt, &V::contrast),
        f<V>("hue", &V::hue),
        f<V>("offset_y", Form::Int, &V::offset_y),
        f<V>("offset_u", Form::Int, &V::offset_u),
        f<V>("offset_v", Form::Int, &V::offset_v),
        f<V>("loop", &V::loop),
        f<V>("append", &V::append),
        f<V>("mirror", &V::mirror),
        f<V>("vFlip", &V::vFlip),
        f<V>("usealign", &V::usealign),
        f<V>("angle", Form::Int, &V::angle),
        f<V>("xpos", &V::xpos),
        f<V>("ypos", &V::ypos),
        f<V>("width", &V::width),
        f<V>("height", &V::height),
        f<V>("align", Form::Int, &V::align),
        f<V>("margin_h", &V::margin_h),
        f<V>("margin_v", &V::margin_v),
        f<V>("max_width", Form::UInt, &V::max_width),
        f<V>("max_height", Form::UInt, &V::max_height),
        f<V>("mask_max_width", Form::UInt, &V::mask_max_width),
        f<V>("mask_max_height", Form::UInt, &V::mask_max_height),
        f<V>("mask_small", &V::mask_small),
        f<V>("crop_float", &V::crop_float),
        f<V>("cropf_left", &V::cropf_left),
        f<V>("cropf_top", &V::cropf_top),
        f<V>("cropf_width", &V::cropf_width),
        f<V>("cropf_height", &V::cropf_height),
        f<V>("start_time", &V::start_time),
        f<V>("duration", &V::duration),
        f<V>("split_time", &V::split_time),
        f<V>("split_duration", &V::split_duration),
        f<V>("image_progr_index", Form::UInt, &V::image_progr_index),
        f<V>("image_video_index", Form::UInt, &V::image_video_index),
        f<V>("mask_progr_index", Form::UInt, &V::mask_progr_index),
        f<V>("mask_video_index", Form::UInt, &V::mask_video_index),
        f<V>("stream_key", Form::UInt, &V::stream_key),
        f<V>("mosaic", &V::mosaic),
        f<V>("overlayScaleW", Form::UInt, &V::overlayScaleW),
        f<V>("overlayScaleH", Form::UInt, &V::overlayScaleH),
        f<V>("balance_red", Form::Int, &V::balance_red),
        f<V>("balance_blue", Form::Int, &V::balance_blue),
        f<V>("balance_green", Form::Int, &V::balance_green),
        f<V>("param_strength", &V::param_strength),
        f<V>("filterEffName", &V::filterEffName),
        f<V>("filterEff_strength", &V::filterEff_strength),
        f<V>("bReverse", &V::bReverse),
        f<V>("reverseFilePath", &V::reverseFilePath),
        f<V>("key_enable", &V::key_enable),
        f<V>("key_auto", &V::key_auto),
        f<V>("key_color", &V::key_color),
        f<V>("key_threshold", Form::Int, &V::key_threshold),
        f<V>("key_alpharange", Form::Int, &V::key_alpharange),
        f<V>("key_bAlphaChannel", &V::key_bAlphaChannel),
        f<V>("bFreezeSign", &V::bFreezeSign),
        f<V>("freezeTime", &V::freezeTime),
        f<V>("gestureAngle", Form::Int, &V::gestureAngle),
    };
    return fields;
}

// The equaliser lists are not in the table: they follow their own rule (writeEqualizer, readEqualizer).
const std::vector<Field<A>> &audioFields()
{
    // eq_count is an ordinary field here, so it is left out when it equals the initial record's,
    // even though the band lists are still written then. readAudioAttributes relies on the record
    // holding the right count in that case.
    static const std::vector<Field<A>> fields = {
        f<A>("loop", &A::loop),
        f<A>("volume", Form::UInt, &A::volume),
        f<A>("bMute", &A::bMute),
        f<A>("den_mode", Form::UInt, &A::den_mode),
        f<A>("den_param", Form::Int, &A::den_param),
        f<A>("voc_mode", Form::UInt, &A::voc_mode),
        f<A>("voc_param", Form::Int, &A::voc_param),
        f<A>("eq_count", Form::UInt, &A::eq_count),
        f<A>("rate", Form::UInt, &A::rate),
        f<A>("eq_index", Form::Int, &A::eq_index),
        f<A>("bg_progr_index", Form::UInt, &A::bg_progr_index),
        f<A>("bg_audio_index", Form::UInt, &A::bg_audio_index),
        f<A>("bReverse", &A::bReverse),
        f<A>("reverseFilePath", &A::reverseFilePath),
        f<A>("bFreezeSign", &A::bFreezeSign),
        f<A>("freezeTime", &A::freezeTime),
        f<A>("fadeIn", &A::fadeIn),
        f<A>("fadeOut", &A::fadeOut),
        f<A>("stream_key", Form::UInt, &A::stream_key),
        f<A>("bIsEnable", &A::bIsEnable),
    };
    return fields;
}

// Unlike the video table, alpha is plain UInt here, so a text record's alpha is read in the
// unsigned form only: "4294967295" gives -1, but "-1" does not parse as unsigned and gives 0.
const std::vector<Field<T>> &textFields()
{
    static const std::vector<Field<T>> fields = {
        f<T>("text", &T::text),
        f<T>("alpha", Form::UInt, &T::alpha),
        f<T>("scale_x", &T::scale_x),
        f<T>("scale_y", &T::scale_y),
        f<T>("xpos", &T::xpos),
        f<T>("ypos", &T::ypos),
        f<T>("topmost", &T::topmost),
        f<T>("asstype", Form::Int, &T::asstype),
        f<T>("usealign", &T::usealign),
        f<T>("font_name", &T::font_name),
        f<T>("font_file", &T::font_file),
        f<T>("text_size", Form::UInt, &T::text_size),
        f<T>("text_bold", &T::text_bold),
        f<T>("text_italic", &T::text_italic),
        f<T>("text_underline", &T::text_underline),
        f<T>("text_strikeout", &T::text_strikeout),
        f<T>("text_angle", Form::Int, &T::text_angle),
        f<T>("text_align", Form::Int, &T::text_align),
        f<T>("text_color", &T::text_color),
        f<T>("outline_color", &T::outline_color),
        f<T>("outline_blur", Form::UInt, &T::outline_blur),
        f<T>("outline_size", &T::outline_size),
        f<T>("shadow_color", &T::shadow_color),
        f<T>("shadow_angle", Form::Int, &T::shadow_angle),
        f<T>("shadow_offset", &T::shadow_offset),
        f<T>("shadow_blur", Form::UInt, &T::shadow_blur),
        f<T>("spacing_h", &T::spacing_h),
        f<T>("spacing_v", &T::spacing_v),
        f<T>("margin_h", &T::margin_h),
        f<T>("margin_v", &T::margin_v),
        f<T>("scale_wh", &T::scale_wh),
    };
    return fields;
}

// Fields of the Time form in this table are also what motionTimesReadable checks, so a qint64
// field added here falls under that check without further code.
const std::vector<Field<M>> &motionFields()
{
    static const std::vector<Field<M>> fields = {
        f<M>("bLoop", Form::IntFlag, &M::bLoop),
        f<M>("nLoopCount", Form::Int, &M::nLoopCount),
        f<M>("startTime", &M::startTime),
        f<M>("duration", &M::duration),
        f<M>("acceleration", &M::acceleration),
        f<M>("delay", &M::delay),
    };
    return fields;
}

// Used for single attributes and for list entries alike. For example, 0.1 + 0.2 is written as
// "0.30000000000000004", not "0.3", so no digit that matters is lost on a save and reload.
QString doubleText(double value)
{
    // QString::number ignores the user's locale; the shortest form reads back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

double textDouble(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Qt parses "inf" and "nan" successfully, so testing ok alone would let them into the record.
    return ok && std::isfinite(value) ? value : 0.0;
}

// Compares the stored values exactly, doubles included, with no tolerance: 0.1 + 0.2 against an
// initial 0.3 counts as a change and is written. Treating nearly equal values as equal would make
// them come back as the initial value.
template <typename R>
bool differs(const Field<R> &field, const R &a, const R &b)
{
    switch (field.form) {
    case Form::Int:
    case Form::UInt:
    case Form::AlphaInt:
    case Form::IntFlag: return a.*field.i != b.*field.i;
    case Form::Colour: return a.*field.u != b.*field.u;
    case Form::Flag: return a.*field.b != b.*field.b;
    case Form::Time: return a.*field.l != b.*field.l;
    case Form::Double: return a.*field.d != b.*field.d;
    case Form::Text: return a.*field.s != b.*field.s;
    case Form::Utf8: return a.*field.t != b.*field.t;
    }
    // Reached only for a value outside the enum. The switch has no default label, so a compiler
    // that warns about unhandled enumerators can point here when a form is added.
    return false;
}

// Must stay the inverse of readField for each form. A Colour of 0xFF000000, for instance, goes out
// as "-16777216", and readField casts that number back to the same 32 bits.
template <typename R>
QString attributeText(const Field<R> &field, const R &record)
{
    switch (field.form) {
    case Form::Int: return QString::number(record.*field.i);
    case Form::UInt:
    case Form::AlphaInt: return QString::number(quint32(record.*field.i));
    case Form::Colour: return QString::number(qint32(record.*field.u));
    case Form::Flag: return record.*field.b ? QStringLiteral("1") : QStringLiteral("0");
    case Form::IntFlag: return record.*field.i ? QStringLiteral("1") : QStringLiteral("0");
    // Times are never negative, so the signed decimal is the unsigned one; a negative value still reads back.
    case Form::Time: return QString::number(record.*field.l);
    case Form::Double: return doubleText(record.*field.d);
    case Form::Text: return ParserXML::xmlSafe(record.*field.s);
    case Form::Utf8: return ParserXML::xmlSafe(QString::fromUtf8(record.*field.t));
    }
    return QString();
}

// Expects non-empty text; readFields filters out the rest. Qt's conversions return 0 when they
// fail, so a malformed number overwrites the field with 0, or false for a flag, instead of keeping
// what the record had.
template <typename R>
void readField(const Field<R> &field, const QString &text, R &record)
{
    switch (field.form) {
    case Form::Int: record.*field.i = text.toInt(nullptr, 10); break;
    case Form::AlphaInt: {
        // Written in unsigned form: a value outside 0 to 255 must read back as written, not as 0.
        bool ok = false;
        // The signed reading comes first and settles "-1" and "128". "4294967295" does not fit an
        // int, so ok is false and the unsigned reading below turns it into -1.
        record.*field.i = text.toInt(&ok, 10);
        if (!ok)
            record.*field.i = int(text.toUInt(nullptr, 10));
        break;
    }
    case Form::UInt: record.*field.i = int(text.toUInt(nullptr, 10)); break;
    // Only the signed decimal fits: white must come as "-1", while "4294967295" is beyond int and
    // reads as 0.
    case Form::Colour: record.*field.u = quint32(text.toInt(nullptr, 10)); break;
    case Form::Flag: record.*field.b = text.toInt(nullptr, 10) != 0; break;
    case Form::IntFlag: record.*field.i = text.toInt(nullptr, 10) != 0 ? 1 : 0; break;
    case Form::Time: record.*field.l = itemxml::clampedTime(text.toLongLong(nullptr, 10)); break;
    case Form::Double: record.*field.d = textDouble(text); break;
    case Form::Text: record.*field.s = text; break;
    case Form::Utf8: record.*field.t = text.toUtf8(); break;
    }
}

// With all false, the element is complete only together with the same initial record: an alpha of
// 255 in both leaves no attribute, while 128 against 255 gives alpha="128". An attribute already
// on the element is not removed when its field equals the initial one, so pass an element that
// holds none of these yet.
template <typename R>
void writeFields(QDomElement &element, const std::vector<Field<R>> &fields, const R &current, const R &initial,
                 bool all)
{
    for (const Field<R> &field : fields)
        if (all || differs(field, current, initial))
            element.setAttribute(QLatin1String(field.name), attributeText(field, current));
}

// Copies the member itself instead of going through text, so the value is not altered by the
// conversions and the time clamping in readField.
template <typename R>
void copyField(const Field<R> &field, const R &from, R &to)
{
    switch (field.form) {
    case Form::Int:
    case Form::UInt:
    case Form::AlphaInt:
    case Form::IntFlag: to.*field.i = from.*field.i; break;
    case Form::Colour: to.*field.u = from.*field.u; break;
    case Form::Flag: to.*field.b = from.*field.b; break;
    case Form::Time: to.*field.l = from.*field.l; break;
    case Form::Double: to.*field.d = from.*field.d; break;
    case Form::Text: to.*field.s = from.*field.s; break;
    case Form::Utf8: to.*field.t = from.*field.t; break;
    }
}

// A field the writer left out equalled the initial record's.
template <typename R>
void takeUnwrittenFields(const QDomElement &element, const std::vector<Field<R>> &fields, const R &initial, R &record)
{
    // The emptiness test is the same as in readFields, so each table field is settled by exactly
    // one of the two: the initial record here or the attribute there. Changing one test without
    // the other would leave fields unset or set twice.
    for (const Field<R> &field : fields)
        if (element.attribute(QLatin1String(field.name)).isEmpty())
            copyField(field, initial, record);
}

template <typename R>
void readFields(const QDomElement &element, const std::vector<Field<R>> &fields, R &record)
{
    for (const Field<R> &field : fields) {
        // A missing attribute gives an empty string, so it cannot be told from one that is present
        // but empty; both keep the record's value.
        const QString text = element.attribute(QLatin1String(field.name));
        if (!text.isEmpty())
            readField(field, text, record);
    }
}

} // namespace

void writeVideoAttributes(QDomElement &element, const QVideoSettingData &current, const QVideoSettingData &initial,
                          bool all)
{
    writeFields(element, videoFields(), current, initial, all);
}

void readVideoAttributes(const QDomElement &element, QVideoSettingData &record)
{
    readFields(element, videoFields(), record);
}

void takeUnwrittenVideoFields(const QDomElement &element, const QVideoSettingData &initial, QVideoSettingData &record)
{
    takeUnwrittenFields(element, videoFields(), initial, record);
}

// Has to run before readAudioAttributes, not after it, because the band count is used there to cut
// the lists. If the initial and current counts are both 10, eq_count is left out but the lists are
// written; a record still starting at 0 bands would then end up with none.
void takeUnwrittenAudioFields(const QDomElement &element, const QAudioSettingData &initial, QAudioSettingData &record)
{
    takeUnwrittenFields(element, audioFields(), initial, record);
}

void takeUnwrittenTextFields(const QDomElement &element, const QTextSettingData &initial, QTextSettingData &record)
{
    takeUnwrittenFields(element, textFields(), initial, record);
}

// Matters for each motion record that does not start out equal to its initial one, as
// writeMotionAttributes has no way to write all fields.
void takeUnwrittenMotionFields(const QDomElement &element, const QMotionSettingData &initial,
                               QMotionSettingData &record)
{
    takeUnwrittenFields(element, motionFields(), initial, record);
}

// Looks at the raw text because the record cannot tell afterwards: readField turns an unparsable
// time into 0, which is also a valid time. Call it when such an element should be refused rather
// than read. A missing or empty time passes, since it only means the field was not written.
bool motionTimesReadable(const QDomElement &element)
{
    for (const Field<M> &field : motionFields()) {
        if (field.form != Form::Time)
            continue;
        const QString text = element.attribute(QLatin1String(field.name));
        if (text.isEmpty())
            continue;
        bool ok = false;
        const qint64 value = text.toLongLong(&ok, 10);
        // Both limits are themselves accepted, and negative times pass down to the lower one. The
        // ok test is needed because a failed conversion such as "12.5" gives 0, which lies within
        // the range.
        if (!ok || value > itemxml::kMaxFileTime || value < -itemxml::kMaxFileTime)
            return false;
    }
    return true;
}

void writeAudioAttributes(QDomElement &element, const QAudioSettingData &current, const QAudioSettingData &initial,
                          bool all)
{
    writeFields(element, audioFields(), current, initial, all);
    // The bands go down whenever there are any, changed or not; never more than the arrays hold.
    const int count = std::min({current.eq_count, int(current.eq_hz.size()), int(current.eq_db.size())});
    // Tests the record's own count, not the cut one. With eq_count 10, eight frequencies and ten
    // gains, eight values go into each list while the eq_count attribute may still say 10; the
    // reader's minimum brings it down to 8. If the cut count is 0 or negative, both attributes are
    // written empty.
    if (current.eq_count != 0) {
        element.setAttribute(QStringLiteral("eq_hz"), formatDoubleList(current.eq_hz.data(), count));
        element.setAttribute(QStringLiteral("eq_db"), formatDoubleList(current.eq_db.data(), count));
    }
}

void readAudioAttributes(const QDomElement &element, QAudioSettingData &record)
{
    // Must come first: it puts the file's eq_count into the record, and the minimum below uses it.
    readFields(element, audioFields(), record);
    // The count is checked against both lists (and the engine's limit) before anything is kept, so a count of a
    // billion or lists of different lengths never reach the record.
    const std::vector<double> hz = parseDoubleList(element.attribute(QStringLiteral("eq_hz")), kMaxEqualizerBands);
    const std::vector<double> db = parseDoubleList(element.attribute(QStringLiteral("eq_db")), kMaxEqualizerBands);
    // The lower bound of 0 is needed because eq_count is read as UInt and cast to int, so
    // "4294967295" arrives as -1. An eq_count of 10 with 8 and 9 list entries gives 8 bands.
    const int count = std::max(0, std::min({record.eq_count, int(hz.size()), int(db.size())}));
    record.setEqualizer(count, hz.data(), db.data());
}

void writeTextAttributes(QDomElement &element, const QTextSettingData &current, const QTextSettingData &initial,
                         bool all)
{
    writeFields(element, textFields(), current, initial, all);
}

void readTextAttributes(const QDomElement &element, QTextSettingData &record)
{
    readFields(element, textFields(), record);
}

void writeMotionAttributes(QDomElement &element, const QMotionSettingData &current, const QMotionSettingData &initial)
{
    // A motion equal to its initial record adds no attribute at all, which is a normal result and
    // not a failed write.
    writeFields(element, motionFields(), current, initial, false);
}

void readMotionAttributes(const QDomElement &element, QMotionSettingData &record)
{
    readFields(element, motionFields(), record);
}

QString formatDoubleList(const double *values, int count)
{
    // An empty vector's data() may be null, so a record without bands ends here.
    if (!values || count <= 0)
        return QString();
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char(',');
        // The comma can separate entries only because doubleText writes a decimal point in each
        // locale: 31.5 and 1000 give "31.5,1000", whereas a decimal comma would turn the first
        // into two entries.
        text += doubleText(values[i]);
    }
    return text;
}

// A bad part becomes 0 instead of being dropped, so later values keep their index; the frequency
// and gain lists are paired by index and would otherwise shift against each other. "1,,x" gives 1,
// 0, 0, and "1,2,3" with a limit of 2 gives 1, 2.
std::vector<double> parseDoubleList(const QString &text, int limit)
{
    std::vector<double> values;
    if (text.isEmpty() || limit <= 0)
        return values;
    // Walks the text instead of splitting it: a list of millions of parts costs no more than `limit` of them.
    int from = 0;
    while (int(values.size()) < limit) {
        const int comma = text.indexOf(QLatin1Char(','), from);
        const int end = comma < 0 ? text.size() : comma;
        values.push_back(textDouble(text.mid(from, end - from)));
        // The last part has no comma after it and is stored before this exit. After a trailing
        // comma, from equals the text's length, so one more empty part is stored: "1," gives 1, 0.
        if (comma < 0)
            break;
        from = comma + 1;
    }
    return values;
}

} // namespace clipsettings
