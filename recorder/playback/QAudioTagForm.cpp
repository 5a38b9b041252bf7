/*
 * Shows the audio tags of a QVideoEditingSettings in edit widgets and writes changes straight
 * back. The change slots go through changeTag, which fetches the whole record, alters one part and
 * stores it again. Filling the widgets from code fires the same slots, so loadTags saves the
 * original record before showing it and stores it again afterwards. That saved record is also what
 * revert restores. Settings have to be given before the first show, since that is when the page
 * loads itself.
 */
#include "recorder/playback/QAudioTagForm.h"

#include "recorder/playback/QGMButtonExtend.h"
#include "recorder/playback/QVideoEditingSettings.h"
#include "recorder/playback/tags/TagField.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMComboBox.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMTextEdit.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>

#include <cstring>

namespace {

QString editSourcePath()
{
    return appFilePath() + QStringLiteral("/VEditSource");
}

// The folder of the last chosen cover, for the program's run.
QString &lastCoverFolder()
{
    // Starts at the working directory. The static is returned by reference, so a folder assigned
    // by setTagImage is seen by the next dialog, whichever form opens it.
    static QString folder = QStringLiteral(".");
    return folder;
}

std::string utf8Of(const QString &text)
{
    return text.toUtf8().toStdString();
}

} // namespace

