/*
 * Builds a fixed-width details dialog and fills it from one media descriptor. The constructor
 * creates the controls for every kind of media, styles them, sets the texts and arranges the rows
 * inside each group box, with the three kind-specific boxes hidden. setMediaInfo then picks the
 * boxes for the resource type, sets the window height to suit and copies the values into the
 * fields. updateDrawLayout places the boxes and buttons from the stored kind and the window size,
 * so it runs after both are known. onOk writes a changed name back to the descriptor.
 */
#include "library/views/QGMMediaInfoDlg.h"

#include "editor/common/EditorSkins.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMMediaInfo.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>

namespace {
// The parent owns the new label, and x and y are relative to that parent, here a group box. The
// height of 20 is what the row steps in setupUi build on.
QLabel *label(QWidget *parent, const char *name, int x, int y, int w)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(x, y, w, 20);
    return l;
}

QGroupBox *group(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *g = new QGroupBox(parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(x, y, w, h);
    return g;
}

QGMBaseButton *button(QWidget *parent, const char *name, int x, int y, int w, int h)
{
    auto *b = new QGMBaseButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(x, y, w, h);
    return b;
}

// At 22 px an edit is 2 px taller than a label, so setupUi puts it 1 px above its caption's y (25
// against 26) to keep the two centred on each other.
QGMLineEdit *lineEdit(QWidget *parent, const char *name, int x, int y)
{
    auto *e = new QGMLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x, y, 163, 22);
    return e;
}

QString sizeText(quint32 w, quint32 h)
{
    return QStringLiteral("%1x%2").arg(w).arg(h);
}
} // namespace

