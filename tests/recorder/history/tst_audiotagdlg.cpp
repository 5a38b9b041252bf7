// The history window's audio tag dialog over real MP3, M4A, FLAC and Ogg Vorbis recordings: the tags already
// in a file are shown and survive an edit, typed fields reach the file (read back by an independent reader),
// Cancel and an unreadable cover change nothing; and the form's text and number helpers.

#include "HistoryFixture.h"

#include "platform/vidloom/vidloom.h"
#include "recorder/history/QAudioID3TagDlg.h"
#include "recorder/history/QHistoryChunk.h"
#include "recorder/history/QHistoryDlgEx.h"
#include "recorder/history/QHistoryListWgt.h"
#include "recorder/history/QHistoryTableView.h"
#include "recorder/playback/QGMButtonExtend.h"
#include "recorder/playback/QVideoEditingSettings.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMTextEdit.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Runs the Python reader as a separate process, so the tags are checked by code other than the
// program under test. If the script does not start, fails or prints no JSON, the result is an
// empty object; each value taken from it then reads as an empty string or 0, and the comparisons
// in the tests fail on that.
QJsonObject readBack(const QString &format, const QString &path)
{
    QProcess p;
    p.start("/usr/bin/python3", {QStringLiteral(CB_SOURCE_DIR "/tests/tags/mutagen_tags.py"), "read", format, path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Runs handle(dialog) once the tag dialog is up; the dialog's own buttons end it.
void whenTagDialogShows(std::function<void(QAudioID3TagDlg *)> handle)
{
    // The timer has to be running before the click that opens the dialog, because that click
    // returns only after the dialog is closed. The handler is copied into the lambda, since this
    // function returns long before the dialog appears; what the caller's handler captured by
    // reference stays alive while the caller waits in its click.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        auto *dialog = qobject_cast<QAudioID3TagDlg *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the handler runs: the handler may process events, and another timeout
        // would then call it a second time on the same dialog. The timer is inside its own signal
        // here, so it can only be deleted later.
        timer->stop();
        timer->deleteLater();
        handle(dialog);
    });
    timer->start(20);
}

// Replaces the text through key events, so the edit reports it as typing by the user. Without the
// selection and Delete the new characters would be added to what the field already holds.
void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

// The tests that work on a file share one path: makeItem() writes a fresh recording and a history
// with just that item, openOn() shows a history window with it selected, whenTagDialogShows() arms
// a handler, and the click on the tag button runs the dialog to its end. Only then are the file
// and the settings checked. m_window belongs to the object, so a window left by a test that
// stopped early is replaced by the next openOn().
class TestAudioTagDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodeTagText_data();
    void decodeTagText();
    void numberPairs_data();
    void numberPairs();
    void editedTagsReachTheFile_data();
    void editedTagsReachTheFile();
    void emojiTitleRoundTrips();
    void cancelAndUnreadableCoverChangeNothing();
    void dialogLayout();

private:
    QString makeItem(const QString &format);
    void openOn(const QString &path);

    QTemporaryDir m_home;
    QString m_cover;
    std::unique_ptr<QHistoryDlgEx> m_window;
};

// QtTest calls this once before the other tests, so m_cover names an existing picture in all of
// them. PNG follows from the suffix; the exact bytes of this file are later compared with the
// picture found in the tagged recording.
void TestAudioTagDlg::initTestCase()
{
    vlEngineInit(-1);
    m_cover = m_home.filePath("cover.png");
    QImage picture(48, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 90));
    QVERIFY(picture.save(m_cover));
}

// A short recording with tags another program wrote, as the only item of the history.
QString TestAudioTagDlg::makeItem(const QString &format)
{
    static const QMap<QString, QStringList> codecs = {{"mp3", {"-c:a", "libmp3lame", "-id3v2_version", "3"}},
                                                      {"m4a", {"-c:a", "aac"}},
                                                      {"flac", {"-c:a", "flac"}},
                                                      {"ogg", {"-c:a", "libvorbis"}}};
    const QString path = fixture::videoFolder() + "tagged." + format;
    // Each test that uses a format writes to the same path, so the file of an earlier test, with
    // its edited tags, has to go first.
    QFile::remove(path);
    QStringList args{"-f", "lavfi", "-i", "sine=d=2", "-metadata", "title=Old title", "-metadata", "artist=Old artist",
                     "-metadata", "album=Old album"};
    // The codec options come after the input and the tags, just before the output. A format
    // missing from the map would add nothing here, so a new data row needs an entry in it too.
    args << codecs.value(format);
    if (!samples::make(path, args))
        return QString();
    // The old history is removed before the record is added; otherwise items of earlier tests
    // would stay in the list beside this one. The record is built after the recording exists,
    // because its size and duration are read from the file.
    QFile::remove(historyFilePath());
    HistoryRecord record = fixture::recordOf(path, false, format.toUpper(), QDateTime::currentMSecsSinceEpoch(), false);
    addHistoryItem(&record);
    return path;
}

