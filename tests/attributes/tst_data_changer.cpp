// The attribute panel's record writers: every named field written and read back, unchanged values
// that touch nothing, refused ranges, the text layout mark, the combined-text refresh of a size
// write, the named single-field slots, the edit targets and the controller base.
#include "attributes/QAttributeObservers.h"
#include "attributes/QBaseMediaInfoController.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QMediaGeometryController.h"
#include "engine/records/QBaseMediaInfo.h"
#include "engine/QMediaSettingClasses.h"
#include "engine/QThirdEffectManager.h"
#include "engine/QTLPlayManager.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"

#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include "tests/support/MotionRowFixture.h"

namespace {

// Keeps all three records and counts how often each is set back (every set applies the record).
class AllRecordsSetting : public QBaseMediaSettings
{
public:
    AllRecordsSetting() : QBaseMediaSettings(0) {}
    // Names all three records, so a write in any known category finds its target. The standard
    // text setting used in other tests keeps no audio record and refuses audio writes.
    int settingMask() const override { return SettingMaskVideo | SettingMaskText | SettingMaskAudio; }
    // Reports success without reading the info; the tests fill the records through the setters
    // instead.
    bool initFromMediaInfo(const QBaseMediaInfo &) override { return true; }
    // Counts the call before handing it to the base class, which does the storing. A record that
    // is set back with unchanged contents is therefore counted as well.
    bool setVideoSetting(const QVideoSettingData &in, bool secondary) override
    {
        ++videoSets;
        return QBaseMediaSettings::setVideoSetting(in, secondary);
    }
    bool setAudioSetting(const QAudioSettingData &in, bool secondary) override
    {
        ++audioSets;
        return QBaseMediaSettings::setAudioSetting(in, secondary);
    }
    bool setTextSetting(const QTextSettingData &in, bool secondary) override
    {
        ++textSets;
        return QBaseMediaSettings::setTextSetting(in, secondary);
    }
    // One field write must bring this sum to exactly 1, which also catches a write that sets back
    // a second, unrelated record.
    int sets() const { return videoSets + audioSets + textSets; }
    // Public so that a test can set the counters to zero after its own setup calls.
    int videoSets = 0, audioSets = 0, textSets = 0;
};

// Every number and flag field of the category's live record, as bytes of the field table.
QByteArray snapshot(QBaseMediaSettings &s, quint32 category)
{
    int n = 0;
    // The field table gives the order and the widths. The values are packed one after another
    // without padding, so a caller can find a field again by adding up the widths before it.
    const QSettingField *f = settingFields(category, &n);
    QVideoSettingData v;
    QAudioSettingData a;
    QTextSettingData t;
    // Stays null for an unknown category or when the settings do not keep that record; the result
    // is then an empty array.
    const void *record = nullptr;
    if (category == SettingCategoryVideo && s.videoSetting(v, false))
        record = &v;
    else if (category == SettingCategoryAudio && s.audioSetting(a, false))
        record = &a;
    else if (category == SettingCategoryText && s.textSetting(t, false))
        record = &t;
    QByteArray out;
    for (int i = 0; record && i < n; ++i) {
        // Eight bytes hold the widest number in the table, a double. The zero fill gives the bytes
        // a defined value before each read.
        char buf[8] = {};
        readSettingBytes(category, record, f[i].pos, f[i].width, buf);
        out.append(buf, f[i].width);
    }
    return out;
}

// Returns the raw bytes of one field, or an empty array when the record is missing or the read is
// refused. Callers can therefore compare the size with the expected width to see that the read
// worked.
QByteArray fieldBytes(QBaseMediaSettings &s, quint32 category, int pos, int width)
{
    QVideoSettingData v;
    QAudioSettingData a;
    QTextSettingData t;
    char buf[8] = {};
    bool ok = false;
    if (category == SettingCategoryVideo && s.videoSetting(v, false))
        ok = readSettingBytes(category, &v, pos, width, buf);
    else if (category == SettingCategoryAudio && s.audioSetting(a, false))
        ok = readSettingBytes(category, &a, pos, width, buf);
    else if (category == SettingCategoryText && s.textSetting(t, false))
        ok = readSettingBytes(category, &t, pos, width, buf);
    return ok ? QByteArray(buf, width) : QByteArray();
}

// A value of the field's width that differs from what the field holds: a flag (also one kept in an
// int) flips, a number changes.
QByteArray otherValue(const QByteArray &current, bool flag)
{
    // A one-byte field is taken as a flag whatever the second argument says: zero becomes 1 and
    // anything else becomes 0.
    if (current.size() == 1)
        return QByteArray(1, current.at(0) ? char(0) : char(1));
    QByteArray out = current;
    if (flag) {
        // The flag counts as off only when all four bytes are zero. The number rule further down
        // would not do here: an "on" flag of 1 would become 1 * 3 + 7 = 10, which is still "on",
        // and the changer would treat the write as no change.
        const qint32 flipped = current.count(char(0)) == current.size() ? 1 : 0;
        std::memcpy(out.data(), &flipped, 4);
        return out;
    }
    if (current.size() == 8) {
        double d = 0;
        std::memcpy(&d, current.constData(), 8);
        // Turns 0 into 12.375 and 1 into 13.875, both exact in binary, so the byte comparison
        // afterwards holds. Only -24.75 would map to itself.
        d = d * 1.5 + 12.375;
        std::memcpy(out.data(), &d, 8);
        return out;
    }
    quint32 i = 0;
    std::memcpy(&i, current.constData(), 4);
    // Unsigned arithmetic, so an overflow wraps in a defined way. 0 becomes 7 and 255 becomes 772.
    // The result differs from every input, because 2 * i + 7 is odd and so cannot be zero modulo
    // 2^32.
    i = i * 3u + 7u;
    std::memcpy(out.data(), &i, 4);
    return out;
}

// A text clip whose effects are a bouncing text and a motion preset.
class EffectTextSetting : public QStdTextSetting
{
public:
    EffectTextSetting()
    {
        QBaseMediaInfo info;
        info.mEffectName = "Bounce";
        info.mMotionEffectName = "Normal";
        // The kinds are set before the effects are loaded, one for the text effect and one for the
        // motion, matching the two names in the info.
        m_effects.setKind(ThirdEffectSubtitle | ThirdEffectWatermarkMotion);
        m_effects.loadEffects(info);
    }
    // The getter is const, but the tests and the changer write parameters through the pointer,
    // hence the cast. The manager is a member, so the pointer is good just as long as this
    // settings object lives.
    QThirdEffectManager *thirdEffectManager() const override { return const_cast<QThirdEffectManager *>(&m_effects); }

private:
    QThirdEffectManager m_effects;
};

class Controller : public QBaseMediaInfoController
{
public:
    // Reads the alpha at the very moment of the notification, so a test can tell whether the new
    // record was already in place. Every link may be null: without a changer, settings or a video
    // record the value becomes -1.
    void mediaDataSettingChanged() override
    {
        ++reads;
        QVideoSettingData v;
        alpha = dataChanger() && dataChanger()->mediaSettings() && dataChanger()->mediaSettings()->videoSetting(v)
            ? v.alpha
            : -1;
    }
    // Called when a changer is attached, which is a separate event from a change of the edited
    // settings.
    void mediaChangerChanged() override { ++changerChanges; }
    // An alpha of -1 means that nothing has been read yet or that there was no video record.
    int reads = 0, changerChanges = 0, alpha = -1;
};

} // namespace