// Gives each control its parent, object name and first geometry. The constructor later moves the
// rows with placeRows, and updateDrawLayout moves the boxes and the Close, OK and Cancel buttons,
// so a position changed only here may not show in the finished dialog.
void Ui_QGMMediaInfoDlg::setupUi(QWidget *dialog)
{
    dialog->setObjectName(QStringLiteral("QGMMediaInfoDlg"));
    dialog->resize(390, 661);
    m_gbAttributeInfo = group(dialog, "m_gbAttributeInfo", 20, 50, 340, 160);
    m_lblLocation = label(m_gbAttributeInfo, "m_lblLocation", 20, 59, 125);
    m_lblName = label(m_gbAttributeInfo, "m_lblName", 20, 26, 125);
    m_lblSize = label(m_gbAttributeInfo, "m_lblSize", 20, 92, 125);
    m_lblDuration = label(m_gbAttributeInfo, "m_lblDuration", 20, 125, 125);
    m_leName = lineEdit(m_gbAttributeInfo, "m_leName", 156, 25);
    m_leLocation = lineEdit(m_gbAttributeInfo, "m_leLocation", 156, 58);
    m_lblSizeValue = label(m_gbAttributeInfo, "m_lblSizeValue", 156, 92, 163);
    m_lblDurationValue = label(m_gbAttributeInfo, "m_lblDurationValue", 156, 125, 163);
    m_gbVideoInfo = group(dialog, "m_gbVideoInfo", 20, 221, 340, 160);
    m_lblVBitRate = label(m_gbVideoInfo, "m_lblVBitRate", 20, 125, 125);
    m_lblVReslution = label(m_gbVideoInfo, "m_lblVReslution", 20, 59, 125);
    m_lblVFrame = label(m_gbVideoInfo, "m_lblVFrame", 20, 92, 125);
    m_lblVCodec = label(m_gbVideoInfo, "m_lblVCodec", 20, 26, 125);
    m_lblVCodecValue = label(m_gbVideoInfo, "m_lblVCodecValue", 156, 26, 163);
    m_lblVReslutionValue = label(m_gbVideoInfo, "m_lblVReslutionValue", 156, 59, 163);
    m_lblVFrameValue = label(m_gbVideoInfo, "m_lblVFrameValue", 156, 92, 163);
    m_lblVBitRateValue = label(m_gbVideoInfo, "m_lblVBitRateValue", 156, 125, 163);
    m_gbAudioInfo = group(dialog, "m_gbAudioInfo", 20, 392, 340, 160);
    m_lblASampleRate = label(m_gbAudioInfo, "m_lblASampleRate", 20, 92, 125);
    m_lblAChannel = label(m_gbAudioInfo, "m_lblAChannel", 20, 59, 125);
    m_lblACodec = label(m_gbAudioInfo, "m_lblACodec", 20, 26, 125);
    m_lblABitRate = label(m_gbAudioInfo, "m_lblABitRate", 20, 125, 125);
    m_lblABitRateValue = label(m_gbAudioInfo, "m_lblABitRateValue", 156, 125, 163);
    m_lblASampleRateValue = label(m_gbAudioInfo, "m_lblASampleRateValue", 156, 92, 163);
    m_lblAChannelValue = label(m_gbAudioInfo, "m_lblAChannelValue", 156, 59, 163);
    m_lblACodecValue = label(m_gbAudioInfo, "m_lblACodecValue", 156, 26, 163);
    // Shares its position with the video box; setMediaInfo shows at most one of the two.
    m_gbPictureInfo = group(dialog, "m_gbPictureInfo", 20, 221, 340, 130);
    m_lblPFormat = label(m_gbPictureInfo, "m_lblPFormat", 20, 26, 125);
    m_lblPResolution = label(m_gbPictureInfo, "m_lblPResolution", 20, 59, 125);
    m_lblPExposureTime = label(m_gbPictureInfo, "m_lblPExposureTime", 20, 92, 125);
    m_lblPFormatValue = label(m_gbPictureInfo, "m_lblPFormatValue", 156, 26, 163);
    m_lblPResolutionValue = label(m_gbPictureInfo, "m_lblPResolutionValue", 156, 59, 163);
    m_lblPExposureTimeValue = label(m_gbPictureInfo, "m_lblPExposureTimeValue", 156, 92, 163);
    m_btnMax = button(dialog, "m_btnMax", 300, 10, 31, 31);
    m_btnClose = button(dialog, "m_btnClose", 340, 10, 31, 31);
    m_btnOk = button(dialog, "m_btnOk", 190, 620, 80, 25);
    m_btnMin = button(dialog, "m_btnMin", 260, 10, 31, 31);
    // Keep this control last: updateDrawLayout takes a non-null m_btnCancel as the sign that all
    // the others exist.
    m_btnCancel = button(dialog, "m_btnCancel", 290, 620, 80, 25);
}