// Child widgets are created with the form as parent, so Qt deletes them with it. They get sizes
// and styles here but no layout. The signals connected here may fire before settings are given;
// changeTag then does nothing.
QAudioTagForm::QAudioTagForm(QWidget *parent)
    : QWidget(parent)
    , m_editTitle(new QGMLineEdit(this))
    , m_editAlbum(new QGMLineEdit(this))
    , m_editArtist(new QGMLineEdit(this))
    , m_editComposer(new QGMLineEdit(this))
    , m_editGrouping(new QGMLineEdit(this))
    , m_editCopyright(new QGMLineEdit(this))
    , m_editComments(new QGMTextEdit(this))
    , m_editDisc1(new QGMLineEdit(this))
    , m_editDisc2(new QGMLineEdit(this))
    , m_editTrack1(new QGMLineEdit(this))
    , m_editTrack2(new QGMLineEdit(this))
    , m_editYear(new QGMLineEdit(this))
    , m_editGenre(new QGMComboBox(this))
    , m_btnTagImg(new QGMButtonExtend(this))
    , m_btnDelete(new QGMBaseButton(this))
    , m_labTitle(new QLabel(tr("Title:"), this))
    , m_labAlbum(new QLabel(tr("Album:"), this))
    , m_labArtist(new QLabel(tr("Artist:"), this))
    , m_labComposer(new QLabel(tr("Composer:"), this))
    , m_labGrouping(new QLabel(tr("Grouping:"), this))
    , m_labCopyright(new QLabel(tr("Copyright:"), this))
    , m_labComments(new QLabel(tr("Comments:"), this))
    , m_labDisc(new QLabel(tr("Disc Num:"), this))
    , m_labDiscOf(new QLabel(tr("of"), this))
    , m_labTrack(new QLabel(tr("Track:"), this))
    , m_labTrackOf(new QLabel(tr("of"), this))
    , m_labYear(new QLabel(tr("Year:"), this))
    , m_labGenre(new QLabel(tr("Genre:"), this))
    , m_labCover(new QLabel(tr("Cover:"), this))
{
    setObjectName(QStringLiteral("QAudioTagForm"));
    resize(702, 545);
    const QList<QPair<QObject *, const char *>> names = {
        {m_editTitle, "m_editTitle"},     {m_editAlbum, "m_editAlbum"},         {m_editArtist, "m_editArtist"},
        {m_editComposer, "m_editComposer"}, {m_editGrouping, "m_editGrouping"}, {m_editCopyright, "m_editCopyright"},
        {m_editComments, "m_editComments"}, {m_editDisc1, "m_editDisc1"},       {m_editDisc2, "m_editDisc2"},
        {m_editTrack1, "m_editTrack1"},   {m_editTrack2, "m_editTrack2"},       {m_editYear, "m_editYear"},
        {m_editGenre, "m_editGenre"},     {m_btnTagImg, "m_btnTagImg"},         {m_btnDelete, "m_btnDelete"}};
    for (const auto &n : names)
        n.first->setObjectName(QLatin1String(n.second));

    const QString images = editSourcePath();
    // These line edits share onTextChanged, which tells them apart by sender. An edit added to
    // this list also needs a branch there, or its text is never stored.
    const QList<QGMLineEdit *> lines = {m_editTitle, m_editAlbum,  m_editArtist, m_editComposer,
                                        m_editGrouping, m_editCopyright, m_editDisc1, m_editDisc2,
                                        m_editTrack1, m_editTrack2, m_editYear};
    QPalette textPalette;
    textPalette.setColor(QPalette::Text, QColor(251, 251, 251));
    for (QGMLineEdit *edit : lines) {
        edit->setBackgroundImageFile(images + QStringLiteral("/edit_background.png"));
        edit->setPaletteAndTextColor(textPalette);
        connect(edit, &QLineEdit::textChanged, this, &QAudioTagForm::onTextChanged);
    }
    for (QGMLineEdit *edit : {m_editYear, m_editDisc1, m_editDisc2, m_editTrack1, m_editTrack2})
        setPositiveIntegerValidator(edit);
    m_editComments->setBackgroundImageFile(images + QStringLiteral("/edit_background.png"));
    m_editComments->setTextMargins(2, 2, 2, 2);
    // Starting from the widget's own palette changes the text colour alone and leaves its other
    // colours as they were.
    QPalette commentPalette = m_editComments->textEdit()->palette();
    commentPalette.setColor(QPalette::Text, QColor(251, 251, 251));
    m_editComments->textEdit()->setPalette(commentPalette);

    m_editGenre->setEditable(true);
    m_editGenre->setBackgroundImageFile(images + QStringLiteral("/edit_background.png"));
    m_editGenre->setArrowImageFile(images + QStringLiteral("/cbb_trigonometric.png"), true);
    m_editGenre->setMaxVisibleItems(22);
    m_editGenre->setTextColors(Qt::white, Qt::white, Qt::white, QColor(102, 102, 102));
    QFont popupFont(QStringLiteral("Tahoma"));
    popupFont.setPixelSize(11);
    m_editGenre->setPopupFont(popupFont);
    m_editGenre->addItems(genreNames());
    // Adding items to an empty combo box selects the first one, so the selection is cleared to
    // avoid showing a genre nobody chose.
    m_editGenre->setCurrentIndex(-1);

    m_btnTagImg->resize(125, 125);
    m_btnTagImg->setBackgroundColor(QColor(24, 24, 24));
    m_btnTagImg->setToolTip(tr("Add Image"));
    QFile addPicture(images + QStringLiteral("/add_watermark_image.png"));
    if (addPicture.open(QIODevice::ReadOnly))
        m_btnTagImg->setImageData(QRect(0, 0, 110, 110), addPicture.readAll());
    m_btnDelete->resize(31, 31);
    m_btnDelete->setStateImageFile(images + QStringLiteral("/delete_watermark_image.png"), 0);
    m_btnDelete->setToolTip(tr("Delete"));
    // The delete button stays hidden until setCoverData has shown a picture.
    m_btnDelete->hide();

    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setPixelSize(12);
    for (QLabel *label : {m_labTitle, m_labAlbum, m_labArtist, m_labComposer, m_labGrouping, m_labCopyright,
                          m_labComments, m_labDisc, m_labDiscOf, m_labTrack, m_labTrackOf, m_labYear, m_labGenre,
                          m_labCover}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(p);
        label->setFont(labelFont);
        label->adjustSize();
    }

    connect(m_editComments, &QGMTextEdit::textChanged, this, &QAudioTagForm::onCommentsTextChanged);
    connect(m_editGenre, &QComboBox::editTextChanged, this, &QAudioTagForm::genreTextChanged);
    connect(m_btnTagImg, &QAbstractButton::clicked, this, &QAudioTagForm::setTagImage);
    connect(m_btnDelete, &QAbstractButton::clicked, this, &QAudioTagForm::onDeleteImage);
    m_snapshot.reset();
}

QAudioTagForm::~QAudioTagForm() = default;

QStringList QAudioTagForm::genreNames()
{
    return {QStringLiteral("Altemative"), QStringLiteral("Blues"),   QStringLiteral("Books&Spoken"),
            QStringLiteral("Children's Music"), QStringLiteral("Classical"), QStringLiteral("Comedy"),
            QStringLiteral("Dance"),      QStringLiteral("Electronic"), QStringLiteral("Folk"),
            QStringLiteral("Hip Hop/Rap"), QStringLiteral("Holiday"),   QStringLiteral("House"),
            QStringLiteral("Industrial"), QStringLiteral("Jazz"),      QStringLiteral("Metal"),
            QStringLiteral("Pop"),        QStringLiteral("Podcast"),   QStringLiteral("R&B"),
            QStringLiteral("Religious"),  QStringLiteral("Rock"),      QStringLiteral("Trance")};
}