void TestAudioTagDlg::openOn(const QString &path)
{
    // The new window is constructed before reset() deletes the former one, so both exist for a
    // moment when a test opens a second time.
    m_window.reset(new QHistoryDlgEx);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->selectItem(path);
    QCOMPARE(QString::fromUtf8(m_window->listWidget()->currentItem()->filePath()), path);
    // A click on a disabled button does nothing, and the handler waiting for the dialog would
    // never run.
    QVERIFY(m_window->tagButton()->isEnabled());
}

void TestAudioTagDlg::decodeTagText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << QByteArray("Title") << "Title";
    QTest::newRow("UTF-8 two and three bytes") << QByteArray("M\xc3\xbctagen \xe6\xa8\x99") << QString::fromUtf8("Mütagen 標");
    QTest::newRow("UTF-8 four bytes") << QByteArray("Song \xf0\x9f\x8e\xb5") << QString::fromUtf8("Song 🎵");
    // A lone 0xFC is not valid UTF-8, so the bytes are read as Windows-1252, where 0xFC is ü and
    // 0x80 is the euro sign.
    QTest::newRow("Windows-1252") << QByteArray("M\xfctagen \x80") << QString::fromUtf8("Mütagen €");
    // The lead byte 0xF0 announces four bytes but only three are there. The text as a whole then
    // falls back to Windows-1252: F0, 9F and 8E become three separate characters.
    QTest::newRow("cut four-byte sequence") << QByteArray("a\xf0\x9f\x8e") << QString::fromUtf8("að\u0178Ž");
    // The length 5 is given because the constructor would otherwise stop at the NUL itself and the
    // case would test nothing.
    QTest::newRow("up to the first NUL") << QByteArray("ab\0cd", 5) << "ab";
}

void TestAudioTagDlg::decodeTagText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(QAudioTagForm::decodeTagText(bytes.toStdString()), text);
}

// A missing half is split into "0", and joining leaves a zero total out: "5" gives "5" and "0",
// then "5" again. A total without a number is dropped, so "/4" gives "0" and "4" but joins to an
// empty text. A backslash is accepted as separator, yet a slash is written.
void TestAudioTagDlg::numberPairs_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("joined"); // the pair stored again
    QTest::newRow("both") << "2/10" << "2" << "10" << "2/10";
    QTest::newRow("number only") << "5" << "5" << "0" << "5";
    QTest::newRow("backslash") << "1\\3" << "1" << "3" << "1/3";
    QTest::newRow("total only") << "/4" << "0" << "4" << "";
    QTest::newRow("empty") << "" << "0" << "0" << "";
}

void TestAudioTagDlg::numberPairs()
{
    QFETCH(QString, stored);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, joined);
    QString a, b;
    QAudioTagForm::splitNumberPair(stored, a, b);
    QCOMPARE(a, first);
    QCOMPARE(b, second);
    QCOMPARE(QAudioTagForm::joinNumberPair(a, b), joined);
    // These three do not depend on the row; they cover pairs typed into the form rather than split
    // from a stored text.
    QCOMPARE(QAudioTagForm::joinNumberPair("0", "12"), QString());
    QCOMPARE(QAudioTagForm::joinNumberPair("7", "0"), QStringLiteral("7"));
    QCOMPARE(QAudioTagForm::joinNumberPair("7", "12"), QStringLiteral("7/12"));
}

void TestAudioTagDlg::editedTagsReachTheFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("withDisc"); // the reader knows disc and composer in these
    QTest::newRow("mp3") << "mp3" << true;
    QTest::newRow("m4a") << "m4a" << true;
    QTest::newRow("flac") << "flac" << false;
    QTest::newRow("ogg") << "ogg" << false;
}

