// The media details dialog: its size and groups by kind, the value texts it makes from a descriptor, the rename
// on OK only, and the fitting of a caption too long for its column.

#include "library/data/QGMTMMediaInfo.h"
#include "library/views/QGMMediaInfoDlg.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMLineEdit.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <memory>

namespace {

// Makes a descriptor of the class that fits the kind; any kind other than video or picture gives
// an audio descriptor. The caller owns it and must keep it alive as long as a dialog uses it. The
// tests rely on the title "clip", and the path is long so that the location field has more text to
// show than a short name.
std::unique_ptr<QGMTMMediaBaseInfo> makeInfo(int kind)
{
    std::unique_ptr<QGMTMMediaBaseInfo> info;
    if (kind == ResourceVideo)
        info.reset(new QGMTMVideoInfo);
    else if (kind == ResourcePicture)
        info.reset(new QGMTMPictureInfo);
    else
        info.reset(new QGMTMAudioInfo);
    info->setTitle(QStringLiteral("clip"));
    info->filePath = QStringLiteral("/home/user/Videos/a rather long folder name/clip.mp4");
    return info;
}

// Finds a value label by its object name, so the data rows can name it as plain text. A name that
// matches no child gives null, which the caller has to check.
QLabel *valueLabel(const QGMMediaInfoDlg &dialog, const QString &name)
{
    return dialog.findChild<QLabel *>(name);
}

// Stretches one caption so that it no longer fits its column.
class LongCaption : public QTranslator
{
public:
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Both context and source must match, so an equal caption in another class keeps its text.
        if (qstrcmp(context, "QGMMediaInfoDlg") == 0 && qstrcmp(source, "Frame Rate:") == 0)
            return QStringLiteral("Number of pictures shown per second:");
        // A null string means "no translation here", and Qt then falls back to other translators
        // or to the source text.
        return QString();
    }
    // A QTranslator that has loaded no catalogue reports itself as empty. This one makes its text
    // in code, so it has to say that it has content.
    bool isEmpty() const override { return false; }
};

} // namespace

// Each test makes a descriptor with makeInfo, hands a bare pointer to a dialog through
// setMediaInfo() and reads the result from the widgets in form() or from the descriptor itself.
// The descriptor stays owned by the test and is declared before the dialog, so it is destroyed
// after it.
class TestMediaInfoDialog : public QObject
{
    Q_OBJECT
private slots:
    void groupsAndSizeByKind_data();
    void groupsAndSizeByKind();
    void valueTexts_data();
    void valueTexts();
    void renameOnlyOnOkWithNewName_data();
    void renameOnlyOnOkWithNewName();
    void longCaptionElidedWithToolTip();
};

void TestMediaInfoDialog::groupsAndSizeByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("audio");
    QTest::addColumn<bool>("picture");
    // A video has a sound track as well, so it shows two groups below the attributes and is the
    // tallest; audio and picture show one each.
    QTest::newRow("video") << int(ResourceVideo) << 624 << true << true << false;
    QTest::newRow("audio") << int(ResourceAudio) << 452 << false << true << false;
    QTest::newRow("picture") << int(ResourcePicture) << 422 << false << false << true;
}

