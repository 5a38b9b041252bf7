/*
 * Provides the parts of the feedback form: a title with an optional star, picture tiles in a
 * scrolling strip, the picture chooser around that strip, and a box used for toasts and for
 * waiting. A click on a tile or on the add button travels as an index from the strip to the
 * chooser, which gets a path, checks it and hands it back to the strip; index -1 means a new tile.
 * The last folder, the last toast text and a replaceable file chooser are shared by all instances
 * in the process.
 */
#include "online/feedback/QGMFeedbackWidgets.h"

#include "online/QPostFeedbackThread.h"
#include "widgets/QGMHelpers.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTimer>

namespace {

QString g_lastToast;
QString g_lastFolder;
// When set, it replaces the file dialog in choose; it gets the parent widget and the start folder
// and returns a path, or an empty string for no choice.
std::function<QString(QWidget *, const QString &)> g_chooser;

QColor titleColor() { return QColor(24, 24, 24); }
QColor hintColor() { return QColor(180, 180, 180); }
QColor tileColor() { return QColor(221, 221, 221); }
// Alpha 204 of 255 makes the box 80 percent opaque.
QColor noticeColor() { return QColor(83, 83, 83, 204); }

void setPixelFont(QWidget *widget, int pixels)
{
    QFont font = widget->font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    widget->setFont(font);
}

} // namespace

// ---------------------------------------------------------------- QStarLabel

QStarLabel::QStarLabel(QWidget *parent)
    : QGMWidget(parent)
    , m_star(new QLabel(QStringLiteral("*"), this))
    , m_title(new QLabel(this))
{
    m_star->setFixedWidth(10);
    QPalette star = m_star->palette();
    star.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_star->setPalette(star);
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, titleColor());
    m_title->setPalette(title);
    setPixelFont(m_title, 13);
    setPixelFont(m_star, 13);
}

void QStarLabel::setText(const QString &text)
{
    m_title->setText(text);
    m_title->adjustSize();
    // The star's 10 pixels are counted even while it is hidden, so the title does not shift when
    // the star comes and goes.
    resize(m_star->width() + m_title->width(), std::max(m_title->height(), 20));
    updateDrawLayout();
}

QString QStarLabel::text() const
{
    return m_title->text();
}

void QStarLabel::setStarVisible(bool visible)
{
    m_star->setVisible(visible);
}

bool QStarLabel::isStarVisible() const
{
    // Asks for the explicit hidden state, because isVisible would also be false while the form
    // itself is not on screen, and the submit button depends on this answer.
    return !m_star->isHidden();
}

void QStarLabel::updateDrawLayout()
{
    m_star->move(0, (height() - m_star->height()) / 2 + 3);
    m_title->move(m_star->width(), (height() - m_title->height()) / 2);
}

// ---------------------------------------------------------------- QFbImageButton

QFbImageButton::QFbImageButton(QWidget *parent)
    : QGMBaseButton(parent)
    , m_delete(new QGMBaseButton(this))
{
    m_delete->setStateImageFile(appFilePath(QStringLiteral("/image/Feedback/m_btnDelete.png")), 0);
    // Without its picture the button would have no usable size to click on.
    if (m_delete->size().isEmpty() || !m_delete->hasStateImage())
        m_delete->resize(16, 16);
    m_delete->hide();
    connect(m_delete, &QGMBaseButton::clicked, this, &QFbImageButton::emitClickDeleteBtn);
}

void QFbImageButton::setImagePath(const QString &path)
{
    // The old picture goes first, so a failed load cannot leave it under the new path.
    m_image = QImage();
    // An empty path or a missing file empties the tile, which then paints as a plain button
    // without its delete button.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        m_path.clear();
        setToolTip(QString());
        m_delete->hide();
        update();
        return;
    }
    m_path = path;
    setToolTip(path);
    // The format is detected by Qt first, then the listed ones are tried by name. If none fits,
    // the path is still kept, and the tile shows only its background with the delete button.
    if (!m_image.load(path)) {
        for (const char *format : {"png", "jpg", "bmp", "gif"})
            if (m_image.load(path, format))
                break;
    }
    m_delete->show();
    update();
}

void QFbImageButton::resizeEvent(QResizeEvent *event)
{
    QGMBaseButton::resizeEvent(event);
    m_delete->move(width() - m_delete->width() - 2, 2);
}

void QFbImageButton::paintEvent(QPaintEvent *event)
{
    if (m_path.isEmpty()) {
        QGMBaseButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), tileColor());
    if (!m_image.isNull()) {
        const QRect inner = rect().adjusted(1, 1, -1, -1);
        // Fits the picture into the tile less a one-pixel border, keeping its proportions. In an
        // 80 by 80 tile, 1600 by 1200 becomes 78 by 58 and is drawn at (1, 11). Smaller pictures
        // are scaled up.
        QSize size = m_image.size().scaled(inner.size(), Qt::KeepAspectRatio);
        const QRect target(inner.x() + (inner.width() - size.width()) / 2,
                           inner.y() + (inner.height() - size.height()) / 2, size.width(), size.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }
}