// Keeps only the pointer: the settings must outlive their use by this form, and null turns the
// editing slots into no-ops. The widgets are not refreshed; that takes a call to loadTags or the
// first show.
void QAudioTagForm::setSettings(QVideoEditingSettings *settings)
{
    m_settings = settings;
}

void QAudioTagForm::loadTags()
{
    if (!m_settings)
        return;
    VEAudioTagInfo tags;
    m_settings->audioTag(tags);
    // Taken first: showing the fields writes them back through the change slots.
    m_snapshot = tags;
    showTags(tags);
    // Undoes what showing the tags wrote. For example, an empty year with the date "2019-05-01"
    // puts "2019" into the year edit, whose slot stores it as the year; a Windows-1252 title would
    // likewise be stored as UTF-8. With the original put back, merely opening the page changes no
    // tag.
    m_settings->setAudioTag(m_snapshot);
}

// Restores the record but not the widgets, which go on showing the edited texts until the tags are
// shown again. Call it only after loadTags has run with settings; before that the snapshot is a
// blank record and would replace the real tags.
void QAudioTagForm::revert()
{
    if (m_settings)
        m_settings->setAudioTag(m_snapshot);
}

void QAudioTagForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show loads. Hiding and showing the page again therefore keeps the edits and
    // the snapshot that revert needs. The flag is set even if there are no settings yet, in which
    // case loadTags has to be called directly later.
    if (!m_shown) {
        m_shown = true;
        loadTags();
    }
}

QString QAudioTagForm::decodeTagText(const std::string &bytes)
{
    const char *text = bytes.c_str();
    // The length stops at the first NUL, so both conversions below see the same stretch of text
    // that isUtf8Text checked.
    const size_t length = std::strlen(text);
    if (tagtext::isUtf8Text(text))
        return QString::fromUtf8(text, int(length));
    // A single byte E9, for instance, is not well-formed UTF-8 and is shown as the Windows-1252
    // letter é.
    const std::u16string wide = ansiToUtf16(reinterpret_cast<const uint8_t *>(text), length);
    return QString::fromStdU16String(wide);
}

void QAudioTagForm::splitNumberPair(const QString &stored, QString &first, QString &second)
{
    // Both results are set before stored is read, so stored must not be the same string as first
    // or second. An empty input ends with "0" and "0".
    first = QStringLiteral("0");
    second = QStringLiteral("0");
    if (stored.isEmpty())
        return;
    QString text = stored;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = text.indexOf(QLatin1Char('/'));
    // A lone number has no total: "7" gives "7" and "0".
    if (slash < 0) {
        first = text;
        return;
    }
    const QString a = text.left(slash);
    const QString b = text.mid(slash + 1);
    // Only the first slash splits and an empty side becomes "0": "/12" gives "0" and "12".
    first = a.isEmpty() ? QStringLiteral("0") : a;
    second = b.isEmpty() ? QStringLiteral("0") : b;
}

QString QAudioTagForm::joinNumberPair(const QString &first, const QString &second)
{
    // Text that is not a number converts to 0 and counts as missing. Leading zeros are dropped, so
    // "07" and "12" join to "7/12".
    const int a = first.toInt();
    const int b = second.toInt();
    // A total without a number is not kept: "0" and "12" give an empty tag.
    if (a <= 0)
        return QString();
    return b > 0 ? QStringLiteral("%1/%2").arg(a).arg(b) : QString::number(a);
}

// Fills the widgets from tags. While settings are present, a text that differs from the one shown
// fires its change slot and is stored at once, so a caller that only wants to display must put the
// record back afterwards, as loadTags does.
void QAudioTagForm::showTags(const VEAudioTagInfo &tags)
{
    m_editTitle->setText(decodeTagText(tags.title));
    m_editAlbum->setText(decodeTagText(tags.album));
    m_editArtist->setText(decodeTagText(tags.artist));
    m_editGrouping->setText(decodeTagText(tags.grouping));
    m_editComposer->setText(decodeTagText(tags.composer));
    m_editCopyright->setText(decodeTagText(tags.copyright));
    m_editComments->textEdit()->setPlainText(decodeTagText(tags.comment));
    QString first, second;
    splitNumberPair(QString::fromStdString(tags.disc), first, second);
    // Setting the first number already runs the slot while the second edit still holds its
    // previous text. The joined tag is right only once both have been set.
    m_editDisc1->setText(first);
    m_editDisc2->setText(second);
    splitNumberPair(QString::fromStdString(tags.track), first, second);
    m_editTrack1->setText(first);
    m_editTrack2->setText(second);
    QString year = decodeTagText(tags.year);
    // Without a year, the first four characters of the date stand in: "2019-05-01" shows as
    // "2019".
    if (year.isEmpty())
        year = QString::fromStdString(tags.date).left(4);
    m_editYear->setText(year);
    // Clearing the selection first lets the edit text show a genre that is not in the list.
    m_editGenre->setCurrentIndex(-1);
    m_editGenre->setEditText(QString::fromStdString(tags.genre));
    setCoverData(QByteArray(tags.cover.data(), tags.usableCoverSize()));
}