// The order inside each block matters: font and text come first, then the widths, then fitCaption,
// which measures the text against the label's final width. placeRows comes after all of these
// because it reads the resulting sizes.
QGMMediaInfoDlg::QGMMediaInfoDlg(QWidget *parent) : QGMDialog(parent)
{
    m_ui.setupUi(this);
    initDialogBg1Style(this);

    m_ui.m_btnClose->setStateImageFile(appFilePath() + QStringLiteral("/image/btn_close.png"), 1);
    m_ui.m_btnMin->hide();
    m_ui.m_btnMax->hide();
    m_ui.m_btnMin->setToolTip(tr("Minimize"));
    m_ui.m_btnMax->setToolTip(tr("Maximize"));
    m_ui.m_btnClose->setToolTip(tr("Close"));
    initCommonButtonStyle(m_ui.m_btnOk, 80, 25);
    initCommonButtonStyle(m_ui.m_btnCancel, 80, 25);
    m_ui.m_btnOk->setText(tr("OK"));
    m_ui.m_btnCancel->setText(tr("Cancel"));
    connect(m_ui.m_btnOk, &QAbstractButton::clicked, this, &QGMMediaInfoDlg::onOk);
    // Cancel and Close bypass onOk, so an edited name is dropped and m_nameChanged stays false.
    connect(m_ui.m_btnCancel, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_ui.m_btnClose, &QAbstractButton::clicked, this, &QWidget::close);

    // Paired by index with the titles below, so both lists must keep the same order and length.
    const QList<QGroupBox *> groups = {m_ui.m_gbAttributeInfo, m_ui.m_gbVideoInfo, m_ui.m_gbPictureInfo,
                                       m_ui.m_gbAudioInfo};
    const QStringList titles = {tr("Attribute Info"), tr("Video Info"), tr("Image Info"), tr("Audio Info")};
    for (int i = 0; i < groups.size(); ++i) {
        initLabelStyle(groups[i], 13);
        initGroupBoxStyle(groups[i]);
        groups[i]->setTitle(titles[i]);
    }
    // setMediaInfo adds these heights up to get the window height, so a changed box height carries
    // over to the window.
    m_ui.m_gbAttributeInfo->resize(340, 160);
    m_ui.m_gbAudioInfo->resize(340, 160);
    m_ui.m_gbVideoInfo->resize(340, 160);
    m_ui.m_gbPictureInfo->resize(340, 130);
    // These stay hidden until setMediaInfo knows the resource type; the attribute box is common to
    // all kinds.
    m_ui.m_gbAudioInfo->hide();
    m_ui.m_gbVideoInfo->hide();
    m_ui.m_gbPictureInfo->hide();

    auto styleLabels = [](const QList<QLabel *> &labels) {
        for (QLabel *l : labels)
            initLabelStyle(l, 13);
    };
    // Changes widths only and keeps each widget's height, which placeRows uses for the vertical
    // steps.
    auto setWidths = [](const QList<QLabel *> &captions, const QList<QWidget *> &values) {
        for (QLabel *c : captions)
            c->resize(125, c->height());
        for (QWidget *v : values)
            v->resize(163, v->height());
    };

    styleLabels({m_ui.m_lblName, m_ui.m_lblLocation, m_ui.m_lblSize, m_ui.m_lblDuration, m_ui.m_lblSizeValue,
                 m_ui.m_lblDurationValue});
    initLineEditStyle(m_ui.m_leName, 150, 22);
    initLineEditStyle(m_ui.m_leLocation, 150, 22);
    // The path is for reading only; onOk takes nothing but the name from the form.
    m_ui.m_leLocation->setReadOnly(true);
    m_ui.m_lblName->setText(tr("Name:"));
    m_ui.m_lblLocation->setText(tr("Location:"));
    m_ui.m_lblSize->setText(tr("Size:"));
    m_ui.m_lblDuration->setText(tr("Duration:"));
    setWidths({m_ui.m_lblName, m_ui.m_lblLocation, m_ui.m_lblSize, m_ui.m_lblDuration},
              {m_ui.m_leName, m_ui.m_leLocation, m_ui.m_lblSizeValue, m_ui.m_lblDurationValue});

    styleLabels({m_ui.m_lblVBitRate, m_ui.m_lblVReslution, m_ui.m_lblVFrame, m_ui.m_lblVCodec, m_ui.m_lblVCodecValue,
                 m_ui.m_lblVReslutionValue, m_ui.m_lblVFrameValue, m_ui.m_lblVBitRateValue});
    m_ui.m_lblVBitRate->setText(tr("Bit Rate:"));
    m_ui.m_lblVCodec->setText(tr("Codec:"));
    m_ui.m_lblVFrame->setText(tr("Frame Rate:"));
    m_ui.m_lblVReslution->setText(tr("Resolution:"));
    setWidths({m_ui.m_lblVBitRate, m_ui.m_lblVReslution, m_ui.m_lblVFrame, m_ui.m_lblVCodec},
              {m_ui.m_lblVCodecValue, m_ui.m_lblVReslutionValue, m_ui.m_lblVFrameValue, m_ui.m_lblVBitRateValue});
    // Only the captions passed to fitCaption are checked for length, so a longer translation of
    // another caption needs a call of its own.
    fitCaption(m_ui.m_lblVFrame);

    styleLabels({m_ui.m_lblABitRate, m_ui.m_lblACodec, m_ui.m_lblAChannel, m_ui.m_lblASampleRate,
                 m_ui.m_lblABitRateValue, m_ui.m_lblACodecValue, m_ui.m_lblAChannelValue,
                 m_ui.m_lblASampleRateValue});
    m_ui.m_lblABitRate->setText(tr("Bit Rate:"));
    m_ui.m_lblACodec->setText(tr("Codec:"));
    m_ui.m_lblAChannel->setText(tr("Channel:"));
    m_ui.m_lblASampleRate->setText(tr("Sample Rate:"));
    setWidths({m_ui.m_lblABitRate, m_ui.m_lblACodec, m_ui.m_lblAChannel, m_ui.m_lblASampleRate},
              {m_ui.m_lblABitRateValue, m_ui.m_lblACodecValue, m_ui.m_lblAChannelValue,
               m_ui.m_lblASampleRateValue});
    fitCaption(m_ui.m_lblASampleRate);

    styleLabels({m_ui.m_lblPFormat, m_ui.m_lblPResolution, m_ui.m_lblPExposureTime, m_ui.m_lblPFormatValue,
                 m_ui.m_lblPResolutionValue, m_ui.m_lblPExposureTimeValue});
    m_ui.m_lblPExposureTime->setText(tr("Exposure time:"));
    m_ui.m_lblPFormat->setText(tr("Format:"));
    m_ui.m_lblPResolution->setText(tr("Resolution:"));
    setWidths({m_ui.m_lblPFormat, m_ui.m_lblPResolution, m_ui.m_lblPExposureTime},
              {m_ui.m_lblPFormatValue, m_ui.m_lblPResolutionValue, m_ui.m_lblPExposureTimeValue});
    fitCaption(m_ui.m_lblPExposureTime);

    placeRows({m_ui.m_lblName, m_ui.m_lblLocation, m_ui.m_lblSize, m_ui.m_lblDuration},
              {m_ui.m_leName, m_ui.m_leLocation, m_ui.m_lblSizeValue, m_ui.m_lblDurationValue}, true);
    placeRows({m_ui.m_lblVCodec, m_ui.m_lblVReslution, m_ui.m_lblVFrame, m_ui.m_lblVBitRate},
              {m_ui.m_lblVCodecValue, m_ui.m_lblVReslutionValue, m_ui.m_lblVFrameValue, m_ui.m_lblVBitRateValue},
              false);
    placeRows({m_ui.m_lblACodec, m_ui.m_lblAChannel, m_ui.m_lblASampleRate, m_ui.m_lblABitRate},
              {m_ui.m_lblACodecValue, m_ui.m_lblAChannelValue, m_ui.m_lblASampleRateValue, m_ui.m_lblABitRateValue},
              false);
    placeRows({m_ui.m_lblPFormat, m_ui.m_lblPResolution, m_ui.m_lblPExposureTime},
              {m_ui.m_lblPFormatValue, m_ui.m_lblPResolutionValue, m_ui.m_lblPExposureTimeValue}, false);

    // Fixes the width at 390; setMediaInfo keeps that width and replaces the height.
    setFixedSize(390, height());
    setTitleText(tr("Details"));
}