void TestAudioTagDlg::editedTagsReachTheFile()
{
    QFETCH(QString, format);
    QFETCH(bool, withDisc);
    const QString path = makeItem(format);
    QVERIFY(!path.isEmpty());
    openOn(path);

    // Filled by the handler while the dialog is up and compared after the click has returned. If
    // the handler never ran they are still empty and the comparison fails.
    QString shownTitle, shownArtist;
    whenTagDialogShows([&](QAudioID3TagDlg *dialog) {
        QAudioTagForm *form = dialog->form();
        shownTitle = form->m_editTitle->text();
        shownArtist = form->m_editArtist->text();
        // Only some fields are edited: the artist and album the file had must survive.
        retype(form->m_editTitle, "New title");
        QTest::keyClicks(form->m_editComposer, "Composer");
        QTest::keyClicks(form->m_editCopyright, "Copyleft");
        QTest::keyClicks(form->m_editComments->textEdit(), "Nice take");
        // Number fields are cleared before typing, since an absent number is split into "0" and
        // would mix with the new digits. The two halves reach the file as one value: 2 and 10 as
        // "2/10", 7 and 12 as "7/12".
        retype(form->m_editDisc1, "2");
        retype(form->m_editDisc2, "10");
        retype(form->m_editTrack1, "7");
        retype(form->m_editTrack2, "12");
        retype(form->m_editYear, "2024");
        form->m_editGenre->setEditText("Jazz");
        QVERIFY(form->setCoverFile(m_cover));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    // Blocks in the dialog's modal loop until the handler has pressed OK, so the lines below see
    // the finished file.
    QTest::mouseClick(m_window->tagButton(), Qt::LeftButton);
    QCOMPARE(shownTitle, QStringLiteral("Old title"));
    QCOMPARE(shownArtist, QStringLiteral("Old artist"));

    const QJsonObject tags = readBack(format, path);
    QCOMPARE(tags.value("title").toString(), QStringLiteral("New title"));
    QCOMPARE(tags.value("artist").toString(), QStringLiteral("Old artist"));
    QCOMPARE(tags.value("album").toString(), QStringLiteral("Old album"));
    QCOMPARE(tags.value("genre").toString(), QStringLiteral("Jazz"));
    QCOMPARE(tags.value("comment").toString(), QStringLiteral("Nice take"));
    QCOMPARE(tags.value("copyright").toString(), QStringLiteral("Copyleft"));
    QCOMPARE(tags.value("track").toString(), QStringLiteral("7/12"));
    // Only the start is compared, so a reader that returns a full date for the year passes too.
    QVERIFY(tags.value("year").toString().startsWith("2024"));
    if (withDisc) {
        QCOMPARE(tags.value("disc").toString(), QStringLiteral("2/10"));
        QCOMPARE(tags.value("composer").toString(), QStringLiteral("Composer"));
    }
    // Length and SHA-256 both match the picture file, which shows that the cover is stored byte
    // for byte and not encoded again.
    const QByteArray cover = readAll(m_cover);
    QCOMPARE(tags.value("picture_len").toInt(), cover.size());
    QCOMPARE(tags.value("picture_sha").toString(),
             QString::fromLatin1(QCryptographicHash::hash(cover, QCryptographicHash::Sha256).toHex()));
    // The file still plays as audio.
    QVERIFY(samples::stream(samples::probe(path), "audio").value("codec_name").toString().size() > 0);
    m_window.reset();
}

void TestAudioTagDlg::emojiTitleRoundTrips()
{
    const QString path = makeItem("mp3");
    openOn(path);
    const QString title = QString::fromUtf8("Take 🎬 one");
    whenTagDialogShows([&](QAudioID3TagDlg *dialog) {
        // Set directly instead of typed: simulated key clicks carry Latin-1 characters only, and
        // the emoji lies outside them.
        dialog->form()->m_editTitle->setText(title);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(m_window->tagButton(), Qt::LeftButton);
    QCOMPARE(readBack("mp3", path).value("title").toString(), title);

    // Opened again on a fresh window: the stored four-byte UTF-8 shows as the same text.
    openOn(path);
    // Starts empty, so the last comparison also proves that the second dialog came up. That dialog
    // is left with Cancel, as it is only read.
    QString shown;
    whenTagDialogShows([&](QAudioID3TagDlg *dialog) {
        shown = dialog->form()->m_editTitle->text();
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(m_window->tagButton(), Qt::LeftButton);
    QCOMPARE(shown, title);
    m_window.reset();
}

void TestAudioTagDlg::cancelAndUnreadableCoverChangeNothing()
{
    const QString path = makeItem("mp3");
    openOn(path);
    const QByteArray before = readAll(path);
    // The object the form edits. It is used again after the dialog has closed, so m_window must
    // stay alive until the last check.
    QVideoEditingSettings *settings = m_window->listWidget()->currentEditSettings();
    QVERIFY(settings);

    // Starts as true, so the check after the dialog passes only if the handler ran and
    // setCoverFile() returned false.
    bool coverTaken = true;
    whenTagDialogShows([&](QAudioID3TagDlg *dialog) {
        QAudioTagForm *form = dialog->form();
        // A good cover is set first, so that the failing call has something to lose. Its size is
        // noted, then both the size field and the data are compared after the failure.
        QVERIFY(form->setCoverFile(m_cover));
        VEAudioTagInfo tags;
        settings->audioTag(tags);
        const int coverSize = tags.coverSize;
        // A cover file that cannot be read keeps the cover there was.
        coverTaken = form->setCoverFile(m_home.filePath("no such picture.png"));
        settings->audioTag(tags);
        QCOMPARE(tags.coverSize, coverSize);
        QCOMPARE(int(tags.cover.size()), coverSize);
        // Edits reach the settings while the dialog is still open, before OK. Cancel therefore has
        // to put the former tags back, and the checks after the dialog look for exactly that.
        retype(form->m_editTitle, "Changed");
        settings->audioTag(tags);
        QCOMPARE(QString::fromStdString(tags.title), QStringLiteral("Changed"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    QTest::mouseClick(m_window->tagButton(), Qt::LeftButton);
    QVERIFY(!coverTaken);
    VEAudioTagInfo after;
    // The recording had no cover, so after Cancel the size is 0 again, although a picture had been
    // set in between.
    settings->audioTag(after);
    QCOMPARE(QString::fromStdString(after.title), QStringLiteral("Old title"));
    QCOMPARE(after.coverSize, 0);
    QCOMPARE(readAll(path), before);

    // Escape is a Cancel too.
    whenTagDialogShows([&](QAudioID3TagDlg *dialog) {
        retype(dialog->form()->m_editAlbum, "Other");
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    QTest::mouseClick(m_window->tagButton(), Qt::LeftButton);
    settings->audioTag(after);
    QCOMPARE(QString::fromStdString(after.album), QStringLiteral("Old album"));
    QCOMPARE(readAll(path), before);
    m_window.reset();
}

void TestAudioTagDlg::dialogLayout()
{
    // Needs no history item: the dialog is built alone and shown without a modal loop.
    QAudioID3TagDlg dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.size(), QSize(474, 383));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    // In the 474 x 383 dialog this leaves 8 pixels at the right (474 - 8 - 458) and 58 below the
    // form (383 - 38 - 287).
    QCOMPARE(dialog.form()->geometry(), QRect(8, 38, 458, 287));
    QAudioTagForm *form = dialog.form();
    // QRect::right() is left + width - 1, so 1 is added to get the edge itself. The labels differ
    // in text but end at the same x, 86 in the left column and 298 in the second.
    for (QLabel *label : {form->m_labTitle, form->m_labCopyright, form->m_labComments})
        QCOMPARE(label->geometry().right() + 1, 86);
    for (QLabel *label : {form->m_labDisc, form->m_labTrack, form->m_labGenre, form->m_labCover})
        QCOMPARE(label->geometry().right() + 1, 298);
    QCOMPARE(form->m_btnDelete->geometry().right(), form->m_btnTagImg->geometry().right());
    // A picture for looking at; its result is not checked, so a failed save does not fail the
    // test.
    dialog.grab().save(QDir(QStringLiteral(CB_BINARY_DIR)).filePath("audio_tag_dialog.png"));
}

// Written out instead of QTEST_MAIN because the home and resource folders are set before the
// application object exists. Destruction runs in reverse order: the test with its window goes
// first, then the application, and the temporary home last.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    useTestHome(home.path());
    setRecorderResDir(QStringLiteral(CB_INSTALL_DIR "/recorder_res"));
    QApplication app(argc, argv);
    // The form's pictures lie beside the program, as in the installation folder.
    const QString pictures = appFilePath("VEditSource");
    QDir().mkpath(pictures);
    // Copies only what is not there yet, so repeated runs reuse the pictures. A picture changed in
    // the installation folder is not refreshed while an older copy of it lies beside the program.
    for (const QString &name : QDir(QStringLiteral(CB_INSTALL_DIR "/VEditSource")).entryList(QDir::Files))
        if (!QFileInfo::exists(pictures + '/' + name))
            QFile::copy(QStringLiteral(CB_INSTALL_DIR "/VEditSource/") + name, pictures + '/' + name);
    TestAudioTagDlg test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audiotagdlg.moc"