// ---------------------------------------------------------------- QFbImageViewWgt

QFbImageViewWgt::QFbImageViewWgt(QWidget *parent)
    : QGMWidget(parent)
    , m_scrollArea(new QScrollArea(this))
{
    m_scrollArea->setObjectName(QStringLiteral("m_scrollArea"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    auto *content = new QWidget(m_scrollArea);
    m_listLayout = new QHBoxLayout(content);
    m_listLayout->setObjectName(QStringLiteral("m_listLayout"));
    m_listLayout->setSpacing(9);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_add = new QGMBaseButton(content);
    m_add->setStateImageFile(appFilePath(QStringLiteral("/image/Feedback/btn_add.png")), 0);
    m_add->setFixedSize(tileSize());
    m_listLayout->addWidget(m_add);
    // The stretch stays last and takes the spare width, so the tiles and the add button keep to
    // the left.
    m_listLayout->addStretch(1);
    m_scrollArea->setWidget(content);
    connect(m_add, &QGMBaseButton::clicked, this, &QFbImageViewWgt::onClickBtn);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
}

QSize QFbImageViewWgt::tileSize() const
{
    const QImage add(appFilePath(QStringLiteral("/image/Feedback/btn_add.png")));
    // A tile is a quarter of the add picture's width and its full height: 320 by 80 gives 80 by
    // 80, which is also the size when the picture cannot be loaded.
    return add.isNull() ? QSize(80, 80) : QSize(add.width() / 4, add.height());
}

void QFbImageViewWgt::setImage(int index, const QString &path)
{
    // A negative index means append. An index of an existing tile replaces its picture; one beyond
    // the end, or a new tile when the strip is full, is ignored.
    if (index < 0)
        index = m_tiles.size();
    if (index < m_tiles.size()) {
        m_tiles[index]->setImagePath(path);
        return;
    }
    if (index > m_tiles.size() || m_tiles.size() >= kMaxImages)
        return;
    auto *tile = new QFbImageButton(m_add->parentWidget());
    tile->setFixedSize(m_add->size());
    tile->setImagePath(path);
    // Layout positions match the list, with the add button right after the tiles. With two tiles
    // the new one goes in at 2 and the add button moves to 3, so the insertion has to come before
    // the append.
    m_listLayout->insertWidget(m_tiles.size(), tile);
    m_tiles.append(tile);
    connect(tile, &QFbImageButton::clicked, this, &QFbImageViewWgt::onClickBtn);
    connect(tile, &QFbImageButton::emitClickDeleteBtn, this, &QFbImageViewWgt::onClickDeleteBtn);
    refreshAddTile();
}

QStringList QFbImageViewWgt::imagePaths() const
{
    QStringList paths;
    for (const QFbImageButton *tile : m_tiles)
        if (tile->hasImage())
            paths << tile->imagePath();
    return paths;
}

void QFbImageViewWgt::refreshAddTile()
{
    m_add->setVisible(m_tiles.size() < kMaxImages);
}

void QFbImageViewWgt::onClickBtn()
{
    auto *button = qobject_cast<QFbImageButton *>(sender());
    // The add button is not a QFbImageButton, so the cast gives null and -1 is sent, which
    // setImage takes as append.
    emit clickImageItem(button ? m_tiles.indexOf(button) : -1);
}

void QFbImageViewWgt::onClickDeleteBtn()
{
    auto *tile = qobject_cast<QFbImageButton *>(sender());
    // Looked up at each click, because removing a tile moves the later ones down by one.
    const int index = m_tiles.indexOf(tile);
    if (index < 0)
        return;
    m_tiles.removeAt(index);
    m_listLayout->removeWidget(tile);
    // The signal comes from the delete button inside this tile, so the tile must outlive the click
    // handling; deleting it at once would destroy the sender while it is still emitting.
    tile->deleteLater();
    refreshAddTile();
    if (m_tiles.isEmpty())
        emit emitItemEmptyed();
}

// ---------------------------------------------------------------- QFbImageOperate

QFbImageOperate::QFbImageOperate(QWidget *parent)
    : QGMWidget(parent)
    , m_camera(new QGMBaseButton(this))
    , m_hint(new QLabel(tr("Uploading pictures helps us locating your issue \nfaster! (Maximum file size: 3MB per image)"), this))
    , m_strip(new QFbImageViewWgt(this))
{
    m_camera->setStateImageFile(appFilePath(QStringLiteral("/image/Feedback/btn_cmImg.png")), 0);
    if (!m_camera->hasStateImage())
        m_camera->resize(40, 40);
    setPixelFont(m_hint, 12);
    QPalette hint = m_hint->palette();
    hint.setColor(QPalette::WindowText, hintColor());
    m_hint->setPalette(hint);
    // Hidden until addImageFile accepts a picture, and again after the last tile is deleted.
    m_strip->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(m_camera);
    row->addWidget(m_hint, 1);
    layout->addLayout(row);
    layout->addWidget(m_strip);
    connect(m_camera, &QGMBaseButton::clicked, this, &QFbImageOperate::onBtnAddImg);
    connect(m_strip, &QFbImageViewWgt::clickImageItem, this, &QFbImageOperate::addImgIndex);
    connect(m_strip, &QFbImageViewWgt::emitItemEmptyed, this, &QFbImageOperate::imageItemEmptyed);
}

void QFbImageOperate::setImageChooser(const std::function<QString(QWidget *, const QString &)> &chooser)
{
    g_chooser = chooser;
}

QStringList QFbImageOperate::imagePaths() const
{
    QStringList paths;
    // Each path is copied, since normalizeNativePath changes its argument in place.
    for (QString path : m_strip->imagePaths()) {
        normalizeNativePath(path);
        paths << QDir::toNativeSeparators(path);
    }
    return paths;
}

bool QFbImageOperate::addImageFile(int index, const QString &path)
{
    if (path.isEmpty())
        return false;
    // The same test the upload applies, so an oversized picture is refused here and does not fail
    // the whole submission later.
    if (!isAcceptableFeedbackImage(path)) {
        QFbMessageBox::showToast(tr("Picture size exceeds limit. Please try again!"), window());
        return false;
    }
    m_strip->setImage(index, path);
    m_strip->show();
    return true;
}

void QFbImageOperate::choose(int index)
{
    // The first choice starts in the user's pictures folder, later ones where the last picture was
    // chosen, in any form of this process.
    if (g_lastFolder.isEmpty())
        g_lastFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString path = g_chooser ? g_chooser(this, g_lastFolder)
                                   : QFileDialog::getOpenFileName(this, QString(), g_lastFolder,
                                                                  tr("Images (*.png *.bmp *.jpg)"));
    if (path.isEmpty())
        return;
    // Remembered before the size check, so after a refused picture the dialog opens in the same
    // folder again.
    g_lastFolder = QFileInfo(path).absolutePath();
    addImageFile(index, path);
}

void QFbImageOperate::onBtnAddImg()
{
    choose(-1);
}

void QFbImageOperate::addImgIndex(int index)
{
    choose(index);
}

void QFbImageOperate::imageItemEmptyed()
{
    m_strip->hide();
}

// ---------------------------------------------------------------- QFbMessageBox

QFbMessageBox::QFbMessageBox(QWidget *parent, bool autoClose)
    : QGMDialog(parent)
    , m_label(new QLabel(this))
    , m_autoClose(autoClose)
    , m_fade(new QTimer(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(200, 60);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    m_label->move(40, 20);
    m_fade->setInterval(50);
    connect(m_fade, &QTimer::timeout, this, [this] {
        // Each 50 ms tick takes a tenth off the opacity, so the box fades from full to below 0.1
        // in about half a second and then closes, which also ends its exec.
        setWindowOpacity(windowOpacity() - 0.1);
        if (windowOpacity() < 0.1) {
            m_fade->stop();
            close();
        }
    });
}

void QFbMessageBox::setText(const QString &text)
{
    m_label->setText(text);
    m_label->adjustSize();
    // The label sits at (40, 20), so 80 and 40 more pixels give equal margins on both sides: a
    // label 300 wide makes a box of 380. Short texts keep the minimum of 200 by 60.
    resize(std::max(200, m_label->width() + 80), std::max(60, m_label->height() + 40));
}

QString QFbMessageBox::text() const
{
    return m_label->text();
}

void QFbMessageBox::showEvent(QShowEvent *event)
{
    QGMDialog::showEvent(event);
    // The fade starts a second after the box appears. The waiting box is made without this and
    // stays until it is closed. With the box as context, the timer does nothing once the box is
    // gone.
    if (m_autoClose)
        QTimer::singleShot(1000, this, &QFbMessageBox::onTimer);
}

void QFbMessageBox::onTimer()
{
    m_fade->start();
}

void QFbMessageBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The only background drawn; the translucent window leaves the corners outside the rounded
    // shape clear.
    painter.fillPath(roundedRectPath(0, 0, width(), height(), 8), noticeColor());
}

// Blocks for about a second and a half, until the box has faded, while events go on being handled,
// so callers must expect other slots to run before it returns.
void QFbMessageBox::showToast(const QString &text, QWidget *parent)
{
    // Stored before the box opens, so lastToastText already gives the new text while the toast is
    // showing.
    g_lastToast = text;
    QFbMessageBox box(parent);
    box.setText(text);
    // geometry() is in screen coordinates only for a top-level widget, so pass a window, as
    // addImageFile does. With a null parent the box is not moved.
    if (parent)
        box.move(parent->geometry().center() - box.rect().center());
    box.exec();
}

QString QFbMessageBox::lastToastText()
{
    return g_lastToast;
}