QGMMediaInfoDlg::~QGMMediaInfoDlg() = default;

// Shortens a caption that is wider than its label by cutting out the middle, and keeps the full
// text as the tooltip. A caption that fits is left alone and gets no tooltip. Font, text and width
// must already be set.
void QGMMediaInfoDlg::fitCaption(QLabel *label)
{
    const QFontMetrics metrics(label->font());
    const QString text = label->text();
    if (metrics.horizontalAdvance(text) > label->width()) {
        label->setToolTip(text);
        label->setText(metrics.elidedText(text, Qt::ElideMiddle, label->width()));
    }
}

// Captions stand in a column at x = 20, 14 px apart; each value 12 px right of its caption, either on the
// caption's row (centred for the taller line edits) or in its own column 14 px apart.
void QGMMediaInfoDlg::placeRows(const QList<QLabel *> &captions, const QList<QWidget *> &values,
                                bool valuesByCaption)
{
    // Each row is placed from the bottom of the one before, so the rows must be handled in order.
    // QRect::bottom() is y + height - 1: a 20 px caption at y = 26 ends at 45, and the next one
    // starts at 59, then 92 and 125.
    for (int i = 0; i < captions.size(); ++i) {
        QLabel *caption = captions[i];
        if (i == 0)
            caption->move(20, 26);
        else
            caption->move(20, captions[i - 1]->geometry().bottom() + 14);
        // The lists are paired by index, so values needs at least as many entries as captions.
        QWidget *value = values[i];
        // right() is x + width - 1, so a 125 px caption at x = 20 ends at 144 and its value starts
        // at 156.
        const int x = caption->geometry().right() + 12;
        if (valuesByCaption) {
            if (qobject_cast<QLabel *>(value))
                value->move(x, caption->y());
            else
                value->move(x, caption->y() + (caption->height() - value->height()) / 2);
        } else {
            // Here the values step by their own heights, so they line up with the captions only
            // while both have the same height.
            value->move(x, i == 0 ? 26 : values[i - 1]->geometry().bottom() + 14);
        }
    }
}

