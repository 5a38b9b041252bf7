#pragma once

// The page on which a recording's audio tags are edited. It keeps no tag of its own: every edit goes at
// once into the audioTag of the edit settings it was given; loadTags shows them and keeps a copy that
// revert writes back. GUI thread.

#include "recorder/playback/VEEditConfig.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class QLabel;
class QGMBaseButton;
class QGMButtonExtend;
class QGMComboBox;
class QGMLineEdit;
class QGMTextEdit;
class QVideoEditingSettings;

class QAudioTagForm : public QWidget
{
    Q_OBJECT

public:
    explicit QAudioTagForm(QWidget *parent = nullptr);
    ~QAudioTagForm() override;

    void setSettings(QVideoEditingSettings *settings);
    QVideoEditingSettings *settings() const { return m_settings; }
    void loadTags();
    void revert();
    void showTags(const VEAudioTagInfo &tags);
    // Shows the bytes on the cover button (the delete button only when they decode) and stores them as the
    // cover. False when they do not decode.
    bool setCoverData(const QByteArray &bytes);
    // Reads the chosen picture file as the cover; a file that cannot be read changes nothing.
    bool setCoverFile(const QString &path);

    // A tag text for display: UTF-8 when the text up to its first NUL is well-formed UTF-8 (four-byte
    // sequences included), else Windows-1252.
    static QString decodeTagText(const std::string &bytes);
    // "2/10" -> ("2", "10"); backslashes count as slashes; an empty part shows "0".
    static void splitNumberPair(const QString &stored, QString &first, QString &second);
    // ("7", "12") -> "7/12"; ("7", "0") -> "7"; a first number that is not positive -> "".
    static QString joinNumberPair(const QString &first, const QString &second);
    static QStringList genreNames();

    QGMLineEdit *m_editTitle;
    QGMLineEdit *m_editAlbum;
    QGMLineEdit *m_editArtist;
    QGMLineEdit *m_editComposer;
    QGMLineEdit *m_editGrouping;
    QGMLineEdit *m_editCopyright;
    QGMTextEdit *m_editComments;
    QGMLineEdit *m_editDisc1;
    QGMLineEdit *m_editDisc2;
    QGMLineEdit *m_editTrack1;
    QGMLineEdit *m_editTrack2;
    QGMLineEdit *m_editYear;
    QGMComboBox *m_editGenre;
    QGMButtonExtend *m_btnTagImg;
    QGMBaseButton *m_btnDelete;
    QLabel *m_labTitle;
    QLabel *m_labAlbum;
    QLabel *m_labArtist;
    QLabel *m_labComposer;
    QLabel *m_labGrouping;
    QLabel *m_labCopyright;
    QLabel *m_labComments;
    QLabel *m_labDisc;
    QLabel *m_labDiscOf;
    QLabel *m_labTrack;
    QLabel *m_labTrackOf;
    QLabel *m_labYear;
    QLabel *m_labGenre;
    QLabel *m_labCover;

public slots:
    void onTextChanged(const QString &text);
    void genreTextChanged(const QString &text);
    void onCommentsTextChanged();
    void setTagImage();
    void onDeleteImage();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Copies the settings' tag, lets change alter it and stores it back; nothing without settings.
    template <class Change>
    void changeTag(Change change);

    QVideoEditingSettings *m_settings = nullptr;
    bool m_shown = false;
    VEAudioTagInfo m_snapshot;
};