// The known wipe and parameters the motion tests below drive.
static motiontest::MotionRowFixture g_motionRows;
// Most tests follow one pattern: a settings object on the stack, a changer pointed at it, and a
// spy on the refresh signal. A write then has to agree in three places, the return value, the
// bytes read back and the number of refreshes, since a change that is stored but not announced, or
// announced but not stored, would leave the panel and the picture apart.
class TestDataChanger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vlEngineInit(-1); }
    void everyNamedFieldWritesAndReadsBack_data();
    void everyNamedFieldWritesAndReadsBack();
    void stringFieldsWriteAndReadBack_data();
    void stringFieldsWriteAndReadBack();
    void refusedWritesChangeNothing_data();
    void refusedWritesChangeNothing();
    void textLayoutMark();
    void audioWriteToTextClipChangesNothing();
    void flagInAnIntComparesAsAFlag();
    void sizeWriteRefreshesCombinedTexts();
    void namedSlots_data();
    void namedSlots();
    void colourAlphaSlots();
    void thirdEffectValues();
    void thirdEffectWithoutManagerChangesNothing();
    void editTargets();
    void controllerBaseFollowsTheChanger();
};

void TestDataChanger::everyNamedFieldWritesAndReadsBack_data()
{
    // The column types must match the streamed values exactly, because Qt Test checks the type of
    // each cell.
    QTest::addColumn<quint32>("category");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("tableName");
    const quint32 V = SettingCategoryVideo, A = SettingCategoryAudio, T = SettingCategoryText;
    // Two names per row, because the constant and the record table do not always agree: base_width
    // is called extra[0] in the table, hasVideo is aux_flag_2 and rendered_width is box_width. The
    // first name labels the row, the second is compared with the table.
    struct Row { quint32 c; int pos; int width; const char *name; const char *tableName; };
    // The width is the storage size, not the meaning: a flag takes 1 byte in the video and text
    // records but 4 in the audio record, as the two bReverse rows show. A row with the wrong width
    // fails before anything is written.
    const Row rows[] = {
        {V, VideoField::alpha, 4, "video alpha", "alpha"},
        {V, VideoField::scale_x, 8, "video scale_x", "scale_x"},
        {V, VideoField::scale_y, 8, "video scale_y", "scale_y"},
        {V, VideoField::mix_mode, 4, "video mix_mode", "mix_mode"},
        {V, VideoField::bilateral_radius, 8, "video bilateral_radius", "bilateral_radius"},
        {V, VideoField::bilateral_blur, 8, "video bilateral_blur", "bilateral_blur"},
        {V, VideoField::blur_variance, 8, "video blur_variance", "blur_variance"},
        {V, VideoField::sharpen, 8, "video sharpen", "sharpen"},
        {V, VideoField::brightness, 4, "video brightness", "brightness"},
        {V, VideoField::saturation, 4, "video saturation", "saturation"},
        {V, VideoField::contrast, 4, "video contrast", "contrast"},
        {V, VideoField::hue, 8, "video hue", "hue"},
        {V, VideoField::offset_y, 4, "video offset_y", "offset_y"},
        {V, VideoField::offset_u, 4, "video offset_u", "offset_u"},
        {V, VideoField::offset_v, 4, "video offset_v", "offset_v"},
        {V, VideoField::loop, 1, "video loop", "loop"},
        {V, VideoField::append, 1, "video append", "append"},
        {V, VideoField::mirror, 1, "video mirror", "mirror"},
        {V, VideoField::vFlip, 1, "video vFlip", "vFlip"},
        {V, VideoField::usealign, 4, "video usealign", "usealign"},
        {V, VideoField::angle, 4, "video angle", "angle"},
        {V, VideoField::xpos, 8, "video xpos", "xpos"},
        {V, VideoField::ypos, 8, "video ypos", "ypos"},
        {V, VideoField::width, 8, "video width", "width"},
        {V, VideoField::height, 8, "video height", "height"},
        {V, VideoField::base_width, 8, "video base_width", "extra[0]"},
        {V, VideoField::base_height, 8, "video base_height", "extra[1]"},
        {V, VideoField::align, 4, "video align", "align"},
        {V, VideoField::margin_h, 8, "video margin_h", "margin_h"},
        {V, VideoField::margin_v, 8, "video margin_v", "margin_v"},
        {V, VideoField::max_width, 4, "video max_width", "max_width"},
        {V, VideoField::max_height, 4, "video max_height", "max_height"},
        {V, VideoField::mask_max_width, 4, "video mask_max_width", "mask_max_width"},
        {V, VideoField::mask_max_height, 4, "video mask_max_height", "mask_max_height"},
        {V, VideoField::mask_small, 1, "video mask_small", "mask_small"},
        {V, VideoField::crop_float, 1, "video crop_float", "crop_float"},
        {V, VideoField::cropf_left, 8, "video cropf_left", "cropf_left"},
        {V, VideoField::cropf_top, 8, "video cropf_top", "cropf_top"},
        {V, VideoField::cropf_width, 8, "video cropf_width", "cropf_width"},
        {V, VideoField::cropf_height, 8, "video cropf_height", "cropf_height"},
        {V, VideoField::start_time, 8, "video start_time", "start_time"},
        {V, VideoField::duration, 8, "video duration", "duration"},
        {V, VideoField::split_time, 8, "video split_time", "split_time"},
        {V, VideoField::split_duration, 8, "video split_duration", "split_duration"},
        {V, VideoField::image_progr_index, 4, "video image_progr_index", "image_progr_index"},
        {V, VideoField::image_video_index, 4, "video image_video_index", "image_video_index"},
        {V, VideoField::mask_progr_index, 4, "video mask_progr_index", "mask_progr_index"},
        {V, VideoField::mask_video_index, 4, "video mask_video_index", "mask_video_index"},
        {V, VideoField::stream_key, 4, "video stream_key", "stream_key"},
        {V, VideoField::mosaic, 8, "video mosaic", "mosaic"},
        {V, VideoField::overlayScaleW, 4, "video overlayScaleW", "overlayScaleW"},
        {V, VideoField::overlayScaleH, 4, "video overlayScaleH", "overlayScaleH"},
        {V, VideoField::balance_red, 4, "video balance_red", "balance_red"},
        {V, VideoField::balance_blue, 4, "video balance_blue", "balance_blue"},
        {V, VideoField::balance_green, 4, "video balance_green", "balance_green"},
        {V, VideoField::param_strength, 8, "video param_strength", "param_strength"},
        {V, VideoField::filterEff_strength, 8, "video filterEff_strength", "filterEff_strength"},
        {V, VideoField::bReverse, 1, "video bReverse", "bReverse"},
        {V, VideoField::key_enable, 1, "video key_enable", "key_enable"},
        {V, VideoField::key_auto, 1, "video key_auto", "key_auto"},
        {V, VideoField::key_color, 4, "video key_color", "key_color"},
        {V, VideoField::key_threshold, 4, "video key_threshold", "key_threshold"},
        {V, VideoField::key_alpharange, 4, "video key_alpharange", "key_alpharange"},
        {V, VideoField::key_bAlphaChannel, 1, "video key_bAlphaChannel", "key_bAlphaChannel"},
        {V, VideoField::bFreezeSign, 1, "video bFreezeSign", "bFreezeSign"},
        {V, VideoField::freezeTime, 8, "video freezeTime", "freezeTime"},
        {V, VideoField::gestureAngle, 4, "video gestureAngle", "gestureAngle"},
        {V, VideoField::hasVideo, 1, "video hasVideo", "aux_flag_2"},
        {V, VideoField::showTransform, 1, "video showTransform", "aux_flag_3"},
        {A, AudioField::loop, 4, "audio loop", "loop"},
        {A, AudioField::volume, 4, "audio volume", "volume"},
        {A, AudioField::bMute, 4, "audio bMute", "bMute"},
        {A, AudioField::den_mode, 4, "audio den_mode", "den_mode"},
        {A, AudioField::den_param, 4, "audio den_param", "den_param"},
        {A, AudioField::voc_mode, 4, "audio voc_mode", "voc_mode"},
        {A, AudioField::voc_param, 4, "audio voc_param", "voc_param"},
        {A, AudioField::rate, 4, "audio rate", "rate"},
        {A, AudioField::eq_index, 4, "audio eq_index", "eq_index"},
        {A, AudioField::bg_progr_index, 4, "audio bg_progr_index", "bg_progr_index"},
        {A, AudioField::bg_audio_index, 4, "audio bg_audio_index", "bg_audio_index"},
        {A, AudioField::bReverse, 4, "audio bReverse", "bReverse"},
        {A, AudioField::bFreezeSign, 4, "audio bFreezeSign", "bFreezeSign"},
        {A, AudioField::freezeTime, 8, "audio freezeTime", "freezeTime"},
        {A, AudioField::fadeIn, 8, "audio fadeIn", "fadeIn"},
        {A, AudioField::fadeOut, 8, "audio fadeOut", "fadeOut"},
        {A, AudioField::stream_key, 4, "audio stream_key", "stream_key"},
        {A, AudioField::bIsEnable, 4, "audio bIsEnable", "bIsEnable"},
        {T, TextField::alpha, 4, "text alpha", "alpha"},
        {T, TextField::scale_x, 8, "text scale_x", "scale_x"},
        {T, TextField::scale_y, 8, "text scale_y", "scale_y"},
        {T, TextField::xpos, 8, "text xpos", "xpos"},
        {T, TextField::ypos, 8, "text ypos", "ypos"},
        {T, TextField::topmost, 1, "text topmost", "topmost"},
        {T, TextField::asstype, 4, "text asstype", "asstype"},
        {T, TextField::usealign, 1, "text usealign", "usealign"},
        {T, TextField::text_size, 4, "text text_size", "text_size"},
        {T, TextField::text_bold, 1, "text text_bold", "text_bold"},
        {T, TextField::text_italic, 1, "text text_italic", "text_italic"},
        {T, TextField::text_underline, 1, "text text_underline", "text_underline"},
        {T, TextField::text_strikeout, 1, "text text_strikeout", "text_strikeout"},
        {T, TextField::text_angle, 4, "text text_angle", "text_angle"},
        {T, TextField::text_align, 4, "text text_align", "text_align"},
        {T, TextField::text_color, 4, "text text_color", "text_color"},
        {T, TextField::outline_color, 4, "text outline_color", "outline_color"},
        {T, TextField::outline_blur, 4, "text outline_blur", "outline_blur"},
        {T, TextField::outline_size, 8, "text outline_size", "outline_size"},
        {T, TextField::shadow_color, 4, "text shadow_color", "shadow_color"},
        {T, TextField::shadow_angle, 4, "text shadow_angle", "shadow_angle"},
        {T, TextField::shadow_offset, 8, "text shadow_offset", "shadow_offset"},
        {T, TextField::shadow_blur, 4, "text shadow_blur", "shadow_blur"},
        {T, TextField::spacing_h, 8, "text spacing_h", "spacing_h"},
        {T, TextField::spacing_v, 8, "text spacing_v", "spacing_v"},
        {T, TextField::margin_h, 8, "text margin_h", "margin_h"},
        {T, TextField::margin_v, 8, "text margin_v", "margin_v"},
        {T, TextField::relayout, 1, "text relayout", "relayout"},
        {T, TextField::rendered_width, 8, "text rendered_width", "box_width"},
        {T, TextField::rendered_height, 8, "text rendered_height", "box_height"},
        {T, TextField::scale_wh, 8, "text scale_wh", "scale_wh"},
    };
    // The table name is converted to QString here to fit its column type.
    for (const Row &r : rows)
        QTest::newRow(r.name) << r.c << r.pos << r.width << QString::fromLatin1(r.tableName);
}