void TestMediaInfoDialog::groupsAndSizeByKind()
{
    QFETCH(int, kind);
    QFETCH(int, height);
    QFETCH(bool, video);
    QFETCH(bool, audio);
    QFETCH(bool, picture);
    auto info = makeInfo(kind);
    QGMMediaInfoDlg dialog;
    dialog.setMediaInfo(info.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(390, height));
    const auto &ui = dialog.form();
    QVERIFY(ui.m_gbAttributeInfo->isVisible());
    QCOMPARE(ui.m_gbVideoInfo->isVisible(), video);
    QCOMPARE(ui.m_gbAudioInfo->isVisible(), audio);
    QCOMPARE(ui.m_gbPictureInfo->isVisible(), picture);
    QCOMPARE(ui.m_gbAttributeInfo->geometry(), QRect(25, 50, 340, 160));
    // The group directly below the attributes depends on the kind. Video is asked first because
    // its row sets the audio flag too.
    QGroupBox *second = video ? ui.m_gbVideoInfo : audio ? ui.m_gbAudioInfo : ui.m_gbPictureInfo;
    // The attribute group ends at 50 + 160 = 210, so the next one starts 11 px below it, whichever
    // group that is.
    QCOMPARE(second->y(), 221);
    if (video)
        QCOMPARE(ui.m_gbAudioInfo->y(), 392);
    // The buttons hang from the bottom edge: OK sits at 578 for a video, 406 for audio and 376 for
    // a picture.
    QCOMPARE(ui.m_btnOk->y(), height - 46);
    QCOMPARE(ui.m_btnCancel->geometry().right() + 1, 390 - 23);
    QCOMPARE(ui.m_btnOk->geometry().right() + 1 + 15, ui.m_btnCancel->x());
    // The rows of a group: captions at 26, 59, 92, 125; values at x 156; line edits one pixel higher.
    QCOMPARE(ui.m_lblDuration->pos(), QPoint(20, 125));
    QCOMPARE(ui.m_lblDurationValue->pos(), QPoint(156, 125));
    QCOMPARE(ui.m_leLocation->pos(), QPoint(156, 58));
    // The positions here and in the next check are relative to the group box and are tested for
    // every kind, so the rows must be placed even in a group that is hidden.
    QCOMPARE(ui.m_lblABitRateValue->pos(), QPoint(156, 125));
    QCOMPARE(ui.m_lblPExposureTimeValue->pos(), QPoint(156, 92));
    // The cursor must be at the start, so that a path too long for the field shows its beginning
    // and not its end.
    QCOMPARE(ui.m_leLocation->cursorPosition(), 0);
    QCOMPARE(dialog.titleText(), QStringLiteral("Details"));
}