template <class Change>
void QAudioTagForm::changeTag(Change change)
{
    if (!m_settings)
        return;
    // A fresh copy is taken for each change, so edits made to other tags since the last one are
    // not overwritten by stale values.
    VEAudioTagInfo tags;
    m_settings->audioTag(tags);
    change(tags);
    m_settings->setAudioTag(tags);
}

void QAudioTagForm::onTextChanged(const QString &text)
{
    // sender() is valid only while a signal of another object is being delivered. Called directly,
    // the slot matches no branch and stores the record back unaltered.
    QObject *from = sender();
    changeTag([&](VEAudioTagInfo &tags) {
        if (from == m_editTitle)
            tags.title = utf8Of(text);
        else if (from == m_editAlbum)
            tags.album = utf8Of(text);
        else if (from == m_editArtist)
            tags.artist = utf8Of(text);
        else if (from == m_editComposer)
            tags.composer = utf8Of(text);
        else if (from == m_editGrouping)
            tags.grouping = utf8Of(text);
        else if (from == m_editCopyright)
            tags.copyright = utf8Of(text);
        else if (from == m_editYear)
            tags.year = utf8Of(text);
        else if (from == m_editDisc1 || from == m_editDisc2)
            tags.disc = utf8Of(joinNumberPair(m_editDisc1->text(), m_editDisc2->text()));
        else if (from == m_editTrack1 || from == m_editTrack2)
            tags.track = utf8Of(joinNumberPair(m_editTrack1->text(), m_editTrack2->text()));
    });
}

void QAudioTagForm::genreTextChanged(const QString &text)
{
    changeTag([&](VEAudioTagInfo &tags) { tags.genre = utf8Of(text); });
}

void QAudioTagForm::onCommentsTextChanged()
{
    // The comment box's signal is handled without a text argument, so the current text is fetched
    // from the inner editor.
    const QString text = m_editComments->textEdit()->toPlainText();
    changeTag([&](VEAudioTagInfo &tags) { tags.comment = utf8Of(text); });
}

// Empty bytes are the way to remove a cover: they bring back the placeholder picture, hide the
// delete button, store a cover of size 0 and return false.
bool QAudioTagForm::setCoverData(const QByteArray &bytes)
{
    // The emptiness test comes first, so the button is not asked to decode nothing.
    const bool shown = !bytes.isEmpty() && m_btnTagImg->setImageData(QRect(0, 0, 110, 110), bytes);
    m_btnDelete->setVisible(shown);
    if (!shown && bytes.isEmpty()) {
        // Back to the "add a picture" face.
        QFile addPicture(editSourcePath() + QStringLiteral("/add_watermark_image.png"));
        if (addPicture.open(QIODevice::ReadOnly))
            m_btnTagImg->setImageData(QRect(0, 0, 110, 110), addPicture.readAll());
    }
    changeTag([&](VEAudioTagInfo &tags) {
        tags.cover.assign(bytes.constData(), size_t(bytes.size()));
        // The size is set together with the bytes, since readers of the cover go by
        // usableCoverSize and not by the string alone.
        tags.coverSize = bytes.size();
    });
    return shown;
}

// True means that the file was read, not that its bytes decoded as a picture; setCoverData's
// answer is not passed on.
bool QAudioTagForm::setCoverFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be read stores nothing (never a buffer of zeros of its size).
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so the error state is checked to keep a partly
    // read picture from becoming the cover.
    if (file.error() != QFileDevice::NoError)
        return false;
    setCoverData(bytes);
    return true;
}

void QAudioTagForm::setTagImage()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), lastCoverFolder(),
                                                      tr("Images (*.png *.xpm *.jpg)"));
    // A cancelled dialog gives an empty path; the present cover and the remembered folder then
    // stay as they are.
    if (path.isEmpty())
        return;
    lastCoverFolder() = QFileInfo(path).absolutePath();
    setCoverFile(path);
}

void QAudioTagForm::onDeleteImage()
{
    setCoverData(QByteArray());
}