void TestDataChanger::everyNamedFieldWritesAndReadsBack()
{
    QFETCH(quint32, category);
    QFETCH(int, pos);
    QFETCH(int, width);
    QFETCH(QString, tableName);
    // The constant names the field of the record table that it claims.
    const QSettingField *f = settingFieldAt(category, pos);
    // Stops the test before the pointer is used when no field begins at this position.
    QVERIFY(f);
    QCOMPARE(QString::fromLatin1(f->name), tableName);
    QCOMPARE(f->width, width);

    // Declared before the changer that points to it, so it is destroyed after the changer.
    AllRecordsSetting s;
    QMediaDataChanger changer;
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    const QByteArray before = snapshot(s, category);
    const QByteArray current = fieldBytes(s, category, pos, width);
    // An empty result would mean that the read was refused, so this also proves that the field can
    // be read at its full width.
    QCOMPARE(current.size(), width);
    // The table's kind decides how a different value is made: a flag kept in an int has to flip
    // between zero and nonzero, while a plain int just needs another number.
    const QByteArray next = otherValue(current, f->kind == QSettingField::FlagInt);

    QVERIFY(changer.writeSettingField(category, pos, width, next.constData()));
    QCOMPARE(fieldBytes(s, category, pos, width), next);
    QCOMPARE(refresh.count(), 1);
    // The record was set back once, and no other record was touched, because the sum covers all
    // three.
    QCOMPARE(s.sets(), 1);
    // Only that field moved (a written text number may also mark the text for a new layout).
    QByteArray after = snapshot(s, category);
    int n = 0, offset = 0;
    // Walks the table in the same order as snapshot() did, so offset points at the current field
    // in both arrays.
    const QSettingField *all = settingFields(category, &n);
    for (int i = 0; i < n; ++i) {
        const bool isField = all[i].pos == pos;
        const bool isLayoutMark = category == SettingCategoryText && all[i].pos == TextField::relayout;
        if (!isField && !isLayoutMark)
            QVERIFY2(after.mid(offset, all[i].width) == before.mid(offset, all[i].width), all[i].name);
        // Advances for the skipped fields too, otherwise all later comparisons would look at the
        // wrong bytes. After two fields of 4 and 8 bytes, for example, the third starts at 12.
        offset += all[i].width;
    }

    // The same value again: nothing written, nothing emitted, the record not set back.
    QVERIFY(!changer.writeSettingField(category, pos, width, next.constData()));
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(s.sets(), 1);
}