// Each row sets one property of a descriptor and names the label that must show it. "field"
// selects the property, while "number" and "second" carry its value; the codec and format rows use
// the expected text as input instead.
void TestMediaInfoDialog::valueTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<qint64>("second");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    const int v = ResourceVideo, a = ResourceAudio, p = ResourcePicture;
    // Zero bytes is a case of its own, written without the space that the other sizes have before
    // the unit.
    QTest::newRow("size 0") << a << "size" << 0LL << 0LL << "m_lblSizeValue" << "0B";
    // The unit changes at 1024, not at 1000: 1023 stays in bytes, 1024 becomes 1.00 KB and 1536 /
    // 1024 gives 1.50 KB. Bytes have no decimals, the larger units have two.
    QTest::newRow("size 1023") << a << "size" << 1023LL << 0LL << "m_lblSizeValue" << "1023 B";
    QTest::newRow("size 1024") << a << "size" << 1024LL << 0LL << "m_lblSizeValue" << "1.00 KB";
    QTest::newRow("size 1536") << a << "size" << 1536LL << 0LL << "m_lblSizeValue" << "1.50 KB";
    QTest::newRow("size 900 MB") << v << "size" << 900LL * 1024 * 1024 << 0LL << "m_lblSizeValue" << "900.00 MB";
    QTest::newRow("size 2 GiB") << p << "size" << (2LL << 30) << 0LL << "m_lblSizeValue" << "2.00 GB";
    // Durations are in microseconds: 3723000000 is 3723 s, which is 1 h, 2 min and 3 s.
    QTest::newRow("duration 01:02:03") << v << "duration" << 3723000000LL << 0LL << "m_lblDurationValue" << "01:02:03";
    // Half a second is rounded up to a full one and not cut to zero.
    QTest::newRow("duration half second") << a << "duration" << 500000LL << 0LL << "m_lblDurationValue" << "00:00:01";
    // A picture without a duration shows an empty text, not 00:00:00.
    QTest::newRow("duration none") << p << "duration" << 0LL << 0LL << "m_lblDurationValue" << "";
    // The rate is a fraction: 30000 / 1001 is 29.97 with two decimals. If either part is zero, as
    // in two of the rows below, the text stays empty and nothing is divided by zero.
    QTest::newRow("rate ntsc") << v << "rate" << 30000LL << 1001LL << "m_lblVFrameValue" << "29.97 fps";
    QTest::newRow("rate 25") << v << "rate" << 25LL << 1LL << "m_lblVFrameValue" << "25.00 fps";
    QTest::newRow("rate zero denominator") << v << "rate" << 25LL << 0LL << "m_lblVFrameValue" << "";
    QTest::newRow("rate zero numerator") << v << "rate" << 0LL << 1LL << "m_lblVFrameValue" << "";
    QTest::newRow("video bit rate 999") << v << "vbitrate" << 999LL << 0LL << "m_lblVBitRateValue" << "999 bps";
    // Bit rates change unit at 1000 and drop the remainder: 1999 / 1000 gives 1 kbps, while 999 is
    // still shown in bps.
    QTest::newRow("video bit rate 1999") << v << "vbitrate" << 1999LL << 0LL << "m_lblVBitRateValue" << "1 kbps";
    QTest::newRow("audio bit rate") << a << "abitrate" << 128000LL << 0LL << "m_lblABitRateValue" << "128 kbps";
    QTest::newRow("audio of a video") << v << "abitrate" << 192000LL << 0LL << "m_lblABitRateValue" << "192 kbps";
    QTest::newRow("sample rate") << a << "samplerate" << 44100LL << 0LL << "m_lblASampleRateValue" << "44100 HZ";
    QTest::newRow("channels") << a << "channels" << 2LL << 0LL << "m_lblAChannelValue" << "2";
    QTest::newRow("audio codec") << a << "acodec" << 0LL << 0LL << "m_lblACodecValue" << "mp3";
    QTest::newRow("video codec") << v << "vcodec" << 0LL << 0LL << "m_lblVCodecValue" << "h264";
    QTest::newRow("video resolution") << v << "resolution" << 1920LL << 1080LL << "m_lblVReslutionValue" << "1920x1080";
    QTest::newRow("picture resolution") << p << "resolution" << 640LL << 480LL << "m_lblPResolutionValue" << "640x480";
    QTest::newRow("picture format") << p << "format" << 0LL << 0LL << "m_lblPFormatValue" << "png";
    QTest::newRow("exposure") << p << "exposure" << 3LL << 0LL << "m_lblPExposureTimeValue" << "3 s";
}

void TestMediaInfoDialog::valueTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(qint64, number);
    QFETCH(qint64, second);
    QFETCH(QString, label);
    QFETCH(QString, text);
    auto info = makeInfo(kind);
    if (field == QLatin1String("size"))
        info->fileSize = number;
    else if (field == QLatin1String("duration"))
        info->setDuration(quint64(number));
    else if (field == QLatin1String("rate"))
        info->setVideoFrameRate(quint32(number), quint32(second));
    else if (field == QLatin1String("vbitrate"))
        info->videoBitRate = quint32(number);
    else if (field == QLatin1String("abitrate"))
        info->audioBitRate = quint32(number);
    else if (field == QLatin1String("samplerate"))
        info->audioSampleRate = quint32(number);
    else if (field == QLatin1String("channels"))
        info->audioChannel = quint32(number);
    else if (field == QLatin1String("acodec"))
        info->audioCodec = text;
    else if (field == QLatin1String("vcodec"))
        info->videoCodec = text;
    else if (field == QLatin1String("format"))
        info->fileFormat = text;
    else if (field == QLatin1String("exposure"))
        info->exposureTime = quint32(number);
    else if (field == QLatin1String("resolution")) {
        // Width and height are reached through the video and picture classes, so the descriptor's
        // real type decides where the two numbers go.
        if (auto *video = dynamic_cast<QGMTMVideoInfo *>(info.get())) {
            video->width = quint32(number);
            video->height = quint32(second);
        } else if (auto *picture = dynamic_cast<QGMTMPictureInfo *>(info.get())) {
            picture->width = quint32(number);
            picture->height = quint32(second);
        }
    }
    QGMMediaInfoDlg dialog;
    dialog.setMediaInfo(info.get());
    QLabel *value = valueLabel(dialog, label);
    // Stops here if the row names a label that does not exist, before the pointer is used.
    QVERIFY(value);
    QCOMPARE(value->text(), text);
    QCOMPARE(dialog.form().m_leName->text(), QStringLiteral("clip"));
    QCOMPARE(dialog.form().m_leLocation->text(), info->filePath);
}