QString QGMMediaInfoDlg::frameRateText(quint32 numerator, quint32 denominator)
{
    // A descriptor without a known rate has a zero part: show nothing rather than inf or nan.
    if (numerator == 0 || denominator == 0)
        return QString();
    // Dividing as double keeps the fraction: 30000 over 1001 gives "29.97 fps", where integer
    // division would give 29.
    return QStringLiteral("%1 fps").arg(double(numerator) / double(denominator), 0, 'f', 2);
}

// Stores the kind, the descriptor and its present title, then fills the form for that kind. A null
// descriptor changes nothing, and onOk then has no resource to rename. For a type outside the
// three cases the fields, boxes and height stay as they were.
void QGMMediaInfoDlg::setMediaInfo(QGMTMMediaBaseInfo *info)
{
    if (!info)
        return;
    m_kind = info->resourceType();
    m_resource = info;
    // onOk compares the edited text with this copy to tell whether the user changed the name.
    m_initialName = info->title();

    auto fillCommon = [&] {
        m_ui.m_leName->setText(info->title());
        m_ui.m_leLocation->setText(info->filePath);
        m_ui.m_lblSizeValue->setText(libraryFileSizeText(info->fileSize));
        m_ui.m_lblDurationValue->setText(info->durationText());
    };
    // Reads only members of the base descriptor, so the audio and video cases can share it.
    auto fillAudio = [&] {
        m_ui.m_lblACodecValue->setText(info->audioCodec);
        m_ui.m_lblAChannelValue->setText(QString::number(info->audioChannel));
        m_ui.m_lblASampleRateValue->setText(QStringLiteral("%1 HZ").arg(info->audioSampleRate));
        m_ui.m_lblABitRateValue->setText(bitrateText(info->audioBitRate));
    };
    const int attributeHeight = m_ui.m_gbAttributeInfo->height();
    switch (m_kind) {
    case ResourceAudio:
        m_ui.m_gbVideoInfo->hide();
        m_ui.m_gbPictureInfo->hide();
        m_ui.m_gbAudioInfo->show();
        // With boxes of 160 px each this gives 160 + 160 + 132 = 452. The 132 covers the space
        // above, between and below the boxes, including the button row.
        setFixedSize(width(), attributeHeight + m_ui.m_gbAudioInfo->height() + 132);
        fillCommon();
        fillAudio();
        break;
    case ResourcePicture: {
        m_ui.m_gbVideoInfo->hide();
        m_ui.m_gbAudioInfo->hide();
        m_ui.m_gbPictureInfo->show();
        setFixedSize(width(), attributeHeight + m_ui.m_gbPictureInfo->height() + 132);
        fillCommon();
        // The cast has no runtime check and relies on resourceType() matching the real class of
        // the descriptor; the video case does the same.
        auto *picture = static_cast<QGMTMPictureInfo *>(info);
        m_ui.m_lblPFormatValue->setText(picture->fileFormat);
        m_ui.m_lblPExposureTimeValue->setText(QString::number(picture->exposureTime) + QStringLiteral(" s"));
        m_ui.m_lblPResolutionValue->setText(sizeText(picture->width, picture->height));
        break;
    }
    case ResourceVideo: {
        m_ui.m_gbVideoInfo->show();
        m_ui.m_gbAudioInfo->show();
        m_ui.m_gbPictureInfo->hide();
        // Two boxes below the attributes need one more 12 px gap, hence 144 instead of 132: 160 +
        // 160 + 160 + 144 = 624.
        setFixedSize(width(),
                     attributeHeight + m_ui.m_gbAudioInfo->height() + m_ui.m_gbVideoInfo->height() + 144);
        fillCommon();
        auto *video = static_cast<QGMTMVideoInfo *>(info);
        m_ui.m_lblVCodecValue->setText(video->videoCodec);
        m_ui.m_lblVReslutionValue->setText(sizeText(video->width, video->height));
        m_ui.m_lblVFrameValue->setText(frameRateText(video->videoFrameRate(), video->videoFrameRateScale()));
        m_ui.m_lblVBitRateValue->setText(bitrateText(video->videoBitRate));
        fillAudio();
        break;
    }
    default:
        break;
    }
    // Setting the text leaves the cursor at its end, which would scroll a long path to its tail;
    // position 0 shows the start.
    m_ui.m_leLocation->setCursorPosition(0);
    // Must follow the switch, because the layout reads m_kind and the new window height.
    updateDrawLayout();
}