void TestDataChanger::stringFieldsWriteAndReadBack_data()
{
    QTest::addColumn<quint32>("category");
    QTest::addColumn<int>("pos");
    // The casts turn the constants into the exact column types, which the cell type check needs.
    QTest::newRow("video path") << quint32(SettingCategoryVideo) << int(VideoField::path);
    QTest::newRow("video image path") << quint32(SettingCategoryVideo) << int(VideoField::image_path);
    QTest::newRow("video filterEffName") << quint32(SettingCategoryVideo) << int(VideoField::filterEffName);
    QTest::newRow("video reverseFilePath") << quint32(SettingCategoryVideo) << int(VideoField::reverseFilePath);
    QTest::newRow("audio path") << quint32(SettingCategoryAudio) << int(AudioField::path);
    QTest::newRow("audio reverseFilePath") << quint32(SettingCategoryAudio) << int(AudioField::reverseFilePath);
    QTest::newRow("text font_name") << quint32(SettingCategoryText) << int(TextField::font_name);
    QTest::newRow("text font_file") << quint32(SettingCategoryText) << int(TextField::font_file);
}

void TestDataChanger::stringFieldsWriteAndReadBack()
{
    QFETCH(quint32, category);
    QFETCH(int, pos);
    AllRecordsSetting s;
    QMediaDataChanger changer;
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    // The position is part of the text, so a row writes a value that belongs to its field, and the
    // umlaut shows that characters outside ASCII survive the round trip.
    const QString value = QStringLiteral("/tmp/ä-%1").arg(pos);
    QVERIFY(changer.writeSettingString(category, pos, value));
    // The second write carries the same string, so it is refused as unchanged; the counts below
    // stay at one refresh and one record set back.
    QVERIFY(!changer.writeSettingString(category, pos, value));
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(s.sets(), 1);

    // All three records are read, not just the one of the row, so that a string that landed in
    // another record would be found.
    QVideoSettingData v;
    QAudioSettingData a;
    QTextSettingData t;
    s.videoSetting(v);
    s.audioSetting(a);
    s.textSetting(t);
    // The order is fixed: 0 to 3 are the video strings, 4 and 5 the audio strings, 6 and 7 the
    // text strings. The list of positions below must keep the same order, since the two are
    // matched by index.
    const QStringList strings = {v.source_path, v.image_path, v.filterEffName, v.reverseFilePath,
                                 a.source_path, a.reverseFilePath, t.font_name, t.font_file};
    QCOMPARE(strings.count(value), 1); // exactly the addressed string took it
    const QList<int> order = {VideoField::path, VideoField::image_path, VideoField::filterEffName,
                              VideoField::reverseFilePath, AudioField::path, AudioField::reverseFilePath,
                              TextField::font_name, TextField::font_file};
    // Positions are offsets within one record, so different categories may share a number; the
    // search therefore starts at the category's own block. For the audio reverseFilePath the base
    // is 4 and the index within the rest is 1, which gives 5, its place in the list of strings.
    const int base = category == SettingCategoryVideo ? 0 : category == SettingCategoryAudio ? 4 : 6;
    QCOMPARE(strings.indexOf(value), base + order.mid(base).indexOf(pos));
    // A new font family is measured again; a font file alone is not.
    QCOMPARE(t.relayout, category == SettingCategoryText && pos == TextField::font_name);
}

void TestDataChanger::refusedWritesChangeNothing_data()
{
    QTest::addColumn<quint32>("category");
    QTest::addColumn<int>("pos");
    // Only used for byte writes. String rows carry 0 here and it is not read for them.
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("asString");
    const quint32 V = SettingCategoryVideo, A = SettingCategoryAudio, T = SettingCategoryText;
    // The length has to equal the field's width, even when the extra or missing bytes would fit
    // into the record.
    QTest::newRow("video alpha as a double") << V << int(VideoField::alpha) << 8 << false;
    QTest::newRow("video xpos as an int") << V << int(VideoField::xpos) << 4 << false;
    QTest::newRow("video width as an int") << V << int(VideoField::width) << 4 << false;
    // A position inside a field is refused as well; a write must begin where a field begins.
    QTest::newRow("video middle of scale_x") << V << int(VideoField::scale_x) + 2 << 4 << false;
    // Sixteen bytes would run over several fields. One write addresses one field, so a larger
    // block is not split up.
    QTest::newRow("video alpha and scale_x at once") << V << int(VideoField::alpha) << 16 << false;
    QTest::newRow("video path string as bytes") << V << int(VideoField::path) << 4 << false;
    QTest::newRow("video engine handle") << V << 320 << 4 << false;
    QTest::newRow("video gap after crop_float") << V << 250 << 4 << false;
    QTest::newRow("video past the end") << V << 464 << 4 << false;
    // Negative positions and lengths, a zero length and a length larger than the record must all
    // be turned down before any byte is copied.
    QTest::newRow("video negative position") << V << -8 << 8 << false;
    QTest::newRow("video zero length") << V << int(VideoField::alpha) << 0 << false;
    QTest::newRow("video negative length") << V << int(VideoField::alpha) << -4 << false;
    QTest::newRow("video huge length") << V << 0 << 4096 << false;
    QTest::newRow("audio equaliser array") << A << 40 << 4 << false;
    QTest::newRow("audio equaliser count") << A << 48 << 4 << false;
    QTest::newRow("audio volume as a double") << A << int(AudioField::volume) << 8 << false;
    QTest::newRow("text string bytes") << T << int(TextField::text) << 8 << false;
    QTest::newRow("text font name as bytes") << T << int(TextField::font_name) << 4 << false;
    QTest::newRow("text past the end") << T << 252 << 4 << false;
    // A category that matches none of the three records is refused even though the position exists
    // in the video record.
    QTest::newRow("unknown category") << quint32(0x10000000) << int(VideoField::alpha) << 4 << false;
    QTest::newRow("string at a number field") << V << int(VideoField::alpha) << 0 << true;
    // The text is a string, but the general string write does not take it; it is changed through
    // setTextContent(), which also marks it for a new layout.
    QTest::newRow("string at the text itself") << T << int(TextField::text) << 0 << true;
    QTest::newRow("string at audio volume") << A << int(AudioField::volume) << 0 << true;
    QTest::newRow("string in an unknown category") << quint32(0x10000000) << int(VideoField::path) << 0 << true;
}

void TestDataChanger::refusedWritesChangeNothing()
{
    QFETCH(quint32, category);
    QFETCH(int, pos);
    QFETCH(int, length);
    QFETCH(bool, asString);
    AllRecordsSetting s;
    QVideoSettingData v;
    v.source_path = "keep.mp4";
    s.setVideoSetting(v, false);
    QTextSettingData t;
    t.text = "keep";
    s.setTextSetting(t, false);
    // The two setup calls above were counted too, so the counters start again from zero. The audio
    // counter is still zero, since no audio record was set.
    s.videoSets = s.textSets = 0;
    QMediaDataChanger changer;
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    const QByteArray beforeV = snapshot(s, SettingCategoryVideo), beforeA = snapshot(s, SettingCategoryAudio),
                     beforeT = snapshot(s, SettingCategoryText);
    // 1 << 12 is 4096 bytes, as long as the largest length in the rows, so the source buffer
    // covers every length that is passed with it.
    const QByteArray junk(1 << 12, char(0x5A));
    if (asString)
        QVERIFY(!changer.writeSettingString(category, pos, QStringLiteral("junk")));
    else
        QVERIFY(!changer.writeSettingField(category, pos, length, junk.constData()));
    QCOMPARE(refresh.count(), 0);
    // Not even an unchanged record may be set back, since each set applies the record.
    QCOMPARE(s.sets(), 0);
    // All three records are compared, because a refused write must not end up in a different
    // record either.
    QCOMPARE(snapshot(s, SettingCategoryVideo), beforeV);
    QCOMPARE(snapshot(s, SettingCategoryAudio), beforeA);
    QCOMPARE(snapshot(s, SettingCategoryText), beforeT);
    // The snapshots hold numbers and flags only, so the strings need a check of their own.
    s.videoSetting(v);
    s.textSetting(t);
    QCOMPARE(v.source_path, QString("keep.mp4"));
    QCOMPARE(t.text, QByteArray("keep"));
}

