/*
 * Builds a small pop-up with the eight pictures of one cursor folder and reports the clicked row
 * through emitCurrIndex. The dialog makes one item for each numbered PNG file and hands the items
 * to the model, which the view draws through the delegate. Rows 0 to 6 are reported at once, while
 * the last row first asks for a file and copies it into the user's folder. Both the copying and
 * the lookup go through userCursorFolder, so a replaced picture is found the next time its path is
 * resolved.
 */
#include "recorder/app/common/QCursorSelectDlg.h"

#include "recorder/app/common/QIconListModel.h"
#include "recorder/app/common/RecorderHelpers.h"
#include "widgets/IBaseChunk.h"
#include "widgets/QBaseIconListDelegate.h"
#include "widgets/QGMListView.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>

namespace {
// The picker's cells are 20 px pictures; their titles only name the rows and are not drawn.
class CursorPictureDelegate : public QBaseIconListDelegate
{
public:
    using QBaseIconListDelegate::QBaseIconListDelegate;
    void drawText(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
};
} // namespace

// Swaps the resource root for the data root and keeps the rest of the path: with the root "/res",
// "/res/Cursor/A/" becomes the data folder plus "/Cursor/A/". The slash in the test keeps a
// sibling such as "/res2" from matching. A folder outside the root comes back unchanged.
QString userCursorFolder(const QString &folder)
{
    const QString res = recorderResDir();
    if (folder.startsWith(res + QLatin1Char('/')))
        return recorderDataDir() + folder.mid(res.size());
    return folder;
}

// The file is looked up on each call, so a picture added later is picked up. When neither file
// exists the installed path is still returned, and the caller has to cope with an image that does
// not load.
QString cursorImagePath(const QString &folder, int number)
{
    const QString name = QStringLiteral("%1.png").arg(number);
    const QString user = userCursorFolder(folder) + name;
    return QFile::exists(user) ? user : folder + name;
}

QCursorSelectDlg::QCursorSelectDlg(const QString &folder, QWidget *parent)
    : QDialog(parent)
    , m_listView(new QGMListView(this))
    , m_model(new recorder::QIconListModel(this))
    , m_folder(folder)
{
    setObjectName(QStringLiteral("QCursorSelectDlg"));
    resize(90, 46);
    m_listView->setObjectName(QStringLiteral("m_listView"));
    m_listView->setGeometry(1, 1, 88, 44);
    setWindowTitle(QCoreApplication::translate("QCursorSelectDlg", "Form"));

    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    installEventFilter(this);
    resize(90, 46);

    m_listView->move(1, 1);
    m_listView->setStyleSheet(QStringLiteral("QListView{background:%1;}").arg(QColor(24, 24, 24).name()));
    m_listView->setAttribute(Qt::WA_MacShowFocusRect, false);

    const QString highlight = recorderResDir() + QStringLiteral("/Cursor/Hightlight/");
    // Row 0 shows 1.png and row 7 shows 8.png. An empty folder name leaves the picker without
    // items.
    for (int row = 0; !m_folder.isEmpty() && row < 8; ++row) {
        auto *item = new IBaseChunk;
        item->setName(QStringLiteral("title%1").arg(row).toUtf8());
        item->setIndex(row);
        item->setThumbnailPath(cursorImagePath(m_folder, row + 1).toUtf8());
        if (row == 7)
            item->setIconPath((recorderResDir() + QStringLiteral("/image/cmb_add.png")).toUtf8());
        m_items.append(item);
    }
    m_listView->setModel(m_model);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model->setItems(m_items);
    // The highlight images 5 to 7 show their lower right part: the ring around the pointer.
    for (int row = 4; m_folder == highlight && row <= 6 && row < m_items.size(); ++row) {
        const QImage image(QString::fromUtf8(m_items[row]->thumbnailPath()));
        if (image.isNull())
            continue;
        // A 100 x 100 image is cut from (40, 40) with a size of 60 x 60, which reaches exactly to
        // its lower right corner.
        const QImage cropped = image.copy(int(image.width() * 0.4), int(image.height() * 0.4),
                                          int(image.width() * 0.6), int(image.height() * 0.6));
        m_croppedImages.append(cropped);
        m_model->setImage(row, cropped);
    }
    // The 88 x 44 list has room for four by two cells of 22 px, just enough for the eight items.
    m_listView->setGridSize(QSize(22, 22));
    m_listView->setIconSize(QSize(20, 20));
    m_listView->setResizeMode(QListView::Adjust);
    m_listView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_delegate = new CursorPictureDelegate(m_listView);
    m_delegate->setImageBackground(QColor(49, 49, 49));
    m_listView->setItemDelegate(m_delegate);
    m_listView->setStyleDelegate(m_delegate);

    connect(m_listView, &QAbstractItemView::clicked, this, &QCursorSelectDlg::OnClickItem);
    connect(m_listView, &QAbstractItemView::doubleClicked, this, &QCursorSelectDlg::DoubleClickItem);
    connect(m_listView, &QGMListView::emitCurrentChanged, this, &QCursorSelectDlg::CurrentChanged);
}

QCursorSelectDlg::~QCursorSelectDlg()
{
    // The dialog owns the items. The view lets go of the model first, so that it cannot ask for
    // the data of items already deleted.
    m_listView->setModel(nullptr);
    qDeleteAll(m_items);
}

void QCursorSelectDlg::setCurrentIndex(int row)
{
    const QModelIndex index = m_model->index(row);
    if (index.isValid())
        m_listView->setCurrentIndex(index);
}

bool QCursorSelectDlg::replaceEighthImage(const QString &chosen)
{
    const QString folder = userCursorFolder(m_folder);
    if (!QDir().mkpath(folder))
        return false;
    QFile source(chosen);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // Written under a temporary name and renamed over the old image: a failed copy leaves it as it was.
    QTemporaryFile copy(folder + QStringLiteral("8-XXXXXX.part"));
    if (!copy.open())
        return false;
    const QByteArray bytes = source.readAll();
    // readAll returns whatever it got before an error, so the error is checked separately. A short
    // write or a failed flush, as on a full disk, also stops here, and the temporary file is
    // removed with its object.
    if (source.error() != QFileDevice::NoError || copy.write(bytes) != bytes.size() || !copy.flush())
        return false;
    copy.close();
    const QString target = folder + QStringLiteral("8.png");
    // Both names are in the same folder, so the rename stays on one file system and replaces the
    // old image in one step. QFile::rename would refuse a target that already exists.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // After the rename nothing is left under the temporary name, so the object has no file to
    // remove.
    copy.setAutoRemove(false);
    return true;
}

// For the last row the signal is sent only after a file was chosen and copied; cancelling or a
// failed copy just closes the pop-up. The copy comes before the signal, so a receiver that reloads
// the image gets the new one.
void QCursorSelectDlg::OnClickItem(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    if (index.row() == 7) {
        const QString chosen = QFileDialog::getOpenFileName(
            this, QString(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
            QStringLiteral("png file(*.png);;All files(*.*)"));
        if (!chosen.isEmpty() && replaceEighthImage(chosen))
            emit emitCurrIndex(7, true);
    } else {
        emit emitCurrIndex(index.row(), false);
    }
    hide();
}

void QCursorSelectDlg::DoubleClickItem(const QModelIndex &index)
{
    if (index.isValid())
        hide();
}

void QCursorSelectDlg::CurrentChanged(const QModelIndex &)
{
}

void QCursorSelectDlg::OnBtnCancel()
{
    hide();
}

bool QCursorSelectDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog filters its own events, so losing activation closes it like a menu; returning
    // true keeps the event from further handling.
    if (watched == this && event->type() == QEvent::WindowDeactivate) {
        hide();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void QCursorSelectDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(56, 55, 55));
    // At 90 x 46 the list becomes 90 x 44 at (1, 1), which leaves a line of the background at the
    // left, top and bottom. Resizing to the same size does nothing, so this does not cause endless
    // repaints.
    m_listView->resize(width(), height() - 2);
}