void TestMediaInfoDialog::renameOnlyOnOkWithNewName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("title");
    QTest::newRow("ok new name") << "holiday" << "ok" << 1 << true << "holiday";
    QTest::newRow("ok unchanged") << "clip" << "ok" << 1 << false << "clip";
    // OK on an emptied field still closes the dialog as accepted, but an empty name is not taken
    // over: the title stays and no change is reported.
    QTest::newRow("ok emptied") << "" << "ok" << 1 << false << "clip";
    QTest::newRow("cancel") << "holiday" << "cancel" << 0 << false << "clip";
    QTest::newRow("close") << "holiday" << "close" << 0 << false << "clip";
}

void TestMediaInfoDialog::renameOnlyOnOkWithNewName()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(bool, changed);
    QFETCH(QString, title);
    auto info = makeInfo(ResourceAudio);
    QGMMediaInfoDlg dialog;
    dialog.setMediaInfo(info.get());
    // Queued before exec() so that it runs inside the dialog's event loop, where the name is typed
    // and the button clicked as a user would do it.
    QTimer::singleShot(0, &dialog, [&] {
        QGMLineEdit *name = dialog.form().m_leName;
        name->selectAll();
        QTest::keyClick(name, Qt::Key_Delete);
        // For the emptied row there is nothing to type, so the field stays as Delete left it.
        QTest::keyClicks(name, typed);
        QGMBaseButton *target = button == QLatin1String("ok")       ? dialog.form().m_btnOk
                                : button == QLatin1String("cancel") ? dialog.form().m_btnCancel
                                                                    : dialog.form().m_btnClose;
        QTest::mouseClick(target, Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.isNameChanged(), changed);
    // The title is read from the test's own descriptor, so an accepted rename has to be written
    // through the pointer given to setMediaInfo().
    QCOMPARE(info->title(), title);
}

void TestMediaInfoDialog::longCaptionElidedWithToolTip()
{
    {
        QGMMediaInfoDlg dialog;
        // With no translator the caption fits, and a caption that fits gets no tool tip. This is
        // the contrast for the second dialog.
        QCOMPARE(dialog.form().m_lblVFrame->text(), QStringLiteral("Frame Rate:"));
        QVERIFY(dialog.form().m_lblVFrame->toolTip().isEmpty());
    }
    LongCaption translator;
    // The translator has to be installed before the dialog is constructed, because the captions
    // get their texts then. It can be removed right after, since the finished dialog keeps them.
    QCoreApplication::installTranslator(&translator);
    QGMMediaInfoDlg dialog;
    QCoreApplication::removeTranslator(&translator);
    QLabel *caption = dialog.form().m_lblVFrame;
    QCOMPARE(caption->toolTip(), QStringLiteral("Number of pictures shown per second:"));
    QVERIFY(caption->text().contains(QChar(0x2026)));
    QVERIFY(caption->text().startsWith(QStringLiteral("Num")));
    // The text is shortened in the middle: both its first letters and its end with the colon
    // survive, and the full wording moves to the tool tip.
    QVERIFY(caption->text().endsWith(QStringLiteral("nd:")));
    // Captions start at x 20 and values at 156, so a caption of at most 125 px ends by 145 and
    // stays clear of the value.
    QVERIFY(QFontMetrics(caption->font()).horizontalAdvance(caption->text()) <= 125);
}

QTEST_MAIN(TestMediaInfoDialog)
#include "tst_media_info_dialog.moc"