void TestDataChanger::textLayoutMark()
{
    QStdTextSetting s;
    QMediaDataChanger changer;
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    QTextSettingData t;
    const quint8 on = 1;

    // Strike-out and colour are written first, while the layout mark is still off. Once a write
    // has set the mark it stays on, and a later check for "not marked" would mean nothing.
    QVERIFY(changer.writeSettingField(SettingCategoryText, TextField::text_strikeout, 1, &on));
    s.textSetting(t);
    QVERIFY(t.text_strikeout);
    QVERIFY(!t.relayout); // strike-out does not change the text's size
    const quint32 red = 0xffff0000u;
    QVERIFY(changer.writeSettingField(SettingCategoryText, TextField::text_color, 4, &red));
    s.textSetting(t);
    QVERIFY(!t.relayout);

    QVERIFY(changer.writeSettingField(SettingCategoryText, TextField::text_bold, 1, &on));
    s.textSetting(t);
    QVERIFY(t.text_bold && t.relayout);

    // The text itself: stored as UTF-8, marked for a new layout, unchanged text writes nothing.
    t.relayout = false;
    // Clears the mark by writing to the settings directly. That goes past the changer, so it adds
    // nothing to the refresh count.
    s.setTextSetting(t);
    QVERIFY(changer.setTextContent(QStringLiteral("Grüße")));
    s.textSetting(t);
    // Compared as bytes: the record keeps UTF-8, in which the two non-ASCII letters take two bytes
    // each.
    QCOMPARE(t.text, QStringLiteral("Grüße").toUtf8());
    QVERIFY(t.relayout);
    QVERIFY(!changer.setTextContent(QStringLiteral("Grüße")));
    // Strike-out, colour, bold and the first text write make four; the repeated text adds none.
    QCOMPARE(refresh.count(), 4);
}

void TestDataChanger::audioWriteToTextClipChangesNothing()
{
    // This type keeps no audio record, as the failing audioSetting() call below confirms.
    QStdTextSetting s;
    QMediaDataChanger changer;
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    const qint32 volume = 30;
    QVERIFY(!changer.writeSettingField(SettingCategoryAudio, AudioField::volume, 4, &volume));
    QVERIFY(!changer.writeSettingString(SettingCategoryAudio, AudioField::path, QStringLiteral("x.wav")));
    // The slot returns nothing, so the refresh count is what shows that it had no effect.
    changer.audioVolumeChange(30);
    QAudioSettingData a;
    QVERIFY(!s.audioSetting(a));
    QCOMPARE(refresh.count(), 0);
    // Without settings nothing is written either.
    changer.setSettings(nullptr);
    // The value does not matter here; volume merely supplies four readable bytes.
    QVERIFY(!changer.writeSettingField(SettingCategoryText, TextField::text_size, 4, &volume));
    QVERIFY(!changer.setTextContent(QStringLiteral("x")));
    QCOMPARE(refresh.count(), 0);
}

void TestDataChanger::flagInAnIntComparesAsAFlag()
{
    QTLAudioSetting s; // bIsEnable is on by default and kept in an int slot
    QMediaDataChanger changer;
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    const qint32 seven = 7, zero = 0;
    // 7 and the stored value both mean "on", so the write counts as unchanged although the numbers
    // differ. Compared as plain numbers it would cause a needless refresh.
    QVERIFY(!changer.writeSettingField(SettingCategoryAudio, AudioField::bIsEnable, 4, &seven));
    QCOMPARE(refresh.count(), 0);
    // Zero turns the flag off, which is a real change.
    QVERIFY(changer.writeSettingField(SettingCategoryAudio, AudioField::bIsEnable, 4, &zero));
    QAudioSettingData a;
    s.audioSetting(a);
    QVERIFY(!a.bIsEnable);
    QCOMPARE(refresh.count(), 1);
}

void TestDataChanger::sizeWriteRefreshesCombinedTexts()
{
    // A combined clip with one inner text clip, and a play manager to re-lay it.
    QTLPlayManager manager(nullptr);
    // The geometry controller is shared by the whole process, while this manager lives on the
    // test's stack. The pointer is therefore taken back at the end of the test.
    QMediaGeometryController::instance()->setPlayManager(&manager);
    QMediaBlockChunk combined;
    combined.setMediaType(TLMediaCombined);
    QTextCombinedSetting combinedSettings;
    QVideoSettingData cv;
    // The same value is written again below, to give a size write that changes nothing.
    cv.width = 0.5;
    combinedSettings.setVideoSetting(cv);
    combined.setMediaSettings(&combinedSettings);
    QCombinerTrackManger inner;
    inner.setMediaChunk(&combined);
    QMediaBlockChunk *text = inner.addCombinedClip(TLMediaText, 1000000, 0.0, 100.0, 0);
    QVERIFY(text);
    QStdTextSetting textSettings;
    text->setMediaSettings(&textSettings);

    QMediaDataChanger changer;
    // The target is set as a clip rather than as a settings object, because the inner texts hang
    // on the clip and cannot be reached from its settings.
    changer.setEditBlock(&combined);
    QCOMPARE(changer.mediaSettings(), &combinedSettings);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    const double same = 0.5;
    // Returns false and emits nothing, as for any unchanged value. The inner text is marked all
    // the same, so the text refresh must not be made to depend on the return value.
    QVERIFY(!changer.writeSettingField(SettingCategoryVideo, VideoField::width, 8, &same));
    QTextSettingData t;
    textSettings.textSetting(t);
    QVERIFY(t.relayout); // the refresh ran although the width did not change
    QCOMPARE(refresh.count(), 0);

    // A refused size write (wrong width) does not reach the texts.
    t.relayout = false;
    // Takes the mark off again, so that the next check shows the effect of the next write alone.
    textSettings.setTextSetting(t);
    const qint32 wrong = 1;
    // The height is a double of 8 bytes, so 4 bytes are refused, and the refusal has to come
    // before the texts are refreshed.
    QVERIFY(!changer.writeSettingField(SettingCategoryVideo, VideoField::height, 4, &wrong));
    textSettings.textSetting(t);
    QVERIFY(!t.relayout);
    // Another video field does not either.
    const qint32 alpha = 100;
    // This write succeeds, which shows that the text refresh depends on the field being a size,
    // not on the write going through.
    QVERIFY(changer.writeSettingField(SettingCategoryVideo, VideoField::alpha, 4, &alpha));
    textSettings.textSetting(t);
    QVERIFY(!t.relayout);
    QMediaGeometryController::instance()->setPlayManager(nullptr);
    // The inner clip is detached from textSettings, which is destroyed before the track manager
    // and the combined clip are.
    text->setMediaSettings(nullptr);
}