// Renames the descriptor only if one was set and the text is neither empty nor the initial name.
// The dialog is accepted in every case, so callers must ask isNameChanged() to learn whether a
// rename took place.
void QGMMediaInfoDlg::onOk()
{
    const QString name = m_ui.m_leName->text();
    if (m_resource && name != m_initialName && !name.isEmpty()) {
        m_nameChanged = true;
        m_resource->setTitle(name);
    }
    accept();
}

void QGMMediaInfoDlg::updateDrawLayout()
{
    QGMDialog::updateDrawLayout();
    // Until setupUi has finished, there are no controls to move and only the base class layout
    // runs.
    if (!m_ui.m_btnCancel)
        return;
    const int w = width(), h = height();
    auto centred = [w](QWidget *widget, int y) { widget->move((w - widget->width()) / 2, y); };
    centred(m_ui.m_gbAttributeInfo, 50);
    // A 160 px box at y = 50 ends at 209, so the next box starts at 221.
    const int below = m_ui.m_gbAttributeInfo->geometry().bottom() + 12;
    if (m_kind == ResourceAudio) {
        centred(m_ui.m_gbAudioInfo, below);
    } else if (m_kind == ResourcePicture) {
        centred(m_ui.m_gbPictureInfo, below);
    } else if (m_kind == ResourceVideo) {
        centred(m_ui.m_gbVideoInfo, below);
        centred(m_ui.m_gbAudioInfo, m_ui.m_gbVideoInfo->geometry().bottom() + 12);
    }
    m_ui.m_btnClose->move(w - m_ui.m_btnClose->width() - 8, 8);
    // Centres the button in a 50 px band that starts 58 px above the window's bottom edge. With h
    // = 452 and a 25 px button, y = 452 + 12 - 58 = 406.
    m_ui.m_btnCancel->move(w - m_ui.m_btnCancel->width() - 23, h + (50 - m_ui.m_btnCancel->height()) / 2 - 58);
    // OK is placed from Cancel's new x, so Cancel has to move first: in a 390 px window with 80 px
    // buttons, Cancel lands at 287 and OK at 192.
    m_ui.m_btnOk->move(m_ui.m_btnCancel->x() - 15 - m_ui.m_btnOk->width(),
                       h + (50 - m_ui.m_btnOk->height()) / 2 - 58);
}