void TestDataChanger::namedSlots_data()
{
    QTest::addColumn<QString>("slot");
    // The type held in the variant decides how the slot is called, so it must match the slot's
    // parameter: 128 calls an int slot, 0.125 a double slot. An empty variant stands for a slot
    // without arguments.
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<quint32>("category");
    QTest::addColumn<int>("pos");
    // Its type decides how the stored bytes are read back: a double from 8 bytes, an int from 4
    // and a flag from the first.
    QTest::addColumn<QVariant>("expected");
    const quint32 V = SettingCategoryVideo, A = SettingCategoryAudio, T = SettingCategoryText;
    QTest::newRow("alpha") << "imageWatermarkAlphaChange" << QVariant(128) << V << int(VideoField::alpha) << QVariant(128);
    QTest::newRow("angle") << "imageWatermarkAngleChange" << QVariant(-90) << V << int(VideoField::angle) << QVariant(-90);
    // The mirror slots take no value; they flip the current flag, which starts as false here.
    QTest::newRow("mirror") << "imageWatermarkHorMirror" << QVariant() << V << int(VideoField::mirror) << QVariant(true);
    QTest::newRow("vFlip") << "imageWatermarkVerMirror" << QVariant() << V << int(VideoField::vFlip) << QVariant(true);
    QTest::newRow("brightness") << "imageWatermarkBrightnessChange" << QVariant(150) << V << int(VideoField::brightness) << QVariant(150);
    QTest::newRow("saturation") << "imageWatermarkSaturationChange" << QVariant(20) << V << int(VideoField::saturation) << QVariant(20);
    QTest::newRow("contrast") << "imageWatermarkContrastChange" << QVariant(70) << V << int(VideoField::contrast) << QVariant(70);
    // The slot takes an int while the record stores a double, so -40 has to come back as -40.0.
    // The scale, outline size and shadow offset rows convert in the same way.
    QTest::newRow("hue") << "imageWatermarkHueChange" << QVariant(-40) << V << int(VideoField::hue) << QVariant(-40.0);
    QTest::newRow("xpos") << "imageWKPosXChange" << QVariant(0.125) << V << int(VideoField::xpos) << QVariant(0.125);
    QTest::newRow("ypos") << "imageWKPosYChange" << QVariant(-0.25) << V << int(VideoField::ypos) << QVariant(-0.25);
    QTest::newRow("scale_x") << "imageWKScaleWChange" << QVariant(50) << V << int(VideoField::scale_x) << QVariant(50.0);
    QTest::newRow("scale_y") << "imageWKScaleHChange" << QVariant(250) << V << int(VideoField::scale_y) << QVariant(250.0);
    QTest::newRow("volume") << "audioVolumeChange" << QVariant(35) << A << int(AudioField::volume) << QVariant(35);
    QTest::newRow("den_param") << "audioDenoiseChange" << QVariant(6) << A << int(AudioField::den_param) << QVariant(6);
    QTest::newRow("text") << "textWatermarkTextChange" << QVariant(QStringLiteral("Grüße")) << T << int(TextField::text) << QVariant(QStringLiteral("Grüße"));
    QTest::newRow("font_name") << "textWatermarkFamilyChange" << QVariant(QStringLiteral("DejaVu Sans")) << T << int(TextField::font_name) << QVariant(QStringLiteral("DejaVu Sans"));
    // Colours travel as signed ints. 0xff123456 becomes a negative number, but the bits are the
    // same, and the read-back compares signed ints too.
    QTest::newRow("text_color") << "textWatermarkColorChange" << QVariant(int(0xff123456u)) << T << int(TextField::text_color) << QVariant(int(0xff123456u));
    QTest::newRow("text_size") << "textWatermarkTextSizeSet" << QVariant(42) << T << int(TextField::text_size) << QVariant(42);
    QTest::newRow("text_bold") << "textWatermarkTextBoldSet" << QVariant(true) << T << int(TextField::text_bold) << QVariant(true);
    QTest::newRow("text_italic") << "textWatermarkTextItalicSet" << QVariant(true) << T << int(TextField::text_italic) << QVariant(true);
    QTest::newRow("text_underline") << "textWatermarkTextUnderlineSet" << QVariant(true) << T << int(TextField::text_underline) << QVariant(true);
    QTest::newRow("text_strikeout") << "textWatermarkTextStrikeoutSet" << QVariant(true) << T << int(TextField::text_strikeout) << QVariant(true);
    QTest::newRow("spacing_h") << "textWatermarkTextHSpacing" << QVariant(2.5) << T << int(TextField::spacing_h) << QVariant(2.5);
    QTest::newRow("spacing_v") << "textWatermarkTextVSpacing" << QVariant(-1.5) << T << int(TextField::spacing_v) << QVariant(-1.5);
    QTest::newRow("outline_color") << "textWatermarkOutlineColorChange" << QVariant(int(0x80ff0000u)) << T << int(TextField::outline_color) << QVariant(int(0x80ff0000u));
    QTest::newRow("outline_size") << "textWkOutlineSizeChange" << QVariant(3) << T << int(TextField::outline_size) << QVariant(3.0);
    // Just the top byte is replaced: the default outline colour 0xff000000 with alpha 0x40 becomes
    // 0x40000000.
    QTest::newRow("outline alpha") << "textWkOutlineAlphaChange" << QVariant(0x40) << T << int(TextField::outline_color) << QVariant(int(0x40000000u));
    QTest::newRow("shadow_color") << "textWatermarkShadowColorChange" << QVariant(int(0xff00ff00u)) << T << int(TextField::shadow_color) << QVariant(int(0xff00ff00u));
    QTest::newRow("shadow_offset") << "textWkShadowOffsetChange" << QVariant(7) << T << int(TextField::shadow_offset) << QVariant(7.0);
    // The shadow starts at 0x80000000, so an alpha of 0xff is a real change and gives 0xff000000.
    QTest::newRow("shadow alpha") << "textWkShadowAlphaChange" << QVariant(0xff) << T << int(TextField::shadow_color) << QVariant(int(0xff000000u));
}

void TestDataChanger::namedSlots()
{
    QFETCH(QString, slot);
    QFETCH(QVariant, argument);
    QFETCH(quint32, category);
    QFETCH(int, pos);
    QFETCH(QVariant, expected);
    AllRecordsSetting s;
    QMediaDataChanger changer;
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    const QByteArray name = slot.toLatin1();
    bool invoked = false;
    // A call by name needs an argument of the slot's exact type, otherwise it fails and returns
    // false. A row with a type that has no case here also leaves invoked at false and is reported
    // by the check below.
    switch (argument.userType()) {
    case QMetaType::UnknownType:
        invoked = QMetaObject::invokeMethod(&changer, name.constData());
        break;
    case QMetaType::Int:
        invoked = QMetaObject::invokeMethod(&changer, name.constData(), Q_ARG(int, argument.toInt()));
        break;
    case QMetaType::Double:
        invoked = QMetaObject::invokeMethod(&changer, name.constData(), Q_ARG(double, argument.toDouble()));
        break;
    case QMetaType::Bool:
        invoked = QMetaObject::invokeMethod(&changer, name.constData(), Q_ARG(bool, argument.toBool()));
        break;
    case QMetaType::QString:
        invoked = QMetaObject::invokeMethod(&changer, name.constData(), Q_ARG(QString, argument.toString()));
        break;
    }
    QVERIFY2(invoked, name.constData());
    QCOMPARE(refresh.count(), 1);

    QTextSettingData t;
    s.textSetting(t);
    // The text and the font name are strings and cannot be read as field bytes, so they are taken
    // from the record directly.
    if (category == SettingCategoryText && pos == TextField::text) {
        QCOMPARE(QString::fromUtf8(t.text), expected.toString());
    } else if (category == SettingCategoryText && pos == TextField::font_name) {
        QCOMPARE(t.font_name, expected.toString());
    } else {
        // Every remaining row addresses a number or a flag, for which the table gives the width.
        const int width = settingFieldAt(category, pos)->width;
        const QByteArray bytes = fieldBytes(s, category, pos, width);
        // The bytes are copied into a variable of the right type instead of being cast, which
        // avoids alignment and aliasing trouble.
        if (expected.userType() == QMetaType::Double) {
            double d = 0;
            std::memcpy(&d, bytes.constData(), 8);
            QCOMPARE(d, expected.toDouble());
        } else if (expected.userType() == QMetaType::Bool) {
            QCOMPARE(bytes.at(0) != 0, expected.toBool());
        } else {
            qint32 i = 0;
            std::memcpy(&i, bytes.constData(), 4);
            QCOMPARE(i, expected.toInt());
        }
    }
    // The same call again changes nothing; the flips turn back.
    if (argument.isValid()) {
        if (argument.userType() == QMetaType::Int)
            QMetaObject::invokeMethod(&changer, name.constData(), Q_ARG(int, argument.toInt()));
        else if (argument.userType() == QMetaType::Double)
            QMetaObject::invokeMethod(&changer, name.constData(), Q_ARG(double, argument.toDouble()));
        else if (argument.userType() == QMetaType::Bool)
            QMetaObject::invokeMethod(&changer, name.constData(), Q_ARG(bool, argument.toBool()));
        else
            QMetaObject::invokeMethod(&changer, name.constData(), Q_ARG(QString, argument.toString()));
        // Still the one refresh of the first call, since a repeated value is not written.
        QCOMPARE(refresh.count(), 1);
    } else {
        QMetaObject::invokeMethod(&changer, name.constData());
        // A flip has no "same value", so the second call writes again and the flag byte is back at
        // 0.
        QCOMPARE(refresh.count(), 2);
        QCOMPARE(fieldBytes(s, category, pos, 1), QByteArray(1, char(0)));
    }
}

void TestDataChanger::colourAlphaSlots()
{
    QStdTextSetting s;
    QMediaDataChanger changer;
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    // These signals let the colour control and the alpha control follow each other. Each of the
    // two edits part of the same 32-bit colour, with the alpha in the top byte.
    QSignalSpy outlineColour(&changer, &QMediaDataChanger::emitTextOutlineColor);
    QSignalSpy outlineAlpha(&changer, &QMediaDataChanger::emitTextOutlineAlpha);
    QSignalSpy shadowColour(&changer, &QMediaDataChanger::emitTextShadowColor);

    // Outline colour is 0xff000000 by default: the same alpha writes nothing, emits nothing.
    changer.textWkOutlineAlphaChange(0xff);
    QCOMPARE(refresh.count(), 0);
    QCOMPARE(outlineColour.count(), 0);
    // A new colour with the same alpha: no alpha signal.
    changer.textWatermarkOutlineColorChange(int(0xff102030u));
    // The top byte is 0xff before and after, so the alpha control has nothing to learn, while the
    // colour itself is written and refreshed.
    QCOMPARE(outlineAlpha.count(), 0);
    QCOMPARE(refresh.count(), 1);
    // A new alpha keeps the colour and reports the whole colour.
    changer.textWkOutlineAlphaChange(0x33);
    // The count of one also shows that the colour slot before did not echo its own colour. The
    // stored 0xff102030 with alpha 0x33 gives 0x33102030.
    QCOMPARE(outlineColour.count(), 1);
    QCOMPARE(outlineColour.at(0).at(0).toInt(), int(0x33102030u));
    // A colour with another alpha reports the alpha first.
    changer.textWatermarkOutlineColorChange(int(0x80405060u));
    // The alpha moves from 0x33 to 0x80, and just the new top byte is reported.
    QCOMPARE(outlineAlpha.count(), 1);
    QCOMPARE(outlineAlpha.at(0).at(0).toInt(), 0x80);
    // The shadow (0x80000000 by default) keeps its colour when only its alpha moves.
    changer.textWkShadowAlphaChange(0x10);
    // The default 0x80000000 has no colour part, so with alpha 0x10 the reported value is
    // 0x10000000.
    QCOMPARE(shadowColour.at(0).at(0).toInt(), int(0x10000000u));
    QTextSettingData t;
    s.textSetting(t);
    QCOMPARE(t.outline_color, 0x80405060u);
    QCOMPARE(t.shadow_color, 0x10000000u);
    // Two outline colours, one outline alpha and one shadow alpha were written. The first call of
    // the test repeated the default and does not count.
    QCOMPARE(refresh.count(), 4);

    // Positions that agree to three decimals count as the same.
    AllRecordsSetting v;
    // The spy keeps counting across the change of settings, and the change itself adds no refresh,
    // so the next write brings the count from 4 to 5.
    changer.setSettings(&v);
    changer.imageWKPosXChange(0.1234);
    // 0.1234 and 0.12349 are both 0.123 to three decimals, so this is not written. The later
    // 0.1244 is 0.124 and is.
    changer.imageWKPosXChange(0.12349);
    QCOMPARE(refresh.count(), 5);
    changer.imageWKPosXChange(0.1244);
    QCOMPARE(refresh.count(), 6);
}

void TestDataChanger::thirdEffectValues()
{
    EffectTextSetting s;
    // The changer gets the same manager from the settings, so its writes can be checked through
    // this pointer.
    QThirdEffectManager *effects = s.thirdEffectManager();
    QList<QEffectParamInfo> params;
    effects->allParams(params);
    QVERIFY(params.size() >= 3); // two of the bouncing text, the motion's
    QMediaDataChanger changer;
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    QSignalSpy geometry(&changer, &QMediaDataChanger::emitRefreshDataTextGeometry);
    QEffectParamValue v;

    // A parameter of the text effect: written, the manager marked, the text's geometry refreshed.
    changer.thirdEffectValueChange(0x100, 900.0);
    // Read back from the manager, because effect parameters are kept there and not in the text
    // record.
    QVERIFY(effects->getParam(0x100, v));
    QCOMPARE(v.value, 900.0);
    QVERIFY(effects->changed());
    QCOMPARE(refresh.count(), 1);
    // A parameter of the text effect can change how much room the text takes, so it asks for new
    // geometry in addition to the normal refresh.
    QCOMPARE(geometry.count(), 1);
    // A parameter of the motion preset: written, no geometry refresh.
    effects->setChanged(false);
    // The changed mark was cleared just before, so finding it set afterwards is the work of this
    // call.
    changer.thirdEffectValueChange(0x400, 2.0);
    QVERIFY(effects->getParam(0x400, v));
    QCOMPARE(v.value, 2.0);
    QVERIFY(effects->changed());
    QCOMPARE(refresh.count(), 2);
    // Still the one signal from the text effect; the motion's write added a refresh but no
    // geometry request.
    QCOMPARE(geometry.count(), 1);
    // An effect the clip does not have: nothing.
    effects->setChanged(false);
    // Neither of the two loaded effects owns this id, so the value is dropped without marking the
    // manager or refreshing.
    changer.thirdEffectValueChange(0x200, 1.0);
    QVERIFY(!effects->changed());
    QCOMPARE(refresh.count(), 2);
}

void TestDataChanger::thirdEffectWithoutManagerChangesNothing()
{
    QStdTextSetting s;
    QMediaDataChanger changer;
    // Called before any settings are set, so a null manager is refused by the function itself and
    // reported as false.
    QVERIFY(!changer.setMediaThirdEffectValue(nullptr, 0x100, 1.0));
    changer.setSettings(&s);
    QSignalSpy refresh(&changer, &QMediaDataChanger::emitSettingChangedRefresh);
    // The slot has to cope with settings that have no effect manager; the count of zero shows that
    // it stopped there.
    changer.thirdEffectValueChange(0x100, 1.0); // a text without effects
    QCOMPARE(refresh.count(), 0);
}

void TestDataChanger::editTargets()
{
    QMediaDataChanger changer;
    QSignalSpy settingsChanged(&changer, &QMediaDataChanger::emitMediaSettingChanged);
    QSignalSpy bridgeChanged(&changer, &QMediaDataChanger::emitTransBridgeChanged);
    QSignalSpy headTailChanged(&changer, &QMediaDataChanger::emitTextHeadTailChange);
    // One settings object on two clips separates the two things the changer tracks: the clip being
    // edited and the settings it reads.
    QTLImageSetting shared;
    QMediaBlockChunk a, b, c;
    a.setMediaSettings(&shared);
    b.setMediaSettings(&shared);

    changer.setEditBlock(&a);
    QCOMPARE(settingsChanged.count(), 1);
    // The observers are moved along with the clip, so their users see the new target without
    // asking the changer.
    QCOMPARE(changer.motionsChunkObserver()->mediaChunk(), &a);
    QCOMPARE(changer.keyframingObserver()->mediaChunk(), &a);
    QCOMPARE(changer.textCombinedObserver()->mediaChunk(), &a);
    changer.setEditBlock(&a); // the clip already edited
    QCOMPARE(settingsChanged.count(), 1);
    changer.setEditBlock(&b); // another clip with the same settings object
    QCOMPARE(changer.editBlock(), &b);
    // The settings object is the same, so no settings signal is sent, yet the edited clip and the
    // observers have moved on. Code that needs to know about the clip cannot rely on this signal
    // alone.
    QCOMPARE(settingsChanged.count(), 1);
    QCOMPARE(changer.keyframingObserver()->mediaChunk(), &b);
    changer.setEditBlock(&c); // no settings
    QCOMPARE(changer.mediaSettings(), nullptr);
    // Going from a settings object to none is a change and is announced; going from none to none
    // just below is not.
    QCOMPARE(settingsChanged.count(), 2);
    changer.setSettings(nullptr);
    QCOMPARE(settingsChanged.count(), 2);
    changer.setSettings(&shared);
    QCOMPARE(settingsChanged.count(), 3);

    QTransitionBridgeChunk bridge;
    changer.setEditBridge(&bridge);
    changer.setEditBridge(&bridge);
    // Setting the same bridge twice is announced once, and the head or tail target further down
    // behaves in the same way.
    QCOMPARE(bridgeChanged.count(), 1);
    QCOMPARE(changer.transBridgeObserver()->transBridge(), &bridge);
    QEffectHeadTailChunk head;
    changer.setEditHeadTail(&head);
    changer.setEditHeadTail(&head);
    QCOMPARE(headTailChanged.count(), 1);
    QCOMPARE(changer.textHeadTailObserver()->headTail(), &head);
    changer.setEditHeadTail(nullptr);
    // Clearing the target counts as a change too, so listeners can empty their page.
    QCOMPARE(headTailChanged.count(), 2);

    // Rotation of both records, each only when the clip keeps it.
    QSignalSpy imageAngle(&changer, &QMediaDataChanger::emitUpdataImageRatate);
    QSignalSpy textAngle(&changer, &QMediaDataChanger::emitUpdataTextRatate);
    QVideoSettingData v;
    v.angle = 33;
    // Written directly to the settings, so the changer does not know of the new angle until it is
    // asked to report it.
    shared.setVideoSetting(v);
    // The changer still points at the image settings, which keep a video record but no text
    // record. The image angle is therefore sent and the text angle is not.
    changer.notifyRotateChanged();
    QCOMPARE(imageAngle.count(), 1);
    QCOMPARE(imageAngle.at(0).at(0).toInt(), 33);
    QCOMPARE(textAngle.count(), 0);
}

void TestDataChanger::controllerBaseFollowsTheChanger()
{
    QMediaDataChanger changer;
    Controller controller;
    // Without a changer the answer is a plain no, so the query may be made before anything is
    // attached.
    QVERIFY(!controller.hasEditBlock());
    controller.setDataChanger(&changer);
    QCOMPARE(controller.changerChanges, 1);
    QCOMPARE(controller.dataChanger(), &changer);
    QSignalSpy toUi(&controller, &QBaseMediaInfoController::emitDataChangeToUi);

    QTLImageSetting s;
    QVideoSettingData v;
    v.alpha = 77;
    s.setVideoSetting(v);
    QMediaBlockChunk clip;
    clip.setMediaSettings(&s);
    // Selecting the clip changes the changer's settings, which makes the controller call its read
    // hook and then signal the user interface. The order matters: a module that reacts to the
    // signal finds the values already read.
    changer.setEditBlock(&clip);
    QVERIFY(controller.hasEditBlock());
    QCOMPARE(controller.reads, 1);
    QCOMPARE(controller.alpha, 77); // read before the module was told
    QCOMPARE(toUi.count(), 1);
    // Attached twice: still one read per change.
    controller.setDataChanger(&changer);
    changer.setEditBlock(nullptr);
    // A second connection would make this 3. The null target counts as one change, so reading and
    // signalling go from 1 to 2 together.
    QCOMPARE(controller.reads, 2);
    QCOMPARE(toUi.count(), 2);

    // The canvas: the project's, or the inner canvas of the combined clip that holds the clip.
    QTLPlayManager manager(nullptr);
    QMediaFormatInfo f;
    f.width = 640;
    f.height = 360;
    manager.setMediaFormatInfo(f);
    QMediaGeometryController::instance()->setPlayManager(&manager);
    // The clip has no parent at this point, so the canvas comes from the play manager's format,
    // 640 by 360.
    changer.setEditBlock(&clip);
    double w = 0, h = 0;
    controller.canvasSize(&w, &h);
    QCOMPARE(w, 640.0);
    QCOMPARE(h, 360.0);
    QMediaBlockChunk combined;
    combined.setMediaType(TLMediaCombined);
    QTextCombinedSetting cs;
    QVideoSettingData cv;
    cv.extra[0] = 1920; // base_width
    cv.extra[1] = 1080; // base_height
    cs.setVideoSetting(cv);
    combined.setMediaSettings(&cs);
    // The parent is set without selecting the clip again, so the following call shows that the
    // canvas is worked out anew on each request.
    clip.setParentClip(&combined);
    controller.canvasSize(&w, &h);
    QCOMPARE(w, 1920.0);
    QCOMPARE(h, 1080.0);
    // The combined clip was declared after the inner one and is destroyed first, so the link to it
    // is removed before that.
    clip.setParentClip(nullptr);
    // The manager is local to this test, while the geometry controller lives on and would keep the
    // pointer.
    QMediaGeometryController::instance()->setPlayManager(nullptr);
}

QTEST_MAIN(TestDataChanger)
#include "tst_data_changer.moc"
